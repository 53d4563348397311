// The resident Tavix driver of the workstation: a DOS character device
// that the programs open and drive by IOCTL reads, standing for the Tavix
// CD-ROM network behind it (servers, their drives and the discs in them).
//
// What the network holds, the driver's device name, its unit count and the
// faults it shows come from the [tavix] section of the workstation
// description (docs/workstation.md); the units' assignments are kept in the
// workstation state from one program run to the next, as a resident
// driver's are.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "platform/machine.h"

namespace pc {
class Dos;
struct Description;
}  // namespace pc

namespace pc::tavix {

struct Disc {
  // Written as Disc{"NAME", 0x1234} (the files and the image are seldom
  // given in code).
  explicit Disc(std::string volume_ = {}, uint32_t id_ = 0, bool unreadable_ = false,
                std::string files_ = {}, std::string image_ = {})
      : volume(std::move(volume_)),
        id(id_),
        unreadable(unreadable_),
        files(std::move(files_)),
        image(std::move(image_)) {}
  std::string volume;  // bytes, at most 32
  uint32_t id = 0;
  bool unreadable = false;  // the drive holds it, but its volume cannot be read
  // What the disc holds, as a unit's DOS drive shows it: a host directory
  // or an ISO 9660 image (absolute paths), or neither (an empty disc).
  std::string files;
  std::string image;
};

struct Server {
  std::string name;                         // bytes, at most 16
  uint16_t index = 0;                       // the index the driver is configured with for it
  bool answers = true;                      // false: it does not answer request C0h (nor 0Ch)
  std::vector<std::optional<Disc>> drives;  // nullopt: no disc in that drive
};

// Faults the workstation can show.
struct Faults {
  bool not_loaded = false;         // no driver: opening the device name fails
  bool refuse_probe = false;       // a device of that name that does not speak to the programs
  bool fail_start = false;         // request C1h fails
  bool reject_config = false;      // request C4h fails, the packet untouched
  bool reject_unit_count = false;  // request C5h fails, the packet untouched
};

struct Setup {
  std::string device = "TAVIXROM";
  uint16_t units = 4;
  uint16_t configured_servers = 1;
  std::vector<Server> servers;
  Faults faults;
};

// One unit's entry as it stands in the unit table.
struct Unit {
  uint16_t server = 0xFFFF;  // FFFFh: unassigned
  uint16_t drive = 0xFFFF;   // FFFFh: none (an unassigned unit's)
  uint32_t id = 0xFFFFFFFF;  // FFFFFFFFh: no disc
  std::string name;
  uint16_t assigned = 0;  // the word the programs set to FFFFh on each assignment
};

// A disc as a unit reaches it.
struct MountedDisc {
  std::string server;
  uint16_t server_index = 0;
  uint16_t drive = 0;
  std::string volume;
  uint32_t id = 0;
  std::string files;  // as the disc's Disc says
  std::string image;
};

// What the driver was asked, for those who watch it (tests, the tool).
struct Request {
  uint16_t code = 0;
  uint16_t flags = 0;
  uint16_t server = 0;  // C0h and 0Ch: the server index asked about
  uint16_t drive = 0;   // 0Ch: the drive asked about
  uint16_t status = 0;  // the status word written back
};

class Driver;

// Makes the driver of a machine, as booting a description with a [tavix]
// section does; null when it is not loaded.
Driver* InstallDriver(Machine& machine, Dos& dos, const Setup& setup);

class Driver {
 public:
  // Places the tables in conventional memory and, unless the driver is not
  // loaded, adds the device to DOS.
  Driver(Machine& machine, Dos& dos, Setup setup);
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  const Setup& setup() const { return setup_; }
  bool loaded() const { return header_ != 0; }
  // The device header DOS chains for the driver; every unit's device list
  // entry points here (the device name at offset 10). 0 when not loaded.
  RealPtr device_header() const { return header_; }
  RealPtr config_block() const { return config_; }
  RealPtr unit_table() const { return units_; }
  RealPtr server_table() const { return servers_; }
  uint16_t unit_count() const { return setup_.units; }

  // A unit's entry as the programs left it, and writing one back (state).
  Unit ReadUnit(uint16_t unit) const;
  void WriteUnit(uint16_t unit, const Unit& u);

  // The disc that unit reaches now: the drive of the server it is assigned
  // to, when that server answers and the drive holds a readable disc.
  std::optional<MountedDisc> UnitDisc(uint16_t unit) const;

  // Changes to the network while the workstation runs.
  void SetServerAnswers(uint16_t index, bool answers);
  void SetDisc(uint16_t index, uint16_t drive, std::optional<Disc> disc);

  const std::vector<Request>& requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }

  // The device's IOCTL read: the probe (4 bytes, first 00h) or a request
  // (5 bytes: FEh and the far address of the request header).
  uint16_t IoctlRead(RealPtr buffer, uint16_t count, uint16_t& transferred);

 private:
  friend Driver* InstallDriver(Machine& machine, Dos& dos, const Setup& setup);
  const Server* FindServer(uint16_t index) const;
  Server* FindServer(uint16_t index);
  void HandleRequest(RealPtr header);
  uint16_t HandlePacket(RealPtr packet);
  uint16_t QueryServer(RealPtr packet, Request& r);
  uint16_t QueryVolume(RealPtr packet, Request& r);

  Machine* machine_;
  Setup setup_;
  RealPtr header_ = 0;
  RealPtr config_ = 0;
  RealPtr units_ = 0;
  RealPtr servers_ = 0;
  std::vector<Request> requests_;
};

// The driver of a booted machine; null when its description has no
// [tavix] section or the driver was not loaded.
Driver* DriverOf(const Machine& machine);

// Registers the [tavix] description section and the tavix state section.
// Done once by whoever boots or reads workstations; repeating it is
// harmless.
void RegisterSections();

// Lines describing the units that a state file keeps, with the server
// names the description gives, for the workstation tool. state is the
// state file's [tavix] table (null when it has none).
std::vector<std::string> DescribeUnits(const Description& description, const toml::table* state);

}  // namespace pc::tavix
