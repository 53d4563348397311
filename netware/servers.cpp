/*
 * Builds a table of file servers and their volume names, starting from the default server.
 * FindFileServers uses that server's address to open a diagnostic session, gathers the pages of
 * known servers, then attaches to the file servers one after another and reads their volumes. Once
 * DiagBegin has succeeded, both ways out call DiagEnd. FileServerTable is released at the start
 * and set again only when a volume was found.
 */
#include "netware/servers.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/db_state.h"
#include "database/storage.h"
#include "netware/diag.h"
#include "netware/ipx.h"
#include "netware/nwbytes.h"
#include "netware/nwconnect.h"
#include "netware/nwshell.h"
#include "winkit/screen.h"
#include "winkit/window.h"

namespace {

constexpr int kPageEntries = 10;
constexpr size_t kEntrySize = 50;
using KnownEntry = std::array<uint8_t, kEntrySize>;

// The volume's name, or an empty one when the volume cannot be read.
void ReadVolumeName(uint8_t volume, char* name) {
  name[0] = '\0';
  if (menu_mode == 1) {
    NwVolumeInfo info{};
    if (NwVolumeByNumber(volume, &info) == 0) std::memcpy(name, info.volume_name, 16);
  } else {
    char text[17];
    if (NwVolumeName(volume, text) == 0) std::memcpy(name, text, 16);
  }
  // Callers get 16 bytes, so a name of 16 characters loses its last one to the NUL.
  name[15] = '\0';
}

// The position of the file server component in the component list (a
// count byte, then the IDs); 0 when it is not there.
uint8_t FileServerComponent(const uint8_t* components) {
  // The count byte is limited to the IDs the array can hold, so a larger count cannot lead the
  // loop past its end.
  const int count = std::min<int>(components[0], DIAG_COMPONENT_LIST_SIZE - 1);
  for (int i = 0; i < count; ++i) {
    if (components[1 + i] == DIAG_FILE_SERVER_COMPONENT) return static_cast<uint8_t>(i);
  }
  return 0;
}

// Every page of known servers, in order: false when a page failed.
bool KnownServers(uint16_t connection, uint8_t component, std::vector<KnownEntry>& entries) {
  for (uint16_t start = 0;; start = static_cast<uint16_t>(start + kPageEntries)) {
    uint8_t header[5];
    uint8_t page[502];
    if (DiagKnownServers(connection, component, start, header, page) != 0) return false;
    // A page is a 2-byte count and 10 entries of 50 bytes, 502 in all; the limit keeps the copies
    // inside it.
    const uint16_t count = std::min<uint16_t>(nwbytes::Little16(page), kPageEntries);
    for (uint16_t i = 0; i < count; ++i) {
      KnownEntry e;
      std::memcpy(e.data(), page + 2 + i * kEntrySize, kEntrySize);
      // An entry is a 2-byte type and a 48-byte name; ending it here lets the name be used as a C
      // string.
      e[kEntrySize - 1] = 0;
      entries.push_back(e);
    }
    // A page that is not full is the last. With 23 servers the starts are 0, 10 and 20, and the
    // count of 3 ends the loop; with exactly 20, a third page with count 0 is needed.
    if (count != kPageEntries) return true;
  }
}

}  // namespace

int16_t DefaultServerAddress(uint8_t* address) {
  const int16_t connection = NwDefaultGet();
  if (connection == 0) return 0;
  char name[48];
  NwServerName(static_cast<uint16_t>(connection), name);
  uint8_t value[128];
  if (NwPropertyRead(NW_OBJECT_FILE_SERVER, name, 1, NW_NET_ADDRESS, value, nullptr, nullptr) !=
      0) {
    return 0;
  }
  std::memcpy(address, value, 12);
  return 1;
}

int16_t FindFileServers(uint16_t* volume_total, uint16_t* server_count) {
  *volume_total = 0;
  *server_count = 0;
  // The old table goes before anything can fail, so pointers into it are invalid after any call,
  // including one that returns 0.
  std::free(FileServerTable);
  FileServerTable = nullptr;

  const int16_t window = WinOpen(3, 55, 8, 79, nullptr, WIN_BORDER | WIN_SHOWN, 0, 0, 3, ' ');
  if (window < 0) TerminalError("Unable to open msg window.  Aborting");
  PutsAt(1, 6, "Looking For", AttrDefault);
  PutsAt(2, 6, "File Servers", AttrDefault);

  uint8_t address[12];
  uint8_t components[DIAG_COMPONENT_LIST_SIZE];
  uint16_t connection = 0;
  // The order matters: DefaultServerAddress fills the address that DiagBegin is given, and IpxInit
  // must succeed before DiagBegin is tried.
  if (NwDefaultGet() == 0 || DefaultServerAddress(address) == 0 || IpxInit() != 0 ||
      DiagBegin(address, components, &connection) != 0) {
    WinClose(window);
    return 0;
  }
  const uint8_t component = FileServerComponent(components);

  std::vector<KnownEntry> known;
  const bool complete = KnownServers(connection, component, known);
  uint16_t servers = 0;
  for (const KnownEntry& e : known) {
    if (nwbytes::Big16(e.data()) == NW_OBJECT_FILE_SERVER) ++servers;
  }
  if (!complete || servers == 0) {
    // A failed page leaves the connection open otherwise; it is ended here.
    DiagEnd(connection);
    WinClose(window);
    return 0;
  }

  // servers is an upper bound: servers that cannot be attached or show no volumes take no entry,
  // so filled may end lower.
  auto* table = static_cast<NwFileServerEntry*>(alloc_or_die(servers, sizeof(NwFileServerEntry)));
  uint16_t filled = 0;
  uint16_t total = 0;
  for (const KnownEntry& e : known) {
    if (nwbytes::Big16(e.data()) != NW_OBJECT_FILE_SERVER) continue;
    const char* name = reinterpret_cast<const char*>(e.data() + 2);
    uint16_t server_connection = 0;
    const int16_t attach = NwAttachByName(name, &server_connection);
    if (attach != 0 && attach != NW_ALREADY_ATTACHED) continue;
    // The volume calls carry no connection number, so the server must be made preferred before its
    // names are read.
    NwPreferredSet(server_connection);
    NwFileServerEntry& entry = table[filled];
    entry.volume_count = 0;
    for (int volume = 0; volume < NW_MAX_VOLUMES; ++volume) {
      char volume_name[16];
      ReadVolumeName(static_cast<uint8_t>(volume), volume_name);
      // Volume numbers may have gaps, so the scan goes on through all 32. Names are packed:
      // volumes 0 and 3 land in slots 0 and 1, and a slot is not a volume number.
      if (volume_name[0] == '\0') continue;
      std::memcpy(entry.volume_names[entry.volume_count], volume_name, 16);
      ++entry.volume_count;
      ++total;
    }
    if (entry.volume_count == 0) continue;  // the entry is used by the next server
    std::memcpy(entry.server_name, name, sizeof entry.server_name);
    entry.server_name[sizeof entry.server_name - 1] = '\0';
    ++filled;
  }
  DiagEnd(connection);
  WinClose(window);

  *volume_total = total;
  *server_count = filled;
  // filled is 0 here as well, since a server is counted only with at least one volume.
  if (total == 0) {
    std::free(table);
    return 0;
  }
  FileServerTable = table;
  return 1;
}
