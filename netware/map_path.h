// The path notations of drive mapping and the steps beneath NwDriveMap.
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

// Points drive (0 to 31) at path, relative to base_drive (0 to 31, FFh =
// none). A path without a server on a local drive changes that drive's
// current directory (DOS); anything else gets a permanent (permanent = 1)
// or temporary directory handle from the shell for the drive, and a handle
// the drive held before is freed when the shell keeps it otherwise. The
// preferred connection is as it was afterwards. 0, NW_MAP_BAD_DRIVE,
// NW_MAP_LOCAL_ON_LOCAL, NW_MAP_NO_DIRECTORY, NW_MAP_INVALID_PATH for a
// path of more than 255 characters, or an error of NwFindConnection or the
// shell.
int16_t NwDriveMapPath(uint8_t drive, uint8_t base_drive, const char* path, uint8_t permanent);

// A plain drive (search order 0): NW_MAP_DELETE frees the drive's handle
// (NW_MAP_NOT_NETWORK_DRIVE for a local or free drive); the other types map
// the drive to target with a permanent handle.
int16_t NwMapRegular(uint8_t drive, uint8_t map_type, const char* target);

// Search drive order of the PATH copy path (room size). NW_MAP_DELETE: the
// drive is the one of element order (given back in *letter); its handle is
// freed and the element removed (NW_MAP_NOT_NETWORK_DRIVE for a local or
// free drive). The other types map drive *letter to target with a
// permanent handle, then put it into PATH at order.
int16_t NwMapSearch(char* letter, uint16_t order, uint8_t map_type, const char* target, char* path,
                    size_t size);
