// Running a DOS program on the workstation, and ending it.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "appmgr_version.h"
#include "platform/crt.h"
#include "platform/exit_status.h"
#include "platform/program.h"
#include "platform/workstation.h"
#include "platform/workstation/heap.h"

namespace pc {

namespace {

// Built on first use, so AtProgramEnd can be called from static initialisers in other source
// files.
std::vector<void (*)()>& Actions() {
  static std::vector<void (*)()> actions;
  return actions;
}
// Set while the end actions run. An action that itself calls EndProgram then skips the list and
// goes straight to the exit.
bool g_ending = false;
ProgramExit g_exit = nullptr;
Workstation* g_program = nullptr;

// Asks for the controlling terminal and not for standard input or output, so redirecting those
// does not matter. O_NOCTTY keeps the open from acquiring a terminal as a side effect.
bool HaveTerminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// End actions are plain functions without arguments, so this one reaches the workstation through
// g_program.
void ShutdownProgram() {
  if (g_program != nullptr) g_program->Shutdown();
}

}  // namespace

void AtProgramEnd(void (*action)()) { Actions().push_back(action); }

void SetProgramExit(ProgramExit exit_function) { g_exit = exit_function; }

// Actions run last registered first. An installed exit function gets the status next; if there is
// none, or it returns, the process ends here.
void EndProgram(int status) {
  if (!g_ending) {
    g_ending = true;
    std::vector<void (*)()> actions;
    // Emptying the shared list first means no action runs twice, even if the exit function leaves
    // by an exception and EndProgram is called again. Actions added during the loop land in the
    // shared list and wait for such a later call.
    actions.swap(Actions());
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)();
    g_ending = false;
  }
  if (g_exit != nullptr) g_exit(status);
  // _Exit runs neither atexit handlers nor static destructors and need not flush stdio, so
  // buffered output has to be written out first.
  std::fflush(nullptr);
  std::_Exit(status);
}

namespace {

// The host command's name: the given one, else the DOS program's file name
// in lower case without its extension.
std::string HostName(const char* dos_path, const ProgramHelp& help) {
  // A given name is used unchanged. Otherwise "C:\APPS\TOOL.EXE" loses everything up to the last
  // separator, then everything from the first dot, and becomes "tool".
  if (help.name != nullptr) return help.name;
  std::string name = dos_path;
  const size_t slash = name.find_last_of("\\:/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  // tolower is undefined for negative values other than EOF, hence the cast for characters above
  // 7Fh.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void PrintHelp(const std::string& name, const ProgramHelp& help) {
  std::printf("Usage: %s [DOS OPTIONS...]\n", name.c_str());
  std::printf("       %s --help | --version\n\n", name.c_str());
  if (help.purpose != nullptr) std::printf("%s\n", help.purpose);
  std::printf(
      "It is a DOS program: it runs on a simulated DOS workstation, drawn on the\n"
      "terminal it is started from. Its options are DOS options; \"%s /?\" lists\n"
      "them.\n\n",
      name.c_str());
  if (help.environment != nullptr) {
    std::printf(
        "Read by the program (from the host's environment, else from its DOS\n"
        "environment):\n  %s\n\n",
        help.environment);
  }
  std::printf(
      "Read by the workstation:\n"
      "  WORKSTATION_FILE         the workstation description (default: a built-in\n"
      "                           one whose drive C: is the current directory)\n"
      "  WORKSTATION_KEYS         keys to type, in the key-script notation\n"
      "  WORKSTATION_KEYS_FILE    a file holding them\n"
      "  WORKSTATION_HEADLESS=1   no terminal: the screen stays in memory\n"
      "  WORKSTATION_SCREEN_DUMP  a file for the last screen\n"
      "  TERM, LC_ALL, LC_CTYPE, LANG, NO_COLOR\n"
      "                           what the terminal can show\n\n"
      "See %s(1).\n",
      name.c_str());
}

}  // namespace

void RunProgram(const char* dos_path, int host_argc, char** host_argv, DosMain dos_main) {
  RunProgram(dos_path, host_argc, host_argv, dos_main, ProgramHelp{});
}

void RunProgram(const char* dos_path, int host_argc, char** host_argv, DosMain dos_main,
                const ProgramHelp& help) {
  // Only the first argument is looked at, and both options are answered before anything is booted.
  // In any later position they reach the DOS program as ordinary arguments.
  if (host_argc >= 2 &&
      (std::strcmp(host_argv[1], "--help") == 0 || std::strcmp(host_argv[1], "--version") == 0)) {
    const std::string name = HostName(dos_path, help);
    if (std::strcmp(host_argv[1], "--version") == 0) {
      std::printf("%s %s\n", name.c_str(), APPMGR_VERSION);
    } else {
      PrintHelp(name, help);
    }
    // The flush shows whether the text could be written; a full disk, for instance, gives status
    // 1.
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
  }
  // A DOS command line ends at a carriage return and holds no line feed:
  // an argument with either cannot reach the program as it was given.
  for (int i = 1; i < host_argc; ++i) {
    if (std::strpbrk(host_argv[i], "\r\n") != nullptr) {
      std::fprintf(stderr,
                   "%s: argument %d holds a line break, which a DOS command line cannot carry\n",
                   HostName(dos_path, help).c_str(), i);
      std::exit(exit_status::kUsage);
    }
  }
  // Has to come before the boot configuration and the workstation, whose allocations should
  // already use the prepared heap.
  PrepareProgramHeap();
  BootConfig config;
  config.program_path = dos_path;
  for (int i = 1; i < host_argc; ++i) config.args.emplace_back(host_argv[i]);
  // Only the exact value "1" asks for headless; without a terminal to open, the program runs
  // headless anyway.
  config.console.headless = Env("WORKSTATION_HEADLESS") == "1" || !HaveTerminal();
  config.console.key_script = Env("WORKSTATION_KEYS");
  const std::string keys_file = Env("WORKSTATION_KEYS_FILE");
  // Keys given directly win, and the file is then not even opened, so an unreadable one goes
  // unnoticed.
  if (config.console.key_script.empty() && !keys_file.empty()) {
    std::ifstream in(keys_file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "workstation: cannot read the key script %s\n", keys_file.c_str());
      std::exit(exit_status::kKeyScript);
    }
    std::stringstream text;
    text << in.rdbuf();
    config.console.key_script = text.str();
  }
  config.console.screen_dump_path = Env("WORKSTATION_SCREEN_DUMP");

  // The workstation lives until the process ends; it is never destroyed,
  // so that nothing runs after the end actions.
  g_program = Workstation::Boot(config).release();
  // Registered before dos_main runs. Since actions run in reverse, those the program adds run
  // first, while the workstation is still up.
  AtProgramEnd(&ShutdownProgram);
  // The program gets the workstation's argument list, not the host's.
  const int status = dos_main(g_program->argc(), g_program->argv());
  crt::exit(status);
}

}  // namespace pc
