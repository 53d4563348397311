/*
 * Hands out the request blocks in DOS memory and sends packets through them. A request links the
 * control block to the header and the header to the packet, then issues one IOCTL read on
 * DrvHandle, so DrvOpen must have stored the handle. Header and control block are shared by all
 * requests.
 */
#include "workstn/cdlib/cdrdoreq.h"

#include "platform/dosmem.h"
#include "platform/machine.h"
#include "workstn/cdlib/cdr_init.h"
#include "workstn/cdlib/dos_io.h"

namespace {

// The four blocks share one allocation, made on first use on each
// machine: header at 0, control block at 32, packets at 48 and 80.
struct RequestBlocks {
  pc::RealPtr base = 0;
};

pc::RealPtr block(uint16_t offset) {
  pc::RealPtr& base = pc::CurrentMachine().State<RequestBlocks>().base;
  // A base of 0 means not yet allocated; 112 bytes end 32 past the last block's start at 80.
  if (base == 0) base = pc::AllocStatic(112);
  return pc::RealMake(pc::RealSegment(base), static_cast<uint16_t>(pc::RealOffset(base) + offset));
}

}  // namespace

pc::RealPtr DrvHeader() { return block(0); }
pc::RealPtr DrvControlBlock() { return block(32); }
pc::RealPtr DrvPacket() { return block(48); }
pc::RealPtr DrvInfoPacket() { return block(80); }

uint16_t DrvRequest(pc::RealPtr packet) {
  pc::Memory& mem = pc::Mem();
  DrvHeaderView(mem, DrvHeader()).Set<DrvHeaderLayout::Packet>(packet);
  const DrvControlView control(mem, DrvControlBlock());
  control.Set<DrvControlLayout::Code>(DrvControlLayout::kRequest);
  control.Set<DrvControlLayout::Header>(DrvHeader());
  DosIoctlRead(DrvHandle, 0x02, DrvControlBlock(), DrvControlLayout::kSize);
  return DrvPacketView(mem, packet).Get<DrvPacketLayout::Status>();
}
