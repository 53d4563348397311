// appdb: the application database and the workstation's offer, from the
// command line.
//
//   appdb COMMAND [OPTIONS] OPERANDS
//
// Every command runs the system's own code: the loader, the writer,
// appadmin's export, and appmenu's discovery, filter and launch on a
// headless workstation booted in this process. The commands, their
// options and the exit statuses are in the help texts below.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "appmgr_version.h"
#include "platform/workstation/heap.h"
#include "tools/appdb/commands.h"
#include "tools/common/command_line.h"

namespace {

// Shown for --help when no command is named; the commands' own texts are in the table below. The
// statuses listed here must agree with the constants in appdb that the commands and main return.
constexpr char kHelp[] =
    "Usage: appdb COMMAND [OPTIONS] OPERANDS\n"
    "\n"
    "Reads, checks, converts and explains application database files (the\n"
    "APPLFILE.DAT of appmenu and appadmin). FILE is a host path; \"-\" stands\n"
    "for standard input, and for standard output after -o.\n"
    "\n"
    "Commands:\n"
    "  check FILE          the version, the number of applications and every\n"
    "                      difference from what appadmin would write back\n"
    "  list FILE [--json]  one line per application: name, kind, volumes\n"
    "  dump FILE [-o OUT]  every field of every record as JSON\n"
    "  load JSON -o FILE   the database that the JSON describes\n"
    "  export FILE [-o OUT]\n"
    "                      the text of appadmin's Export\n"
    "  convert OLD -o NEW  any version the loader reads as a 4.01 file; the\n"
    "                      conversion report goes to standard error\n"
    "  offered FILE --workstation DESC [--options \"/S ...\"] [--json]\n"
    "                      whether appmenu offers each application there, and\n"
    "                      if not, why\n"
    "  preview FILE NAME --workstation DESC [--options \"...\"] [--json]\n"
    "                      what appmenu would do if NAME were chosen there\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text, or a command's own (appdb COMMAND --help)\n"
    "      --version  the version\n"
    "\n"
    "Exit status: 0 done; 1 as the command says (check found differences,\n"
    "preview found no such application); 2 bad input or usage (a file that\n"
    "cannot be read, or that the loader cannot read); 3 out of memory.\n"
    "See docs/appdb.md.\n";

// One row of the command table. Main does the checks that are the same for the commands, the
// number of operands and the options allowed, so a run function is called only with a command line
// that fits its row.
struct Command {
  const char* name;
  // Counted without the command's own name, so preview FILE NAME has 2.
  int operands;
  // Help and version are left out, because Main answers them before it looks at this list. A new
  // option also has to go into the specs in Main, which is what the parser is given.
  std::vector<std::string> options;  // long names the command takes
  // The result becomes the exit status of the program.
  int (*run)(const tools::ParsedCommandLine&);
  const char* help;
};

// The table is built on the first call and lives until the program ends, so Main can keep a
// pointer to a row. A new command needs a row here and a line in kHelp.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"check",
       1,
       {},
       appdb::Check,
       "Usage: appdb check FILE\n"
       "\n"
       "Loads FILE as appmenu does and says its version, its number of\n"
       "applications and every difference between FILE and what write_database\n"
       "would write from it: records repaired, dropped, reordered or padded, an\n"
       "older version (and a 3.00 file's deleted lines).\n"
       "\n"
       "Exit status: 0 for a 4.01 file written back byte for byte; 1 for every\n"
       "other file the loader reads; 2 for a file it cannot open or read (the\n"
       "message names the byte offset of the first bad record).\n"},
      {"list",
       1,
       {"json"},
       appdb::List,
       "Usage: appdb list FILE [--json]\n"
       "\n"
       "One line per application in name order: name, kind (CD by name, CD by\n"
       "ID, CD by position, NetWare, general script, Windows) and its volumes\n"
       "or server/volume pairs, separated by tabs. --json prints an array of\n"
       "objects with name, kind and volumes.\n"},
      {"dump",
       1,
       {"output"},
       appdb::Dump,
       "Usage: appdb dump FILE [-o OUT]\n"
       "\n"
       "Writes every field of every record as JSON (docs/appdb.md) to OUT, or to\n"
       "standard output. For every file that check accepts with 0, appdb load of\n"
       "the dump gives the same bytes.\n"
       "\n"
       "  -o, --output=OUT  where the JSON goes (\"-\": standard output)\n"},
      {"load",
       1,
       {"output"},
       appdb::Load,
       "Usage: appdb load JSON -o FILE\n"
       "\n"
       "Writes the database that JSON (a file, or \"-\" for standard input)\n"
       "describes, in version 4.01, applications in name order. JSON that breaks\n"
       "docs/appdb.schema.json, or holds a value the database cannot, is refused\n"
       "with the path of the bad member; FILE is then left as it was.\n"
       "\n"
       "  -o, --output=FILE  the database to write (\"-\": standard output)\n"},
      {"export",
       1,
       {"output"},
       appdb::Export,
       "Usage: appdb export FILE [-o OUT]\n"
       "\n"
       "Writes exactly the text that appadmin's File menu Export writes for\n"
       "FILE (DOS line ends) to OUT, or to standard output.\n"
       "\n"
       "  -o, --output=OUT  where the text goes (\"-\": standard output)\n"},
      {"convert",
       1,
       {"output"},
       appdb::Convert,
       "Usage: appdb convert OLD -o NEW\n"
       "\n"
       "Writes any version the loader reads (2.00, 3.00, 3.01, 4.00, 4.01) as a\n"
       "4.01 file. What was converted, and the conversion report of a 3.00 file\n"
       "(its repaired lines), go to standard error.\n"
       "\n"
       "  -o, --output=NEW  the database to write (\"-\": standard output)\n"},
      {"offered",
       1,
       {"workstation", "options", "json"},
       appdb::Offered,
       "Usage: appdb offered FILE --workstation DESC [--options \"/S /N ...\"] [--json]\n"
       "\n"
       "Boots the workstation that DESC describes (headless; its state is read\n"
       "but never written) and runs appmenu's own discovery and filter with the\n"
       "options given. For every application: whether appmenu would offer it,\n"
       "and if not, why, naming the volume, server or option.\n"
       "--json prints an array of {\"name\", \"offered\", \"reason\"}.\n"},
      {"preview",
       2,
       {"workstation", "options", "json"},
       appdb::Preview,
       "Usage: appdb preview FILE NAME --workstation DESC [--options \"...\"] [--json]\n"
       "\n"
       "What appmenu would do if NAME were chosen on that workstation: the\n"
       "mounts (unit, server, drive, volume) or mappings (drive, server, volume)\n"
       "with their restore lines, the batch file's exact text, and the menufile\n"
       "and drvLetter variables. The workstation's state and drives are left\n"
       "exactly as they were. --json prints an object with at least batch and\n"
       "environment. Exit status 1 when NAME is not offered there.\n"},
  };
  return commands;
}

// Prints the message to standard error and returns the status for bad usage, so that a caller can
// report and leave in one return statement. Standard output stays free for a command's result.
int Usage(const std::string& message) {
  std::fprintf(stderr, "appdb: %s\nTry 'appdb --help' for more information.\n", message.c_str());
  return appdb::kBadInput;
}

// Decides in a fixed order: parse, find the command, answer help and version, then check options
// and operands, and run. Help comes before the checks so that it works on an incomplete line:
// appdb check --help needs no FILE.
int Main(int argc, char** argv) {
  // The program's own name is skipped, so the first operand is the command.
  const std::vector<std::string> words(argv + 1, argv + argc);
  // One list serves all the commands: the long name, the short letter (0 for none) and whether a
  // value follows. An option that parses here may still be refused for the command chosen, further
  // down.
  const std::vector<tools::OptionSpec> specs = {
      {"help", 'h', false},  {"version", 0, false}, {"json", 0, false},
      {"output", 'o', true}, {"options", 0, true},  {"workstation", 'w', true},
  };
  tools::ParsedCommandLine cl;
  std::string error;
  if (!tools::ParseCommandLine(words, specs, cl, error)) return Usage(error);
  const Command* found = nullptr;
  if (!cl.operands.empty()) {
    for (const Command& c : Commands()) {
      // The operand must equal the whole name; abbreviations do not match.
      if (cl.operands[0] == c.name) found = &c;
    }
    // Comes before the help check, so an unknown command is an error even with --help. A line with
    // no operands passes by with found still null, which help and version allow.
    if (found == nullptr) return Usage("unknown command \"" + cl.operands[0] + "\"");
  }
  if (cl.Has("help")) {
    // A command's own text if one was named, otherwise the general one. With both --help and
    // --version given, help wins.
    std::fputs(found != nullptr ? found->help : kHelp, stdout);
    return appdb::kDone;
  }
  if (cl.Has("version")) {
    std::printf("appdb %s\n", APPMGR_VERSION);
    return appdb::kDone;
  }
  // From here on found is not null; the code below relies on it. An empty command line ends here
  // as a usage error.
  if (found == nullptr) return Usage("no command given");
  // Refuses options that are valid for some other command: appdb check FILE --json gives "check
  // takes no --json". The value plays no part in this.
  for (const auto& [option, value] : cl.options) {
    if (std::find(found->options.begin(), found->options.end(), option) == found->options.end()) {
      return Usage(std::string(found->name) + " takes no --" + option);
    }
  }
  // The command gets a copy without its own name, so its operands start at index 0: for preview,
  // FILE is operand 0 and NAME operand 1.
  tools::ParsedCommandLine command = cl;
  command.operands.erase(command.operands.begin());
  // The number must match exactly. The command appdb preview FILE leaves 1 where 2 are needed, and
  // the message reads "preview takes 2 operands (appdb preview --help)". The cast avoids comparing
  // a signed number with an unsigned one.
  if (static_cast<int>(command.operands.size()) != found->operands) {
    return Usage(std::string(found->name) + " takes " + std::to_string(found->operands) +
                 (found->operands == 1 ? " operand" : " operands") + " (appdb " + found->name +
                 " --help)");
  }
  return found->run(command);
}

}  // namespace

// The heap is prepared before Main makes its first string or vector, so that those allocations
// come after the preparation.
int main(int argc, char** argv) {
  // The heap the DOS programs run with: a database of tens of thousands of
  // applications and its JSON take a page fault per 2 MiB, not per 4 KiB.
  pc::PrepareProgramHeap();
  // Covers the parsing as well as the commands, so running out of memory in either ends with a
  // message and a status of its own. Other exceptions are not caught here.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // A fixed text through fputs, with no string built for it, since memory has just run out.
    std::fputs("appdb: out of memory\n", stderr);
    return appdb::kOutOfMemory;
  }
}
