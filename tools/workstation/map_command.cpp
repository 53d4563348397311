/*
 * Implements the MAP command on top of the NetWare drive calls. The text after the command name is
 * trimmed and then sorted into three forms: nothing lists the mappings, DEL with a letter removes
 * one, and a letter with = and a path sets one. Messages go out through the interpreter's Print,
 * and the result is 0 for success or 1 for a refusal.
 */
#include "tools/workstation/map_command.h"

#include <cstdio>

#include "netware/drive_map.h"
#include "netware/nwconnect.h"
#include "netware/nwshell.h"
#include "platform/command/dos_calls.h"

namespace workstation_tool {

namespace {

using pc::command::Print;

std::string Trim(const std::string& s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Drive letters run from A to Z and on through the six characters after Z
// (drives 26 to 31), as the NetWare shell numbers them.
bool DriveLetter(const std::string& text, char& letter) {
  if (text.size() != 2 || text[1] != ':') return false;
  letter = Upper(text[0]);
  // The limit is 'A' + 32, so [ is drive 26 and the backquote is drive 31. Lower case letters
  // follow directly after, but Upper has already turned them into A to Z.
  return letter >= 'A' && letter < 'A' + 32;
}

void Say(const std::string& line) { Print(line + "\r\n"); }

std::string Code(int16_t code) {
  char buf[16];
  // The cast through uint16_t stops a negative code from being widened to eight digits: -1 prints
  // as FFFF, and 5 as 05.
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<uint16_t>(code)));
  return buf;
}

int List() {
  for (uint8_t drive = 0; drive < 32; ++drive) {
    uint16_t connection = 0;
    uint8_t handle = 0;
    const uint8_t flags = NwDriveInfo(drive, &connection, &handle);
    // Drives with neither of the two low flag bits set are left out of the list.
    if ((flags & 0x03) == 0) continue;
    char path[NW_DRIVE_PATH_SIZE] = "";
    if (NwDrivePath(drive, path) != 0) continue;
    Say(std::string("Drive ") + static_cast<char>('A' + drive) + ": = " + path);
  }
  return 0;
}

}  // namespace

int MapCommand(const std::string& tail) {
  const std::string rest = Trim(tail);
  if (rest.empty()) return List();
  std::string upper;
  for (char c : rest) upper += Upper(c);
  // The blank after DEL is part of the test. DEL alone has lost its blank to Trim and ends in the
  // general message below.
  if (upper.rfind("DEL ", 0) == 0 || upper.rfind("DEL\t", 0) == 0) {
    char letter = 0;
    if (!DriveLetter(Trim(rest.substr(4)), letter)) {
      Say("MAP DEL needs a drive letter such as F:");
      return 1;
    }
    // The drive is freed on the connection it belongs to, with its own
    // mapping as the path.
    const auto drive = static_cast<uint8_t>(letter - 'A');
    uint16_t connection = 0;
    NwDriveInfo(drive, &connection, nullptr);
    char mapping[NW_DRIVE_PATH_SIZE] = "";
    NwDrivePath(drive, mapping);
    const int16_t code = NwDriveMap(connection, 0xFF, mapping, NW_MAP_DELETE, 0, &letter);
    if (code != 0) {
      Say(std::string("Drive ") + letter + ": was not deleted (" + Code(code) + ")");
      return 1;
    }
    Say(std::string("Drive ") + letter + ": deleted");
    return 0;
  }
  const size_t eq = rest.find('=');
  char letter = 0;
  // The first = separates letter and path, with blanks allowed around both: f: = SYS:PUBLIC gives
  // F and SYS:PUBLIC.
  if (eq == std::string::npos || !DriveLetter(Trim(rest.substr(0, eq)), letter)) {
    Say("MAP takes X:=path, DEL X:, or nothing");
    return 1;
  }
  const std::string path = Trim(rest.substr(eq + 1));
  if (path.empty()) {
    Say("MAP needs a path after =");
    return 1;
  }
  const int16_t code = NwDriveMap(0, 0xFF, path.c_str(), NW_MAP_REPLACE, 0, &letter);
  if (code != 0) {
    Say(std::string("Drive ") + letter + ": could not be mapped to " + path + " (" + Code(code) +
        ")");
    return 1;
  }
  // The mapping is read back, so the line shows what the drive now holds and not what was typed.
  char now[NW_DRIVE_PATH_SIZE] = "";
  NwDrivePath(static_cast<uint8_t>(letter - 'A'), now);
  Say(std::string("Drive ") + letter + ": = " + now);
  return 0;
}

}  // namespace workstation_tool
