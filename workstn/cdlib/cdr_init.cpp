#include "workstn/cdlib/cdr_init.h"

#include "platform/machine.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/dos_io.h"

int16_t DrvHandle = 0;

namespace {

const char* g_driver_name = nullptr;
// Set on a machine once DrvSetName was called there: a new run (machine)
// opens the default name until it names one.
const char kNamedKey = 0;

const char* NameToOpen() {
  const bool named = pc::CurrentMachine().Slot(&kNamedKey) != 0;
  return named && g_driver_name != nullptr ? g_driver_name : "QVXHSDVR";
}

}  // namespace

void DrvSetName(const char* name) {
  g_driver_name = name;
  pc::CurrentMachine().Slot(&kNamedKey) = 1;
}

int16_t DrvOpen(uint16_t* unit_count) {
  *unit_count = 0;
  const int16_t handle = DosOpen(NameToOpen(), DOS_READ_DENY_NONE);
  if (handle < 0) return 1;
  DrvHandle = handle;
  pc::Memory& mem = pc::Mem();
  mem.Write8(pc::RealToPhysical(DrvControlBlock()), 0x00);
  if (DosIoctlRead(DrvHandle, 0x02, DrvControlBlock(), 4) < 0) return 1;
  const uint32_t header = pc::RealToPhysical(DrvHeader());
  mem.Write8(header + drv_header::kLength, drv_header::kSize);
  mem.Write8(header + drv_header::kUnit, 0);
  mem.Write8(header + drv_header::kCommand, 0xC8);
  DrvGetUnitCount(unit_count);
  return 0;
}

pc::RealPtr DrvGetConfig() {
  const uint32_t packet = pc::RealToPhysical(DrvInfoPacket());
  pc::Mem().Write16(packet + drv_packet::kCode, DRV_GET_CONFIG);
  DrvRequest(DrvInfoPacket());
  return pc::Mem().Read32(packet + drv_packet::kReply);
}

int16_t DrvGetUnitCount(uint16_t* unit_count) {
  const uint32_t packet = pc::RealToPhysical(DrvInfoPacket());
  pc::Mem().Write16(packet + drv_packet::kCode, DRV_GET_UNIT_COUNT);
  DrvRequest(DrvInfoPacket());
  *unit_count = pc::Mem().Read16(packet + drv_packet::kReplyLength);
  return 0;
}
