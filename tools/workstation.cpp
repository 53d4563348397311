// workstation: looks after the simulated workstation's state from a shell.
//
//   workstation [--file DESCRIPTION] show
//   workstation [--file DESCRIPTION] reset
//   workstation [--file DESCRIPTION] detach
//   workstation [--file DESCRIPTION] env [--prefix TEXT] [NAME...]
//   workstation [--file DESCRIPTION] hostpath DOSPATH
//   workstation [--file DESCRIPTION] batch DOSPATH
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive.h"
#include "platform/dos/names.h"
#include "platform/netware/workstation_sections.h"
#include "platform/tavix/tavix.h"
#include "platform/workstation.h"
#include "platform/workstation/description.h"
#include "platform/workstation/state.h"
#include "tools/workstation/batch.h"

namespace {

constexpr char kHelp[] =
    "Usage: workstation [--file DESCRIPTION] COMMAND [ARGUMENTS]\n"
    "\n"
    "Looks after the state of a simulated DOS workstation: what its programs\n"
    "left behind for the next run (the command interpreter's environment).\n"
    "\n"
    "The workstation is the one described by DESCRIPTION, else by the file\n"
    "that WORKSTATION_FILE names, else the built-in one (drive C: is the\n"
    "current directory).\n"
    "\n"
    "Commands:\n"
    "  show              the description in use, the state file, the\n"
    "                    command interpreter's environment and the Tavix\n"
    "                    driver's units, the NetWare servers and attachments\n"
    "  reset             forget the state; the next run starts from the\n"
    "                    description again\n"
    "  detach            forget only the NetWare attachments and drive\n"
    "                    mappings; the next run attaches as described\n"
    "  env [NAME...]     the interpreter's variables (only the NAMEs given,\n"
    "                    matched ignoring case) as shell assignments, for\n"
    "                    example: eval \"$(workstation env menufile drvLetter)\"\n"
    "      --prefix TEXT put TEXT in front of every shell name\n"
    "  hostpath DOSPATH  the host file that a DOS path (C:\\FN123.BAT) stands for\n"
    "  batch DOSPATH     carry out a batch file as far as the workstation knows\n"
    "                    how (ECHO, MAP DEL, MAP X:=..., CD, X:, SET) and list\n"
    "                    every other line as what would be started\n"
    "\n"
    "Exit status: 0 done, 1 a variable or file was not found, 2 a bad command\n"
    "line, description or state.\n";

struct Context {
  pc::Description description;
  std::string description_path;
  std::string state_path;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "workstation: %s\n", message.c_str());
  return 2;
}

// The interpreter's variables: the state's when a program has left them,
// else the description's.
bool Environment(const Context& c, std::vector<std::string>& vars, bool& from_state,
                 std::string& error) {
  pc::State state;
  if (auto p = pc::ReadState(c.state_path, state)) {
    error = p->ToString();
    return false;
  }
  from_state = state.environment.has_value();
  vars = from_state ? *state.environment : c.description.environment;
  return true;
}

// A POSIX shell word that stands for text exactly: single quotes, with
// each single quote written as '\''.
std::string ShellQuote(std::string_view text) {
  std::string q = "'";
  for (char ch : text) {
    if (ch == '\'') {
      q += "'\\''";
    } else {
      q.push_back(ch);
    }
  }
  q.push_back('\'');
  return q;
}

bool ShellName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char ch : name) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '_';
    if (!ok) return false;
  }
  return true;
}

int Show(const Context& c) {
  std::vector<std::string> vars;
  bool from_state = false;
  std::string error;
  if (!Environment(c, vars, from_state, error)) return Fail(error);
  static const char* const kDisplays[] = {"colour", "monochrome", "ega-colour", "ega-monochrome"};
  std::printf("description: %s\n", c.description.source.c_str());
  std::printf("state:       %s%s\n", c.state_path.c_str(), from_state ? "" : " (none yet)");
  std::printf("DOS:         %u.%02u\n", c.description.dos_major, c.description.dos_minor);
  std::printf("display:     %s\n", kDisplays[static_cast<int>(c.description.display)]);
  for (const pc::DriveDescription& d : c.description.drives) {
    pc::dos::DosName name;
    name.drive = d.drive;
    name.components = d.current_directory;
    std::printf("drive %c:    %s (current directory %s)%s\n", 'A' + d.drive,
                d.host_directory.c_str(), pc::BytesToUtf8(name.ToString()).c_str(),
                d.drive == c.description.current_drive ? ", current" : "");
  }
  std::printf("environment (%u bytes, %s):\n", c.description.environment_size,
              from_state ? "as the last program left it" : "from the description");
  for (const std::string& v : vars) std::printf("  %s\n", pc::BytesToUtf8(v).c_str());
  pc::State state;
  if (!pc::ReadState(c.state_path, state)) {
    for (const std::string& line :
         pc::tavix::DescribeUnits(c.description, state.root["tavix"].as_table())) {
      std::printf("%s\n", line.c_str());
    }
    for (const std::string& line : pc::netware::DescribeNetware(c.description, state)) {
      std::printf("%s\n", line.c_str());
    }
  }
  return 0;
}

int Reset(const Context& c) {
  pc::StateLock lock;
  std::string error;
  if (!lock.Acquire(c.state_path, error) || !pc::RemoveState(c.state_path, error))
    return Fail(error);
  std::printf("workstation: the state %s is reset\n", c.state_path.c_str());
  return 0;
}

int Detach(const Context& c) {
  pc::StateLock lock;
  pc::State state;
  std::string error;
  if (!lock.Acquire(c.state_path, error)) return Fail(error);
  if (auto p = pc::ReadState(c.state_path, state)) return Fail(p->ToString());
  if (state.present &&
      !pc::WriteState(c.state_path,
                      state.environment ? *state.environment : c.description.environment,
                      pc::netware::WithoutNetware(state), error)) {
    return Fail(error);
  }
  std::printf("workstation: the NetWare attachments in %s are forgotten\n", c.state_path.c_str());
  return 0;
}

int Env(const Context& c, const std::vector<std::string>& args) {
  std::string prefix;
  std::vector<std::string> wanted;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prefix") {
      if (i + 1 == args.size()) return Fail("--prefix needs a text");
      prefix = args[++i];
    } else {
      wanted.push_back(args[i]);
    }
  }
  std::vector<std::string> vars;
  bool from_state = false;
  std::string error;
  if (!Environment(c, vars, from_state, error)) return Fail(error);
  int status = 0;
  auto print = [&](const std::string& shell_name, std::string_view value) {
    if (!ShellName(prefix + shell_name)) {
      std::fprintf(stderr, "workstation: \"%s\" is not a shell name; left out\n",
                   (prefix + shell_name).c_str());
      return;
    }
    std::printf("%s=%s\n", (prefix + shell_name).c_str(),
                ShellQuote(pc::BytesToUtf8(value)).c_str());
  };
  if (wanted.empty()) {
    for (const std::string& v : vars) {
      const size_t eq = v.find('=');
      print(v.substr(0, eq), std::string_view(v).substr(eq + 1));
    }
    return 0;
  }
  for (const std::string& name : wanted) {
    bool found = false;
    for (const std::string& v : vars) {
      const size_t eq = v.find('=');
      if (pc::dos::SameName(std::string_view(v).substr(0, eq), name)) {
        print(name, std::string_view(v).substr(eq + 1));
        found = true;
        break;
      }
    }
    if (!found) {
      std::fprintf(stderr, "workstation: %s is not set\n", name.c_str());
      status = 1;
    }
  }
  return status;
}

int HostPath(const Context& c, const std::string& dos_path) {
  std::string bytes;
  if (!pc::Utf8ToBytes(dos_path, bytes)) return Fail("the DOS path has characters DOS cannot hold");
  std::vector<std::shared_ptr<pc::dos::Drive>> drives(26);
  std::vector<std::vector<std::string>> cwd(26);
  for (const pc::DriveDescription& d : c.description.drives) {
    drives[d.drive] = pc::dos::MakeHostDrive(d.host_directory);
    cwd[d.drive] = d.current_directory;
  }
  pc::dos::DosName name;
  const pc::dos::Error e = pc::dos::Canonicalize(
      bytes, c.description.current_drive,
      [&](uint8_t drive) { return drives[drive] ? &cwd[drive] : nullptr; }, name);
  std::string host;
  if (e != pc::dos::kOk || drives[name.drive]->HostPath(name, host) != pc::dos::kOk) {
    std::fprintf(stderr, "workstation: %s is not a file on this workstation\n", dos_path.c_str());
    return 1;
  }
  std::printf("%s\n", host.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string file;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (args[i] == "--file") {
      if (i + 1 == args.size()) return Fail("--file needs a description file");
      file = args[++i];
      continue;
    }
    break;
  }
  if (i == args.size()) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  const std::string command = args[i];
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                      args.end());

  Context c;
  pc::RegisterDeviceSections();
  if (auto p = pc::LoadWorkstationDescription(file, c.description, c.description_path)) {
    return Fail(p->ToString());
  }
  c.state_path = pc::StatePathFor(c.description, c.description_path);

  if (command == "show" && rest.empty()) return Show(c);
  if (command == "reset" && rest.empty()) return Reset(c);
  if (command == "detach" && rest.empty()) return Detach(c);
  if (command == "env") return Env(c, rest);
  if (command == "hostpath" && rest.size() == 1) return HostPath(c, rest[0]);
  if (command == "batch" && rest.size() == 1)
    return workstation_tool::RunBatch(c.description_path, rest[0]);
  return Fail("unknown command or arguments: " + command + " (see workstation --help)");
}
