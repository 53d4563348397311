// A booted workstation: the machine with DOS, BIOS, devices and console,
// built from a workstation description. RunProgram uses it for the real
// programs; tests boot one directly to run system code in-process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"

namespace pc {

struct BootConfig {
  // The description file; empty means: the file named by WORKSTATION_FILE,
  // or the built-in default when that is unset.
  std::string description_path;
  // A description given as TOML text instead of a file (tests). Relative
  // host directories in it are taken relative to base_dir.
  std::string description_text;
  std::string base_dir;
  // Where the state file lives; empty means beside the description (or the
  // user's state directory for the built-in default).
  std::string state_path;
  // Tests that must leave no trace set this to false: state is neither
  // loaded nor saved.
  bool use_state = true;
  // Tools that look at a workstation without changing it set this to
  // false: the state is read (under the lock) but never written back.
  bool save_state = true;
  // The caller holds the state lock already, for several boots in a row
  // (a batch run restarts the workstation around the programs it starts).
  bool lock_held = false;
  ConsoleOptions console;
  // The program's DOS path, argv[0] of its command line.
  std::string program_path = "C:\\PROGRAM.EXE";
  // The command-line words after the program name.
  std::vector<std::string> args;
};

class Dos;

// The devices and networks of the workstation (the Tavix driver, MSCDEX,
// NetWare) add their own sections to the description and the state; this
// registers them all before a description or state is read. Booting does
// it; tools that read descriptions without booting call it themselves.
void RegisterDeviceSections();

class Workstation {
 public:
  // Boots, installs itself as the current machine and console, and builds
  // the program's PSP and environment. A malformed description or state is
  // reported on stderr (file, line, problem) and ends the process with the
  // status of platform/exit_status.h: 78 for a bad description or state,
  // 75 when the lock is held, 69 when no screen and keyboard open.
  static std::unique_ptr<Workstation> Boot(const BootConfig& config);
  // As Boot, but a failure gives null and the message ("<file>:<line>:
  // <problem>") in error instead of ending the process; *status (when not
  // null) gets the exit status Boot would have ended with.
  static std::unique_ptr<Workstation> TryBoot(const BootConfig& config, std::string& error,
                                              int* status = nullptr);
  virtual ~Workstation() = default;

  virtual Machine& machine() = 0;
  virtual Console& console() = 0;
  virtual Dos& dos() = 0;
  // The state file in use (empty when use_state is false).
  virtual const std::string& state_path() const = 0;
  // The program's command line as DOS gives it (argv[0] = program path);
  // the pointers live as long as the workstation.
  virtual int argc() const = 0;
  virtual char** argv() = 0;
  // Saves the state (when use_state) and restores the console; also done
  // by the destructor and on every program end.
  virtual void Shutdown() = 0;
};

}  // namespace pc
