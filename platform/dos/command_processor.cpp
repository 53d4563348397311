// The workstation's command processor: the commands the programs run
// through it (system(), COMMAND.COM /C) are carried out by the command
// interpreter, never by the host's shell.
#include "platform/command/interpreter.h"
#include "platform/dos/dos.h"

namespace pc {

int Dos::RunCommand(std::string_view line) {
  return command::SystemInterpreter().RunLine(std::string(line));
}

}  // namespace pc
