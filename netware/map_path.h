// The path notations of drive mapping, a drive's mapping in them, and the
// result codes of the mapping operations.
//
//   SERVER/VOLUME:DIR/SUB   a directory on a named server
//   VOLUME:DIR              on the server in effect (preferred or default)
//   X:DIR                   relative to drive X's current directory, unless
//                           DIR starts with / or \ (then from X's root)
//   DIR or \DIR             relative to the current drive
//   X:\DIR                  a local DOS directory
//
// Both / and \ separate directories on input; results use / and upper
// case. Every output buffer has a fixed size; a result that would not fit
// is refused with NW_MAP_INVALID_PATH, never written past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes of the mapping operations, besides the shell's own
// completion codes, which are passed through.
inline constexpr int16_t NW_MAP_NOT_NETWORK_DRIVE = 0xB1;
inline constexpr int16_t NW_MAP_NO_FREE_DRIVE = 0xB5;
inline constexpr int16_t NW_MAP_NO_PATH_MEMORY = 0xB6;
inline constexpr int16_t NW_MAP_NO_SEARCH_DRIVE = 0xB7;
inline constexpr int16_t NW_MAP_INVALID_PATH = 0x9C;  // also: a path too long for its buffer
inline constexpr int16_t NW_MAP_LOCAL_ON_LOCAL = 0xF6;
inline constexpr int16_t NW_MAP_SERVER_NOT_ATTACHED = 0xF8;
inline constexpr int16_t NW_MAP_BAD_DRIVE = 0xFB;
inline constexpr int16_t NW_MAP_NO_DIRECTORY = 0xFF;
inline constexpr int16_t NW_MAP_NO_ENV_MEMORY = static_cast<int16_t>(0xFFFE);

// Room for every path text of this layer (NwDrivePath's out, NwMapTarget's
// out), terminating NUL included.
inline constexpr int NW_DRIVE_PATH_SIZE = 256;

// Buffer sizes, terminating NUL included.
inline constexpr int NW_MAP_SERVER_SIZE = 48;
inline constexpr int NW_MAP_VOLUME_SIZE = 17;

// The path after a "SERVER/" (or "SERVER\") prefix that comes before the
// first ":", with the server name copied to server (NW_MAP_SERVER_SIZE
// bytes, cut to fit; may be null); a path without such a prefix comes back
// unchanged and server empty.
const char* NwSplitServer(const char* path, char* server);

// Splits path into server (NW_MAP_SERVER_SIZE), volume (NW_MAP_VOLUME_SIZE)
// and directory (NW_DRIVE_PATH_SIZE), all upper case. A path without a
// volume takes the named (or current) drive's: for a network drive its
// volume and server, for a local drive an empty server, the drive's letter
// as the volume and a directory starting with "/". A relative directory
// starts at the drive's current directory; a component of only dots goes
// up one level per dot after the first, never above the top. The preferred
// connection is as it was afterwards. 0, or a shell or DOS error code,
// NW_MAP_BAD_DRIVE for a drive letter that names no drive, or
// NW_MAP_INVALID_PATH.
int16_t NwParsePath(const char* path, char* server, char* volume, char* directory);

// "VOLUME:DIRECTORY" of path (NW_DRIVE_PATH_SIZE bytes); the codes of
// NwParsePath.
int16_t NwFullPath(const char* path, char* out);

// What drive mapping points a drive at (NW_DRIVE_PATH_SIZE bytes). A path
// with a ":" becomes the connection's server name, "/" and its full path
// (a local drive's path stays "X:/DIR", without a server). Any other path
// is taken relative to the base drive (FFh: the current drive): its
// mapping as NwDrivePath gives it, "\" and the path. 0, the codes of
// NwParsePath, or NW_MAP_NO_DIRECTORY when the base drive has no mapping.
int16_t NwMapTarget(uint16_t connection, uint8_t base_drive, const char* path, char* out);

// The current mapping of a drive (0 = A) in the notation NwDriveMap takes:
// "SERVER/VOLUME:DIR" for a network drive, "X:\DIR" otherwise, into out
// (NW_DRIVE_PATH_SIZE bytes). 0, or -1 when the drive does not exist.
int16_t NwDrivePath(uint8_t drive, char* out);
