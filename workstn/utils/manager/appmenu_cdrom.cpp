// What MSCDEX says of the workstation's CD-ROM drives.

#include "platform/dosmem.h"
#include "platform/machine.h"
#include "workstn/utils/manager/appmenu_launch.h"

namespace appmenu {

int16_t mscdex_present() {
  pc::Regs r;
  r.ax = 0x1500;
  r.bx = 0;
  pc::Int86(0x2F, r);
  return r.bx != 0 ? 1 : 0;
}

char cd_drive_letter(int16_t unit) {
  const pc::FarBuffer tb = pc::TransferBuffer();
  pc::Memory& mem = pc::Mem();
  mem.Fill(pc::RealToPhysical(tb.address), 0, 26);
  pc::Regs r;
  r.ax = 0x150D;
  r.es = pc::RealSegment(tb.address);
  r.bx = pc::RealOffset(tb.address);
  pc::Int86(0x2F, r);
  const uint8_t drive = unit >= 0 && unit < 26
                            ? mem.Read8(pc::RealToPhysical(tb.address) + static_cast<uint32_t>(unit))
                            : 0;
  return static_cast<char>(drive + 65);
}

}  // namespace appmenu
