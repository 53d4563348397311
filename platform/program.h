// Starting a DOS program on the simulated workstation.
//
// A program's host main() hands over to RunProgram, which boots the
// workstation from its description (the file named by the environment
// variable WORKSTATION_FILE, or the built-in default), loads its state,
// connects the screen and keyboard (a real terminal, or headless), builds
// the program's PSP and environment, and calls dos_main with the command
// line as DOS gives it: argv[0] is the program's DOS path (for example
// C:\APPMENU.EXE), never the host's argv[0].
//
// The process ends when dos_main returns or when crt::exit is called; on
// every way out the workstation state is saved and the terminal restored.
#pragma once

namespace pc {

using DosMain = int (*)(int argc, char** argv);

// What the host-side start-up says for --help about the DOS program.
struct ProgramHelp {
  const char* name = nullptr;         // the host command, "appmenu"
  const char* purpose = nullptr;      // one line: what the program is
  const char* environment = nullptr;  // the variables the DOS program reads, "DATAFILE, ..."
};

// When the first host argument is exactly --help or --version, the host
// side answers on standard output and the
// process ends with 0 before anything boots: the help says what the
// program is, that `/?` lists its own options, the environment variables
// it and the workstation read, and its man page. Every other command line
// reaches the DOS program unchanged; one that a DOS command line cannot
// carry (an argument with a line break) ends with 64. The workstation's
// own failures end with the statuses of platform/exit_status.h.
[[noreturn]] void RunProgram(const char* dos_path, int host_argc, char** host_argv,
                             DosMain dos_main, const ProgramHelp& help);
[[noreturn]] void RunProgram(const char* dos_path, int host_argc, char** host_argv,
                             DosMain dos_main);

// Registers an action for the end of the program (state saving, terminal
// restore, screen dump). Actions run newest first, once, on every way out
// that the process controls.
void AtProgramEnd(void (*action)());

// Runs the end-of-program actions and ends the process with status. Used by
// crt::exit and by the console when scripted keys run out.
[[noreturn]] void EndProgram(int status);

// What EndProgram does last, after the end actions: by default the process
// exits with status. Tests that run program code in-process install a
// function that unwinds back into the test instead (it must not return);
// null restores the default.
using ProgramExit = void (*)(int status);
void SetProgramExit(ProgramExit exit_function);

}  // namespace pc
