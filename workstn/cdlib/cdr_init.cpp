/*
 * Opens the driver's DOS device and asks it for its unit count and configuration block. The handle
 * and the name are kept in drv_state, and a stored name counts only after DrvSetName has run on
 * the current machine. DrvOpen comes before the other requests, because it stores the handle and
 * fills the header that DrvRequest uses.
 */
#include "workstn/cdlib/cdr_init.h"

#include "platform/machine.h"
#include "platform/program_state.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/dos_io.h"

DrvState drv_state;

namespace {

const pc::ProgramState<DrvState> joined{"cdlib", drv_state};

// Set on a machine once DrvSetName was called there: a new run (machine)
// opens the default name until it names one.
struct DrvMachineState {
  bool named = false;
};

const char* NameToOpen() {
  const bool named = pc::CurrentMachine().State<DrvMachineState>().named;
  return named && drv_state.driver_name != nullptr ? drv_state.driver_name : "QVXHSDVR";
}

}  // namespace

void DrvSetName(const char* name) {
  drv_state.driver_name = name;
  pc::CurrentMachine().State<DrvMachineState>().named = true;
}

int16_t DrvOpen(uint16_t* unit_count) {
  *unit_count = 0;
  const int16_t handle = DosOpen(NameToOpen(), DOS_READ_DENY_NONE);
  if (handle < 0) return 1;
  DrvHandle = handle;
  pc::Memory& mem = pc::Mem();
  DrvControlView(mem, DrvControlBlock()).Set<DrvControlLayout::Code>(DrvControlLayout::kProbe);
  // Opening alone does not prove that the driver is there, so the device must also accept this
  // read.
  if (DosIoctlRead(DrvHandle, 0x02, DrvControlBlock(), DrvControlLayout::kProbeSize) < 0) return 1;
  const DrvHeaderView header(mem, DrvHeader());
  header.Set<DrvHeaderLayout::Length>(DrvHeaderLayout::kSize);
  header.Set<DrvHeaderLayout::Unit>(0);
  header.Set<DrvHeaderLayout::Command>(DrvHeaderLayout::kCommand);
  DrvGetUnitCount(unit_count);
  return 0;
}

pc::RealPtr DrvGetConfig() {
  const DrvPacketView packet(pc::Mem(), DrvInfoPacket());
  packet.Set<DrvPacketLayout::Code>(DRV_GET_CONFIG);
  DrvRequest(DrvInfoPacket());
  return packet.Get<DrvPacketLayout::Reply>();
}

// The count arrives in the packet's ReplyLength field, not in Reply.
int16_t DrvGetUnitCount(uint16_t* unit_count) {
  const DrvPacketView packet(pc::Mem(), DrvInfoPacket());
  packet.Set<DrvPacketLayout::Code>(DRV_GET_UNIT_COUNT);
  DrvRequest(DrvInfoPacket());
  *unit_count = packet.Get<DrvPacketLayout::ReplyLength>();
  return 0;
}
