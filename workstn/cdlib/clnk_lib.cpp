// ClinkRun and ClinkInit: the start of a run and the order of the steps of
// every call, with the library's state.
#include "workstn/cdlib/clnk_lib.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "platform/program_state.h"
#include "workstn/cdlib/cdr_init.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/clnk_state.h"

ClinkState clink_state;

namespace {
const pc::ProgramState<ClinkState> joined{"cdlib", clink_state};

clink::ClinkMachineState& ThisMachine() {
  return pc::CurrentMachine().State<clink::ClinkMachineState>();
}
}  // namespace

// Writes the pointer without setting table_stored, so that putting a kept table back does not
// count as a store by the caller.
struct ClinkTableAccess {
  static void Set(ClinkVolume* table) { VolumeTable.table_ = table; }
};

ClinkVolumeTable& ClinkVolumeTable::operator=(ClinkVolume* table) {
  table_ = table;
  // A store made while there is no machine is not marked, so the first EnterRun on a machine drops
  // that pointer.
  if (pc::HasCurrentMachine()) ThisMachine().table_stored = true;
  return *this;
}

namespace clink {

namespace {

// The library's state afresh; the volume table is kept when asked.
void ResetState(bool keep_table) {
  // Read first, because RemakeState renews the struct that holds the pointer.
  ClinkVolume* const table = VolumeTable;
  pc::RemakeState(clink_state);
  if (keep_table) ClinkTableAccess::Set(table);
}

// The first of the two spellings of a variable that is set.
const char* Variable(const char* name, const char* name_with_blank) {
  const char* v = crt::getenv(name);
  return v != nullptr ? v : crt::getenv(name_with_blank);
}

}  // namespace

// Takes the first word of text in upper case. Blank text returns false and leaves DriverName as it
// was, which lets callers keep an earlier name.
bool TakeDriverName(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '\0') return false;
  size_t n = 0;
  // The n + 1 keeps a byte for the NUL: "tavixdvr10" is stored as "TAVIXDVR".
  while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t' && n + 1 < CLINK_DRIVER_NAME_SIZE) {
    const char c = text[n];
    DriverName[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    ++n;
  }
  DriverName[n] = '\0';
  return true;
}

// Does its work once per machine, so each public entry can call it first. A table stored on this
// machine before that first call survives the reset.
void EnterRun() {
  ClinkMachineState& machine = ThisMachine();
  if (machine.seen) return;
  machine.seen = true;
  ResetState(machine.table_stored);
}

uint16_t Fail(uint16_t code, std::string_view before, std::string_view quoted,
              std::string_view after) {
  const size_t room = CLINK_ERROR_TEXT_SIZE - 1;
  std::string text(before.substr(0, room));
  // The fixed parts are counted first and the quoted part gets what remains. With 127 characters
  // of room, 30 before and 20 after, at most 77 quoted characters are used.
  const size_t fixed = text.size() + after.size();
  if (fixed < room) text += quoted.substr(0, room - fixed);
  text += after;
  text.resize(std::min(text.size(), room));
  std::memcpy(ClinkErrorText, text.c_str(), text.size() + 1);
  return code;
}

void SetRequestFlag(pc::RealPtr packet) {
  const DrvPacketView v(pc::Mem(), packet);
  const auto old = v.Get<DrvPacketLayout::Flags>();
  // Only bit 0 follows the request flag; the other bits stay as they were in the packet.
  v.Set<DrvPacketLayout::Flags>(
      static_cast<uint16_t>((old & ~1u) | (g_request_flag != 0 ? 1u : 0u)));
}

int16_t ServersFrom(const char* text) {
  // Text without a number gives 0. The value is limited before the cast, so "40000" becomes 32767
  // instead of wrapping to a negative number.
  long v = std::strtol(text, nullptr, 10);
  if (v > SHRT_MAX) v = SHRT_MAX;
  if (v < SHRT_MIN) v = SHRT_MIN;
  return static_cast<int16_t>(v);
}

}  // namespace clink

void ClinkStartRun() {
  // Marking the machine as seen keeps the next EnterRun from resetting the state again and losing
  // a table stored in between.
  ThisMachine().seen = true;
  clink::ResetState(false);
}

pc::RealPtr ClinkServerEntry(uint16_t server) {
  return pc::TableEntry<ClinkServerLayout>(pc::Mem(), ServerTable, server).address();
}

pc::RealPtr ClinkUnitEntry(uint16_t unit) {
  return pc::TableEntry<ClinkUnitLayout>(pc::Mem(), UnitTable, unit).address();
}

uint16_t ClinkUnitCount() {
  return ClinkConfigView(pc::Mem(), DriverConfig).Get<ClinkConfigLayout::Units>();
}

pc::RealPtr ClinkReplyBuffer() {
  pc::RealPtr& at = ThisMachine().reply_buffer;
  if (at == 0) at = pc::AllocStatic(ClinkReplyLayout::kSize);
  return at;
}

uint16_t ClinkInit(int16_t argc, const char* const* argv) {
  clink::EnterRun();
  pc::Memory& mem = pc::Mem();
  DrvPacketView(mem, DrvPacket()).Set<DrvPacketLayout::Version>(2);

  // A table left from an earlier attempt holds nothing valid any more.
  ClinkVolume* table = VolumeTable;
  if (table != nullptr) {
    for (uint16_t i = 0; i < VolumeCount; ++i) {
      std::memset(table[i].name, 0, sizeof table[i].name);
      table[i].server = -1;
      table[i].drive = -1;
      table[i].id = CLINK_NO_DISC;
    }
  }

  // DOS makes "TAVIXDVR " of "SET TAVIXDVR =...", so both names count.
  const char* name = clink::Variable("TAVIXDVR", "TAVIXDVR ");
  // The fixed name serves both when the variable is not set and when it holds only blanks.
  if (name == nullptr || !clink::TakeDriverName(name)) clink::TakeDriverName("TAVIXROM");
  if (const char* servers = clink::Variable("TAVIXSERVERS", "TAVIXSERVERS ")) {
    MinServers = clink::ServersFrom(servers);
  }
  // The options are read after the environment, so /D and /S replace its values. The limits come
  // last and hold for both sources: 0 becomes 1 and 40 becomes 29.
  ClinkParseOptions(argc, argv);
  if (MinServers < CLINK_MIN_SERVERS_LOW) MinServers = CLINK_MIN_SERVERS_LOW;
  if (MinServers > CLINK_MIN_SERVERS_HIGH) MinServers = CLINK_MIN_SERVERS_HIGH;

  // Passes the library's own buffer, whose text outlives this call as DrvSetName requires.
  DrvSetName(DriverName);
  uint16_t units = 0;
  if (DrvOpen(&units) != 0) {
    return clink::Fail(CLINK_INIT_FAILURE, "QVX8001:ERROR  Device driver \"", DriverName,
                       "\" initialization failure.\n");
  }
  DrvPacketView(mem, DrvPacket()).Set<DrvPacketLayout::Code>(DRV_START);
  clink::SetRequestFlag(DrvPacket());
  if (DrvRequest(DrvPacket()) != 0) {
    return clink::Fail(CLINK_INIT_FAILURE, "QVX8001:ERROR  Device driver \"", DriverName,
                       "\" initialization failure.\n");
  }

  DriverConfig = DrvGetConfig();
  const ClinkConfigView config(mem, DriverConfig);
  UnitTable = config.Get<ClinkConfigLayout::UnitTable>();
  ServerTable = config.Get<ClinkConfigLayout::ServerTable>();
  const auto configured = static_cast<int16_t>(config.Get<ClinkConfigLayout::Servers>());
  // The driver must be configured for at least the servers asked for: 4 configured with MinServers
  // 5 ends here, before any server is queried.
  if (configured < MinServers) {
    char text[CLINK_ERROR_TEXT_SIZE];
    std::snprintf(
        text, sizeof text,
        "QVX8007:ERROR  Too many servers requested\nConfigured = %d  Minimum required=%d\n",
        configured, MinServers);
    return clink::Fail(CLINK_TOO_MANY_SERVERS, text, "", "");
  }

  ServerCount = ClinkQueryServers(MinServers);
  if (ServerCount == 0) {
    return clink::Fail(CLINK_NO_SERVERS, "No servers were found on the network.\n", "", "");
  }
  // Set only after every step has succeeded. Any failure above leaves it 0, and the next ClinkRun
  // goes through ClinkInit again.
  clink::g_initialised = 1;
  return 0;
}

uint16_t ClinkRun(int16_t argc, const char* const* argv, uint8_t mountFlag, uint8_t requestFlag) {
  clink::EnterRun();
  // Both flags are stored after EnterRun, whose reset would clear them, and before ClinkInit,
  // which puts the request flag into its start packet.
  clink::g_mount_flag = mountFlag;
  clink::g_request_flag = requestFlag;
  if (clink::g_initialised == 0) {
    if (const uint16_t r = ClinkInit(argc, argv); r != 0) return r;
  }
  // On a first call the caller has no table yet, as its size comes from VolumeCount; the call then
  // ends with 0 and mounts nothing.
  if (VolumeTable != nullptr) {
    // The order matters: the units are matched against the rebuilt table, and the mounts look up
    // names and ids in it.
    ClinkBuildVolumeTable();
    ClinkRefreshUnits();
    if (mountFlag != 0) return ClinkParseMounts(argc, argv);
  }
  return 0;
}
