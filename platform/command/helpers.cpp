// Helpers the commands share: splitting command lines, the environment,
// messages, the prompt and wildcard matches.
#include <cctype>
#include <map>

#include "platform/command/commands.h"
#include "platform/command/dos_calls.h"
#include "platform/dos/conventional.h"
#include "platform/dos/dos.h"

namespace pc::command {

namespace {

std::map<std::string, Builtin, std::less<>>& Builtins() {
  // The table is built on first use, so it does not depend on the order in which static objects
  // start. std::less<> lets find take a string_view without making a string.
  static std::map<std::string, Builtin, std::less<>> table;
  return table;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct EnvironmentBlock {
  uint16_t segment = 0;
  size_t size = 0;
};

// Segment 0 means there is no environment to use. Callers test it before they dereference
// CurrentDos(), which may be null.
EnvironmentBlock Block() {
  EnvironmentBlock b;
  if (Dos* d = CurrentDos()) {
    b.segment = d->layout().interpreter_environment;
    b.size = dos::BlockBytes(d->memory(), b.segment);
  }
  return b;
}

}  // namespace

// Adding a name a second time replaces its command.
void AddBuiltin(const char* name, Builtin command) { Builtins()[name] = command; }

Builtin FindBuiltin(std::string_view name) {
  // The first lookup fills the table. The name must already be in upper case, as the comparison is
  // exact; an unknown name gives null.
  if (Builtins().empty()) {
    RegisterFlowCommands();
    RegisterEnvironmentCommands();
    RegisterFileCommands();
    RegisterDirectoryCommands();
  }
  const auto it = Builtins().find(name);
  return it == Builtins().end() ? nullptr : it->second;
}

// The name ends at a blank or separator, and rest keeps that character: "DIR/W" gives DIR and
// "/W", "ECHO hi" gives ECHO and " hi". Echo relies on this to see what followed its name.
void SplitCommand(const std::string& command, std::string& name, std::string& rest) {
  size_t i = 0;
  while (i < command.size() && IsBlank(command[i])) ++i;
  const size_t start = i;
  while (i < command.size() && !IsBlank(command[i]) &&
         std::string_view("/=,;+<>|").find(command[i]) == std::string_view::npos) {
    ++i;
  }
  name = command.substr(start, i - start);
  rest = command.substr(i);
  // ECHO. CD\ CD.. MD\X: a built-in name followed at once by ".", "\" or
  // ":" is that command.
  const std::string upper = Upper(name);
  // Only the first such character after position 0 is tried. CD.. is cut at 2 and CD is built in,
  // so rest becomes "..". GAME.EXE is cut at 4, but GAME is not built in, so the name stays whole.
  for (size_t cut = 1; cut < upper.size(); ++cut) {
    if (std::string_view(".\\:").find(upper[cut]) == std::string_view::npos) continue;
    if (upper.size() == 2 && cut == 1) break;  // X: is a drive
    if (FindBuiltin(upper.substr(0, cut)) != nullptr) {
      rest = name.substr(cut) + rest;
      name = name.substr(0, cut);
    }
    break;
  }
}

// Runs of separators give no empty words: "A,,B" gives A and B. Neither / nor + separates.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (IsBlank(c) || c == ',' || c == ';' || c == '=') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string Trim(std::string_view text) {
  size_t a = 0;
  // A carriage return is removed only at the end, where a line read from a file may carry one.
  size_t b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && (IsBlank(text[b - 1]) || text[b - 1] == '\r')) --b;
  return std::string(text.substr(a, b - a));
}

std::string Upper(std::string_view text) { return dos::UpperName(text); }

// An undefined variable and a missing environment both give an empty string, so callers cannot
// tell them apart.
std::string Variable(std::string_view name) {
  const EnvironmentBlock b = Block();
  if (b.segment == 0) return {};
  const char* v = dos::FindVariable(CurrentDos()->memory(), b.segment, b.size, name);
  return v != nullptr ? v : "";
}

std::vector<std::string> Variables() {
  const EnvironmentBlock b = Block();
  if (b.segment == 0) return {};
  return dos::ReadEnvironment(CurrentDos()->memory(), b.segment, b.size);
}

// An empty value removes the variable. Otherwise its entry is replaced in place or added at the
// end, with the name in upper case.
bool SetVariable(const std::string& name, const std::string& value) {
  const EnvironmentBlock b = Block();
  if (b.segment == 0) return false;
  std::vector<std::string> vars = Variables();
  const std::string key = Upper(name);
  bool found = false;
  for (auto it = vars.begin(); it != vars.end(); ++it) {
    if (Upper(it->substr(0, it->find('='))) != key) continue;
    if (value.empty()) {
      // erase invalidates the iterator, so the loop must leave through the break below without
      // using it again.
      vars.erase(it);
    } else {
      *it = key + "=" + value;
    }
    found = true;
    break;
  }
  // Removing a variable that is not set succeeds and leaves the block untouched.
  if (!found && value.empty()) return true;
  if (!found) vars.push_back(key + "=" + value);
  // The whole list is written back into the same block, whose size stays as it was.
  return dos::WriteEnvironment(CurrentDos()->memory(), b.segment, b.size, vars);
}

std::string ErrorText(uint16_t error) {
  switch (error) {
    case dos::kFileNotFound:
      return "File not found";
    case dos::kPathNotFound:
      return "Path not found";
    case dos::kAccessDenied:
      return "Access denied";
    case dos::kInvalidDrive:
      return "Invalid drive specification";
    case 0x13:
      return "Write protect error";
    case 0x15:
      return "Drive not ready";
    case dos::kWriteFault:
      return "Insufficient disk space";
    default:
      return "General failure";
  }
}

std::string PromptText() {
  std::string prompt = Variable("PROMPT");
  if (prompt.empty()) prompt = "$P$G";
  std::string out;
  for (size_t i = 0; i < prompt.size(); ++i) {
    // A $ that ends the string has no code after it and is copied as it is.
    if (prompt[i] != '$' || i + 1 == prompt.size()) {
      out += prompt[i];
      continue;
    }
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(prompt[++i])));
    const char drive = static_cast<char>('A' + DosCurrentDrive());
    std::string cwd;
    switch (code) {
      case 'P':
        out += drive;
        out += ":\\";
        // The drive and root are already written, so if the directory cannot be read the prompt
        // still shows something like C:\.
        if (DosCurrentDirectory(0, cwd) == 0) out += cwd;
        break;
      case 'N':
        out += drive;
        break;
      case 'G':
        out += '>';
        break;
      case 'L':
        out += '<';
        break;
      case 'B':
        out += '|';
        break;
      case 'Q':
        out += '=';
        break;
      case '$':
        out += '$';
        break;
      case '_':
        out += "\r\n";
        break;
      case 'E':
        out += '\x1B';
        break;
      case 'H':
        out += '\b';
        break;
      default:
        // An unknown code prints nothing: both the $ and its letter are dropped.
        break;
    }
  }
  return out;
}

void PrintLine(const std::string& text) { Print(text + "\r\n"); }

bool HasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

// The trailing separator stays, so directory and leaf join without adding one: C:\A\B.TXT gives
// C:\A\, C:B.TXT gives C:, and B.TXT gives an empty string.
std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return {};
}

std::vector<std::string> MatchingFiles(const std::string& pattern) {
  std::vector<std::string> out;
  const std::string dir = DirectoryPart(pattern);
  Search search;
  FoundFile f;
  // Hidden and system files are not asked for, as 0x01 is only the read-only bit. Any error ends
  // the loop, so a failed search gives an empty list.
  for (uint16_t e = search.First(pattern, 0x01, f); e == 0; e = search.Next(f)) {
    // Directories (0x10) and volume labels (0x08) are not files to copy, delete or rename.
    if (f.attributes & (0x10 | 0x08)) continue;
    // The search gives bare names, so the pattern's directory is put back to make paths that can
    // be opened.
    out.push_back(dir + f.name);
  }
  return out;
}

}  // namespace pc::command
