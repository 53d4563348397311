/*
 * Carries out a DOS batch file through a BatchRun, with three extra programs that the interpreter
 * can call by name. APPMENU and APPADMIN become host processes started by the run, while MAP is
 * handled inside this process. The programs have to be installed before the run starts and are
 * taken out once it ends.
 */
#include "tools/workstation/batch.h"

#include "platform/command/batch_run.h"
#include "platform/command/dos_calls.h"
#include "tools/workstation/map_command.h"

namespace workstation_tool {

namespace {

// The installed handlers capture nothing, so they reach the run through this pointer. It points at
// a local of RunBatch, is null outside it, and allows one run at a time.
pc::command::BatchRun* g_run = nullptr;

// APPMENU and APPADMIN are installed on every workstation: the system's
// own programs, started on this workstation and terminal under the batch
// run's lock. Their exit status is ERRORLEVEL.
int StartSystemProgram(const char* program, pc::command::Interpreter& in,
                       const pc::command::ExternalCommand& c) {
  const std::string path = pc::command::SystemProgramPath(program);
  if (path.empty()) {
    pc::command::Print(std::string("The program ") + program + " is not installed here\r\n");
    // A program that never ran has no status, so ERRORLEVEL keeps its value.
    return in.errorlevel();
  }
  pc::command::HostCommand host;
  host.argv.push_back(path);
  host.argv.insert(host.argv.end(), c.args.begin(), c.args.end());
  const pc::command::Interpreter::Redirection& r = in.redirection();
  // The interpreter's redirections are translated to host files, because the child is a host
  // process.
  if (!r.input.empty()) pc::command::HostFileOf(r.input, host.input);
  if (!r.output.empty()) pc::command::HostFileOf(r.output, host.output);
  host.append = true;
  std::string error;
  const int status = g_run->RunProcess(host, true, error);
  // A negative result means that no process was started; anything else is the program's exit
  // status.
  if (status < 0) {
    pc::command::Print(std::string(program) + " could not be started: " + error + "\r\n");
    return in.errorlevel();
  }
  return status;
}

}  // namespace

int RunBatch(const std::string& description_path, const std::string& state_path,
             const std::string& dos_path, const std::vector<std::string>& args) {
  pc::command::BatchRun run(description_path, state_path);
  g_run = &run;
  pc::command::InstallProgram("APPMENU", [](pc::command::Interpreter& in, const auto& c) {
    return StartSystemProgram("appmenu", in, c);
  });
  pc::command::InstallProgram("APPADMIN", [](pc::command::Interpreter& in, const auto& c) {
    return StartSystemProgram("appadmin", in, c);
  });
  pc::command::InstallProgram(
      "MAP", [](pc::command::Interpreter&, const auto& c) { return MapCommand(c.tail); });
  const int status = run.Run(dos_path, args);
  pc::command::RemoveInstalledPrograms();
  g_run = nullptr;
  return status;
}

}  // namespace workstation_tool
