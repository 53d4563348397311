/*
 * Issues the DOS handle calls through int 21h: each public call loads a register set, raises the
 * interrupt and turns a set carry flag into a value with bit 15 set. File names and file data pass
 * through the one transfer buffer, because DOS sees only the simulated memory; DosIoctlRead takes
 * a buffer that already lies there. What one call leaves in the transfer buffer lasts only until
 * the next use of it.
 */
#include "workstn/cdlib/dos_io.h"

#include <cstring>

#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/machine.h"

namespace {

// Puts a NUL-terminated name into the transfer buffer for DS:DX.
pc::RealPtr place_name(const char* name) {
  const pc::FarBuffer tb = pc::TransferBuffer();
  const size_t room = tb.size - 1u;
  size_t n = std::strlen(name);
  // A name too long for the buffer is cut, not refused; one byte is held back for the NUL.
  if (n > room) n = room;
  pc::Memory& mem = pc::Mem();
  mem.WriteBlock(pc::RealToPhysical(tb.address), name, n);
  mem.Write8(static_cast<uint32_t>(pc::RealToPhysical(tb.address) + n), 0);
  return tb.address;
}

}  // namespace

int16_t DosOpen(const char* name, uint8_t mode) {
  const pc::RealPtr at = place_name(name);
  pc::Regs r;
  r.ax = pc::Regs::Join(0x3D, mode);
  r.ds = pc::RealSegment(at);
  r.dx = pc::RealOffset(at);
  pc::Int86(0x21, r);
  if (r.carry) {
    const int16_t failure = DosFailure(r.ax);
    crt::printf("\n&&&&&&& The error code returned by msopen is %x\n",
                static_cast<unsigned>(static_cast<uint16_t>(failure)));
    return failure;
  }
  return static_cast<int16_t>(r.ax);
}

int16_t DosClose(int16_t handle) {
  pc::Regs r;
  r.ax = 0x3E00;
  r.bx = static_cast<uint16_t>(handle);
  pc::Int86(0x21, r);
  return r.carry ? DosFailure(r.ax) : 0;
}

int16_t DosIoctlRead(int16_t handle, uint8_t subfunction, pc::RealPtr buffer, uint16_t count) {
  pc::Regs r;
  r.ax = pc::Regs::Join(0x44, subfunction);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.ds = pc::RealSegment(buffer);
  r.dx = pc::RealOffset(buffer);
  pc::Int86(0x21, r);
  return r.carry ? static_cast<int16_t>(r.ax | 0x8000u) : static_cast<int16_t>(r.ax);
}

int32_t DosRead(int16_t handle, void* buffer, uint16_t count) {
  // The transfer buffer may be smaller than one read; a read larger than
  // it goes in pieces and stops early only where DOS gave less.
  const pc::FarBuffer tb = pc::TransferBuffer();
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t total = 0;
  while (total < count) {
    // With a buffer of 4096 bytes, a count of 10000 is read as 4096, 4096 and 1808.
    const auto piece = static_cast<uint16_t>(count - total < tb.size ? count - total : tb.size);
    pc::Regs r;
    r.ax = 0x3F00;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = piece;
    r.ds = pc::RealSegment(tb.address);
    r.dx = pc::RealOffset(tb.address);
    pc::Int86(0x21, r);
    // A failure in a later piece hides the bytes already copied to out. The 16-bit code widens
    // with its sign: error 6 gives 8006h, returned as -32762, while a good total is never
    // negative.
    if (r.carry) return DosFailure(r.ax);
    pc::Mem().ReadBlock(pc::RealToPhysical(tb.address), out + total, r.ax);
    total += r.ax;
    if (r.ax < piece) break;
  }
  return static_cast<int32_t>(total);
}

int16_t DosSeek(int16_t handle, int32_t offset, uint8_t whence) {
  pc::Regs r;
  r.ax = pc::Regs::Join(0x42, whence);
  r.bx = static_cast<uint16_t>(handle);
  // DOS takes the offset as two words, high in CX and low in DX: -2 becomes FFFFh and FFFEh.
  const auto bits = static_cast<uint32_t>(offset);
  r.cx = static_cast<uint16_t>(bits >> 16);
  r.dx = static_cast<uint16_t>(bits);
  pc::Int86(0x21, r);
  return r.carry ? DosFailure(r.ax) : 0;
}
