// Mapping drives and search drives, and reporting a drive's mapping.
#include "netware/drive_map.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "netware/master_env.h"
#include "netware/nwconnect.h"
#include "netware/nwdos.h"
#include "netware/nwshell.h"
#include "netware/search_path.h"

namespace {

constexpr uint8_t kNoDrive = 0xFF;
constexpr uint8_t kLastDrive = 31;
constexpr uint8_t kNetworkFlags = NW_DRIVE_PERMANENT | NW_DRIVE_TEMPORARY;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Frees the directory handle of a network drive, asked of the drive's own
// connection: 0, NW_MAP_NOT_NETWORK_DRIVE, or the shell's code.
int16_t FreeDrive(uint8_t drive) {
  if (drive > kLastDrive) return NW_MAP_NOT_NETWORK_DRIVE;
  uint16_t connection = 0;
  uint8_t handle = 0;
  if ((NwDriveInfo(drive, &connection, &handle) & kNetworkFlags) == 0)
    return NW_MAP_NOT_NETWORK_DRIVE;
  const NwPreferredScope preferred;
  preferred.Use(connection);
  return NwDirHandleFree(handle);
}

// The mapping work of NwDriveMap once the PATH copy is loaded and the
// connection made preferred: the letter chosen, the drive mapped or freed,
// and the search path brought in step.
int16_t MapWithPath(uint16_t connection, uint8_t base_drive, const char* path, uint8_t type,
                    uint16_t order, char* letter, char* search, size_t search_size) {
  const char last_local = static_cast<char>('A' + NwLocalDrives() - 1);
  if (*letter == 0 && type != NW_MAP_DELETE) {
    for (char l = 'Z'; l > last_local && *letter == 0; --l) {
      if (NwDriveInfo(static_cast<uint8_t>(l - 'A'), nullptr, nullptr) == NW_DRIVE_FREE)
        *letter = l;
    }
    if (*letter == 0) return NW_MAP_NO_FREE_DRIVE;
  }
  char target[NW_DRIVE_PATH_SIZE];
  if (const int16_t code = NwMapTarget(connection, base_drive, path, target); code != 0)
    return code;
  const auto drive = static_cast<uint8_t>(*letter - 'A');
  // A drive that is mapped again stops being the search drive it was.
  if (type != NW_MAP_DELETE) {
    const uint16_t element = PathFindDrive(search, *letter);
    if (element != 0 && NwDriveInfo(drive, nullptr, nullptr) != NW_DRIVE_LOCAL)
      PathRemove(element, search);
  }
  if (order == 0) return NwMapRegular(drive, type, target);
  const auto count = static_cast<uint16_t>(PathCount(search) + 1);
  if (order > count) order = count;
  if (order == count) {
    if (type == NW_MAP_DELETE) return NW_MAP_NO_SEARCH_DRIVE;
    if (type == NW_MAP_INSERT) type = NW_MAP_REPLACE;
  }
  return NwMapSearch(letter, order, type, target, search, search_size);
}

}  // namespace

int16_t NwDriveMap(uint16_t connection, uint8_t base_drive, const char* path, uint8_t map_type,
                   uint16_t order, char* letter) {
  const uint8_t type =
      map_type == NW_MAP_INSERT || map_type == NW_MAP_DELETE ? map_type : NW_MAP_REPLACE;
  char* search = nullptr;
  size_t search_size = 0;
  if (const int16_t code = PathLoad(&search, &search_size); code != 0) {
    MasterEnvRelease();
    return code;
  }
  if (NwSlotInUse(connection) == 0) connection = static_cast<uint16_t>(NwDefaultGet());
  int16_t code = 0;
  {
    const NwPreferredScope preferred;
    preferred.Use(connection);
    code = MapWithPath(connection, base_drive, path, type, order, letter, search, search_size);
    // PATH is written back on every success, for plain drives as well; a
    // PATH that no longer fits the block is left as it was.
    if (code == 0) MasterEnvSet("PATH", search);
  }
  std::free(search);
  MasterEnvRelease();
  return code;
}

int16_t NwMapRegular(uint8_t drive, uint8_t map_type, const char* target) {
  if (map_type == NW_MAP_DELETE) return FreeDrive(drive);
  return NwDriveMapPath(drive, kNoDrive, target, 1);
}

int16_t NwMapSearch(char* letter, uint16_t order, uint8_t map_type, const char* target, char* path,
                    size_t size) {
  if (map_type == NW_MAP_DELETE) {
    const char of_order = PathDriveOf(path, order);
    if (of_order == 0) return NW_MAP_NOT_NETWORK_DRIVE;
    *letter = of_order;
    if (const int16_t code = FreeDrive(static_cast<uint8_t>(of_order - 'A')); code != 0)
      return code;
    PathRemove(order, path);
    return 0;
  }
  if (const int16_t code = NwDriveMapPath(static_cast<uint8_t>(*letter - 'A'), kNoDrive, target, 1);
      code != 0) {
    return code;
  }
  // PathLoad leaves 256 bytes of room, far more than one element needs.
  return PathInsert(*letter, order, path, size, map_type);
}

int16_t NwDriveMapPath(uint8_t drive, uint8_t base_drive, const char* path, uint8_t permanent) {
  if (drive > kLastDrive || (base_drive > kLastDrive && base_drive != kNoDrive))
    return NW_MAP_BAD_DRIVE;
  // The shell takes at most 255 characters; a longer path is refused
  // rather than cut to another directory.
  if (std::strlen(path) >= NW_DRIVE_PATH_SIZE) return NW_MAP_INVALID_PATH;
  char server[NW_MAP_SERVER_SIZE];
  const char* rest = NwSplitServer(path, server);
  const bool named_server = server[0] != '\0';
  if (!named_server && rest[0] != '\0' && rest[1] == ':') {
    base_drive = static_cast<uint8_t>(Upper(rest[0]) - 'A');
    if (base_drive > kLastDrive) return NW_MAP_BAD_DRIVE;
    rest += 2;
  }
  uint16_t old_connection = 0;
  uint8_t old_handle = 0;
  const uint8_t old_flags = NwDriveInfo(drive, &old_connection, &old_handle);
  uint16_t base_connection = 0;
  uint8_t base_handle = 0;
  uint8_t base_flags = NW_DRIVE_FREE;
  if (base_drive != kNoDrive) base_flags = NwDriveInfo(base_drive, &base_connection, &base_handle);
  const bool base_network = (base_flags & kNetworkFlags) != 0;

  // A local drive given a local path: DOS changes its directory.
  if (!named_server && ((base_drive != kNoDrive && !base_network) ||
                        (base_drive == kNoDrive && old_flags == NW_DRIVE_LOCAL))) {
    if (base_drive != kNoDrive && base_drive != drive) return NW_MAP_LOCAL_ON_LOCAL;
    std::string dos_path = rest;
    if (dos_path.size() < 2 || dos_path[1] != ':')
      dos_path.insert(0, std::string(1, static_cast<char>('A' + drive)) + ":");
    return DosChdir(dos_path.c_str()) == 0 ? 0 : NW_MAP_NO_DIRECTORY;
  }

  uint16_t connection = base_connection;
  if (named_server) {
    if (const int16_t code = NwFindConnection(server, &connection); code != 0) return code;
    if (!base_network || base_connection != connection) base_handle = 0;
  }
  const NwPreferredScope preferred;
  if (connection != 0) preferred.Use(connection);
  const char letter = static_cast<char>('A' + drive);
  const int16_t code = permanent != 0
                           ? NwDirHandlePerm(base_handle, rest, letter, nullptr, nullptr)
                           : NwDirHandleTemp(base_handle, rest, letter, nullptr, nullptr);
  if (code != 0) return code;
  // The shell itself lets go of a permanent handle that the drive held on
  // the same connection; the others are the program's to free.
  uint16_t now = 0;
  NwDriveInfo(drive, &now, nullptr);
  if (old_flags == NW_DRIVE_TEMPORARY ||
      (old_flags == NW_DRIVE_PERMANENT && old_connection != now)) {
    preferred.Use(old_connection);
    NwDirHandleFree(old_handle);
  }
  return 0;
}
