// EXEC: loading a .COM or .EXE program from a drive into conventional
// memory and running it as x86 code, and loading an overlay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace pc::dos {

// What EXEC (4Bh 00h) is given: the program's name, the environment to
// copy (0: the parent's), the command tail as the PSP holds it (without
// its length byte and CR) and the two FCBs (16 bytes each; empty when not
// given).
struct ExecRequest {
  std::string program;
  uint16_t environment = 0;
  std::string tail;
  std::string fcb1, fcb2;
};

// Loads and runs the program; returns once it has ended, with its return
// code for 4Dh. Errors as DOS gives them: file not found, access denied,
// insufficient memory, bad environment, bad format.
Error ExecProgram(Dos& d, const ExecRequest& request);

// 4Bh 03h: the program's load module at segment, relocated by factor.
Error LoadOverlay(Dos& d, std::string_view program, uint16_t segment, uint16_t factor);

// Reads a program file (at most 1 MiB) from its drive.
Error ReadProgramFile(Dos& d, std::string_view program, DosName& name, std::vector<uint8_t>& bytes);

}  // namespace pc::dos
