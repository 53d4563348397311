// DOS system functions that text-mode programs commonly use: interrupt
// vectors (25h, 35h), date and time (2Ah-2Dh), the Ctrl-Break check (33h),
// the verify flag (2Eh, 54h), and the IOCTL subfunctions programs ask
// before they read or write (44h 01h, 06h-09h).
#include <memory>

#include "platform/bios/clock.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/rom.h"
#include "platform/console.h"
#include "platform/dos/dos.h"

namespace pc::dos {

void RegisterSystemFunctions(Dos& d) {
  // 25h: vector AL becomes DS:DX. 35h: ES:BX = vector AL.
  d.SetFunction(0x25, [&d](Regs& r) -> uint16_t {
    WriteVector(d.memory(), r.al(), RealMake(r.ds, r.dx));
    return kOk;
  });
  d.SetFunction(0x35, [&d](Regs& r) -> uint16_t {
    const RealPtr v = ReadVector(d.memory(), r.al());
    r.es = RealSegment(v);
    r.bx = RealOffset(v);
    return kOk;
  });

  // 2Ah date: CX year, DH month, DL day, AL day of the week (0 Sunday).
  d.SetFunction(0x2A, [](Regs& r) -> uint16_t {
    const ClockReading c = ReadClock();
    r.cx = static_cast<uint16_t>(c.year);
    r.dx = Regs::Join(static_cast<uint8_t>(c.month), static_cast<uint8_t>(c.day));
    r.set_al(static_cast<uint8_t>(c.weekday));
    return kOk;
  });
  // 2Ch time: CH hour, CL minutes, DH seconds, DL hundredths.
  d.SetFunction(0x2C, [](Regs& r) -> uint16_t {
    LetTimePass();  // a program reading the clock is waiting for it
    const ClockReading c = ReadClock();
    r.cx = Regs::Join(static_cast<uint8_t>(c.hour), static_cast<uint8_t>(c.minute));
    r.dx = Regs::Join(static_cast<uint8_t>(c.second), static_cast<uint8_t>(c.hundredths));
    return kOk;
  });
  // 2Bh and 2Dh set the date and time: the workstation's clock is the
  // host's, so a valid setting is taken (AL 00h) and changes nothing; an
  // invalid one gives AL FFh.
  d.SetFunction(0x2B, [](Regs& r) -> uint16_t {
    const bool ok =
        r.cx >= 1980 && r.cx <= 2099 && r.dh() >= 1 && r.dh() <= 12 && r.dl() >= 1 && r.dl() <= 31;
    r.set_al(ok ? 0x00 : 0xFF);
    return kOk;
  });
  d.SetFunction(0x2D, [](Regs& r) -> uint16_t {
    const bool ok = r.ch() < 24 && r.cl() < 60 && r.dh() < 60 && r.dl() < 100;
    r.set_al(ok ? 0x00 : 0xFF);
    return kOk;
  });

  // 33h: the Ctrl-Break check (00h get into DL, 01h set from DL), the
  // boot drive (05h: DL, 3 = C:) and the true version (06h).
  auto break_check = std::make_shared<uint8_t>(0);
  d.SetFunction(0x33, [&d, break_check](Regs& r) -> uint16_t {
    switch (r.al()) {
      case 0x00:
        r.set_dl(*break_check);
        return kOk;
      case 0x01:
        *break_check = r.dl() != 0 ? 1 : 0;
        return kOk;
      case 0x05:
        r.set_dl(3);
        return kOk;
      case 0x06:
        r.bx = Regs::Join(d.version_minor(), d.version_major());
        r.dx = 0;
        return kOk;
      default:
        r.set_al(0xFF);
        return kOk;
    }
  });

  // 44h: the file functions' subfunctions, and these.
  d.SetFunction(0x44, [&d, handle_ioctl = d.function(0x44)](Regs& r) -> uint16_t {
    switch (r.al()) {
      case 0x01:  // set the device information: taken
        return d.Handle(r.bx) == nullptr ? static_cast<uint16_t>(kInvalidHandle)
                                         : static_cast<uint16_t>(kOk);
      case 0x06: {  // input status: FFh ready (a file not at its end, a key)
        Dos::SystemFile* f = d.Handle(r.bx);
        if (f == nullptr) return kInvalidHandle;
        const bool console = f->device != nullptr && f->device->name == "CON";
        r.set_al(!console || KeyboardByteReady(d.machine()) ? 0xFF : 0x00);
        return kOk;
      }
      case 0x07:  // output status: always ready
        if (d.Handle(r.bx) == nullptr) return kInvalidHandle;
        r.set_al(0xFF);
        return kOk;
      case 0x08:    // removable medium? BL the drive (0 the current, 1 A:)
      case 0x09: {  // remote drive? DX bit 12
        const uint8_t drive = r.bl() == 0 ? d.current_drive() : static_cast<uint8_t>(r.bl() - 1);
        if (d.drive(drive) == nullptr) return kInvalidDrive;
        if (r.al() == 0x08) {
          r.ax = drive < 2 ? 0 : 1;
        } else {
          r.dx = 0;
        }
        return kOk;
      }
      default:
        return handle_ioctl ? handle_ioctl(r) : static_cast<uint16_t>(kInvalidFunction);
    }
  });

  // 2Eh sets and 54h reads the verify flag, which changes nothing here.
  auto verify = std::make_shared<uint8_t>(0);
  d.SetFunction(0x2E, [verify](Regs& r) -> uint16_t {
    *verify = r.al() != 0 ? 1 : 0;
    return kOk;
  });
  d.SetFunction(0x54, [verify](Regs& r) -> uint16_t {
    r.set_al(*verify);
    return kOk;
  });
}

}  // namespace pc::dos
