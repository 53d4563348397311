// Starting what is not built in. The one place where a command name is
// looked up, in this order:
//   1. a program installed on the workstation (APPMENU, APPADMIN, MAP ...)
//   2. a program of the description's [programs] table
//   3. a file along the current directory and PATH: NAME.COM, NAME.EXE,
//      NAME.BAT in each directory, as DOS looks; a batch file runs here,
//      a DOS program goes to StartDosProgram
//   4. otherwise "Bad command or file name"
#include "platform/command/external.h"

#include <map>

#include "platform/command/commands.h"
#include "platform/command/dos_calls.h"
#include "platform/command/dos_program.h"
#include "platform/command/programs_section.h"
#include "platform/dos/dos.h"

namespace pc::command {

namespace {

std::map<std::string, InstalledProgram>& Installed() {
  static std::map<std::string, InstalledProgram> programs;
  return programs;
}

HostRunner& Runner() {
  static HostRunner runner;
  return runner;
}

// The words of a command tail, at blanks and tabs only: a program gets
// every other character as it was typed.
std::vector<std::string> TailWords(const std::string& tail) {
  std::vector<std::string> words;
  std::string word;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Splits a typed name into its directory part, base and extension.
void NameParts(const std::string& name, std::string& dir, std::string& base, std::string& ext) {
  dir = DirectoryPart(name);
  std::string leaf = Upper(name.substr(dir.size()));
  const size_t dot = leaf.find('.');
  ext = dot == std::string::npos ? "" : leaf.substr(dot + 1);
  base = leaf.substr(0, dot);
}

bool IsFile(const std::string& path) {
  uint16_t attributes = 0;
  return DosAttributes(path, attributes) == 0 && (attributes & 0x18) == 0;
}

// Where DOS would find the command: the directory typed, or the current
// directory and then each directory of PATH; in each, the extension typed
// or .COM, .EXE and .BAT in that order.
std::string FindProgramFile(const std::string& dir, const std::string& base,
                            const std::string& ext) {
  if (ext != "" && ext != "COM" && ext != "EXE" && ext != "BAT") return {};
  std::vector<std::string> dirs = {dir};
  if (dir.empty()) {
    std::string path = Variable("PATH");
    std::string element;
    for (size_t i = 0; i <= path.size(); ++i) {
      if (i == path.size() || path[i] == ';') {
        element = Trim(element);
        if (!element.empty()) dirs.push_back(element);
        element.clear();
      } else {
        element += path[i];
      }
    }
  }
  const std::vector<std::string> exts =
      ext.empty() ? std::vector<std::string>{"COM", "EXE", "BAT"} : std::vector<std::string>{ext};
  for (std::string d : dirs) {
    if (!d.empty() && d.back() != '\\' && d.back() != '/' && d.back() != ':') d += '\\';
    for (const std::string& e : exts) {
      const std::string candidate = d + base + "." + e;
      if (IsFile(candidate)) return candidate;
    }
  }
  return {};
}

// A DOS program (.COM, .EXE) found on a drive runs as x86 code; its
// return code is the ERRORLEVEL.
bool StartDosProgram(Interpreter& in, const std::string& path, const ExternalCommand& command) {
  uint8_t errorlevel = 0;
  if (!RunDosProgram(path, command.tail, errorlevel)) return false;
  in.set_errorlevel(errorlevel);
  return true;
}

void StartDescribed(Interpreter& in, const DescribedProgram& program,
                    const ExternalCommand& command) {
  HostCommand host;
  const char drive = static_cast<char>('A' + DosCurrentDrive());
  if (!HostFileOf(".", host.directory)) {
    PrintLine(program.name + " cannot be started on drive " + drive +
              ":, which has no host directory");
    return;
  }
  host.argv = program.run;
  for (const std::string& arg : command.args) {
    std::string host_path;
    if (program.host_paths && !HasWildcards(arg) && IsFile(arg) && HostFileOf(arg, host_path)) {
      host.argv.push_back(host_path);
    } else {
      host.argv.push_back(arg);
    }
  }
  const Interpreter::Redirection& r = in.redirection();
  if ((!r.input.empty() && !HostFileOf(r.input, host.input)) ||
      (!program.console && !r.output.empty() && !HostFileOf(r.output, host.output))) {
    PrintLine(program.name + " cannot be started: its input or output has no host file");
    return;
  }
  host.append = true;  // the interpreter has already created or cut the file
  std::string error;
  int status = 0;
  if (program.console) {
    // Written through DOS handle 1, the text shows on the simulated screen
    // or goes where DOS redirected it; host line ends become DOS ones.
    char last = 0;
    host.on_output = [&last](const char* bytes, size_t n) {
      std::string text;
      for (size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n' && last != '\r') text += '\r';
        text += bytes[i];
        last = bytes[i];
      }
      Print(text);
    };
    status = RunHostProcess(host, error);
  } else {
    status = RunOnHost(host, error);
  }
  if (status < 0) {
    PrintLine(program.name + " could not be started: " + error);
    return;
  }
  in.set_errorlevel(static_cast<uint8_t>(status));
}

}  // namespace

void InstallProgram(const std::string& base, InstalledProgram program) {
  Installed()[Upper(base)] = std::move(program);
}

void RemoveInstalledPrograms() { Installed().clear(); }

void SetHostRunner(HostRunner runner) { Runner() = std::move(runner); }

int RunOnHost(const HostCommand& command, std::string& error) {
  if (Runner()) return Runner()(command, error);
  return RunHostProcess(command, error);
}

bool HostFileOf(const std::string& dos_path, std::string& host) {
  Dos* d = CurrentDos();
  if (d == nullptr) return false;
  dos::DosName name;
  if (d->Canonicalize(dos_path, name) != dos::kOk) return false;
  if (!name.IsRoot()) {
    std::string device = name.Leaf();
    device = device.substr(0, device.find('.'));
    if (d->FindDevice(device) != nullptr) {
      host = device == "CON" ? "" : "/dev/null";
      return true;
    }
  }
  dos::Drive* drive = d->drive(name.drive);
  return drive != nullptr && drive->HostPath(name, host) == dos::kOk;
}

void StartExternal(Interpreter& in, const std::string& name, const std::string& rest, bool call) {
  ExternalCommand command;
  command.name = name;
  command.tail = rest;
  command.args = TailWords(rest);
  std::string dir;
  std::string ext;
  NameParts(name, dir, command.base, ext);
  const bool program_name = ext.empty() || ext == "EXE" || ext == "COM";

  if (program_name) {
    const auto it = Installed().find(command.base);
    if (it != Installed().end()) {
      in.set_errorlevel(static_cast<uint8_t>(it->second(in, command)));
      return;
    }
    if (const DescribedProgram* p = FindDescribedProgram(command.base)) {
      StartDescribed(in, *p, command);
      return;
    }
  }
  const std::string file = FindProgramFile(dir, command.base, ext);
  if (!file.empty() && file.size() > 4 && file.compare(file.size() - 4, 4, ".BAT") == 0) {
    // Batch parameters are separated by commas, semicolons and = too.
    std::vector<std::string> params = {name};
    for (const std::string& w : Words(rest)) params.push_back(w);
    in.StartBatch(file, params, call);
    return;
  }
  if (!file.empty() && StartDosProgram(in, file, command)) return;
  in.set_not_found();
  PrintLine("Bad command or file name");
}

}  // namespace pc::command
