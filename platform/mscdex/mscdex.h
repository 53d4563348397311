// MSCDEX on the workstation: the CD-ROM extensions that give the CD-ROM
// drivers' units DOS drive letters, reached through int 2Fh (1500h drive
// count and first letter, 150Dh the drive numbers, 1501h the device list).
//
// The [mscdex] section of the description says which letters the Tavix
// driver's units get and which other CD-ROM drivers there are; without the
// section (or with present = false) MSCDEX is not loaded. Each letter is a
// DOS drive: a Tavix unit's shows the disc the unit reaches at that moment,
// another driver's the disc the description puts in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/cdrom/cd_drive.h"
#include "platform/machine.h"

namespace pc::mscdex {

// Drive letters, 0 = A.
struct OtherDriver {
  std::string device;  // device name, at most 8 characters
  std::vector<uint8_t> drives;
  std::vector<cdrom::DiscContent> discs;  // the disc in each of drives
};

struct Setup {
  std::vector<uint8_t> tavix_drives;  // one letter per Tavix unit, in unit order
  std::vector<OtherDriver> others;
  // The description line of each letter, for problems.
  std::map<uint8_t, int> lines;
};

// Registers the [mscdex] description section; repeating it is harmless.
void RegisterSections();

}  // namespace pc::mscdex
