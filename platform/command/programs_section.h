// The [programs] section of the workstation description: host commands
// that the command interpreter starts by a DOS name.
//
//   [programs]
//   SHOWFILE = { run = ["cat"] }
//   VIEW = { run = ["less", "-R"], host_paths = true }
//   LIST = { run = ["ls", "-l"], console = true }
#pragma once

#include <string>
#include <vector>

namespace pc::command {

struct DescribedProgram {
  std::string name;              // upper case, without extension
  std::vector<std::string> run;  // the host command and its first words
  bool host_paths = false;       // arguments naming DOS files become host paths
  // Its output goes to the workstation's console (the simulated screen,
  // or where DOS redirects standard output) and its input is the DOS
  // standard input file or nothing; otherwise it gets the terminal.
  bool console = false;
};

// The entry for an upper-case base name on the running workstation; null
// when the description lists none.
const DescribedProgram* FindDescribedProgram(const std::string& base);

// Registers the section (booting does it).
void RegisterProgramsSection();

}  // namespace pc::command
