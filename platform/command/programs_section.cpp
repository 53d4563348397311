/*
 * Turns the [programs] table of the description into a lookup from DOS base names to host
 * commands. Parse checks the entries and hands over a finished table, Install makes it current for
 * one Dos, and FindDescribedProgram answers from it for that Dos alone. The three share one static
 * record, which the load step registered beside them keeps or clears at each boot; that step must
 * run after Install.
 */
#include "platform/command/programs_section.h"

#include <any>
#include <map>

#include "platform/command/dos_calls.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/workstation/description.h"
#include "platform/workstation/state.h"

namespace pc::command {

namespace {

using Table = std::map<std::string, DescribedProgram>;

// The table of the workstation booted last; a workstation without the
// section has none.
struct Installed {
  const Dos* dos = nullptr;
  Table table;
  // Set by Install and cleared by the load step, so it tells a table of this boot from one left by
  // an earlier boot.
  bool just_installed = false;
};
Installed& Current() {
  static Installed installed;
  return installed;
}

int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }
int LineOf(const toml::key& k) { return static_cast<int>(k.source().begin.line); }

// A DOS program name: 1 to 8 name characters, with .EXE or .COM allowed.
bool BaseName(std::string_view key, std::string& base) {
  std::string upper = dos::UpperName(key);
  // The first dot counts: VIEW.EXE gives VIEW, while A.B.EXE has the extension B.EXE and is
  // refused, as is a name ending in a dot.
  const size_t dot = upper.find('.');
  if (dot != std::string::npos) {
    const std::string ext = upper.substr(dot + 1);
    if (ext != "EXE" && ext != "COM") return false;
    upper.resize(dot);
  }
  // Measured after the extension is cut, so SHOWFILE.EXE passes with 8 characters.
  if (upper.empty() || upper.size() > 8) return false;
  for (char c : upper) {
    if (!dos::IsNameCharacter(static_cast<unsigned char>(c)) || c == '.') return false;
  }
  base = upper;
  return true;
}

std::optional<SectionProblem> Parse(const toml::table& t, const std::string& /*base_dir*/,
                                    std::any& kept) {
  Table table;
  for (auto&& [key, node] : t) {
    DescribedProgram p;
    if (!BaseName(key.str(), p.name)) {
      return SectionProblem{LineOf(key), "\"" + std::string(key.str()) +
                                             "\" is not a DOS program name (up to 8 "
                                             "characters, .EXE or .COM allowed)"};
    }
    // TOML sees VIEW and "view.com" as different keys, but both reduce to VIEW here.
    if (table.count(p.name) != 0) {
      return SectionProblem{LineOf(key), "the program " + p.name + " is given twice"};
    }
    const toml::table* entry = node.as_table();
    if (entry == nullptr) {
      return SectionProblem{LineOf(node), p.name + " must be a table such as { run = [\"cat\"] }"};
    }
    for (auto&& [k, v] : *entry) {
      if (k == "run") {
        const toml::array* a = v.as_array();
        if (a == nullptr || a->empty()) {
          return SectionProblem{LineOf(v), "run must be a list of words, the host command first"};
        }
        for (const toml::node& word : *a) {
          const std::optional<std::string> s = word.value<std::string>();
          // Only the first word, the command itself, must not be empty; p.run is still empty just
          // for that one, and later words may be "".
          if (!s || (p.run.empty() && s->empty())) {
            return SectionProblem{LineOf(word), "run must hold texts, the first not empty"};
          }
          p.run.push_back(*s);
        }
      } else if (k == "host_paths" || k == "console") {
        // The exact form takes no conversions: 1 is refused, not read as true.
        const std::optional<bool> b = v.value_exact<bool>();
        if (!b) return SectionProblem{LineOf(v), std::string(k.str()) + " must be true or false"};
        (k == "console" ? p.console : p.host_paths) = *b;
      } else {
        return SectionProblem{
            LineOf(k), "unknown key \"" + std::string(k.str()) + "\" in [programs] " + p.name};
      }
    }
    // Catches an entry such as { console = true }, which the loop accepts key by key.
    if (p.run.empty()) return SectionProblem{LineOf(node), p.name + " needs run"};
    table[p.name] = p;
  }
  kept = table;
  return std::nullopt;
}

void Install(Machine& /*machine*/, Dos& dos, const std::any& kept) {
  Current().dos = &dos;
  Current().table = std::any_cast<const Table&>(kept);
  Current().just_installed = true;
}

}  // namespace

const DescribedProgram* FindDescribedProgram(const std::string& base) {
  const Installed& i = Current();
  // The returned pointer points into the table and lasts until the next Install or clearing.
  if (i.dos == nullptr || i.dos != CurrentDos()) return nullptr;
  const auto it = i.table.find(base);
  return it == i.table.end() ? nullptr : &it->second;
}

void RegisterProgramsSection() {
  // The static initialiser runs once, so repeated calls do not register the sections again.
  static const bool done = [] {
    RegisterDescriptionSection(DescriptionSection{"programs", Parse, Install});
    // Every boot passes here after the sections are installed: a
    // workstation whose description has no [programs] has no table, and
    // the interpreter's DOS block of an earlier boot is gone.
    StateSection forget;
    forget.name = "programs";
    forget.load = [](const toml::table*, Machine&, Dos& dos) -> std::optional<SectionProblem> {
      ForgetBlockOfLastBoot();
      // A boot with the section arrives with the flag true and keeps its table; lowering the flag
      // afterwards lets a next boot without the section drop it.
      if (!Current().just_installed) Current() = Installed{};
      Current().just_installed = false;
      (void)dos;
      return std::nullopt;
    };
    RegisterStateSection(forget);
    return true;
  }();
  (void)done;
}

}  // namespace pc::command
