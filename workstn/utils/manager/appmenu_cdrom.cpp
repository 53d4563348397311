// What MSCDEX says of the workstation's CD-ROM drives.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "workstn/utils/manager/appmenu_launch.h"

namespace appmenu {

namespace {

struct CdDrive {
  uint8_t drive;    // 0 = A
  uint8_t subunit;  // the unit of its driver
  pc::RealPtr header;
};

// Every CD-ROM drive MSCDEX reports, in its order: the drive numbers
// (150Dh) and the device list (1501h), both built in the transfer buffer.
std::vector<CdDrive> cd_drives() {
  pc::Regs r;
  r.ax = 0x1500;
  r.bx = 0;
  pc::Int86(0x2F, r);
  const uint16_t count = r.bx < 26 ? r.bx : 26;
  const pc::FarBuffer tb = pc::TransferBuffer();
  const pc::RealPtr numbers = tb.address;
  const pc::RealPtr list = pc::RealMake(pc::RealSegment(tb.address),
                                        static_cast<uint16_t>(pc::RealOffset(tb.address) + 32));
  pc::Memory& mem = pc::Mem();
  mem.Fill(pc::RealToPhysical(numbers), 0, 32 + 26 * 5);
  r = {};
  r.ax = 0x150D;
  r.es = pc::RealSegment(numbers);
  r.bx = pc::RealOffset(numbers);
  pc::Int86(0x2F, r);
  r = {};
  r.ax = 0x1501;
  r.es = pc::RealSegment(list);
  r.bx = pc::RealOffset(list);
  pc::Int86(0x2F, r);
  std::vector<CdDrive> drives;
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t entry = pc::RealToPhysical(list) + 5u * i;
    drives.push_back(
        {mem.Read8(pc::RealToPhysical(numbers) + i), mem.Read8(entry), mem.Read32(entry + 1)});
  }
  return drives;
}

// The device header carries the name at offset 10, compared over the
// length of the name, case counting.
bool of_device(const CdDrive& d, const std::string& name) {
  if (d.header == 0) return false;
  return pc::Mem().ReadString(pc::RealToPhysical(d.header) + 10, name.size()) == name;
}

}  // namespace

std::string tavix_device_name() {
  const char* value = crt::getenv("TAVIXDVR");
  if (value == nullptr) value = crt::getenv("TAVIXDVR ");
  char word[16] = "TAVIXROM";
  if (value != nullptr && std::sscanf(value, "%15s", word) != 1) std::strcpy(word, "TAVIXROM");
  std::string name = word;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

int16_t mscdex_present() {
  pc::Regs r;
  r.ax = 0x1500;
  r.bx = 0;
  pc::Int86(0x2F, r);
  return r.bx != 0 ? 1 : 0;
}

int16_t first_tavix_drive(const std::string& device) {
  for (const CdDrive& d : cd_drives()) {
    if (of_device(d, device)) return d.drive;
  }
  return -1;
}

// The letter of the Tavix driver's unit: the drive whose device list
// entry is that driver's with the unit as its subunit. Where another
// CD-ROM driver's drives come first, counting all drives would name one of
// those instead. Without such an entry, the unit-th drive MSCDEX reports.
char cd_drive_letter(int16_t unit) {
  const std::vector<CdDrive> drives = cd_drives();
  const std::string device = tavix_device_name();
  for (const CdDrive& d : drives) {
    if (of_device(d, device) && d.subunit == unit) return static_cast<char>(d.drive + 65);
  }
  const uint8_t drive = unit >= 0 && static_cast<size_t>(unit) < drives.size()
                            ? drives[static_cast<size_t>(unit)].drive
                            : 0;
  return static_cast<char>(drive + 65);
}

}  // namespace appmenu
