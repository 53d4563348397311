/*
 * Carries out file, directory, drive and console requests by loading registers and raising int 21h
 * in the simulated machine. DOS reaches only that machine's memory, so names, search results and
 * file data pass through one block there, at fixed offsets, and are copied to or from the caller's
 * memory around the call. Because the calls share the block, its contents last only until another
 * call reuses the same area; a Search therefore keeps its own copy of the DTA. The block is
 * allocated at first use and has to be forgotten at a boot, when its address stops being valid.
 */
#include "platform/command/dos_calls.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dosmem.h"
#include "platform/machine.h"

namespace pc::command {

namespace {

// The interpreter's own block of conventional memory: two 128-byte names,
// the DTA and a data area. It is taken from the static area once per DOS.
constexpr uint16_t kFirstName = 0;
constexpr uint16_t kSecondName = 128;
constexpr uint16_t kDta = 256;
constexpr uint16_t kData = 384;
// Also the largest single transfer: DosRead and DosWrite split longer requests into pieces of this
// size.
constexpr uint16_t kDataSize = 4096;

RealPtr& BlockOfThisBoot() {
  static RealPtr block = 0;
  return block;
}

RealPtr Block() {
  RealPtr& block = BlockOfThisBoot();
  if (block == 0) block = AllocStatic(kData + kDataSize);
  return block;
}

// Mem() takes physical addresses while DOS takes segment and offset in registers, so the same
// place in the block is offered in both forms.
uint32_t At(uint16_t offset) { return RealToPhysical(Block()) + offset; }
uint16_t Segment() { return RealSegment(Block()); }
uint16_t Offset(uint16_t offset) { return static_cast<uint16_t>(RealOffset(Block()) + offset); }

// Returns 0 on success, even though ax may then hold a result such as a handle; callers read that
// from r themselves. With carry set, ax is the error code.
uint16_t Call(Regs& r) {
  Int86(0x21, r);
  return r.carry ? r.ax : 0;
}

// A name into the block at offset, cut to what DOS reads (127 bytes).
void PutName(uint16_t offset, const std::string& path) {
  Mem().WriteString(At(offset), path.substr(0, 127));
}

uint16_t NameCall(uint8_t ah, uint8_t al, const std::string& path) {
  PutName(kFirstName, path);
  Regs r;
  r.ax = Regs::Join(ah, al);
  r.ds = Segment();
  r.dx = Offset(kFirstName);
  return Call(r);
}

}  // namespace

namespace {
uint64_t g_boots = 0;
}  // namespace

void ForgetBlockOfLastBoot() {
  // Zero makes Block() allocate again at the next call; nothing is given back to the old machine.
  BlockOfThisBoot() = 0;
  ++g_boots;
}

uint64_t BootsSoFar() { return g_boots; }

uint16_t DosOpen(const std::string& path, uint8_t mode, uint16_t& handle) {
  PutName(kFirstName, path);
  Regs r;
  r.ax = Regs::Join(0x3D, mode);
  r.ds = Segment();
  r.dx = Offset(kFirstName);
  const uint16_t e = Call(r);
  if (e == 0) handle = r.ax;
  return e;
}

uint16_t DosCreate(const std::string& path, uint16_t& handle) {
  PutName(kFirstName, path);
  Regs r;
  r.ax = 0x3C00;
  r.cx = 0;
  r.ds = Segment();
  r.dx = Offset(kFirstName);
  const uint16_t e = Call(r);
  if (e == 0) handle = r.ax;
  return e;
}

uint16_t DosClose(uint16_t handle) {
  Regs r;
  r.ax = 0x3E00;
  r.bx = handle;
  return Call(r);
}

// Reads in pieces through the data area: 10000 bytes take calls of 4096, 4096 and 1808. End of
// file is not an error but shows as got below count. After a failure, got still tells how many
// bytes arrived before it.
uint16_t DosRead(uint16_t handle, void* buffer, size_t count, size_t& got) {
  got = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (got < count) {
    Regs r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(std::min<size_t>(count - got, kDataSize));
    r.ds = Segment();
    r.dx = Offset(kData);
    if (const uint16_t e = Call(r); e != 0) return e;
    if (r.ax == 0) break;
    Mem().ReadBlock(At(kData), out + got, r.ax);
    got += r.ax;
    // A short piece ends the read. For the console this returns after one typed line instead of
    // waiting for more input to fill the buffer.
    if (r.ax < r.cx) break;
  }
  return 0;
}

// A count of 0 makes no DOS call, so it does not cut the file at the current position as function
// 40h would. Pieces written before an error stay in the file.
uint16_t DosWrite(uint16_t handle, const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const size_t n = std::min<size_t>(count - done, kDataSize);
    Mem().WriteBlock(At(kData), in + done, n);
    Regs r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(n);
    r.ds = Segment();
    r.dx = Offset(kData);
    if (const uint16_t e = Call(r); e != 0) return e;
    // A full disc takes fewer bytes than asked.
    if (r.ax < n) return dos::kWriteFault;
    done += n;
  }
  return 0;
}

uint16_t DosSeekEnd(uint16_t handle) {
  Regs r;
  r.ax = 0x4202;
  r.bx = handle;
  r.cx = 0;
  r.dx = 0;
  return Call(r);
}

uint16_t DosDelete(const std::string& path) { return NameCall(0x41, 0, path); }
uint16_t DosMakeDirectory(const std::string& path) { return NameCall(0x39, 0, path); }
uint16_t DosRemoveDirectory(const std::string& path) { return NameCall(0x3A, 0, path); }
uint16_t DosChangeDirectory(const std::string& path) { return NameCall(0x3B, 0, path); }

uint16_t DosRename(const std::string& from, const std::string& to) {
  PutName(kFirstName, from);
  PutName(kSecondName, to);
  Regs r;
  r.ax = 0x5600;
  r.ds = Segment();
  r.dx = Offset(kFirstName);
  r.es = Segment();
  r.di = Offset(kSecondName);
  return Call(r);
}

// The first name slot serves as the output buffer here. On failure path is left as it was.
uint16_t DosCurrentDirectory(uint8_t drive, std::string& path) {
  Regs r;
  r.ax = 0x4700;
  r.dx = drive;
  r.ds = Segment();
  r.si = Offset(kFirstName);
  Mem().Write8(At(kFirstName), 0);
  if (const uint16_t e = Call(r); e != 0) return e;
  path = Mem().ReadString(At(kFirstName), 64);
  return 0;
}

uint16_t DosAttributes(const std::string& path, uint16_t& attributes) {
  PutName(kFirstName, path);
  Regs r;
  r.ax = 0x4300;
  r.ds = Segment();
  r.dx = Offset(kFirstName);
  const uint16_t e = Call(r);
  if (e == 0) attributes = r.cx;
  return e;
}

// Function 36h signals a bad drive by ax = FFFFh and not by carry, so Call() cannot be used.
// Otherwise ax is sectors per cluster, bx free clusters and cx bytes per sector: 4 * 1000 * 512
// gives 2048000. The cast comes first so that the product is formed in 64 bits.
uint16_t DosFreeSpace(uint8_t drive, uint64_t& bytes) {
  Regs r;
  r.ax = 0x3600;
  r.dx = drive;
  Int86(0x21, r);
  if (r.ax == 0xFFFF) return dos::kInvalidDrive;
  bytes = static_cast<uint64_t>(r.ax) * r.bx * r.cx;
  return 0;
}

// Counts from 0 = A, whereas DosCurrentDirectory and DosFreeSpace take 1 = A; callers must add
// one.
uint8_t DosCurrentDrive() {
  Regs r;
  r.ax = 0x1900;
  Int86(0x21, r);
  return r.al();
}

bool DosSelectDrive(uint8_t drive) {
  Regs r;
  r.ax = 0x0E00;
  r.dx = drive;
  Int86(0x21, r);
  // Asks again because function 0Eh reports no error for a drive it cannot select.
  return DosCurrentDrive() == drive;
}

uint16_t Search::First(const std::string& pattern, uint8_t attributes, FoundFile& found) {
  return Run(0x4E, &pattern, attributes, found);
}

uint16_t Search::Next(FoundFile& found) { return Run(0x4F, nullptr, 0, found); }

// The DTA lives in the interpreter's block during the call and in this
// object between calls, so that two searches (FOR inside a COPY of a
// wildcard) do not disturb each other. The caller's DTA is put back.
uint16_t Search::Run(uint8_t function, const std::string* pattern, uint8_t attributes,
                     FoundFile& found) {
  Regs get;
  get.ax = 0x2F00;
  Int86(0x21, get);
  const uint16_t old_segment = get.es;
  const uint16_t old_offset = get.bx;
  // Function 4Fh continues from what the last find left in the DTA, so this object's copy has to
  // be in place before the call.
  Mem().WriteBlock(At(kDta), dta_, sizeof dta_);
  Regs set;
  set.ax = 0x1A00;
  set.ds = Segment();
  set.dx = Offset(kDta);
  Int86(0x21, set);
  Regs r;
  r.ax = Regs::Join(function, 0);
  if (pattern != nullptr) {
    PutName(kFirstName, *pattern);
    r.cx = attributes;
    r.ds = Segment();
    r.dx = Offset(kFirstName);
  }
  const uint16_t e = Call(r);
  Mem().ReadBlock(At(kDta), dta_, sizeof dta_);
  Regs back;
  back.ax = 0x1A00;
  back.ds = old_segment;
  back.dx = old_offset;
  Int86(0x21, back);
  // The error is returned only now, after the caller's DTA has been restored; found is left
  // untouched.
  if (e != 0) return e;
  found.attributes = dta_[0x15];
  // DTA numbers are stored low byte first: size bytes 00 10 00 00 make 4096.
  found.time = static_cast<uint16_t>(dta_[0x16] | (dta_[0x17] << 8));
  found.date = static_cast<uint16_t>(dta_[0x18] | (dta_[0x19] << 8));
  found.size = static_cast<uint32_t>(dta_[0x1A]) | (static_cast<uint32_t>(dta_[0x1B]) << 8) |
               (static_cast<uint32_t>(dta_[0x1C]) << 16) |
               (static_cast<uint32_t>(dta_[0x1D]) << 24);
  found.name.assign(reinterpret_cast<const char*>(dta_ + 0x1E),
                    strnlen(reinterpret_cast<const char*>(dta_ + 0x1E), 13));
  return 0;
}

void Print(const std::string& text) { DosWrite(1, text.data(), text.size()); }

uint8_t ReadKey() {
  Regs r;
  r.ax = 0x0800;
  Int86(0x21, r);
  return r.al();
}

}  // namespace pc::command
