// Commands that are not built into the interpreter: programs installed on
// the workstation (given by the host program that runs the interpreter),
// programs the description lists in [programs] (host commands), batch
// files, and what DOS would not find.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pc::command {

class Interpreter;

// A command as typed: its name (with a path or extension if typed), the
// upper-case name without path and extension (APPMENU for
// C:\BIN\appmenu.exe), and its words after the name.
struct ExternalCommand {
  std::string name;
  std::string base;
  std::string tail;
  std::vector<std::string> args;
};

// A program installed on the workstation: found by its base name, before
// anything else, wherever it is typed. Returns its exit code (ERRORLEVEL).
using InstalledProgram = std::function<int(Interpreter& in, const ExternalCommand& command)>;
void InstallProgram(const std::string& base, InstalledProgram program);
void RemoveInstalledPrograms();

// A process on the host, started without a shell: argv as given, in a
// host directory (empty: the interpreter's own), its standard input and
// output from host files when given (output appended to when append).
struct HostCommand {
  std::vector<std::string> argv;
  std::string directory;
  std::string input;
  std::string output;
  bool append = false;
  // Variables added to the host environment of the process.
  std::vector<std::pair<std::string, std::string>> environment;
  // Descriptors that stay open across the start (all others close).
  std::vector<int> keep_open;
  // When set, the process's standard output and error come here as it
  // writes them (through a pipe), and its input is the input file or
  // nothing; the terminal stays with the workstation.
  std::function<void(const char* bytes, size_t n)> on_output;
};

// Starts the process and waits for it (with on_output: reading what it
// writes meanwhile): its exit status, 255 for a
// process ended by a signal, or -1 (error set) when it could not start.
int RunHostProcess(const HostCommand& command, std::string& error);

// How host processes are run: the host program that runs the interpreter
// hands its terminal over around each one (and takes it back). The
// default is RunHostProcess as it is.
using HostRunner = std::function<int(const HostCommand& command, std::string& error)>;
void SetHostRunner(HostRunner runner);
int RunOnHost(const HostCommand& command, std::string& error);

// The host file behind a DOS path (for a device: /dev/null, or empty for
// CON, which is the terminal); false when the drive has none (a disc
// image) or the name cannot be made.
bool HostFileOf(const std::string& dos_path, std::string& host);

}  // namespace pc::command
