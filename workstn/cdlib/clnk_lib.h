// clnk_lib: the CLINK mount command as a library. It opens the Tavix
// driver, learns which Tavix servers answer, keeps the caller's volume
// table up to date with the discs in their drives, and mounts volumes on
// the driver's units as a CLINK parameter list says.
//
// Calling protocol of a server search:
//   1. ClinkRun(0, nullptr, 0, 1); a non-zero result ends the search.
//   2. When ServerCount and VolumeCount are both non-zero, allocate
//      VolumeCount zero-filled ClinkVolume entries and store them in
//      VolumeTable.
//   3. ClinkRun(0, nullptr, 0, 1) again: the table is built and the units
//      are matched to it.
// A mount: ClinkRun(n + 1, argv, 1, 1) with one "/N%d:%s", "/I%d:%lx" or
// "/P%d:%d,%d" parameter per unit in argv[1] to argv[n].
//
// Results are 0 or one of the CLINK_ codes below, with the message for the
// user in ClinkErrorText. Nothing is printed except the warning for an
// unknown parameter (and the driver open failure line of DosOpen).
//
// The library's state is one copy per program run. A run is one machine:
// the first call on a machine that the library has not seen starts from
// the initial state (tests boot many machines in one process).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "workstn/cdlib/tavix_tables.h"

// Result codes; the message number read as hexadecimal.
constexpr uint16_t CLINK_INIT_FAILURE = 0x8001;
constexpr uint16_t CLINK_INVALID_ID = 0x8003;
constexpr uint16_t CLINK_INVALID_UNIT = 0x8004;
constexpr uint16_t CLINK_INVALID_PARAMETER = 0x8005;
constexpr uint16_t CLINK_NO_VOLUMES_GIVEN = 0x8006;
constexpr uint16_t CLINK_TOO_MANY_SERVERS = 0x8007;
constexpr uint16_t CLINK_MISSING_PARAMETER = 0x8008;
constexpr uint16_t CLINK_NO_SERVERS = 0x8009;
constexpr uint16_t CLINK_NAME_NOT_FOUND = 0x800A;
constexpr uint16_t CLINK_INVALID_SERVER = 0x8010;
constexpr uint16_t CLINK_INVALID_DRIVE = 0x8011;

// Limits of MinServers.
constexpr int16_t CLINK_MIN_SERVERS_LOW = 1;
constexpr int16_t CLINK_MIN_SERVERS_HIGH = 29;

// Sizes of the library's texts. DriverName holds a DOS device name (at most
// 8 characters; a longer word is cut, as DOS cuts a device name).
constexpr size_t CLINK_DRIVER_NAME_SIZE = 9;
constexpr size_t CLINK_ERROR_TEXT_SIZE = 128;
constexpr size_t CLINK_VOLUME_NAME_SIZE = 33;

constexpr uint32_t CLINK_NO_DISC = 0xFFFFFFFF;

// One volume a Tavix server's drive holds.
struct ClinkVolume {
  char name[CLINK_VOLUME_NAME_SIZE];  // as the server reports it, NUL-terminated
  int16_t server;                     // -1: no volume could be read for this drive
  int16_t drive;                      // drive number on that server
  uint32_t id;                        // CLINK_NO_DISC: none
};

// The caller's volume table. It behaves as a ClinkVolume pointer; storing
// one also tells the library that the table belongs to the current run, so
// that a run never inherits the table of an earlier one.
class ClinkVolumeTable {
 public:
  ClinkVolumeTable() = default;
  ClinkVolumeTable(const ClinkVolumeTable&) = delete;
  ClinkVolumeTable& operator=(const ClinkVolumeTable&) = delete;
  ClinkVolumeTable& operator=(ClinkVolume* table);
  operator ClinkVolume*() const { return table_; }
  ClinkVolume* operator->() const { return table_; }

 private:
  friend struct ClinkTableAccess;
  ClinkVolume* table_ = nullptr;
};

// The library's program-wide state (see platform/program_state.h): one
// struct, made afresh by ResetProgramState() and, on a machine the library
// has not worked on before, at the start of its first call there.
struct ClinkState {
  ClinkVolumeTable VolumeTable;
  // Entries the volume table must have: the drives of the servers that
  // answered at start.
  uint16_t VolumeCount = 0;
  uint16_t ServerCount = 0;  // MinServers when a server answered at start, else 0
  uint16_t MountCount = 0;   // units assigned by /N, /I and /P in this run
  int16_t MinServers = 1;    // servers to query, 1 to 29
  char DriverName[CLINK_DRIVER_NAME_SIZE] = "";
  pc::RealPtr DriverConfig = 0;  // the driver's configuration block
  pc::RealPtr UnitTable = 0;
  pc::RealPtr ServerTable = 0;
  // The message of the last error. A parameter quoted in it is cut so that
  // the message, with its end, fits.
  char ClinkErrorText[CLINK_ERROR_TEXT_SIZE] = "";
  // Set once ClinkInit has succeeded in this run.
  uint16_t initialised = 0;
  // ClinkRun's flags for the current call.
  uint8_t mount_flag = 0;
  uint8_t request_flag = 0;
};
extern ClinkState clink_state;

inline ClinkVolumeTable& VolumeTable = clink_state.VolumeTable;
inline uint16_t& VolumeCount = clink_state.VolumeCount;
inline uint16_t& ServerCount = clink_state.ServerCount;
inline uint16_t& MountCount = clink_state.MountCount;
inline int16_t& MinServers = clink_state.MinServers;
inline char (&DriverName)[CLINK_DRIVER_NAME_SIZE] = clink_state.DriverName;
inline pc::RealPtr& DriverConfig = clink_state.DriverConfig;
inline pc::RealPtr& UnitTable = clink_state.UnitTable;
inline pc::RealPtr& ServerTable = clink_state.ServerTable;
inline char (&ClinkErrorText)[CLINK_ERROR_TEXT_SIZE] = clink_state.ClinkErrorText;

// Entries of the driver's tables (far addresses).
pc::RealPtr ClinkServerEntry(uint16_t server);
pc::RealPtr ClinkUnitEntry(uint16_t unit);
// The unit count of the configuration block.
uint16_t ClinkUnitCount();
// The 39-byte reply area of request 0Ch, in conventional memory.
pc::RealPtr ClinkReplyBuffer();

// The whole command: see the calling protocol above. argv[0] is never read.
uint16_t ClinkRun(int16_t argc, const char* const* argv, uint8_t mountFlag, uint8_t requestFlag);

// The start of a run: environment, options pass, driver, servers. Runs
// until it has succeeded once.
uint16_t ClinkInit(int16_t argc, const char* const* argv);

// Request C0h for servers 0 to n-1; the answers fill the server table and
// VolumeCount, the silent ones are dropped. n when any answered, else 0.
uint16_t ClinkQueryServers(int16_t n);
// Releases the units of server j and marks its entry absent.
void ClinkDropServer(int16_t j);
// Rebuilds VolumeTable from the servers that answer now.
void ClinkBuildVolumeTable();
// Matches every unit to the volume table by server and drive.
void ClinkRefreshUnits();
// Puts volume entry v on unit u.
void ClinkAssignUnit(uint16_t v, uint16_t u);
// Request 0Ch for drive d of server s into the reply buffer; its status.
uint16_t ClinkQueryVolume(int16_t s, int16_t d);

// The two passes of the parameter language over argv[1] to argv[argc-1].
void ClinkParseOptions(int16_t argc, const char* const* argv);
uint16_t ClinkParseMounts(int16_t argc, const char* const* argv);

// Puts the library in its state at program start, VolumeTable null, for a
// caller that runs several programs on one machine. (The first call on a
// new machine does the same, but keeps a VolumeTable stored on that
// machine before it.)
void ClinkStartRun();
