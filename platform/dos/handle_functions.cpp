// DOS functions for duplicating handles (45h, 46h), with which a command
// interpreter redirects standard input and output, and for making and
// removing directories (39h, 3Ah).
#include "platform/dos/dos.h"

namespace pc::dos {

namespace {

// The drive and canonical name of a directory named at DS:DX.
Error DirectoryName(Dos& d, const Regs& r, DosName& name, Drive*& drive) {
  const std::string path = d.memory().ReadString(PhysicalMake(r.ds, r.dx), 128);
  if (Error e = d.Canonicalize(path, name); e != kOk) return e == kInvalidDrive ? kPathNotFound : e;
  drive = d.drive(name.drive);
  return drive == nullptr ? kPathNotFound : kOk;
}

}  // namespace

void RegisterHandleFunctions(Dos& d) {
  // 45h duplicate: BX handle -> AX a new handle for the same file.
  d.SetFunction(0x45, [&d](Regs& r) -> uint16_t {
    uint16_t out = 0;
    if (Error e = d.DuplicateHandle(r.bx, 0xFFFF, out); e != kOk) return e;
    r.ax = out;
    return kOk;
  });
  // 46h force duplicate: CX is made to refer to BX's file.
  d.SetFunction(0x46, [&d](Regs& r) -> uint16_t {
    uint16_t out = 0;
    return d.DuplicateHandle(r.bx, r.cx, out);
  });
  // 39h make directory: DS:DX name.
  d.SetFunction(0x39, [&d](Regs& r) -> uint16_t {
    DosName name;
    Drive* drive = nullptr;
    if (Error e = DirectoryName(d, r, name, drive); e != kOk) return e;
    return drive->MakeDirectory(name);
  });
  // 3Ah remove directory: DS:DX name; never the current directory of its
  // drive (error 10h) or the root.
  d.SetFunction(0x3A, [&d](Regs& r) -> uint16_t {
    DosName name;
    Drive* drive = nullptr;
    if (Error e = DirectoryName(d, r, name, drive); e != kOk) return e;
    const std::vector<std::string>* cwd = d.CurrentDirectory(name.drive);
    if (cwd != nullptr && !name.IsRoot() && *cwd == name.components) return 0x10;
    return drive->RemoveDirectory(name);
  });
}

}  // namespace pc::dos
