// ECHO, REM, PAUSE, CLS, GOTO, IF, FOR, CALL, SHIFT and EXIT.
#include <cctype>
#include <cstdlib>

#include "platform/command/commands.h"
#include "platform/command/dos_calls.h"
#include "platform/dos/dos.h"

namespace pc::command {

namespace {

// The text after a command's name: its one separator taken off.
std::string Argument(const std::string& rest) { return rest.empty() ? rest : rest.substr(1); }

void Echo(Interpreter& in, const std::string& rest) {
  const std::string word = Upper(Trim(rest));
  if (rest.empty() || (word.empty() && (rest[0] == ' ' || rest[0] == '\t'))) {
    PrintLine(in.echo() ? "ECHO is on" : "ECHO is off");
    return;
  }
  if (word == "ON" || word == "OFF") {
    in.set_echo(word == "ON");
    return;
  }
  PrintLine(Argument(rest));
}

void Rem(Interpreter&, const std::string&) {}

void Pause(Interpreter&, const std::string&) {
  Print("Press any key to continue . . .");
  if (ReadKey() == 0) ReadKey();
  PrintLine("");
}

// Clears the screen as CLS does: the whole screen scrolled blank with the
// normal attribute, the cursor home. The size comes from the BIOS data
// area (columns at 0040:004Ah, rows - 1 at 0040:0084h), 80 x 25 when unset.
void Cls(Interpreter&, const std::string&) {
  const Memory& mem = Mem();
  uint16_t columns = mem.RealRead16(0x0040, 0x004A);
  uint8_t last_row = mem.RealRead8(0x0040, 0x0084);
  if (columns == 0) columns = 80;
  if (last_row == 0) last_row = 24;
  Regs r;
  r.ax = 0x0600;
  r.bx = 0x0700;
  r.cx = 0x0000;
  r.dx = Regs::Join(last_row, static_cast<uint8_t>(columns - 1));
  Int86(0x10, r);
  Regs c;
  c.ax = 0x0200;
  c.bx = 0x0000;
  c.dx = 0x0000;
  Int86(0x10, c);
}

// A label's significant part: up to 8 characters, upper case, ending at a
// blank or a separator.
std::string LabelOf(std::string_view text) {
  std::string label;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ':')) ++i;
  for (; i < text.size() && label.size() < 8; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '+' || c == '=' || c == ',' ||
        c == ';') {
      break;
    }
    label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return label;
}

// GOTO searches the running batch file from its start for the label.
void Goto(Interpreter& in, const std::string& rest) {
  if (!in.in_batch()) return;
  const std::string wanted = LabelOf(rest);
  Interpreter::Batch& b = in.batch();
  uint16_t handle = 0;
  if (wanted.empty() || DosOpen(b.path, 0x00, handle) != 0) {
    PrintLine("Label not found");
    in.EndAllBatches();
    return;
  }
  std::string text;
  char buf[4096];
  size_t got = 0;
  while (DosRead(handle, buf, sizeof buf, got) == 0 && got > 0) text.append(buf, got);
  DosClose(handle);
  const size_t ctrl_z = text.find('\x1A');
  if (ctrl_z != std::string::npos) text.resize(ctrl_z);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == ':' && LabelOf(line.substr(i + 1)) == wanted) {
      b.offset = static_cast<uint32_t>(end < text.size() ? end + 1 : end);
      return;
    }
    at = end + 1;
  }
  PrintLine("Label not found");
  in.EndAllBatches();
}

// The first word of text, and what follows it.
std::string FirstWord(std::string text, std::string& after) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t end = i;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
  after = text.substr(end);
  return text.substr(i, end - i);
}

void If(Interpreter& in, const std::string& rest) {
  std::string body = rest;
  std::string after;
  std::string word = FirstWord(body, after);
  bool negate = false;
  if (Upper(word) == "NOT") {
    negate = true;
    body = after;
    word = FirstWord(body, after);
  }
  bool condition = false;
  std::string command;
  const std::string keyword = Upper(word);
  if (keyword == "ERRORLEVEL") {
    const std::string number = FirstWord(after, command);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      PrintLine("Syntax error");
      return;
    }
    condition = in.errorlevel() >= std::atoi(number.c_str());
  } else if (keyword == "EXIST") {
    const std::string name = FirstWord(after, command);
    if (name.empty()) {
      PrintLine("Syntax error");
      return;
    }
    condition = !MatchingFiles(name).empty();
    if (!condition && !HasWildcards(name)) {
      uint16_t handle = 0;
      // A device (NUL, CON) exists in every directory that exists: IF
      // EXIST DIR\NUL asks whether DIR is a directory.
      const std::string dir = DirectoryPart(name);
      const std::string leaf = Upper(name.substr(dir.size()));
      uint16_t attributes = 0x10;
      const bool dir_ok = dir.empty() || (dir.size() == 2 && dir[1] == ':') || dir == "\\" ||
                          (dir.size() == 3 && dir[1] == ':') ||
                          DosAttributes(dir.substr(0, dir.size() - 1), attributes) == 0;
      if ((leaf == "NUL" || leaf == "CON") && dir_ok && (attributes & 0x10) != 0 &&
          DosOpen(name, 0x00, handle) == 0) {
        DosClose(handle);
        condition = true;
      }
    }
  } else {
    // string1==string2: the two texts around ==, up to blanks.
    const std::string text = Trim(body);
    const size_t eq = text.find("==");
    if (eq == std::string::npos) {
      PrintLine("Syntax error");
      return;
    }
    const std::string left = Trim(text.substr(0, eq));
    std::string tail = text.substr(eq + 2);
    size_t i = 0;
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    size_t end = i;
    while (end < tail.size() && tail[end] != ' ' && tail[end] != '\t') ++end;
    const std::string right = tail.substr(i, end - i);
    command = tail.substr(end);
    condition = left == right;
  }
  if (Trim(command).empty()) {
    PrintLine("Syntax error");
    return;
  }
  if (condition != negate) in.Execute(Trim(command));
}

// FOR %v IN (set) DO command: the command once for each member of the
// set, wildcards giving the files that match (in the batch file %%v,
// which the line's expansion has already made %v).
void For(Interpreter& in, const std::string& rest) {
  if (in.in_for()) {
    PrintLine("FOR cannot be nested");
    return;
  }
  std::string after;
  const std::string variable = FirstWord(rest, after);
  const std::string in_word = FirstWord(after, after);
  const size_t open = after.find('(');
  const size_t close = after.find(')', open == std::string::npos ? 0 : open);
  if (variable.size() != 2 || variable[0] != '%' || Upper(in_word) != "IN" ||
      open == std::string::npos || close == std::string::npos ||
      !Trim(after.substr(0, open)).empty()) {
    PrintLine("Syntax error");
    return;
  }
  std::string command;
  const std::string do_word = FirstWord(after.substr(close + 1), command);
  if (Upper(do_word) != "DO" || Trim(command).empty()) {
    PrintLine("Syntax error");
    return;
  }
  command = Trim(command);
  std::vector<std::string> members;
  for (const std::string& item : Words(after.substr(open + 1, close - open - 1))) {
    if (!HasWildcards(item)) {
      members.push_back(item);
      continue;
    }
    for (const std::string& file : MatchingFiles(item)) members.push_back(file);
  }
  in.set_in_for(true);
  for (const std::string& member : members) {
    std::string line;
    for (size_t i = 0; i < command.size(); ++i) {
      if (command[i] == '%' && i + 1 < command.size() &&
          std::toupper(static_cast<unsigned char>(command[i + 1])) ==
              std::toupper(static_cast<unsigned char>(variable[1]))) {
        line += member;
        ++i;
      } else {
        line += command[i];
      }
    }
    in.Execute(line);
    if (in.exit_requested()) break;
  }
  in.set_in_for(false);
}

void Call(Interpreter& in, const std::string& rest) {
  std::string name;
  std::string args;
  SplitCommand(Trim(rest), name, args);
  if (name.empty()) return;
  if (Builtin b = FindBuiltin(Upper(name))) {
    b(in, args);
    return;
  }
  StartExternal(in, name, args, true);
}

void Shift(Interpreter& in, const std::string&) {
  if (!in.in_batch()) return;
  Interpreter::Batch& b = in.batch();
  if (b.shift < b.params.size()) ++b.shift;
}

void Exit(Interpreter& in, const std::string&) {
  in.RequestExit();
  in.EndAllBatches();
}

}  // namespace

void RegisterFlowCommands() {
  AddBuiltin("ECHO", Echo);
  AddBuiltin("REM", Rem);
  AddBuiltin("PAUSE", Pause);
  AddBuiltin("CLS", Cls);
  AddBuiltin("GOTO", Goto);
  AddBuiltin("IF", If);
  AddBuiltin("FOR", For);
  AddBuiltin("CALL", Call);
  AddBuiltin("SHIFT", Shift);
  AddBuiltin("EXIT", Exit);
}

}  // namespace pc::command
