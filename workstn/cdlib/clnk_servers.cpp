// The server table, the volume table and the units: asking the driver
// which servers answer and what their drives hold, and matching units to
// volumes.
#include <cstring>

#include "platform/machine.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/cdlib/clnk_state.h"

namespace {

using clink::At;

constexpr uint16_t kNone = 0xFFFF;

// Sends request C0h for server j; its status.
uint16_t QueryServer(int16_t j) {
  pc::Memory& mem = pc::Mem();
  mem.Write16(At(DrvPacket(), drv_packet::kCode), DRV_QUERY_SERVER);
  clink::SetRequestFlag(DrvPacket());
  mem.Write16(At(DrvPacket(), drv_packet::kQueryServer), static_cast<uint16_t>(j));
  return DrvRequest(DrvPacket());
}

uint16_t ServerDrives(uint16_t server) {
  return pc::Mem().Read16(At(ClinkServerEntry(server), clink_server::kDrives));
}

}  // namespace

uint16_t ClinkQueryServers(int16_t n) {
  clink::EnterRun();
  pc::Memory& mem = pc::Mem();
  mem.Write16(At(DrvPacket(), drv_packet::kCode), DRV_QUERY_SERVER);
  clink::SetRequestFlag(DrvPacket());
  bool any = false;
  for (int16_t j = 0; j < n; ++j) {
    mem.Write16(At(DrvPacket(), drv_packet::kQueryServer), static_cast<uint16_t>(j));
    if (DrvRequest(DrvPacket()) == 0) {
      const auto entry = static_cast<uint16_t>(j);
      for (uint16_t b = 0; b < clink_server::kSize; ++b) {
        mem.Write8(At(ClinkServerEntry(entry), b),
                   mem.Read8(At(DrvPacket(), drv_packet::kServer + b)));
      }
      VolumeCount = static_cast<uint16_t>(VolumeCount + ServerDrives(entry));
      any = true;
    } else {
      ClinkDropServer(j);
    }
  }
  return any ? static_cast<uint16_t>(n) : 0;
}

void ClinkDropServer(int16_t j) {
  clink::EnterRun();
  pc::Memory& mem = pc::Mem();
  const uint16_t units = ClinkUnitCount();
  for (uint16_t u = 0; u < units; ++u) {
    const uint32_t server = At(ClinkUnitEntry(u), clink_unit::kServer);
    if (mem.Read16(server) == static_cast<uint16_t>(j)) mem.Write16(server, kNone);
  }
  mem.Write16(At(ClinkServerEntry(static_cast<uint16_t>(j)), clink_server::kIndex), kNone);
}

uint16_t ClinkQueryVolume(int16_t s, int16_t d) {
  clink::EnterRun();
  pc::Memory& mem = pc::Mem();
  const pc::RealPtr p = DrvPacket();
  mem.Write16(At(p, drv_packet::kCode), DRV_QUERY_VOLUME);
  mem.Write16(At(p, drv_packet::kServer), static_cast<uint16_t>(s));
  mem.Write16(At(p, drv_packet::kDrive), static_cast<uint16_t>(d));
  mem.Write32(At(p, drv_packet::kReply), ClinkReplyBuffer());
  mem.Write16(At(p, drv_packet::kReplyLength), clink_reply::kSize);
  clink::SetRequestFlag(p);
  return DrvRequest(p);
}

void ClinkBuildVolumeTable() {
  clink::EnterRun();
  ClinkVolume* table = VolumeTable;
  if (table == nullptr) return;
  pc::Memory& mem = pc::Mem();
  uint16_t a = 0;
  for (uint16_t i = 0; i < ServerCount; ++i) {
    if (mem.Read16(At(ClinkServerEntry(i), clink_server::kIndex)) == kNone) continue;
    const auto server = static_cast<int16_t>(i);
    if (QueryServer(server) != 0) continue;
    const uint16_t drives = ServerDrives(i);
    // The table has room for the drives the servers had at start; a
    // server never brings more positions than that.
    for (uint16_t j = 0; j < drives && a < VolumeCount; ++j, ++a) {
      mem.Fill(pc::RealToPhysical(ClinkReplyBuffer()), 0, clink_reply::kSize);
      if (ClinkQueryVolume(server, static_cast<int16_t>(j)) != 0) {
        table[a].server = -1;
        continue;
      }
      clink::CopyName(table[a].name, At(ClinkReplyBuffer(), clink_reply::kName),
                      sizeof table[a].name);
      table[a].server = server;
      table[a].drive = static_cast<int16_t>(j);
      table[a].id = mem.Read32(At(ClinkReplyBuffer(), clink_reply::kId));
    }
  }
}

void ClinkAssignUnit(uint16_t v, uint16_t u) {
  clink::EnterRun();
  const ClinkVolume& volume = static_cast<ClinkVolume*>(VolumeTable)[v];
  pc::Memory& mem = pc::Mem();
  const pc::RealPtr unit = ClinkUnitEntry(u);
  char name[CLINK_VOLUME_NAME_SIZE];
  std::memcpy(name, volume.name, sizeof name);
  name[sizeof name - 1] = '\0';
  mem.WriteBlock(At(unit, clink_unit::kName), name, sizeof name);
  mem.Write16(At(unit, clink_unit::kDrive), static_cast<uint16_t>(volume.drive));
  mem.Write32(At(unit, clink_unit::kId), volume.id);
  mem.Write16(At(unit, clink_unit::kServer), static_cast<uint16_t>(volume.server));
  mem.Write16(At(unit, clink_unit::kAssigned), kNone);
}

void ClinkRefreshUnits() {
  clink::EnterRun();
  const ClinkVolume* table = VolumeTable;
  if (table == nullptr) return;
  pc::Memory& mem = pc::Mem();
  const uint16_t units = ClinkUnitCount();
  for (uint16_t u = 0; u < units; ++u) {
    const pc::RealPtr unit = ClinkUnitEntry(u);
    const auto server = static_cast<int16_t>(mem.Read16(At(unit, clink_unit::kServer)));
    const auto drive = static_cast<int16_t>(mem.Read16(At(unit, clink_unit::kDrive)));
    uint16_t v = 0;
    while (v < VolumeCount && !(table[v].server == server && table[v].drive == drive)) ++v;
    if (v < VolumeCount) {
      ClinkAssignUnit(v, u);
    } else {
      mem.Write32(At(unit, clink_unit::kId), CLINK_NO_DISC);
    }
  }
}
