/*
 * Asks the running machine what each drive letter leads to and gathers the answers into one Reach.
 * ReadReach makes three passes over a table of 26 letters: DOS drives first, then the CD-ROM
 * drives MSCDEX reports, then the NetWare mappings, so a later pass overrides the kind an earlier
 * one left. The CD-ROM pass issues INT 2Fh calls whose lists come back through the DOS transfer
 * buffer. The Tavix units are read last, because they look up their letters in the finished list.
 */
#include "tools/workstation/reach.h"

#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/dos/drive.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "platform/netware/network.h"
#include "platform/tavix/tavix.h"
#include "platform/workstation/description.h"

namespace workstation_tool {

namespace {

DiscView ViewOf(const pc::tavix::MountedDisc& d) {
  return DiscView{d.server, d.drive, pc::BytesToUtf8(d.volume), d.id};
}

// The name field of a DOS device driver header is 8 bytes at offset 10, padded with blanks. Blanks
// and NULs are dropped wherever they stand, so "CD01    " gives "CD01".
std::string DeviceName(pc::Memory& mem, pc::RealPtr header) {
  std::string name;
  for (uint16_t i = 0; i < 8; ++i) {
    const auto ch = static_cast<char>(mem.RealRead8(
        pc::RealSegment(header), static_cast<uint16_t>(pc::RealOffset(header) + 10 + i)));
    if (ch != ' ' && ch != '\0') name.push_back(ch);
  }
  return name;
}

// MSCDEX's drives as a program sees them: the letters (150Dh) and each
// one's subunit and device header (1501h).
struct CdLetter {
  uint8_t drive;
  uint8_t subunit;
  pc::RealPtr header;
};

std::vector<CdLetter> MscdexLetters() {
  pc::Regs r;
  r.ax = 0x1500;
  r.bx = 0;
  pc::Int86(0x2F, r);
  const uint16_t count = r.bx;
  std::vector<CdLetter> out;
  // More drives than there are letters cannot be a real answer, so it counts as no CD-ROM drives;
  // the check also bounds the reads from the buffer below.
  if (count == 0 || count > 26) return out;
  const pc::FarBuffer buf = pc::TransferBuffer();
  pc::Memory& mem = pc::Mem();
  r = pc::Regs{};
  r.ax = 0x150D;
  r.es = pc::RealSegment(buf.address);
  r.bx = pc::RealOffset(buf.address);
  pc::Int86(0x2F, r);
  // The letters are copied out here because the 1501h call below writes its own list over the same
  // buffer.
  std::vector<uint8_t> drives;
  for (uint16_t i = 0; i < count; ++i)
    drives.push_back(mem.RealRead8(pc::RealSegment(buf.address),
                                   static_cast<uint16_t>(pc::RealOffset(buf.address) + i)));
  r = pc::Regs{};
  r.ax = 0x1501;
  r.es = pc::RealSegment(buf.address);
  r.bx = pc::RealOffset(buf.address);
  pc::Int86(0x2F, r);
  for (uint16_t i = 0; i < count; ++i) {
    // Each 1501h entry is 5 bytes: the subunit, then the far address of the device header. For i =
    // 2 the subunit is at offset 10 and the address at 11 to 14.
    const auto at = static_cast<uint16_t>(pc::RealOffset(buf.address) + 5 * i);
    out.push_back(
        CdLetter{drives[i], mem.RealRead8(pc::RealSegment(buf.address), at),
                 mem.RealRead32(pc::RealSegment(buf.address), static_cast<uint16_t>(at + 1))});
  }
  return out;
}

}  // namespace

Reach ReadReach(pc::Workstation& w) {
  Reach reach;
  pc::Machine& machine = w.machine();
  pc::Dos& dos = w.dos();
  pc::tavix::Driver* driver = pc::tavix::DriverOf(machine);
  pc::netware::Network* network = pc::netware::Network::Of(machine);

  std::vector<LetterView> letters(26);
  std::vector<bool> used(26, false);
  for (uint8_t d = 0; d < 26; ++d) {
    letters[d].letter = static_cast<char>('A' + d);
    if (pc::dos::Drive* drive = dos.drive(d)) {
      used[d] = true;
      // The host folder behind the drive's root; a CD-ROM drive without a
      // disc, or with a disc image, has none.
      pc::dos::DosName root;
      root.drive = d;
      std::string host;
      if (drive->HostPath(root, host) == pc::dos::kOk) {
        letters[d].has_files = true;
        letters[d].host = host;
      }
    }
  }
  for (const CdLetter& cd : MscdexLetters()) {
    if (cd.drive >= 26) continue;
    LetterView& v = letters[cd.drive];
    used[cd.drive] = true;
    v.kind = LetterView::Kind::kCdRom;
    v.device = DeviceName(machine.memory(), cd.header);
    // A subunit number means something only to its own driver, so the header address must match
    // before it is taken as a Tavix unit.
    if (driver != nullptr && driver->loaded() && cd.header == driver->device_header()) {
      v.tavix_unit = cd.subunit;
      if (auto disc = driver->UnitDisc(cd.subunit)) v.disc = ViewOf(*disc);
    }
  }
  if (network != nullptr) {
    NetWareView nw;
    for (const auto& a : network->Attachments()) nw.attachments.push_back({a.connection, a.server});
    nw.preferred = network->preferred_connection();
    for (uint8_t d : network->search_vector()) {
      // FFh ends the search vector; what follows it is not a search drive.
      if (d == 0xFF) break;
      if (d < 26) nw.search_drives.push_back(static_cast<char>('A' + d));
    }
    for (const auto& m : network->DriveMappings()) {
      if (m.drive >= 26) continue;
      LetterView& v = letters[m.drive];
      used[m.drive] = true;
      v.kind = LetterView::Kind::kNetWare;
      v.connection = m.connection;
      v.path = m.path;
      v.permanent = m.permanent;
      // The mapping holds only a connection number, so the server name comes from the attachments;
      // it stays empty when none has that connection.
      for (const auto& a : nw.attachments) {
        if (a.connection == m.connection) v.server = a.server;
      }
    }
    reach.netware = std::move(nw);
  }
  for (uint8_t d = 0; d < 26; ++d) {
    if (used[d]) reach.letters.push_back(letters[d]);
  }
  if (driver != nullptr) {
    reach.tavix_device = driver->setup().device;
    for (uint16_t u = 0; u < driver->unit_count(); ++u) {
      TavixUnitView tv;
      tv.unit = u;
      // Finds the letter by unit number; letters without a Tavix unit hold an empty optional,
      // which equals no number. A unit that no letter reaches keeps an empty letter.
      for (const LetterView& v : reach.letters) {
        if (v.tavix_unit == u) tv.letter = v.letter;
      }
      const pc::tavix::Unit entry = driver->ReadUnit(u);
      // FFFFh as the server index marks a unit that is not assigned; its server, drive and disc
      // then keep their defaults.
      tv.assigned = entry.server != 0xFFFF;
      if (tv.assigned) {
        tv.drive = entry.drive;
        for (const auto& s : driver->setup().servers) {
          if (s.index == entry.server) tv.server = pc::BytesToUtf8(s.name);
        }
        if (auto disc = driver->UnitDisc(u)) tv.disc = ViewOf(*disc);
      }
      reach.units.push_back(std::move(tv));
    }
  }
  return reach;
}

}  // namespace workstation_tool
