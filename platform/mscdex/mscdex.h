// MSCDEX on the workstation: the CD-ROM extensions that give the CD-ROM
// drivers' units DOS drive letters, reached through int 2Fh (1500h drive
// count and first letter, 150Dh the drive numbers, 1501h the device list).
//
// The [mscdex] section of the description says which letters the Tavix
// driver's units get and which other CD-ROM drivers there are; without the
// section (or with present = false) MSCDEX is not loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace pc::mscdex {

// Drive letters, 0 = A.
struct OtherDriver {
  std::string device;  // device name, at most 8 characters
  std::vector<uint8_t> drives;
};

struct Setup {
  std::vector<uint8_t> tavix_drives;  // one letter per Tavix unit, in unit order
  std::vector<OtherDriver> others;
};

// Registers the [mscdex] description section; repeating it is harmless.
void RegisterSections();

}  // namespace pc::mscdex
