// DOS process functions: the PSP, EXEC of programs and of the command
// processor, the return code, program end, and the interrupts that end a
// program (20h, 23h's default, the divide error) or would keep it
// resident (27h, 21h/31h, refused).
#include <cstdio>

#include "platform/bios/rom.h"
#include "platform/cpu/x86.h"
#include "platform/dos/dos.h"
#include "platform/dos/exec.h"
#include "platform/dos/memory_blocks.h"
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

// Writes a message where the program's own messages go: its standard
// error handle, the screen.
void SayToProgram(Dos& d, const std::string& text) {
  if (Dos::SystemFile* err = d.Handle(2)) {
    size_t done = 0;
    err->file->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), done);
  }
}

std::string RunningProgramName(Dos& d) {
  Memory& m = d.memory();
  const std::string name =
      McbView(m, static_cast<uint16_t>(d.current_psp() - 1)).GetBytes<McbLayout::Name>();
  return name.substr(0, name.find('\0'));
}

// Keeping a program resident is not offered: it is ended, with a message.
void RefuseResident(Dos& d, uint8_t code, const char* how) {
  SayToProgram(d, "\r\nThe workstation does not keep programs resident (" + std::string(how) +
                      "): " + RunningProgramName(d) + " was ended.\r\n");
  d.EndRunningProgram(code, 0);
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
  // 50h: BX becomes the running program's PSP.
  d.SetFunction(0x50, [&d](Regs& r) -> uint16_t {
    d.set_current_psp(r.bx);
    return kOk;
  });

  // 4Bh load and execute: DS:DX program, ES:BX parameter block. AL = 00h
  // runs the program (block: environment segment, far address of the
  // command tail, far addresses of two FCBs); AL = 03h loads an overlay
  // (block: load segment, relocation factor). COMMAND.COM /C is the
  // workstation's own command processor.
  d.SetFunction(0x4B, [&d](Regs& r) -> uint16_t {
    Memory& m = d.memory();
    const std::string program = m.ReadString(PhysicalMake(r.ds, r.dx), 128);
    if (r.al() == 0x03) {
      return LoadOverlay(d, program, m.RealRead16(r.es, r.bx),
                         m.RealRead16(r.es, static_cast<uint16_t>(r.bx + 2)));
    }
    if (r.al() != 0x00) return kInvalidFunction;
    DosName name;
    if (Error e = d.Canonicalize(program, name); e != kOk) return e;
    ExecRequest request;
    request.program = program;
    request.environment = m.RealRead16(r.es, r.bx);
    const uint32_t tail = RealToPhysical(m.RealRead32(r.es, static_cast<uint16_t>(r.bx + 2)));
    const uint8_t length = std::min<uint8_t>(m.Read8(tail), 126);
    request.tail.resize(length);
    m.ReadBlock(tail + 1, request.tail.data(), length);
    for (int i = 0; i < 2; ++i) {
      const RealPtr at = m.RealRead32(r.es, static_cast<uint16_t>(r.bx + 6 + 4 * i));
      std::string fcb(16, '\0');
      m.ReadBlock(RealToPhysical(at), fcb.data(), fcb.size());
      (i == 0 ? request.fcb1 : request.fcb2) = fcb;
    }
    if (name.Leaf() == "COMMAND.COM") {
      std::string command;
      if (!CommandOfTail(request.tail, command)) {
        // An interactive shell would wait for commands; there is no one
        // to type them.
        d.set_return_code(0);
        return kOk;
      }
      d.set_return_code(static_cast<uint8_t>(d.RunCommand(command)));
      d.set_end_type(0);
      return kOk;
    }
    return ExecProgram(d, request);
  });

  // 00h and int 20h end the program with code 0; 4Ch with the code AL.
  d.SetFunction(0x00, [&d](Regs&) -> uint16_t {
    d.EndRunningProgram(0, 0);
    return kOk;
  });
  d.SetFunction(0x4C, [&d](Regs& r) -> uint16_t {
    d.EndRunningProgram(r.al(), 0);
    return kOk;
  });
  d.machine().SetVector(0x20, [&d](Regs&) { d.EndRunningProgram(0, 0); });

  // 31h and int 27h: staying resident is refused.
  d.SetFunction(0x31, [&d](Regs& r) -> uint16_t {
    RefuseResident(d, r.al(), "int 21h function 31h");
    return kOk;
  });
  d.machine().SetVector(0x27, [&d](Regs&) { RefuseResident(d, 0, "int 27h"); });

  // The defaults behind the vectors a program may replace: Ctrl-C ends
  // the program; a critical error fails the call; a divide error ends the
  // program with DOS's message.
  d.machine().SetVector(0x23, [&d](Regs&) { d.EndRunningProgram(0, 1); });
  d.machine().SetVector(0x24, [](Regs& r) { r.set_al(3); });
  d.machine().SetVector(0x00, [&d](Regs&) {
    SayToProgram(d, "\r\nDivide overflow\r\n");
    d.EndRunningProgram(0xFF, 0);
  });

  // 4Dh return code of the last program run: AL code, AH how it ended.
  d.SetFunction(0x4D, [&d](Regs& r) -> uint16_t {
    r.ax = Regs::Join(d.last_end_type(), d.last_return_code());
    return kOk;
  });
}

}  // namespace pc::dos

namespace pc {

void Dos::EndRunningProgram(uint8_t code, uint8_t type) {
  if (running_programs_.empty()) EndProgram(code);
  return_code_ = code;
  end_type_ = type;
  EndX86Program();
}

}  // namespace pc
