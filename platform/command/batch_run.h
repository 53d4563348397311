// A batch run: the workstation booted under a state lock held from start
// to end, the command interpreter carrying out one batch file on it, and
// host processes (the system's programs, described programs) started in
// between with the terminal, the state and the rest of the key script
// handed over to them and taken back afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/command/external.h"
#include "platform/command/interpreter.h"
#include "platform/exit_status.h"
#include "platform/workstation.h"
#include "platform/workstation/state.h"

namespace pc::command {

class BatchRun {
 public:
  // Exit statuses of the run's own failures.
  static constexpr int kUnreadable = exit_status::kNoInput;
  static constexpr int kNoLock = exit_status::kLocked;
  static constexpr int kBadWorkstation = exit_status::kConfiguration;

  // description_path: empty for WORKSTATION_FILE or the built-in one.
  BatchRun(std::string description_path, std::string state_path);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // Carries out the batch file; the last ERRORLEVEL, or one of the
  // statuses above (with a message on stderr).
  int Run(const std::string& dos_path, const std::vector<std::string>& args);

  // Runs a host process with the workstation put away meanwhile: its state
  // saved for the process to see, the terminal released, the rest of the
  // key script given to it; then the workstation is booted again from the
  // state the process left. With system_program, the process is one of
  // the system's own programs and runs under this run's lock.
  int RunProcess(HostCommand command, bool system_program, std::string& error);

 private:
  bool Boot(std::string& error);
  std::string RemainingKeys() const;

  std::string description_path_;
  std::string state_path_;
  StateLock lock_;
  std::unique_ptr<Workstation> ws_;
  Interpreter interpreter_;
  std::vector<uint16_t> keys_;
  bool scripted_ = false;
  size_t keys_taken_ = 0;
};

// Where one of the system's programs is: beside the running program (as
// installed), else in the build tree (workstn/utils/manager/ beside the
// tools/ directory of the running program). Empty when neither exists.
std::string SystemProgramPath(const std::string& name);

}  // namespace pc::command
