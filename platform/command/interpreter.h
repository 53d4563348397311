// The workstation's command processor: carries out command lines and DOS
// batch files as COMMAND.COM does, on the workstation's drives and devices
// through DOS, never through the host's shell. Programs reach it through
// system() (int 21h 4Bh of COMMAND.COM /C); `workstation batch` runs batch
// files with it.
//
// Commands built in: @, ECHO, REM, SET, PATH, PROMPT, CD/CHDIR, X:, DIR,
// TYPE, COPY, DEL/ERASE, MD/MKDIR, RD/RMDIR, REN/RENAME, CLS, PAUSE, GOTO
// and labels, IF, FOR, CALL, SHIFT, EXIT; %0-%9, %VAR%, %%; redirection
// with >, >>, < and | on the workstation's files. Everything else is
// started by StartExternal (external.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::command {

class Interpreter {
 public:
  // Runs the batch file at a DOS path with its arguments (%1 ...) to the
  // end, with every batch file it CALLs; the result is ERRORLEVEL then.
  // False in found when the batch file cannot be read.
  int RunBatch(const std::string& path, const std::vector<std::string>& args, bool& found);
  // One command line as COMMAND.COM /C carries it out; a batch file it
  // names is run to its end. The result is ERRORLEVEL afterwards, or 1
  // when the command was not found.
  int RunLine(const std::string& line);

  // At most this many batch lines in one run (0: no limit); past it every
  // batch file ends, as after EXIT. For callers that must always finish.
  void set_line_budget(size_t lines) { line_budget_ = lines; }

  uint8_t errorlevel() const { return errorlevel_; }
  void set_errorlevel(uint8_t level);
  bool echo() const { return echo_; }

  // Used by the commands.
  struct Batch {
    std::string path;                 // canonical DOS path
    std::vector<std::string> params;  // %0, %1, ... before SHIFT
    size_t shift = 0;
    uint32_t offset = 0;  // where the next line starts
    bool echo_before = true;
  };
  bool in_batch() const { return !stack_.empty(); }
  Batch& batch() { return stack_.back(); }
  // Runs one command (already expanded, redirections taken off).
  void Execute(const std::string& command);
  // Starts a batch file: CALL pushes it, otherwise it replaces the running
  // one (as DOS chains batch files).
  void StartBatch(const std::string& path, const std::vector<std::string>& params, bool call);
  // Ends every batch file (EXIT, a missing label).
  void EndAllBatches();
  void set_echo(bool on) { echo_ = on; }
  bool exit_requested() const { return exit_; }
  void RequestExit() { exit_ = true; }
  // The redirections of the command running now, as DOS paths (empty when
  // none); programs started on the host get their host files.
  struct Redirection {
    std::string input;
    std::string output;
    bool append = false;
  };
  const Redirection& redirection() const { return redirection_; }
  // A command that DOS would not find was typed (system() then gives 1).
  void set_not_found() { not_found_ = true; }
  bool in_for() const { return in_for_; }
  void set_in_for(bool on) { in_for_ = on; }

 private:
  // Runs batch lines until the stack is back at depth.
  void RunBatchesDownTo(size_t depth);
  bool ReadBatchLine(std::string& line);
  void ExecuteLine(const std::string& line, bool from_batch);

  std::vector<Batch> stack_;
  bool echo_ = true;
  bool exit_ = false;
  bool in_for_ = false;
  bool not_found_ = false;
  size_t line_budget_ = 0;
  size_t lines_run_ = 0;
  uint8_t errorlevel_ = 0;
  Redirection redirection_;
  // Carries out one stage of a pipe with its redirections.
  void ExecuteRedirected(const std::string& command, const Redirection& r);
};

// The interpreter that programs' system() calls use.
Interpreter& SystemInterpreter();

}  // namespace pc::command
