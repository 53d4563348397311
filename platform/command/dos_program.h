// Starting a DOS program file (.COM, .EXE) found on a drive: EXEC with the
// command tail and the two FCBs parsed from it as COMMAND.COM does; the
// program inherits the interpreter's handles, redirections included.
#pragma once

#include <cstdint>
#include <string>

namespace pc::command {

// Runs the program at path (a DOS path); its return code in errorlevel.
// False with a message printed when DOS could not start it.
bool RunDosProgram(const std::string& path, const std::string& tail, uint8_t& errorlevel);

// The FCB COMMAND.COM fills from one word of a command tail: the drive
// (0 the current one, 1 = A), the name and extension blank-padded in upper
// case (a "*" filled with "?"); 16 bytes.
std::string FcbOfWord(const std::string& word);

}  // namespace pc::command
