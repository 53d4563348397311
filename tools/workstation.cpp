// workstation: looks after the simulated workstation's state from a shell.
//
//   workstation [--file=DESCRIPTION] COMMAND [ARGUMENTS]
//
// Options go before or after the command; "--" ends them. The commands and
// their exit statuses are in kHelp below.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "appmgr_version.h"
#include "platform/dos/dos.h"
#include "platform/dos/drive.h"
#include "platform/dos/names.h"
#include "platform/exit_status.h"
#include "platform/netware/workstation_sections.h"
#include "platform/tavix/tavix.h"
#include "platform/workstation.h"
#include "platform/workstation/description.h"
#include "platform/workstation/state.h"
#include "tools/common/command_line.h"
#include "tools/workstation/batch.h"
#include "tools/workstation/init.h"
#include "tools/workstation/show.h"

namespace {

// The commands, options and exit statuses promised here are enforced elsewhere, by kCommands, the
// option list in main and the returns of each command, so a change to one of those needs the same
// change in this text.
constexpr char kHelp[] =
    "Usage: workstation [--file=DESCRIPTION] COMMAND [ARGUMENTS]\n"
    "\n"
    "Looks after the state of a simulated DOS workstation: what its programs\n"
    "left behind for the next run (the command interpreter's environment, the\n"
    "Tavix units, the NetWare attachments and mappings).\n"
    "\n"
    "The workstation is the one described by DESCRIPTION, else by the file\n"
    "that WORKSTATION_FILE names, else the built-in one (drive C: is the\n"
    "current directory).\n"
    "\n"
    "Commands:\n"
    "  show [--json]      the description in use, the state file, the drives\n"
    "                     and what each letter reaches, the command\n"
    "                     interpreter's environment, the Tavix units with\n"
    "                     their discs, the NetWare attachments and mappings\n"
    "  reset              forget the state; the next run starts from the\n"
    "                     description again\n"
    "  detach             forget only the NetWare attachments and drive\n"
    "                     mappings; the next run attaches as described\n"
    "  env [--prefix=TEXT] [NAME...]\n"
    "                     the interpreter's variables (only the NAMEs given,\n"
    "                     matched ignoring case) as shell assignments, for\n"
    "                     example: eval \"$(workstation env menufile drvLetter)\";\n"
    "                     TEXT goes in front of every shell name\n"
    "  hostpath [--new] DOSPATH\n"
    "                     the host file that a DOS path (C:\\FN123.BAT) stands\n"
    "                     for; the file must exist, unless --new asks for the\n"
    "                     name of one to create\n"
    "  batch FILE [ARGS]  carry out a DOS batch file on the workstation; the\n"
    "                     words after FILE are its %1 to %9, untouched\n"
    "  init DIR           write a commented starter description and its drive\n"
    "                     C: folder into DIR (never over an existing one)\n"
    "\n"
    "Options:\n"
    "  -f, --file=DESCRIPTION  the workstation description to use\n"
    "  -h, --help              this text\n"
    "      --version           the version\n"
    "\n"
    "Exit status: 0 done, 1 a variable or file was not found (or init found a\n"
    "description already there), 2 a bad command line, description or state.\n"
    "batch ends with the batch file's last ERRORLEVEL, or with a status of 64\n"
    "and above for a failure of its own (see man workstation).\n";

// What main works out once for the commands that act on an existing workstation. The load fills
// the description and its path, and the state path is derived from both, so it can only be set
// afterwards. The commands take it as const; init runs without one.
struct Context {
  pc::Description description;
  std::string description_path;
  std::string state_path;
};

// Returns the status for a bad description or state, so that a caller can report and leave in one
// statement: return Fail(error).
int Fail(const std::string& message) {
  std::fprintf(stderr, "workstation: %s\n", message.c_str());
  return 2;
}

// The interpreter's variables: the state's when a program has left them,
// else the description's.
bool Environment(const Context& c, std::vector<std::string>& vars, bool& from_state,
                 std::string& error) {
  pc::State state;
  // ReadState hands back a problem, or nothing when it succeeded. Success does not mean that a
  // state was there, so the environment has to be tested separately below.
  if (auto p = pc::ReadState(c.state_path, state)) {
    error = p->ToString();
    return false;
  }
  // The optional is dereferenced only when it holds a value. The entries are NAME=value texts in
  // DOS bytes; the callers turn them into UTF-8 before printing.
  from_state = state.environment.has_value();
  vars = from_state ? *state.environment : c.description.environment;
  return true;
}

// A POSIX shell word that stands for text exactly: single quotes, with
// each single quote written as '\''.
std::string ShellQuote(std::string_view text) {
  // Inside single quotes a POSIX shell takes every character literally, so $, backslashes and
  // blanks need no care and only the quote itself does. The text it's becomes 'it'\''s': close the
  // quotes, add an escaped quote, open them again. An empty text becomes '', which is still a
  // word.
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

// Accepts ASCII letters, digits and underscores, with no digit in front. The ranges are spelled
// out so that the locale has no say. Env tests the prefix and the name together: 1ST alone is
// refused, but with the prefix W_ it becomes W_1ST and passes.
bool ShellName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char ch : name) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '_';
    if (!ok) return false;
  }
  return true;
}

// Declared ahead because Show needs it before its definition further down.
std::unique_ptr<pc::Workstation> BootToLook(const Context& c, std::string& error);

// Everything that can end in Fail, the state's environment and the boot included, comes before the
// first line of output, so a failed show leaves stdout empty. The text and JSON forms share the
// same collected basics and reach.
int Show(const Context& c, bool json) {
  std::vector<std::string> vars;
  bool from_state = false;
  std::string error;
  if (!Environment(c, vars, from_state, error)) return Fail(error);
  // The display's enumerator value is the index, so these strings must keep the order of the enum,
  // and a new enumerator needs a string here or the lookup runs past the end.
  static const char* const kDisplays[] = {"colour", "monochrome", "ega-colour", "ega-monochrome"};
  workstation_tool::ShowBasics b;
  b.description = c.description.source;
  b.state = c.state_path;
  b.state_present = from_state;
  b.dos_major = c.description.dos_major;
  b.dos_minor = c.description.dos_minor;
  b.display = kDisplays[static_cast<int>(c.description.display)];
  b.environment_size = c.description.environment_size;
  b.environment_from_state = from_state;
  for (const std::string& v : vars) b.environment.push_back(pc::BytesToUtf8(v));
  for (const pc::DriveDescription& d : c.description.drives) {
    // A DosName is put together only to let ToString write the current directory as DOS would.
    // Drives are numbered from 0, so drive 2 is shown as C.
    pc::dos::DosName name;
    name.drive = d.drive;
    name.components = d.current_directory;
    b.drives.push_back({static_cast<char>('A' + d.drive), d.host_directory,
                        pc::BytesToUtf8(name.ToString()), d.drive == c.description.current_drive});
  }
  std::unique_ptr<pc::Workstation> w = BootToLook(c, error);
  if (!w) return Fail(error);
  const workstation_tool::Reach reach = workstation_tool::ReadReach(*w);
  if (json) {
    std::fputs(workstation_tool::ShowJson(b, reach).c_str(), stdout);
    return 0;
  }
  std::printf("description: %s\n", b.description.c_str());
  std::printf("state:       %s%s\n", b.state.c_str(), from_state ? "" : " (none yet)");
  // The minor version is padded to two digits: 6 and 22 print as 6.22, 5 and 0 as 5.00.
  std::printf("DOS:         %u.%02u\n", b.dos_major, b.dos_minor);
  std::printf("display:     %s\n", b.display.c_str());
  for (const auto& d : b.drives) {
    std::printf("drive %c:    %s (current directory %s)%s\n", d.letter, d.host.c_str(),
                d.current_directory.c_str(), d.current ? ", current" : "");
  }
  std::printf("environment (%u bytes, %s):\n", b.environment_size,
              from_state ? "as the last program left it" : "from the description");
  for (const std::string& v : b.environment) std::printf("  %s\n", v.c_str());
  // The state is read a second time because Environment passes on only the variables, while the
  // unit and NetWare lines need the rest of it.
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
  for (const std::string& line : workstation_tool::ReachLines(reach))
    std::printf("%s\n", line.c_str());
  return 0;
}

int Reset(const Context& c) {
  pc::StateLock lock;
  std::string error;
  // The lock comes first, and the short circuit keeps the state from being removed when the lock
  // was not obtained. Whichever step fails has filled in error.
  if (!lock.Acquire(c.state_path, error) || !pc::RemoveState(c.state_path, error))
    return Fail(error);
  std::printf("workstation: the state %s is reset\n", c.state_path.c_str());
  return 0;
}

// Reads the state, drops the NetWare part and writes the rest back. One lock covers all three
// steps, so another program that takes the lock cannot change the state between the read and the
// write and have its change lost.
int Detach(const Context& c) {
  pc::StateLock lock;
  pc::State state;
  std::string error;
  if (!lock.Acquire(c.state_path, error)) return Fail(error);
  if (auto p = pc::ReadState(c.state_path, state)) return Fail(p->ToString());
  // Without a state there is nothing to forget, and none is written; the command still reports
  // success. WriteState takes the environment apart from the remaining state, so a state that has
  // none is given the description's.
  if (state.present &&
      !pc::WriteState(c.state_path,
                      state.environment ? *state.environment : c.description.environment,
                      pc::netware::WithoutNetware(state), error)) {
    return Fail(error);
  }
  std::printf("workstation: the NetWare attachments in %s are forgotten\n", c.state_path.c_str());
  return 0;
}

// Without names it prints every variable; with names, only those, in the order asked for.
// Assignments alone go to stdout and messages go to stderr, so the output can be handed to eval. A
// name that is not set makes the status 1 but does not stop the others, while one that is no valid
// shell name is left out without changing the status.
int Env(const Context& c, const std::string& prefix, const std::vector<std::string>& wanted,
        bool prefixed) {
  // An empty prefix may mean that --prefix was not given or that it was given empty. The separate
  // flag tells these apart, and only the second is an error.
  if (prefixed && prefix.empty()) return Fail("--prefix needs a text");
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
      // The first = ends the name, so a value may hold more of them: OPTS=a=b gives the name OPTS
      // and the value a=b.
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
        // The variable is printed under the name as the caller spelled it, not as the interpreter
        // stores it. Asking for menufile when the variable is MENUFILE yields menufile=..., which
        // is the name a script then uses.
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

// The workstation as the last program left it, booted without a terminal
// and never saved: what its drive letters reach now (hard drives, the CD
// drives of the units as mounted, NetWare drives as mapped).
std::unique_ptr<pc::Workstation> BootToLook(const Context& c, std::string& error) {
  pc::BootConfig config;
  config.description_path = c.description_path;
  config.state_path = c.state_path;
  // show and hostpath only look, so this boot must leave the state file as it found it.
  config.save_state = false;
  config.console.headless = true;
  return pc::Workstation::TryBoot(config, error);
}

// Takes the path through four forms: UTF-8 from the shell, DOS bytes, a canonical name with its
// drive, and the host path that the drive gives for it. Characters that do not convert and a
// failed boot end with 2; a path that leads to no file ends with 1.
int HostPath(const Context& c, const std::string& dos_path, bool new_file) {
  std::string bytes;
  if (!pc::Utf8ToBytes(dos_path, bytes)) return Fail("the DOS path has characters DOS cannot hold");
  std::string error;
  std::unique_ptr<pc::Workstation> w = BootToLook(c, error);
  if (!w) return Fail(error);
  pc::dos::DosName name;
  std::string host;
  pc::dos::Drive* drive = nullptr;
  // The drive stays null both when the name cannot be made canonical and when its letter has no
  // drive, and both cases end in the same message below.
  if (w->dos().Canonicalize(bytes, name) == pc::dos::kOk) drive = w->dos().drive(name.drive);
  // Locate is asked only after HostPath has failed, and not with --new, which wants a name under
  // which a host file can be created.
  if (drive != nullptr && drive->HostPath(name, host) != pc::dos::kOk && !new_file &&
      drive->Locate(name, host) == pc::dos::kOk) {
    // A file inside a disc image: no host file stands for it; its place
    // in the image does.
    std::printf("%s\n", host.c_str());
    return 0;
  }
  // The test above falls through with no drive, with a host path found, or with neither; this one
  // tells them apart. Calling HostPath again also sets host afresh, since Locate was given the
  // same string.
  if (drive == nullptr || drive->HostPath(name, host) != pc::dos::kOk) {
    std::fprintf(stderr, "workstation: %s is not a file on this workstation\n", dos_path.c_str());
    return 1;
  }
  std::error_code ec;
  // The overload with an error code does not throw. A missing file comes back as a status that
  // exists() answers with false.
  const std::filesystem::file_status st = std::filesystem::status(host, ec);
  // With --new only the parent directory is checked. A file that already exists under that name is
  // no error, and its path is printed just the same.
  if (new_file) {
    const std::filesystem::path parent = std::filesystem::path(host).parent_path();
    if (!std::filesystem::is_directory(parent, ec)) {
      std::fprintf(stderr, "workstation: the directory of %s does not exist\n", dos_path.c_str());
      return 1;
    }
  } else if (!std::filesystem::exists(st)) {
    std::fprintf(stderr, "workstation: %s does not exist (--new names a file to create)\n",
                 dos_path.c_str());
    return 1;
  }
  std::printf("%s\n", host.c_str());
  return 0;
}

// Each command with the number of operands it takes (min, max; -1 no
// limit) and the options that belong to it.
struct Command {
  // The options are long names without dashes. Those open to every command, such as file, are not
  // listed here; main knows them from its own list.
  const char* name;
  int min_operands;
  int max_operands;
  std::vector<std::string> options;
};

// A new command needs a row here and a line of its own in main's dispatch, which treats whatever
// is left at the end as batch.
const Command kCommands[] = {
    {"show", 0, 0, {"json"}},   {"reset", 0, 0, {}},         {"detach", 0, 0, {}},
    {"env", 0, -1, {"prefix"}}, {"hostpath", 1, 1, {"new"}}, {"batch", 1, -1, {}},
    {"init", 1, 1, {}},
};

// Like Fail it returns 2, but it adds the pointer to --help, as suits a mistake in the command
// line itself.
int Usage(const std::string& message) {
  std::fprintf(stderr, "workstation: %s\nTry 'workstation --help' for more information.\n",
               message.c_str());
  return 2;
}

}  // namespace

// The whole command line is checked before any description is loaded, so a typing mistake is
// reported even where the description is broken. After that come the description, the state path
// and the command, in this order.
int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const std::vector<tools::OptionSpec> specs = {
      {"file", 'f', true}, {"help", 'h', false}, {"version", 0, false},
      {"json", 0, false},  {"prefix", 0, true},  {"new", 0, false},
  };
  // batch passes every word after its file on to the batch file, so the
  // options end there (the command is operand 1, the file operand 2).
  size_t stop_after = 0;
  // This scan runs ahead of the parser because the parser must be told where the options end. In
  // --file w.toml batch GO.BAT --json, the scan steps over w.toml and finds batch as operand 1, so
  // --json after GO.BAT goes to the batch file instead of being refused.
  for (size_t i = 0, operands = 0; i < words.size(); ++i) {
    if (words[i] == "--") break;
    if (words[i].size() > 1 && words[i][0] == '-') {
      // The value of these options may be the next word and must not be counted as an operand;
      // otherwise -f batch show would take the description's name for the command. In --file=X the
      // value is in the same word. Another option that takes a value has to be added here as well
      // as to specs.
      if ((words[i] == "--file" || words[i] == "-f" || words[i] == "--prefix") &&
          i + 1 < words.size())
        ++i;
      continue;
    }
    if (++operands == 1 && words[i] == "batch") stop_after = 2;
  }
  tools::ParsedCommandLine cl;
  std::string error;
  if (!tools::ParseCommandLine(words, specs, cl, error, stop_after)) return Usage(error);
  if (cl.Has("help")) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (cl.Has("version")) {
    std::printf("workstation %s\n", APPMGR_VERSION);
    return 0;
  }
  if (cl.operands.empty()) return Usage("no command given");
  const std::string command = cl.operands[0];
  const std::vector<std::string> rest(cl.operands.begin() + 1, cl.operands.end());
  const Command* found = nullptr;
  for (const Command& k : kCommands) {
    if (command == k.name) found = &k;
  }
  if (found == nullptr) return Usage("unknown command \"" + command + "\"");
  // The parser accepts every option with every command, so the ones that belong to certain
  // commands are checked here: reset --json is refused. An option missing from this list would be
  // ignored silently.
  for (const char* option : {"json", "prefix", "new"}) {
    if (cl.Has(option) &&
        std::find(found->options.begin(), found->options.end(), option) == found->options.end()) {
      return Usage(command + " takes no option --" + option);
    }
  }
  const auto count = static_cast<int>(rest.size());
  // Only hostpath, batch and init have a minimum, and the first two both start with a DOS path, so
  // two wordings are enough.
  if (count < found->min_operands) {
    return Usage(command + " needs " + (command == "init" ? "a directory" : "a DOS path"));
  }
  // A maximum of -1 means no limit. Otherwise the maximum is also the index of the first word too
  // many: hostpath A B has the maximum 1, and rest[1] is B.
  if (found->max_operands >= 0 && count > found->max_operands) {
    return Usage(command + ": unexpected argument \"" +
                 rest[static_cast<size_t>(found->max_operands)] + "\"");
  }
  // init has to leave before the load below: it makes a new description and must not depend on the
  // one currently in use.
  if (command == "init") return workstation_tool::InitWorkstation(rest[0]);

  Context c;
  // Registered before the load, so that the devices' sections are known when the description is
  // read.
  pc::RegisterDeviceSections();
  if (auto p =
          pc::LoadWorkstationDescription(cl.Value("file"), c.description, c.description_path)) {
    // A batch run's own failures take the workstation's statuses.
    if (command == "batch") {
      // A plain 2 could not be told from a batch file that ended with ERRORLEVEL 2.
      std::fprintf(stderr, "workstation: %s\n", p->ToString().c_str());
      return pc::exit_status::kConfiguration;
    }
    return Fail(p->ToString());
  }
  c.state_path = pc::StatePathFor(c.description, c.description_path);

  if (command == "show") return Show(c, cl.Has("json"));
  if (command == "reset") return Reset(c);
  if (command == "detach") return Detach(c);
  if (command == "env") return Env(c, cl.Value("prefix"), rest, cl.Has("prefix"));
  if (command == "hostpath") return HostPath(c, rest[0], cl.Has("new"));
  // Only batch is left here, and its minimum of one operand guarantees rest[0]. The result becomes
  // the exit status unchanged.
  return workstation_tool::RunBatch(c.description_path, c.state_path, rest[0],
                                    std::vector<std::string>(rest.begin() + 1, rest.end()));
}
