// The units' assignments in the workstation state: what the programs left
// in the unit table at the end of one run is there again at the start of
// the next, as it is in a resident driver's memory.
#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/tavix/sections.h"
#include "platform/workstation/description.h"

namespace pc::tavix {

namespace {

// The line where n begins in the parsed file, which every problem about a value reports.
int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

// Reads n into value when it lies from low to high, both ends included; nullopt means success.
// value_exact takes TOML integers only, so 1.0 or "1" is refused rather than converted. On a
// problem value is left as it was.
std::optional<SectionProblem> Whole(const toml::node& n, const char* what, int64_t low,
                                    int64_t high, int64_t& value) {
  std::optional<int64_t> v = n.value_exact<int64_t>();
  if (!v || *v < low || *v > high) {
    return SectionProblem{LineOf(n), std::string("a unit's ") + what +
                                         " must be a whole number from " + std::to_string(low) +
                                         " to " + std::to_string(high)};
  }
  value = *v;
  return std::nullopt;
}

// Fills u from one entry of the list. A key left out keeps the default in u, so an empty table
// reads as an unassigned unit with no disc. On a problem u may be half filled, so the caller must
// drop it.
std::optional<SectionProblem> ParseUnit(const toml::node& n, Unit& u) {
  const toml::table* t = n.as_table();
  if (t == nullptr)
    return SectionProblem{LineOf(n), "a unit is a table { server, drive, id, name }"};
  for (auto&& [key, node] : *t) {
    int64_t v = 0;
    if (key == "server") {
      // The file spells FFFFh as -1, and 65535 itself is out of range, so "unassigned" has a
      // single spelling; drive follows the same rule.
      if (auto p = Whole(node, "server", -1, 0xFFFE, v)) return p;
      u.server = static_cast<uint16_t>(v < 0 ? 0xFFFF : v);
    } else if (key == "drive") {
      if (auto p = Whole(node, "drive", -1, 0xFFFE, v)) return p;
      u.drive = static_cast<uint16_t>(v < 0 ? 0xFFFF : v);
    } else if (key == "id") {
      // Unlike server and drive, the id has no -1 form: no disc stands in the file as 4294967295,
      // the top of this range.
      if (auto p = Whole(node, "id", 0, 0xFFFFFFFF, v)) return p;
      u.id = static_cast<uint32_t>(v);
    } else if (key == "name") {
      std::optional<std::string> s = node.value<std::string>();
      // The length is checked after conversion, so the limit of 32 counts the bytes in u.name and
      // not those of the UTF-8 text.
      if (!s || !Utf8ToBytes(*s, u.name) || u.name.size() > 32 ||
          u.name.find('\0') != std::string::npos) {
        return SectionProblem{LineOf(node),
                              "a unit's name must be a string of at most 32 characters"};
      }
    } else {
      return SectionProblem{static_cast<int>(key.source().begin.line),
                            "unknown key \"" + std::string(key.str()) + "\" in a tavix unit"};
    }
  }
  return std::nullopt;
}

// Appends the entries in file order, and an entry's place in the list is its unit number. A table
// without a units key gives no units and no problem. On a problem units keeps the entries read
// before it.
std::optional<SectionProblem> ParseUnits(const toml::table& t, std::vector<Unit>& units) {
  for (auto&& [key, node] : t) {
    if (key != "units") {
      return SectionProblem{static_cast<int>(key.source().begin.line),
                            "unknown key \"" + std::string(key.str()) + "\" in [tavix]"};
    }
    const toml::array* a = node.as_array();
    if (a == nullptr) return SectionProblem{LineOf(node), "units must be a list of units"};
    for (const toml::node& e : *a) {
      Unit u;
      if (auto p = ParseUnit(e, u)) return p;
      units.push_back(std::move(u));
    }
  }
  return std::nullopt;
}

std::optional<SectionProblem> Load(const toml::table* t, Machine& machine, Dos&) {
  if (t == nullptr) return std::nullopt;
  std::vector<Unit> units;
  // The whole list is parsed before anything is written, so a bad entry leaves the driver's table
  // untouched. It is also parsed before the driver is looked up, so a problem is reported even
  // when no driver is loaded.
  if (auto p = ParseUnits(*t, units)) return p;
  Driver* d = DriverOf(machine);
  if (d == nullptr) return std::nullopt;
  // A description that now gives fewer units keeps the first ones.
  for (size_t i = 0; i < units.size() && i < d->unit_count(); ++i) {
    d->WriteUnit(static_cast<uint16_t>(i), units[i]);
  }
  return std::nullopt;
}

// The inverse of Load. Without a driver t gets no units key. The assigned word is not written, so
// a unit that Load restores carries 0 there.
void Save(toml::table& t, Machine& machine, Dos&) {
  const Driver* d = DriverOf(machine);
  if (d == nullptr) return;
  toml::array units;
  for (uint16_t i = 0; i < d->unit_count(); ++i) {
    const Unit u = d->ReadUnit(i);
    toml::table e;
    // FFFFh goes out as -1, the form ParseUnit reads back: server 2 with drive FFFFh becomes
    // server = 2, drive = -1.
    e.insert("server", u.server == 0xFFFF ? int64_t{-1} : int64_t{u.server});
    e.insert("drive", u.drive == 0xFFFF ? int64_t{-1} : int64_t{u.drive});
    e.insert("id", int64_t{u.id});
    e.insert("name", BytesToUtf8(u.name));
    units.push_back(std::move(e));
  }
  t.insert("units", std::move(units));
}

}  // namespace

StateSection UnitStateSection() { return StateSection{kSectionName, Load, Save}; }

std::vector<std::string> DescribeUnits(const Description& description, const toml::table* state) {
  std::vector<std::string> lines;
  const Setup* setup = DescribedSetup(description);
  if (setup == nullptr) return lines;
  char line[160];
  // snprintf cuts whatever does not fit, so a long device or server name shortens its line instead
  // of overrunning the buffer.
  std::snprintf(line, sizeof line, "Tavix driver %s%s: units %u, configured servers %u",
                setup->device.c_str(), setup->faults.not_loaded ? " (not loaded)" : "",
                static_cast<unsigned>(setup->units),
                static_cast<unsigned>(setup->configured_servers));
  lines.emplace_back(line);
  std::vector<Unit> units;
  if (state != nullptr) {
    // The driver line stays, and the reason takes the place of the unit lines.
    if (auto p = ParseUnits(*state, units)) {
      lines.push_back("  the state's units cannot be read: line " + std::to_string(p->line) + ": " +
                      p->problem);
      return lines;
    }
  }
  for (uint16_t i = 0; i < setup->units; ++i) {
    // The description sets how many units are shown: with units = 4 and two entries in the state,
    // units 2 and 3 print as unassigned, and entries past the fourth are ignored.
    const Unit u = i < units.size() ? units[i] : Unit{};
    if (u.server == 0xFFFF) {
      std::snprintf(line, sizeof line, "  unit %u: unassigned", static_cast<unsigned>(i));
      lines.emplace_back(line);
      continue;
    }
    // Stays "?" when the state names a server index that the description does not have.
    std::string server = "?";
    for (const Server& s : setup->servers) {
      if (s.index == u.server) server = BytesToUtf8(s.name);
    }
    if (u.id == 0xFFFFFFFF) {
      std::snprintf(line, sizeof line, "  unit %u: server %u (%s) drive %u: no disc",
                    static_cast<unsigned>(i), static_cast<unsigned>(u.server), server.c_str(),
                    static_cast<unsigned>(u.drive));
    } else {
      std::snprintf(line, sizeof line, "  unit %u: server %u (%s) drive %u: %s (ID %08X)",
                    static_cast<unsigned>(i), static_cast<unsigned>(u.server), server.c_str(),
                    static_cast<unsigned>(u.drive), BytesToUtf8(u.name).c_str(),
                    static_cast<unsigned>(u.id));
    }
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace pc::tavix
