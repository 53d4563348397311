// The server table, the volume table and the units: asking the driver
// which servers answer and what their drives hold, and matching units to
// volumes.
#include <cstring>

#include "platform/machine.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/cdlib/clnk_state.h"

namespace {

constexpr uint16_t kNone = 0xFFFF;

// Sends request C0h for server j; its status.
uint16_t QueryServer(int16_t j) {
  const DrvPacketView packet(pc::Mem(), DrvPacket());
  packet.Set<DrvPacketLayout::Code>(DRV_QUERY_SERVER);
  clink::SetRequestFlag(DrvPacket());
  packet.Set<DrvPacketLayout::QueryServer>(static_cast<uint16_t>(j));
  // Only the status is passed on. The entry in the reply is not copied to the server table, so
  // ServerDrives still gives the count stored there before.
  return DrvRequest(DrvPacket());
}

uint16_t ServerDrives(uint16_t server) {
  return ClinkServerView(pc::Mem(), ClinkServerEntry(server)).Get<ClinkServerLayout::Drives>();
}

}  // namespace

uint16_t ClinkQueryServers(int16_t n) {
  clink::EnterRun();
  pc::Memory& mem = pc::Mem();
  const DrvPacketView packet(mem, DrvPacket());
  packet.Set<DrvPacketLayout::Code>(DRV_QUERY_SERVER);
  clink::SetRequestFlag(DrvPacket());
  bool any = false;
  for (int16_t j = 0; j < n; ++j) {
    // Set on every pass because a reply writes over it: the entry fills bytes 6 to 26 of the
    // packet, and its Index lands on QueryServer at 23. Code and the flags lie outside that range
    // and are set once.
    packet.Set<DrvPacketLayout::QueryServer>(static_cast<uint16_t>(j));
    if (DrvRequest(DrvPacket()) == 0) {
      const auto entry = static_cast<uint16_t>(j);
      uint8_t bytes[ClinkServerLayout::kSize];
      packet.CopyOut<DrvPacketLayout::ServerEntry>(bytes);
      ClinkServerView(mem, ClinkServerEntry(entry)).CopyIn<ClinkServerLayout::Entry>(bytes);
      // Adds to the running total without clearing it first: answers with 2 and 3 drives raise
      // VolumeCount by 5.
      VolumeCount = static_cast<uint16_t>(VolumeCount + ServerDrives(entry));
      any = true;
    } else {
      ClinkDropServer(j);
    }
  }
  // The result is n and not the number of answers, so it still covers every server index: with n =
  // 4 and only server 2 answering it is 4.
  return any ? static_cast<uint16_t>(n) : 0;
}

void ClinkDropServer(int16_t j) {
  clink::EnterRun();
  pc::Memory& mem = pc::Mem();
  const uint16_t units = ClinkUnitCount();
  for (uint16_t u = 0; u < units; ++u) {
    const ClinkUnitView unit(mem, ClinkUnitEntry(u));
    if (unit.Get<ClinkUnitLayout::Server>() == static_cast<uint16_t>(j)) {
      unit.Set<ClinkUnitLayout::Server>(kNone);
    }
  }
  // The entry stays in its place, so the other servers keep their indexes, and
  // ClinkBuildVolumeTable passes over it.
  ClinkServerView(mem, ClinkServerEntry(static_cast<uint16_t>(j)))
      .Set<ClinkServerLayout::Index>(kNone);
}

uint16_t ClinkQueryVolume(int16_t s, int16_t d) {
  clink::EnterRun();
  const pc::RealPtr p = DrvPacket();
  const DrvPacketView packet(pc::Mem(), p);
  packet.Set<DrvPacketLayout::Code>(DRV_QUERY_VOLUME);
  // Server, Drive, Reply and ReplyLength share their bytes with the entry of a C0h reply, so all
  // four are filled in again before each request.
  packet.Set<DrvPacketLayout::Server>(static_cast<uint16_t>(s));
  packet.Set<DrvPacketLayout::Drive>(static_cast<uint16_t>(d));
  packet.Set<DrvPacketLayout::Reply>(ClinkReplyBuffer());
  packet.Set<DrvPacketLayout::ReplyLength>(ClinkReplyLayout::kSize);
  clink::SetRequestFlag(p);
  return DrvRequest(p);
}

// Rows are filled without gaps in server order: if server 0 has 2 drives, server 1 is absent and
// server 2 has 3, they take rows 0-1 and 2-4. Rows past the last one filled keep what they held.
void ClinkBuildVolumeTable() {
  clink::EnterRun();
  ClinkVolume* table = VolumeTable;
  if (table == nullptr) return;
  pc::Memory& mem = pc::Mem();
  uint16_t a = 0;
  for (uint16_t i = 0; i < ServerCount; ++i) {
    if (ClinkServerView(mem, ClinkServerEntry(i)).Get<ClinkServerLayout::Index>() == kNone) {
      continue;
    }
    const auto server = static_cast<int16_t>(i);
    if (QueryServer(server) != 0) continue;
    const uint16_t drives = ServerDrives(i);
    // The table has room for the drives the servers had at start; a
    // server never brings more positions than that.
    for (uint16_t j = 0; j < drives && a < VolumeCount; ++j, ++a) {
      const ClinkReplyView reply(mem, ClinkReplyBuffer());
      reply.Fill(0);
      if (ClinkQueryVolume(server, static_cast<int16_t>(j)) != 0) {
        // The row is used up all the same, since continue still runs ++a; its name, drive and id
        // stay as they were.
        table[a].server = -1;
        continue;
      }
      clink::CopyName<ClinkReplyLayout::Name>(table[a].name, reply);
      table[a].server = server;
      table[a].drive = static_cast<int16_t>(j);
      table[a].id = reply.Get<ClinkReplyLayout::Id>();
    }
  }
}

void ClinkAssignUnit(uint16_t v, uint16_t u) {
  clink::EnterRun();
  const ClinkVolume& volume = static_cast<ClinkVolume*>(VolumeTable)[v];
  pc::Memory& mem = pc::Mem();
  const ClinkUnitView unit(mem, ClinkUnitEntry(u));
  char name[CLINK_VOLUME_NAME_SIZE];
  std::memcpy(name, volume.name, sizeof name);
  name[sizeof name - 1] = '\0';
  unit.CopyIn<ClinkUnitLayout::Name>(name);
  unit.Set<ClinkUnitLayout::Drive>(static_cast<uint16_t>(volume.drive));
  unit.Set<ClinkUnitLayout::Id>(volume.id);
  unit.Set<ClinkUnitLayout::Server>(static_cast<uint16_t>(volume.server));
  unit.Set<ClinkUnitLayout::Assigned>(kNone);
}

// Matches by server and drive, not by disc, so after a disc change the unit takes the new name and
// id. The volume table must be rebuilt first, as nothing is asked of the driver here.
void ClinkRefreshUnits() {
  clink::EnterRun();
  const ClinkVolume* table = VolumeTable;
  if (table == nullptr) return;
  pc::Memory& mem = pc::Mem();
  const uint16_t units = ClinkUnitCount();
  for (uint16_t u = 0; u < units; ++u) {
    const ClinkUnitView unit(mem, ClinkUnitEntry(u));
    const auto server = static_cast<int16_t>(unit.Get<ClinkUnitLayout::Server>());
    const auto drive = static_cast<int16_t>(unit.Get<ClinkUnitLayout::Drive>());
    uint16_t v = 0;
    while (v < VolumeCount && !(table[v].server == server && table[v].drive == drive)) ++v;
    if (v < VolumeCount) {
      ClinkAssignUnit(v, u);
    } else {
      // Server and drive are kept, so a later refresh can find the volume again.
      unit.Set<ClinkUnitLayout::Id>(CLINK_NO_DISC);
    }
  }
}
