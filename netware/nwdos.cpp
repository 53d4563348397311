/*
 * Wraps three int 21h functions; the two path calls pass their strings through the transfer
 * buffer, because the interrupt works on the machine's memory and not on host pointers.
 */
#include "netware/nwdos.h"

#include <cstring>

#include "platform/dosmem.h"
#include "platform/machine.h"

int16_t DosGetCwd(uint8_t drive, char* path) {
  const pc::RealPtr buffer = pc::TransferBuffer().address;
  pc::Mem().Fill(pc::RealToPhysical(buffer), 0, 64);
  pc::Regs r;
  r.set_ah(0x47);
  // Function 47h takes 0 as the current drive and counts from 1, so A goes out as 1.
  r.set_dl(static_cast<uint8_t>(drive + 1));
  r.ds = pc::RealSegment(buffer);
  r.si = pc::RealOffset(buffer);
  pc::Int86(0x21, r);
  if (r.carry) {
    path[0] = '\0';
    return static_cast<int16_t>(r.ax);
  }
  const std::string text = pc::Mem().ReadString(pc::RealToPhysical(buffer), 63);
  std::memcpy(path, text.c_str(), text.size() + 1);
  return 0;
}

int16_t DosChdir(const char* path) {
  const pc::RealPtr buffer = pc::TransferBuffer().address;
  const size_t n = std::min<size_t>(std::strlen(path), 255);
  pc::Mem().WriteBlock(pc::RealToPhysical(buffer), path, n);
  pc::Mem().Write8(pc::RealToPhysical(buffer) + static_cast<uint32_t>(n), 0);
  pc::Regs r;
  r.set_ah(0x3B);
  r.ds = pc::RealSegment(buffer);
  r.dx = pc::RealOffset(buffer);
  pc::Int86(0x21, r);
  return r.carry ? static_cast<int16_t>(r.ax) : 0;
}

uint16_t DosVersion() {
  pc::Regs r;
  r.ax = 0x3000;
  pc::Int86(0x21, r);
  // DOS puts the major version in AL: 3.30 arrives as AX = 1E03h and is returned as 031Eh.
  return pc::Regs::Join(r.al(), r.ah());
}
