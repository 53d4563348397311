// Running a DOS program on the workstation, and ending it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/crt.h"
#include "platform/program.h"
#include "platform/workstation.h"

namespace pc {

namespace {

std::vector<void (*)()>& Actions() {
  static std::vector<void (*)()> actions;
  return actions;
}
bool g_ending = false;
ProgramExit g_exit = nullptr;
Workstation* g_program = nullptr;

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

void ShutdownProgram() {
  if (g_program != nullptr) g_program->Shutdown();
}

}  // namespace

void AtProgramEnd(void (*action)()) { Actions().push_back(action); }

void SetProgramExit(ProgramExit exit_function) { g_exit = exit_function; }

void EndProgram(int status) {
  if (!g_ending) {
    g_ending = true;
    std::vector<void (*)()> actions;
    actions.swap(Actions());
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)();
    g_ending = false;
  }
  if (g_exit != nullptr) g_exit(status);
  std::fflush(nullptr);
  std::_Exit(status);
}

void RunProgram(const char* dos_path, int host_argc, char** host_argv, DosMain dos_main) {
  BootConfig config;
  config.program_path = dos_path;
  for (int i = 1; i < host_argc; ++i) config.args.emplace_back(host_argv[i]);
  config.console.headless = Env("WORKSTATION_HEADLESS") == "1" || !HaveTerminal();
  config.console.key_script = Env("WORKSTATION_KEYS");
  const std::string keys_file = Env("WORKSTATION_KEYS_FILE");
  if (config.console.key_script.empty() && !keys_file.empty()) {
    std::ifstream in(keys_file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "workstation: cannot read the key script %s\n", keys_file.c_str());
      std::exit(2);
    }
    std::stringstream text;
    text << in.rdbuf();
    config.console.key_script = text.str();
  }
  config.console.screen_dump_path = Env("WORKSTATION_SCREEN_DUMP");

  // The workstation lives until the process ends; it is never destroyed,
  // so that nothing runs after the end actions.
  g_program = Workstation::Boot(config).release();
  AtProgramEnd(&ShutdownProgram);
  const int status = dos_main(g_program->argc(), g_program->argv());
  crt::exit(status);
}

}  // namespace pc
