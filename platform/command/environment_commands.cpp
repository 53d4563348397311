// SET, PATH, PROMPT and CD: the interpreter's environment and the current
// directories.
#include "platform/command/commands.h"
#include "platform/command/dos_calls.h"

namespace pc::command {

namespace {

void Set(Interpreter&, const std::string& rest) {
  const std::string text = Trim(rest);
  if (text.empty()) {
    for (const std::string& v : Variables()) PrintLine(v);
    return;
  }
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    PrintLine("Syntax error");
    return;
  }
  // Blanks around the name go, but those after "=" belong to the value: "SET A = b" sets A to "
  // b". "SET A=" passes an empty value.
  if (!SetVariable(Trim(text.substr(0, eq)), text.substr(eq + 1))) {
    PrintLine("Out of environment space");
  }
}

void Path(Interpreter&, const std::string& rest) {
  std::string text = Trim(rest);
  // Both "PATH C:\DOS" and "PATH=C:\DOS" are accepted.
  if (!text.empty() && text[0] == '=') text = Trim(text.substr(1));
  if (text.empty()) {
    const std::string path = Variable("PATH");
    PrintLine(path.empty() ? "No Path" : "PATH=" + path);
    return;
  }
  // A lone ";" empties the search path, since PATH without words only shows it.
  if (!SetVariable("PATH", text == ";" ? "" : Upper(text))) PrintLine("Out of environment space");
}

void Prompt(Interpreter&, const std::string& rest) {
  std::string text = Trim(rest);
  // Only the "=" is dropped; blanks after it stay part of the prompt.
  if (!text.empty() && text[0] == '=') text = text.substr(1);
  if (!SetVariable("PROMPT", text)) PrintLine("Out of environment space");
}

void ChangeDirectory(Interpreter&, const std::string& rest) {
  const std::string text = Trim(rest);
  if (text.empty() || (text.size() == 2 && text[1] == ':')) {
    const char letter =
        text.empty() ? static_cast<char>('A' + DosCurrentDrive()) : Upper(text.substr(0, 1))[0];
    std::string cwd;
    // The letter is checked before the subtraction, so that a word like "1:" never becomes a drive
    // number.
    if (letter < 'A' || letter > 'Z' ||
        DosCurrentDirectory(static_cast<uint8_t>(letter - 'A' + 1), cwd) != 0) {
      PrintLine("Invalid drive specification");
      return;
    }
    PrintLine(std::string(1, letter) + ":\\" + cwd);
    return;
  }
  // A path with a drive letter changes that drive's directory but does not make the drive current.
  const uint16_t e = DosChangeDirectory(text);
  if (e == 0x15) {
    PrintLine(ErrorText(e));
  } else if (e != 0) {
    PrintLine("Invalid directory");
  }
}

}  // namespace

void RegisterEnvironmentCommands() {
  AddBuiltin("SET", Set);
  AddBuiltin("PATH", Path);
  AddBuiltin("PROMPT", Prompt);
  AddBuiltin("CD", ChangeDirectory);
  AddBuiltin("CHDIR", ChangeDirectory);
}

}  // namespace pc::command
