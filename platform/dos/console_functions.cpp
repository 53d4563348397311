// DOS console functions: the keyboard and the screen through the console.
#include <cstdio>

#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/program.h"

namespace pc::dos {

namespace {

Console& KeyboardOrEnd() {
  Console* c = CurrentConsole();
  if (c == nullptr) {
    std::fprintf(stderr, "workstation: a key was read, but there is no keyboard\n");
    EndProgram(3);
  }
  return *c;
}

}  // namespace

void RegisterConsoleFunctions(Dos& d) {
  // 02h display output: DL at the cursor (BEL rings).
  d.SetFunction(0x02, [](Regs& r) -> uint16_t {
    TeletypeOut(r.dl());
    r.set_al(r.dl());
    return kOk;
  });
  // 06h direct console I/O: DL = FFh asks for a key (ZF set when none),
  // anything else is written.
  d.SetFunction(0x06, [](Regs& r) -> uint16_t {
    if (r.dl() == 0xFF) {
      Console& c = KeyboardOrEnd();
      if (c.KeyByteReady()) {
        r.set_al(c.ReadKeyByte());
        r.zero = false;
      } else {
        r.set_al(0);
        r.zero = true;
      }
      return kOk;
    }
    TeletypeOut(r.dl());
    r.set_al(r.dl());
    return kOk;
  });
  // 07h direct input without echo, 08h input without echo: AL = the byte.
  // Neither checks for Ctrl-C here.
  const auto read_key = [](Regs& r) -> uint16_t {
    r.set_al(KeyboardOrEnd().ReadKeyByte());
    return kOk;
  };
  d.SetFunction(0x07, read_key);
  d.SetFunction(0x08, read_key);
  // 01h input with echo.
  d.SetFunction(0x01, [](Regs& r) -> uint16_t {
    const uint8_t c = KeyboardOrEnd().ReadKeyByte();
    if (c != 0) TeletypeOut(c);
    r.set_al(c);
    return kOk;
  });
  // 0Bh keyboard status: AL = FFh when a byte is waiting, else 00h.
  d.SetFunction(0x0B, [](Regs& r) -> uint16_t {
    r.set_al(KeyboardOrEnd().KeyByteReady() ? 0xFF : 0x00);
    return kOk;
  });
  // 09h writes the '$'-terminated string at DS:DX to standard output.
  d.SetFunction(0x09, [&d](Regs& r) -> uint16_t {
    std::string s;
    for (uint16_t i = 0; i < 0xFFFF; ++i) {
      const uint8_t c = d.memory().RealRead8(r.ds, static_cast<uint16_t>(r.dx + i));
      if (c == '$') break;
      s.push_back(static_cast<char>(c));
    }
    Dos::SystemFile* out = d.Handle(1);
    if (out != nullptr) {
      size_t done = 0;
      out->file->Write(reinterpret_cast<const uint8_t*>(s.data()), s.size(), done);
    }
    r.set_al('$');
    return kOk;
  });
}

}  // namespace pc::dos
