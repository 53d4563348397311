// DOS handle functions: create, open, close, read, write, seek, delete,
// attributes, IOCTL, rename, create-new and commit.
#include <vector>

#include "platform/dos/dos.h"

namespace pc::dos {

namespace {

constexpr size_t kMaxPath = 128;

std::string NameAt(const Memory& m, uint16_t seg, uint16_t off) {
  return m.ReadString(PhysicalMake(seg, off), kMaxPath);
}

// The device a name stands for: its last component, extension ignored, as
// DOS finds devices in any directory that exists.
const CharDevice* DeviceNamed(const Dos& d, const DosName& name) {
  if (name.IsRoot()) return nullptr;
  std::string base = name.Leaf();
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  const CharDevice* device = d.FindDevice(base);
  if (device == nullptr) return nullptr;
  const DosName parent = name.Parent();
  Drive* drive = d.drive(name.drive);
  if (!parent.IsRoot() && (drive == nullptr || !drive->IsDirectory(parent))) return nullptr;
  return device;
}

// DOS takes a device name with a colon after it ("PRN:", "LPT1:"); any
// other name keeps its colon (and is refused as a name).
std::string WithoutDeviceColon(const Dos& d, std::string path) {
  if (path.size() <= 2 || path.back() != ':') return path;
  const size_t cut = path.find_last_of("\\/:", path.size() - 2);
  std::string leaf = path.substr(cut == std::string::npos ? 0 : cut + 1);
  leaf.pop_back();
  if (d.FindDevice(leaf.substr(0, leaf.find('.'))) != nullptr) path.pop_back();
  return path;
}

Error AccessOf(uint8_t mode, Access& access) {
  if (((mode >> 4) & 7) > 4) return kInvalidAccessCode;
  switch (mode & 7) {
    case 0:
      access = Access::kRead;
      return kOk;
    case 1:
      access = Access::kWrite;
      return kOk;
    case 2:
      access = Access::kReadWrite;
      return kOk;
    default:
      return kInvalidAccessCode;
  }
}

// Resolves a name to a drive; devices are looked for first by the callers.
Error Resolve(Dos& d, const std::string& path, DosName& name, Drive*& drive) {
  if (Error e = d.Canonicalize(path, name); e != kOk) return e;
  drive = d.drive(name.drive);
  return drive == nullptr ? kInvalidDrive : kOk;
}

uint16_t OpenDevice(Dos& d, const CharDevice* device, Access access, Regs& r) {
  uint16_t handle = 0;
  if (Error e = d.OpenHandle(d.DeviceFile(device), access, device, handle); e != kOk) return e;
  r.ax = handle;
  return kOk;
}

uint16_t Create(Dos& d, Regs& r, bool exclusive) {
  DosName name;
  Drive* drive = nullptr;
  const std::string path = WithoutDeviceColon(d, NameAt(d.memory(), r.ds, r.dx));
  if (Error e = d.Canonicalize(path, name); e != kOk) return e;
  if (const CharDevice* dev = DeviceNamed(d, name))
    return OpenDevice(d, dev, Access::kReadWrite, r);
  if (Error e = Resolve(d, path, name, drive); e != kOk) return e;
  std::unique_ptr<OpenFile> file;
  if (Error e = drive->Create(name, r.cx, exclusive, file); e != kOk) return e;
  uint16_t handle = 0;
  if (Error e = d.OpenHandle(std::move(file), Access::kReadWrite, nullptr, handle); e != kOk) {
    return e;
  }
  r.ax = handle;
  return kOk;
}

}  // namespace

void RegisterFileFunctions(Dos& d) {
  // 3Ch create or truncate: CX attributes, DS:DX name -> AX handle.
  d.SetFunction(0x3C, [&d](Regs& r) { return Create(d, r, false); });
  // 5Bh create new: fails with 50h when the name exists.
  d.SetFunction(0x5B, [&d](Regs& r) { return Create(d, r, true); });

  // 3Dh open: AL access and sharing mode, DS:DX name -> AX handle.
  d.SetFunction(0x3D, [&d](Regs& r) -> uint16_t {
    Access access;
    if (Error e = AccessOf(r.al(), access); e != kOk) return e;
    DosName name;
    Drive* drive = nullptr;
    const std::string path = WithoutDeviceColon(d, NameAt(d.memory(), r.ds, r.dx));
    if (Error e = d.Canonicalize(path, name); e != kOk) return e;
    if (const CharDevice* dev = DeviceNamed(d, name)) return OpenDevice(d, dev, access, r);
    if (Error e = Resolve(d, path, name, drive); e != kOk) return e;
    std::unique_ptr<OpenFile> file;
    if (Error e = drive->Open(name, access, file); e != kOk) return e;
    uint16_t handle = 0;
    if (Error e = d.OpenHandle(std::move(file), access, nullptr, handle); e != kOk) return e;
    r.ax = handle;
    return kOk;
  });

  // 3Eh close: BX handle.
  d.SetFunction(0x3E, [&d](Regs& r) -> uint16_t { return d.CloseHandle(r.bx); });

  // 3Fh read: BX handle, CX count, DS:DX buffer -> AX bytes read (fewer
  // near the end of the file, 0 at the end).
  d.SetFunction(0x3F, [&d](Regs& r) -> uint16_t {
    Dos::SystemFile* f = d.Handle(r.bx);
    if (f == nullptr) return kInvalidHandle;
    if (f->access == Access::kWrite) return kAccessDenied;
    // Straight into the caller's buffer, in two pieces where it wraps at
    // 1 MiB.
    const uint32_t at = PhysicalMake(r.ds, r.dx);
    const size_t first = Memory::Contiguous(at, r.cx);
    size_t got = 0;
    if (Error e = f->file->Read(d.memory().Raw(at), first, got); e != kOk) return e;
    if (got == first && first < r.cx) {
      size_t more = 0;
      if (Error e = f->file->Read(d.memory().Raw(0), r.cx - first, more); e != kOk) return e;
      got += more;
    }
    r.ax = static_cast<uint16_t>(got);
    return kOk;
  });

  // 40h write: BX handle, CX count, DS:DX data -> AX bytes written. A count
  // of 0 cuts the file at the current position.
  d.SetFunction(0x40, [&d](Regs& r) -> uint16_t {
    Dos::SystemFile* f = d.Handle(r.bx);
    if (f == nullptr) return kInvalidHandle;
    if (f->access == Access::kRead) return kAccessDenied;
    if (r.cx == 0) {
      r.ax = 0;
      return f->file->Truncate();
    }
    const uint32_t at = PhysicalMake(r.ds, r.dx);
    if (f->device != nullptr) {
      // A device may write into the address space itself (the screen):
      // it gets a copy of the data.
      std::vector<uint8_t> buf(r.cx);
      d.memory().ReadBlock(at, buf.data(), buf.size());
      size_t done = 0;
      if (Error e = f->file->Write(buf.data(), buf.size(), done); e != kOk) return e;
      r.ax = static_cast<uint16_t>(done);
      return kOk;
    }
    // A file takes the data straight from the caller's buffer, in two
    // pieces where it wraps at 1 MiB.
    const size_t first = Memory::Contiguous(at, r.cx);
    size_t done = 0;
    if (Error e = f->file->Write(d.memory().Raw(at), first, done); e != kOk) return e;
    if (done == first && first < r.cx) {
      size_t more = 0;
      if (Error e = f->file->Write(d.memory().Raw(0), r.cx - first, more); e != kOk) return e;
      done += more;
    }
    r.ax = static_cast<uint16_t>(done);
    return kOk;
  });

  // 41h delete: DS:DX name.
  d.SetFunction(0x41, [&d](Regs& r) -> uint16_t {
    DosName name;
    Drive* drive = nullptr;
    if (Error e = Resolve(d, NameAt(d.memory(), r.ds, r.dx), name, drive); e != kOk) return e;
    if (DeviceNamed(d, name) != nullptr) return kAccessDenied;
    return drive->Delete(name);
  });

  // 42h seek: AL origin (0 start, 1 current, 2 end), BX handle, CX:DX
  // signed offset -> DX:AX new position.
  d.SetFunction(0x42, [&d](Regs& r) -> uint16_t {
    Dos::SystemFile* f = d.Handle(r.bx);
    if (f == nullptr) return kInvalidHandle;
    if (r.al() > 2) return kInvalidFunction;
    const auto offset = static_cast<int32_t>((static_cast<uint32_t>(r.cx) << 16) | r.dx);
    uint32_t position = 0;
    if (Error e = f->file->Seek(offset, r.al(), position); e != kOk) return e;
    r.ax = static_cast<uint16_t>(position);
    r.dx = static_cast<uint16_t>(position >> 16);
    return kOk;
  });

  // 43h attributes: AL 00h get (-> CX), 01h set (CX); DS:DX name.
  d.SetFunction(0x43, [&d](Regs& r) -> uint16_t {
    DosName name;
    Drive* drive = nullptr;
    if (Error e = Resolve(d, NameAt(d.memory(), r.ds, r.dx), name, drive); e != kOk) return e;
    if (r.al() == 0) {
      uint16_t attributes = 0;
      if (Error e = drive->GetAttributes(name, attributes); e != kOk) return e;
      r.cx = attributes;
      return kOk;
    }
    if (r.al() == 1) return drive->SetAttributes(name, r.cx);
    return kInvalidFunction;
  });

  // 44h IOCTL: 00h device information (-> DX), 02h read control data from
  // a character device (BX handle, CX count, DS:DX buffer -> AX bytes).
  d.SetFunction(0x44, [&d](Regs& r) -> uint16_t {
    Dos::SystemFile* f = d.Handle(r.bx);
    if (f == nullptr) return kInvalidHandle;
    switch (r.al()) {
      case 0x00:
        r.dx = f->file->DeviceInfo();
        r.ax = r.dx;
        return kOk;
      case 0x02: {
        if (f->device == nullptr || !f->device->ioctl_read) return kInvalidFunction;
        uint16_t transferred = 0;
        const uint16_t e = f->device->ioctl_read(RealMake(r.ds, r.dx), r.cx, transferred);
        if (e != 0) return e;
        r.ax = transferred;
        return kOk;
      }
      default:
        return kInvalidFunction;
    }
  });

  // 56h rename: DS:DX old name, ES:DI new name. With AL = 01h (an
  // extension of this workstation) an existing new name is replaced in one
  // step; otherwise it makes the call fail with 05h, as DOS does.
  d.SetFunction(0x56, [&d](Regs& r) -> uint16_t {
    DosName from;
    DosName to;
    Drive* drive = nullptr;
    Drive* to_drive = nullptr;
    if (Error e = Resolve(d, NameAt(d.memory(), r.ds, r.dx), from, drive); e != kOk) return e;
    if (Error e = Resolve(d, NameAt(d.memory(), r.es, r.di), to, to_drive); e != kOk) return e;
    if (from.drive != to.drive) return kNotSameDevice;
    if (DeviceNamed(d, from) != nullptr || DeviceNamed(d, to) != nullptr) return kAccessDenied;
    return drive->Rename(from, to, r.al() == 0x01);
  });

  // 68h commit: BX handle; the file's data reach the disc.
  d.SetFunction(0x68, [&d](Regs& r) -> uint16_t {
    Dos::SystemFile* f = d.Handle(r.bx);
    if (f == nullptr) return kInvalidHandle;
    return f->file->Commit();
  });
}

}  // namespace pc::dos
