/*
 * Plays the resident Tavix driver inside the simulated machine. InstallDriver builds a Driver,
 * whose constructor lays out a configuration block, a unit table and a server table in DOS memory,
 * and attaches it to a character device. Programs reach it through IoctlRead, which checks the
 * control block and passes requests on to HandleRequest and HandlePacket; the answers go back into
 * the caller's own memory. Unit assignments live in that shared memory and are read afresh on each
 * use, while servers and discs live in setup_, where the setters can change them.
 */
#include <algorithm>
#include <iterator>
#include <map>

#include "platform/dos/dos.h"
#include "platform/tavix/layout.h"
#include "platform/tavix/tavix.h"

namespace pc::tavix {

namespace {

// DOS error for an IOCTL request the driver does not take (unknown
// command, as DOS reports a driver's error 03h).
constexpr uint16_t kDosUnknownCommand = 0x16;

// Weak references, so that the map does not keep a driver alive after its machine. The keys are
// bare addresses, which a later machine may get again.
std::map<const Machine*, std::weak_ptr<Driver>>& Drivers() {
  static std::map<const Machine*, std::weak_ptr<Driver>> drivers;
  return drivers;
}

// Whatever links the driver gets its description and state sections.
[[maybe_unused]] const bool g_registered = (RegisterSections(), true);

// Text into a fixed field: cut to fit with room for the NUL, the rest NUL.
std::string Cut(const std::string& text, size_t max) { return text.substr(0, max); }

}  // namespace

Driver::Driver(Machine& machine, Dos& dos, Setup setup)
    : machine_(&machine), setup_(std::move(setup)) {
  // A driver that is not loaded takes no DOS memory. InstallDriver tells it by a configuration
  // block address of 0.
  if (setup_.faults.not_loaded) return;
  config_ = dos.static_area().Allocate(ConfigLayout::kSize);
  units_ = dos.static_area().Allocate(static_cast<size_t>(setup_.units) * UnitEntryLayout::kSize);
  servers_ = dos.static_area().Allocate(static_cast<size_t>(setup_.configured_servers) *
                                        ServerEntryLayout::kSize);
  if (config_ == 0 || units_ == 0 || servers_ == 0) return;
  Memory& m = machine.memory();
  // The block carries the far addresses of both tables and their sizes, so a program needs only
  // this one address, which request C4h hands out.
  ConfigView c(m, config_);
  c.Set<ConfigLayout::UnitTable>(units_);
  c.Set<ConfigLayout::ServerTable>(servers_);
  c.Set<ConfigLayout::Servers>(setup_.configured_servers);
  c.Set<ConfigLayout::Units>(setup_.units);
  for (uint16_t u = 0; u < setup_.units; ++u) WriteUnit(u, Unit{});
  for (uint16_t s = 0; s < setup_.configured_servers; ++s) {
    // Entries lie 21 bytes apart within one segment, so server 2 starts 42 bytes into the table.
    ServerEntryView e(
        m, RealMake(RealSegment(servers_),
                    static_cast<uint16_t>(RealOffset(servers_) + s * ServerEntryLayout::kSize)));
    // FFFFh marks the entry as absent. Described servers are not filled in here; QueryServer
    // reports them in the caller's packet.
    e.Set<ServerEntryLayout::Index>(0xFFFF);
  }
}

// Reads machine memory each time, because programs write to the unit table themselves. A unit out
// of range, or a missing table, gives a default Unit.
Unit Driver::ReadUnit(uint16_t unit) const {
  Unit u;
  if (unit >= setup_.units || units_ == 0) return u;
  UnitEntryView v(
      machine_->memory(),
      RealMake(RealSegment(units_),
               static_cast<uint16_t>(RealOffset(units_) + unit * UnitEntryLayout::kSize)));
  u.server = v.Get<UnitEntryLayout::Server>();
  u.drive = v.Get<UnitEntryLayout::Drive>();
  u.id = v.Get<UnitEntryLayout::Id>();
  const std::string name = v.GetBytes<UnitEntryLayout::Name>();
  // Without a NUL, find gives npos and the minimum falls back to 32 bytes.
  u.name =
      name.substr(0, std::min(name.find('\0'), static_cast<size_t>(UnitEntryLayout::kNameMax)));
  u.assigned = v.Get<UnitEntryLayout::Assigned>();
  return u;
}

// Ignores a unit out of range. The padding and private bytes of the entry keep their values.
void Driver::WriteUnit(uint16_t unit, const Unit& u) {
  if (unit >= setup_.units || units_ == 0) return;
  UnitEntryView v(
      machine_->memory(),
      RealMake(RealSegment(units_),
               static_cast<uint16_t>(RealOffset(units_) + unit * UnitEntryLayout::kSize)));
  v.Set<UnitEntryLayout::Server>(u.server);
  v.Set<UnitEntryLayout::Drive>(u.drive);
  v.Set<UnitEntryLayout::Id>(u.id);
  // Cut to 32 bytes in a field of 33, so a NUL remains at the end.
  v.SetBytes<UnitEntryLayout::Name>(Cut(u.name, UnitEntryLayout::kNameMax), '\0');
  v.Set<UnitEntryLayout::Assigned>(u.assigned);
}

// Searches by index and not by position, since the description may number servers with gaps or out
// of order.
const Server* Driver::FindServer(uint16_t index) const {
  for (const Server& s : setup_.servers) {
    if (s.index == index) return &s;
  }
  return nullptr;
}

Server* Driver::FindServer(uint16_t index) {
  for (Server& s : setup_.servers) {
    if (s.index == index) return &s;
  }
  return nullptr;
}

// Follows a unit's assignment to the disc in that drive now. There is no result for an unassigned
// unit, an unknown or silent server, a drive out of range, an empty drive or an unreadable disc.
std::optional<MountedDisc> Driver::UnitDisc(uint16_t unit) const {
  if (unit >= setup_.units || units_ == 0) return std::nullopt;
  const Unit u = ReadUnit(unit);
  const Server* s = u.server == 0xFFFF ? nullptr : FindServer(u.server);
  if (s == nullptr || !s->answers || u.drive >= s->drives.size()) return std::nullopt;
  const std::optional<Disc>& d = s->drives[u.drive];
  if (!d || d->unreadable) return std::nullopt;
  // Volume and id come from the disc and not from the unit entry, so a disc changed by SetDisc
  // shows even while the table holds the old values.
  return MountedDisc{s->name, s->index, u.drive, d->volume, d->id, d->files, d->image};
}

// An unknown index is ignored. A silenced server stays in the list, and queries for its drives
// then get "not ready".
void Driver::SetServerAnswers(uint16_t index, bool answers) {
  if (Server* s = FindServer(index)) s->answers = answers;
}

// An empty disc clears the drive. The number of drives stays fixed, and the unit table is not
// touched.
void Driver::SetDisc(uint16_t index, uint16_t drive, std::optional<Disc> disc) {
  Server* s = FindServer(index);
  if (s != nullptr && drive < s->drives.size()) s->drives[drive] = std::move(disc);
}

uint16_t Driver::IoctlRead(RealPtr buffer, uint16_t count, uint16_t& transferred) {
  // Cleared first, so that each refusal below reports no bytes.
  transferred = 0;
  if (setup_.faults.refuse_probe) return dos::kInvalidFunction;
  Memory& m = machine_->memory();
  // The buffer serves both ways: it brings the control block in and, for a probe, takes the
  // answer.
  const View<ControlLayout> control(m, buffer);
  const uint8_t code = control.Get<ControlLayout::Code>();
  // Size and code must agree: 4 bytes with 00h or 5 bytes with FEh. Five bytes with 00h end as
  // invalid data.
  if (count == ControlLayout::kProbeSize && code == ControlLayout::kProbe) {
    // The probe's answer: a signature and the unit count, which the
    // programs do not read.
    m.Write8(RealToPhysical(buffer) + 1, 'T');
    m.Write8(RealToPhysical(buffer) + 2, 'X');
    m.Write8(RealToPhysical(buffer) + 3, static_cast<uint8_t>(setup_.units));
    transferred = count;
    return dos::kOk;
  }
  if (count == ControlLayout::kRequestSize && code == ControlLayout::kRequest) {
    const RealPtr header = control.Get<ControlLayout::Header>();
    HeaderView h(m, header);
    if (h.Get<HeaderLayout::Command>() != HeaderLayout::kCommand ||
        h.Get<HeaderLayout::Length>() < HeaderLayout::kSize) {
      // The refusal is told twice, in the header's status word and as the DOS error.
      h.Set<HeaderLayout::Status>(HeaderLayout::kUnknownCommand);
      return kDosUnknownCommand;
    }
    // A failed packet still makes the IOCTL call succeed; the caller finds the failure in the
    // packet's status word.
    HandleRequest(header);
    transferred = count;
    return dos::kOk;
  }
  return dos::kInvalidData;
}

void Driver::HandleRequest(RealPtr header) {
  HeaderView h(machine_->memory(), header);
  const RealPtr packet = h.Get<HeaderLayout::Packet>();
  PacketView p(machine_->memory(), packet);
  const uint16_t status = HandlePacket(packet);
  p.Set<PacketLayout::Status>(status);
  // Done only means that the packet was handled, whatever status it carries.
  h.Set<HeaderLayout::Status>(HeaderLayout::kDone);
}

// Answers one packet by its code and records it, failures and unknown codes included. Requests
// refused by IoctlRead do not get this far and are not recorded.
uint16_t Driver::HandlePacket(RealPtr packet) {
  PacketView p(machine_->memory(), packet);
  Request r;
  r.code = p.Get<PacketLayout::Code>();
  uint16_t status = kStatusOk;
  switch (r.code) {
    case kStart:
      r.flags = p.Get<PacketLayout::Flags>();
      status = setup_.faults.fail_start ? kStatusGeneralFailure : kStatusOk;
      break;
    case kGetConfig:
      if (setup_.faults.reject_config) {
        status = kStatusUnknownCommand;
      } else {
        p.Set<PacketLayout::Reply>(config_);
      }
      break;
    case kGetUnitCount:
      if (setup_.faults.reject_unit_count) {
        status = kStatusUnknownCommand;
      } else {
        // The count is returned in the reply length field, at packet offset 14, and not through a
        // buffer.
        p.Set<PacketLayout::ReplyLength>(setup_.units);
      }
      break;
    case kQueryServer:
      status = QueryServer(packet, r);
      break;
    case kQueryVolume:
      status = QueryVolume(packet, r);
      break;
    default:
      status = kStatusUnknownCommand;
      break;
  }
  r.status = status;
  // Recorded only now, because the query functions fill in the server and drive, and the status is
  // known last.
  requests_.push_back(r);
  return status;
}

uint16_t Driver::QueryServer(RealPtr packet, Request& r) {
  PacketView p(machine_->memory(), packet);
  r.flags = p.Get<PacketLayout::Flags>();
  // Must be read before the reply is written: the reply covers packet offsets 6 to 26, and its own
  // index field falls on these same bytes, 6 + 17 = 23. The flags at 27 lie beyond it.
  r.server = p.Get<PacketLayout::QueryServer>();
  const Server* s = r.server < setup_.configured_servers ? FindServer(r.server) : nullptr;
  if (s == nullptr) return kStatusUnknownUnit;
  if (!s->answers) return kStatusNotReady;
  // The reply is a server table entry in place at packet offsets 6 to 26.
  const RealPtr entry =
      RealMake(RealSegment(packet),
               static_cast<uint16_t>(RealOffset(packet) + PacketLayout::ServerEntry::kOffset));
  ServerEntryView e(machine_->memory(), entry);
  e.SetBytes<ServerEntryLayout::Name>(Cut(s->name, ServerEntryLayout::kNameMax), '\0');
  e.Set<ServerEntryLayout::Index>(s->index);
  e.Set<ServerEntryLayout::Drives>(static_cast<uint16_t>(s->drives.size()));
  return kStatusOk;
}

uint16_t Driver::QueryVolume(RealPtr packet, Request& r) {
  Memory& m = machine_->memory();
  PacketView p(m, packet);
  r.flags = p.Get<PacketLayout::Flags>();
  r.server = p.Get<PacketLayout::Server>();
  r.drive = p.Get<PacketLayout::Drive>();
  const Server* s = r.server < setup_.configured_servers ? FindServer(r.server) : nullptr;
  // Tested before the server's silence, so a drive number out of range gives 8001h even when the
  // server does not answer. An empty drive gives 8002h and an unreadable disc 800Ch.
  if (s == nullptr || r.drive >= s->drives.size()) return kStatusUnknownUnit;
  if (!s->answers) return kStatusNotReady;
  const std::optional<Disc>& d = s->drives[r.drive];
  if (!d) return kStatusNotReady;
  if (d->unreadable) return kStatusGeneralFailure;
  // The whole reply is built first and then cut to the length the caller
  // gave, so a short buffer is never overrun.
  uint8_t reply[VolumeReplyLayout::kSize] = {};
  reply[0] = static_cast<uint8_t>(r.drive);
  reply[1] = static_cast<uint8_t>(r.drive >> 8);
  for (int i = 0; i < 4; ++i) {
    // Low byte first, as the programs read it: id 1234h becomes 34 12 00 00 at reply bytes 2 to 5.
    reply[VolumeReplyLayout::Id::kOffset + i] = static_cast<uint8_t>(d->id >> (8 * i));
  }
  // At most 32 bytes of the 33, and the array starts as zeros, so the full reply has its NUL.
  const std::string name = Cut(d->volume, VolumeReplyLayout::Name::kLength - 1);
  std::copy(name.begin(), name.end(), reply + VolumeReplyLayout::Name::kOffset);
  const RealPtr buffer = p.Get<PacketLayout::Reply>();
  // A length of 10 gives the drive, the id and four bytes of the name, with no NUL; a length of 0
  // writes nothing and still succeeds.
  const uint16_t length =
      std::min<uint16_t>(p.Get<PacketLayout::ReplyLength>(), VolumeReplyLayout::kSize);
  for (uint16_t i = 0; i < length; ++i) {
    // The address is made anew for each byte so that the offset wraps within the segment: after
    // FFFFh comes 0000h of the same segment.
    m.Write8(PhysicalMake(RealSegment(buffer), static_cast<uint16_t>(RealOffset(buffer) + i)),
             reply[i]);
  }
  return kStatusOk;
}

// The result does not own the driver. It is good only while the device that holds the driver
// exists; null means none is installed.
Driver* DriverOf(const Machine& machine) {
  auto it = Drivers().find(&machine);
  if (it == Drivers().end()) return nullptr;
  return it->second.lock().get();
}

Driver* InstallDriver(Machine& machine, Dos& dos, const Setup& setup) {
  auto driver = std::make_shared<Driver>(machine, dos, setup);
  auto& drivers = Drivers();
  for (auto it = drivers.begin(); it != drivers.end();) {
    it = it->second.expired() ? drivers.erase(it) : std::next(it);
  }
  // Dropped before the checks below, so that after a failed installation DriverOf gives null and
  // not an earlier driver.
  drivers.erase(&machine);
  if (driver->config_block() == 0) return nullptr;
  CharDevice device;
  device.name = setup.device;
  // The device owns the driver: it lives as long as the machine's DOS.
  device.ioctl_read = [driver](RealPtr buffer, uint16_t count, uint16_t& transferred) {
    return driver->IoctlRead(buffer, count, transferred);
  };
  const RealPtr header = dos.AddDevice(std::move(device));
  if (header == 0) return nullptr;
  driver->header_ = header;
  // Entered only after DOS has accepted the device, so DriverOf does not find a driver that
  // programs cannot reach.
  drivers[&machine] = driver;
  return driver.get();
}

}  // namespace pc::tavix
