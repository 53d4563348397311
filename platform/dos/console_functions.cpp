// DOS console functions: the keyboard (through the BIOS buffer, then the
// console) and the screen.
//
// For x86 programs the functions that DOS checks for Ctrl-C (01h, 08h,
// 0Ah) do so: a Ctrl-C read is echoed as ^C and INT 23h is issued in place
// of the call. The system's own programs read Ctrl-C as the byte 3.
#include "platform/bios/keyboard.h"
#include "platform/console.h"
#include "platform/cpu/x86.h"
#include "platform/dos/dos.h"

namespace pc::dos {

namespace {

constexpr uint8_t kCtrlC = 0x03;

// A key byte for a function that checks Ctrl-C. False when Ctrl-C came
// and INT 23h has been asked for in place of the call.
bool ReadChecked(Dos& d, uint8_t& c) {
  c = KeyboardReadByte(d.machine());
  if (c != kCtrlC || !X86Calling()) return true;
  TeletypeOut('^');
  TeletypeOut('C');
  TeletypeOut('\r');
  TeletypeOut('\n');
  X86RaiseBreak();
  return false;
}

// 0Ah buffered input into DS:DX (byte 0 the room, byte 1 the count read,
// then the characters and a CR): echoed, Backspace rubs out, Enter ends.
uint16_t BufferedInput(Dos& d, Regs& r) {
  Memory& m = d.memory();
  const uint8_t room = m.RealRead8(r.ds, r.dx);
  if (room == 0) return kOk;
  uint8_t count = 0;
  for (;;) {
    uint8_t c = 0;
    if (!ReadChecked(d, c)) return kOk;
    if (c == 0) {
      KeyboardReadByte(d.machine());  // an extended key: its scan code is dropped
      continue;
    }
    if (c == '\r') break;
    if (c == '\b') {
      if (count > 0) {
        --count;
        TeletypeOut('\b');
        TeletypeOut(' ');
        TeletypeOut('\b');
      }
      continue;
    }
    // The last place is kept for the CR.
    if (count + 1 >= room) {
      TeletypeOut('\a');
      continue;
    }
    m.RealWrite8(r.ds, static_cast<uint16_t>(r.dx + 2 + count), c);
    ++count;
    TeletypeOut(c);
  }
  m.RealWrite8(r.ds, static_cast<uint16_t>(r.dx + 2 + count), '\r');
  m.RealWrite8(r.ds, static_cast<uint16_t>(r.dx + 1), count);
  TeletypeOut('\r');
  return kOk;
}

// 03h-05h: a byte through the auxiliary device or the printer, as the
// standard devices AUX and PRN have it (nothing happens without them).
uint8_t DeviceIn(Dos& d, const char* name) {
  const CharDevice* device = d.FindDevice(name);
  if (device == nullptr) return 0x1A;
  uint8_t b = 0x1A;
  size_t got = 0;
  d.DeviceFile(device)->Read(&b, 1, got);
  return got == 1 ? b : 0x1A;
}

void DeviceOut(Dos& d, const char* name, uint8_t b) {
  const CharDevice* device = d.FindDevice(name);
  if (device == nullptr) return;
  size_t done = 0;
  d.DeviceFile(device)->Write(&b, 1, done);
}

}  // namespace

void RegisterConsoleFunctions(Dos& d) {
  // 03h auxiliary input (AL; ^Z when nothing comes), 04h auxiliary output
  // and 05h printer output of DL.
  d.SetFunction(0x03, [&d](Regs& r) -> uint16_t {
    r.set_al(DeviceIn(d, "AUX"));
    return kOk;
  });
  d.SetFunction(0x04, [&d](Regs& r) -> uint16_t {
    DeviceOut(d, "AUX", r.dl());
    return kOk;
  });
  d.SetFunction(0x05, [&d](Regs& r) -> uint16_t {
    DeviceOut(d, "PRN", r.dl());
    return kOk;
  });
  // 02h display output: DL at the cursor (BEL rings).
  d.SetFunction(0x02, [](Regs& r) -> uint16_t {
    TeletypeOut(r.dl());
    r.set_al(r.dl());
    return kOk;
  });
  // 06h direct console I/O: DL = FFh asks for a key (ZF set when none),
  // anything else is written.
  d.SetFunction(0x06, [&d](Regs& r) -> uint16_t {
    if (r.dl() == 0xFF) {
      if (KeyboardByteReady(d.machine())) {
        r.set_al(KeyboardReadByte(d.machine()));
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
  // 07h direct input without echo: AL = the byte, no Ctrl-C check.
  d.SetFunction(0x07, [&d](Regs& r) -> uint16_t {
    r.set_al(KeyboardReadByte(d.machine()));
    return kOk;
  });
  // 08h input without echo.
  d.SetFunction(0x08, [&d](Regs& r) -> uint16_t {
    uint8_t c = 0;
    if (ReadChecked(d, c)) r.set_al(c);
    return kOk;
  });
  // 01h input with echo.
  d.SetFunction(0x01, [&d](Regs& r) -> uint16_t {
    uint8_t c = 0;
    if (!ReadChecked(d, c)) return kOk;
    if (c != 0) TeletypeOut(c);
    r.set_al(c);
    return kOk;
  });
  // 0Ah buffered input.
  d.SetFunction(0x0A, [&d](Regs& r) -> uint16_t { return BufferedInput(d, r); });
  // 0Bh keyboard status: AL = FFh when a byte is waiting, else 00h.
  d.SetFunction(0x0B, [&d](Regs& r) -> uint16_t {
    r.set_al(KeyboardByteReady(d.machine()) ? 0xFF : 0x00);
    return kOk;
  });
  // 0Ch empties the type-ahead buffer, then runs input function AL (01h,
  // 06h, 07h, 08h or 0Ah); any other AL only empties it.
  d.SetFunction(0x0C, [&d](Regs& r) -> uint16_t {
    uint16_t word = 0;
    while (KeyboardBufferTake(d.memory(), word)) {
    }
    const uint8_t f = r.al();
    if (f != 0x01 && f != 0x06 && f != 0x07 && f != 0x08 && f != 0x0A) return kOk;
    r.set_ah(f);
    d.Dispatch(r);
    return r.carry ? r.ax : static_cast<uint16_t>(kOk);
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
