// DOS process functions: the PSP, running the command processor, the
// return code and program end.
#include "platform/dos/dos.h"
#include "platform/dos/structures.h"
#include "platform/program.h"

namespace pc::dos {

namespace {

// The command line of "COMMAND.COM /C line": the text after /C, or empty
// when the tail holds no /C.
bool CommandOfTail(std::string_view tail, std::string& command) {
  size_t i = 0;
  while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
  if (i + 1 >= tail.size() || tail[i] != '/' || (tail[i + 1] != 'C' && tail[i + 1] != 'c')) {
    return false;
  }
  command = std::string(tail.substr(i + 2));
  return true;
}

}  // namespace

void RegisterProcessFunctions(Dos& d) {
  // 51h and 62h: BX = the running program's PSP segment.
  const auto get_psp = [&d](Regs& r) -> uint16_t {
    r.bx = d.current_psp();
    return kOk;
  };
  d.SetFunction(0x51, get_psp);
  d.SetFunction(0x62, get_psp);

  // 4Bh AL=00h load and execute: DS:DX program, ES:BX parameter block
  // (environment segment, far address of the command tail, two FCBs). The
  // workstation runs only its own command processor, COMMAND.COM with /C;
  // any other program is not found.
  d.SetFunction(0x4B, [&d](Regs& r) -> uint16_t {
    if (r.al() != 0x00) return kInvalidFunction;
    Memory& m = d.memory();
    const std::string program = m.ReadString(PhysicalMake(r.ds, r.dx), 128);
    DosName name;
    if (Error e = d.Canonicalize(program, name); e != kOk) return e;
    if (name.Leaf() != "COMMAND.COM") {
      Drive* drive = d.drive(name.drive);
      uint16_t attributes = 0;
      if (drive != nullptr && drive->GetAttributes(name, attributes) == kOk) return kInvalidData;
      return kFileNotFound;
    }
    const RealPtr tail_at = m.RealRead32(r.es, static_cast<uint16_t>(r.bx + 2));
    const uint32_t tail = RealToPhysical(tail_at);
    const uint8_t length = m.Read8(tail);
    std::string text(length, '\0');
    m.ReadBlock(tail + 1, text.data(), length);
    std::string command;
    if (!CommandOfTail(text, command)) {
      // An interactive shell would wait for commands; there is no one to
      // type them.
      d.set_return_code(0);
      return kOk;
    }
    d.set_return_code(static_cast<uint8_t>(d.RunCommand(command)));
    return kOk;
  });

  // 4Ch end the program with the return code AL.
  d.SetFunction(0x4C, [](Regs& r) -> uint16_t { EndProgram(r.al()); });

  // 4Dh return code of the last program run: AL code, AH 00h (normal end).
  d.SetFunction(0x4D, [&d](Regs& r) -> uint16_t {
    r.ax = d.last_return_code();
    return kOk;
  });
}

}  // namespace pc::dos
