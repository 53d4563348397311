// What every drive letter of a workstation reaches now, read off a booted
// workstation: hard drives, the CD-ROM drives of MSCDEX (for a Tavix unit,
// the disc it is mounted to), NetWare drives with their server and path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/workstation.h"

namespace workstation_tool {

struct DiscView {
  std::string server;
  uint16_t drive = 0;  // the drive position on the server
  std::string volume;
  uint32_t id = 0;
};

struct LetterView {
  char letter = 'A';
  enum class Kind { kLocal, kCdRom, kNetWare } kind = Kind::kLocal;
  bool has_files = false;  // the letter's files are a host folder
  std::string host;        // that folder
  // CD-ROM drives: the driver's device name, and for a Tavix unit its
  // number and the disc it reaches now (none: unassigned, empty or out of
  // reach).
  std::string device;
  std::optional<uint16_t> tavix_unit;
  std::optional<DiscView> disc;
  // NetWare drives.
  uint8_t connection = 0;
  std::string server;
  std::string path;  // "VOLUME:DIR"
  bool permanent = true;
};

struct NetWareView {
  struct Attachment {
    uint8_t connection = 0;
    std::string server;
  };
  std::vector<Attachment> attachments;
  uint8_t preferred = 0;
  std::vector<char> search_drives;
};

struct TavixUnitView {
  uint16_t unit = 0;
  std::optional<char> letter;
  bool assigned = false;
  std::string server;  // assigned units
  uint16_t drive = 0;
  std::optional<DiscView> disc;  // what it reaches now
};

struct Reach {
  std::vector<LetterView> letters;  // letter order, only letters in use
  std::optional<NetWareView> netware;
  std::optional<std::string> tavix_device;
  std::vector<TavixUnitView> units;
};

Reach ReadReach(pc::Workstation& w);

}  // namespace workstation_tool
