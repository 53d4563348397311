// The path notations of drive mapping: splitting off a server, parsing a
// path into server, volume and directory, the target a drive is mapped
// to, and a drive's present mapping.
#include "netware/map_path.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "netware/nwconnect.h"
#include "netware/nwdos.h"
#include "netware/nwshell.h"

namespace {

// Drive numbers run from 0 to 31, so the letters go six characters past Z; ParseInto accepts the
// same range.
constexpr uint8_t kLastDrive = 31;
constexpr uint8_t kNetworkFlags = NW_DRIVE_PERMANENT | NW_DRIVE_TEMPORARY;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = Upper(c);
  return s;
}

// Copies text with its NUL into out (size bytes); false, out untouched,
// when it does not fit.
bool Put(const std::string& text, char* out, size_t size) {
  // The NUL counts too: a 48-byte buffer takes at most 47 characters.
  if (text.size() + 1 > size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// The name of the server that requests go to now: the preferred
// connection's when one is set, else the default connection's.
std::string ServerInEffect() {
  // With no preferred connection set the number is 0, which NwServerName itself replaces by the
  // default connection.
  char name[NW_SERVER_NAME_SIZE];
  NwServerName(static_cast<uint16_t>(NwPreferredGet()), name);
  return name;
}

// Holds the parts at full length, so that nothing is cut before ParseInto checks them against the
// callers' fixed buffers.
struct Parsed {
  std::string server;
  std::string volume;
  std::string directory;
  bool local = false;  // a local DOS drive: no server, the letter as volume
};

// The components of a directory text, both separators taken.
std::vector<std::string> Components(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The last component ends at text.size(), which puts start one past it and ends the loop. Empty
  // components are dropped: "/A//B/" gives A and B.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Also true of an empty string, but Components yields none, so the size() - 1 in ParseInto cannot
// wrap.
bool OnlyDots(const std::string& part) { return part.find_first_not_of('.') == std::string::npos; }

// The work of NwParsePath; may leave the preferred connection changed.
int16_t ParseInto(const char* path, Parsed& out) {
  const std::string_view text(path);
  if (text.size() >= NW_DRIVE_PATH_SIZE) return NW_MAP_INVALID_PATH;
  const size_t colon = text.find(':');
  std::string_view server;
  std::string_view volume;
  std::string_view rest = text;
  int drive = -1;
  bool absolute = !rest.empty() && IsSeparator(rest[0]);
  if (colon != std::string_view::npos) {
    std::string_view before = text.substr(0, colon);
    // Only the first separator before the colon ends a server name: "SRV/VOL:DIR" gives server SRV
    // and volume VOL. Without a colon, separators just divide directories.
    const size_t separator = before.find_first_of("/\\");
    if (separator != std::string_view::npos) {
      server = before.substr(0, separator);
      before = before.substr(separator + 1);
    }
    volume = before;
    rest = text.substr(colon + 1);
    // A single character before the colon is a drive letter, not a volume. Emptying volume sends
    // the path through the drive lookup below, and only a leading separator then makes it
    // absolute: "F:X" starts at F's current directory, "F:\X" at its root.
    if (volume.size() == 1) {
      const char letter = Upper(volume[0]);
      if (letter < 'A' || letter >= 'A' + 32) return NW_MAP_BAD_DRIVE;
      drive = letter - 'A';
      volume = {};
      absolute = !rest.empty() && IsSeparator(rest[0]);
    } else {
      // A volume has no current directory to start from, so "VOL:DIR" counts from its root. This
      // also means a relative path has no volume, and so has a drive by the time its current
      // directory is read.
      absolute = true;
    }
  }

  // Without a volume the path lies on a drive, whose connection the
  // requests about it go to.
  uint8_t flags = NW_DRIVE_FREE;
  uint8_t handle = 0;
  if (volume.empty()) {
    if (drive < 0) drive = NwCurrentDrive();
    uint16_t connection = 0;
    flags = NwDriveInfo(static_cast<uint8_t>(drive), &connection, &handle);
    // Must come before ServerInEffect and NwVolumeByHandle, since both depend on the preferred
    // connection and the handle belongs to this drive's server. Parse puts the old preference
    // back.
    NwPreferredSet(connection);
  }
  out.server = server.empty() ? ServerInEffect() : std::string(server);
  if (!volume.empty()) {
    out.volume = volume;
  } else if ((flags & (NW_DRIVE_PERMANENT | NW_DRIVE_TEMPORARY)) != 0) {
    NwVolumeInfo info{};
    if (const int16_t code = NwVolumeByHandle(handle, &info); code != 0) return code;
    out.volume = info.volume_name;
  } else {
    // A local drive drops any server found or named so far; NwMapTarget tests the flag to leave
    // the server out.
    out.local = true;
    out.server.clear();
    out.volume = std::string(1, static_cast<char>('A' + drive));
  }

  // An absolute directory is taken as written apart from its separators; components of dots are
  // resolved only in a relative one.
  if (absolute) {
    out.directory = rest;
    for (char& c : out.directory) c = c == '\\' ? '/' : c;
  } else {
    char cwd[64];
    if (const int16_t code = DosGetCwd(static_cast<uint8_t>(drive), cwd); code != 0) return code;
    std::vector<std::string> parts = Components(cwd);
    for (const std::string& part : Components(rest)) {
      if (!OnlyDots(part)) {
        parts.push_back(part);
        continue;
      }
      // "." stays, ".." goes up one level, "..." two, and so on.
      for (size_t up = part.size() - 1; up > 0 && !parts.empty(); --up) parts.pop_back();
    }
    out.directory.clear();
    for (size_t i = 0; i < parts.size(); ++i) out.directory += (i == 0 ? "" : "/") + parts[i];
  }
  // Done before the length check below, because it can add a character.
  if (out.local && (out.directory.empty() || out.directory[0] != '/')) out.directory.insert(0, "/");
  out.server = UpperText(out.server);
  out.volume = UpperText(out.volume);
  out.directory = UpperText(out.directory);
  // Using >= keeps room for the NUL, so NwParsePath can copy all three parts without looking at
  // Put's result.
  if (out.server.size() >= NW_MAP_SERVER_SIZE || out.volume.size() >= NW_MAP_VOLUME_SIZE ||
      out.directory.size() >= NW_DRIVE_PATH_SIZE) {
    return NW_MAP_INVALID_PATH;
  }
  return 0;
}

int16_t Parse(const char* path, Parsed& out) {
  // Restores the preferred connection on each way out of ParseInto, errors included.
  const NwPreferredScope preferred;
  return ParseInto(path, out);
}

}  // namespace

const char* NwSplitServer(const char* path, char* server) {
  if (server != nullptr) server[0] = '\0';
  const char* colon = std::strchr(path, ':');
  // Without a colon a separator is part of a directory, so "A/B" comes back whole, while "A/B:C"
  // comes back as "B:C" with server A.
  if (colon == nullptr) return path;
  for (const char* p = path; p < colon; ++p) {
    if (!IsSeparator(*p)) continue;
    if (server != nullptr) {
      const size_t length = std::min<size_t>(static_cast<size_t>(p - path), NW_MAP_SERVER_SIZE - 1);
      std::memcpy(server, path, length);
      server[length] = '\0';
    }
    return p + 1;
  }
  return path;
}

int16_t NwParsePath(const char* path, char* server, char* volume, char* directory) {
  // Emptied first, so that the caller finds empty strings, not old contents, after an error.
  server[0] = volume[0] = directory[0] = '\0';
  Parsed parsed;
  if (const int16_t code = Parse(path, parsed); code != 0) return code;
  Put(parsed.server, server, NW_MAP_SERVER_SIZE);
  Put(parsed.volume, volume, NW_MAP_VOLUME_SIZE);
  Put(parsed.directory, directory, NW_DRIVE_PATH_SIZE);
  return 0;
}

int16_t NwFullPath(const char* path, char* out) {
  out[0] = '\0';
  Parsed parsed;
  if (const int16_t code = Parse(path, parsed); code != 0) return code;
  // Parts that fit one by one may not fit together: a volume of 16 characters, the colon and a
  // directory of 239 make 256, one too many with the NUL. Put then leaves out empty.
  return Put(parsed.volume + ":" + parsed.directory, out, NW_DRIVE_PATH_SIZE) ? 0
                                                                              : NW_MAP_INVALID_PATH;
}

int16_t NwMapTarget(uint16_t connection, uint8_t base_drive, const char* path, char* out) {
  out[0] = '\0';
  std::string target;
  if (std::strchr(path, ':') != nullptr) {
    Parsed parsed;
    if (const int16_t code = Parse(path, parsed); code != 0) return code;
    target = parsed.volume + ":" + parsed.directory;
    // A local directory has no server to name; it stays a DOS path so that
    // mapping it changes that drive's directory.
    if (!parsed.local) {
      char name[NW_SERVER_NAME_SIZE];
      // The name comes from the connection argument, not from parsed.server, so a server written
      // in the path does not decide the target.
      NwServerName(connection, name);
      target = std::string(name) + "/" + target;
    }
  } else {
    const uint8_t base = base_drive == 0xFF ? static_cast<uint8_t>(NwCurrentDrive()) : base_drive;
    char mapping[NW_DRIVE_PATH_SIZE];
    if (NwDrivePath(base, mapping) != 0) return NW_MAP_NO_DIRECTORY;
    target = mapping;
    // A separator goes in only where neither side has one: "C:\" and "DIR" give "C:\DIR",
    // "SRV/VOL:PUB" and "DIR" give "SRV/VOL:PUB\DIR".
    if (!IsSeparator(path[0]) && !target.empty() && !IsSeparator(target.back())) target += '\\';
    target += path;
  }
  return Put(target, out, NW_DRIVE_PATH_SIZE) ? 0 : NW_MAP_INVALID_PATH;
}

int16_t NwDrivePath(uint8_t drive, char* out) {
  out[0] = '\0';
  if (drive > kLastDrive) return -1;
  NwServerInformation info{};
  // A failed query counts as version 0, which sends every drive down the local branch below.
  if (NwServerInfo(&info) != 0) info.major_version = 0;
  uint16_t connection = 0;
  uint8_t handle = 0;
  const uint8_t flags = NwDriveInfo(drive, &connection, &handle);
  std::string text;
  if (info.major_version >= 2 && (flags & kNetworkFlags) != 0) {
    char name[NW_SERVER_NAME_SIZE];
    NwServerName(connection, name);
    char directory[NW_DRIVE_PATH_SIZE];
    int16_t code = 0;
    {
      // The directory handle means something only to the server that gave it, so the request must
      // go to the drive's own connection. The inner block ends the scope before code is tested, so
      // the preference is back on both paths.
      const NwPreferredScope preferred;
      preferred.Use(connection);
      code = NwDirPath(handle, directory);
    }
    if (code != 0) return -1;
    text = std::string(name) + "/" + directory;
  } else {
    char cwd[64];
    if (DosGetCwd(drive, cwd) != 0) return -1;
    text = std::string(1, static_cast<char>('A' + drive)) + ":\\" + cwd;
  }
  if (text.size() + 1 > NW_DRIVE_PATH_SIZE) return -1;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}
