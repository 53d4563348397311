// DOS drive, directory and version functions.
#include "platform/dos/dos.h"

namespace pc::dos {

void RegisterDirectoryFunctions(Dos& d) {
  // 0Eh select drive: DL drive (0 = A) -> AL number of drive letters.
  d.SetFunction(0x0E, [&d](Regs& r) -> uint16_t {
    d.SetCurrentDrive(r.dl());
    r.set_al(26);
    return kOk;
  });
  // 19h current drive -> AL (0 = A).
  d.SetFunction(0x19, [&d](Regs& r) -> uint16_t {
    r.set_al(d.current_drive());
    return kOk;
  });
  // 30h version -> AL major, AH minor, BH OEM number, BL:CX serial.
  d.SetFunction(0x30, [&d](Regs& r) -> uint16_t {
    r.ax = Regs::Join(d.version_minor(), d.version_major());
    r.bx = 0xFF00;
    r.cx = 0;
    return kOk;
  });
  // 3Bh change directory: DS:DX path, "X:dir" changes drive X's current
  // directory without making X current.
  d.SetFunction(0x3B, [&d](Regs& r) -> uint16_t {
    DosName name;
    const std::string path = d.memory().ReadString(PhysicalMake(r.ds, r.dx), 128);
    if (Error e = d.Canonicalize(path, name); e != kOk) {
      return e == kInvalidDrive ? kPathNotFound : e;
    }
    return d.ChangeDirectory(name);
  });
  // 47h current directory: DL drive (0 = current, 1 = A), DS:SI 64-byte
  // buffer -> the path without drive and leading backslash.
  d.SetFunction(0x47, [&d](Regs& r) -> uint16_t {
    const uint8_t drive = r.dl() == 0 ? d.current_drive() : static_cast<uint8_t>(r.dl() - 1);
    const std::vector<std::string>* cwd = d.CurrentDirectory(drive);
    if (cwd == nullptr) return kInvalidDrive;
    DosName name;
    name.drive = drive;
    name.components = *cwd;
    d.memory().WriteString(PhysicalMake(r.ds, r.si), name.PathWithoutDrive());
    r.ax = 0x0100;
    return kOk;
  });
}

}  // namespace pc::dos
