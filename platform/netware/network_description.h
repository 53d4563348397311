// What the [netware] section of a workstation description says about the
// network the workstation sits on: whether the shell and IPX are loaded,
// the workstation's own address, the file servers with their addresses,
// volumes and faults, and which of them are attached at start.
// See docs/workstation.md for the format.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "platform/workstation/description.h"

namespace pc::netware {

using NetworkNumber = std::array<uint8_t, 4>;
using NodeAddress = std::array<uint8_t, 6>;

struct VolumeDescription {
  uint8_t number = 0;
  std::string name;            // upper case, 1 to 15 characters
  std::string host_directory;  // empty: the volume has no files to show
  bool unreadable = false;     // every query of the volume fails
  int line = 0;
};

// How a known-server page that is made to fail fails.
enum class PageFault {
  kSilent,   // the server never answers the request
  kAborted,  // the connection ends abnormally instead of the answer
};

struct ServerDescription {
  std::string name;  // upper case, 1 to 47 characters
  NetworkNumber network{};
  NodeAddress node{};
  uint8_t major_version = 3;
  uint8_t minor_version = 11;
  bool attached = false;        // attached when the workstation starts
  bool refuses_attach = false;  // the attach call fails
  bool net_address = true;      // false: its bindery object lacks NET_ADDRESS
  bool diagnostics = true;      // false: no answer on the diagnostic socket
  bool spx = true;              // false: SPX connections to it are not answered
  // Component IDs of its configuration reply, in order.
  std::vector<uint8_t> components = {0, 1, 6};
  // Names of the objects its diagnostics report as known, in order; unset:
  // every server of the description, then every other object.
  std::optional<std::vector<std::string>> known;
  int failing_page = -1;  // the page (0 = the first) whose request fails
  PageFault page_fault = PageFault::kSilent;
  uint16_t reply_delay = 0;  // clock ticks before a diagnostic answer arrives
  std::vector<VolumeDescription> volumes;
  int line = 0;
};

// A bindery object that is not a file server (a print server, a user).
struct ObjectDescription {
  std::string name;
  uint16_t type = 0;
};

enum class ClockMode {
  kReal,     // the interval marker follows the host's clock at 18.2 Hz
  kStepped,  // it moves only when told to, and by one tick per idle relinquish
};

struct NetworkDescription {
  bool shell = true;
  bool ipx = true;
  // What DBh reports. Unless the description gives it, it covers every
  // hard drive and CD-ROM drive letter, and at least A: to E:.
  uint8_t local_drives = 5;
  int local_drives_line = 0;  // 0: not given
  NetworkNumber network = {0x00, 0x00, 0x00, 0x01};
  NodeAddress node = {0x02, 0x60, 0x8C, 0x00, 0x00, 0x01};
  // The node that carries packets to other networks.
  NodeAddress router = {0x00, 0x00, 0x1B, 0x00, 0x00, 0x01};
  ClockMode clock = ClockMode::kReal;
  std::string default_server;  // empty: the first attached server
  std::vector<ServerDescription> servers;
  std::vector<ObjectDescription> objects;
};

// Parses the [netware] table; the problem carries the line.
std::optional<SectionProblem> ParseNetworkDescription(const toml::table& table,
                                                      NetworkDescription& out);

// "00000001:02608C000001" style text of an address, and back.
std::string AddressText(const NetworkNumber& network, const NodeAddress& node);
bool ParseHex(std::string_view text, uint8_t* out, size_t bytes);

// Bindery names compare ignoring case.
bool SameBinderyName(std::string_view a, std::string_view b);

}  // namespace pc::netware
