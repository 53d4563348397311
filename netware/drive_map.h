// Drive mapping and search drives: pointing a drive letter at a NetWare
// directory (SERVER/VOLUME:DIR) as a plain drive or as a search drive (an
// element "X:." of PATH), keeping three things in step: the shell's drive
// table, PATH in the command interpreter's environment, and the shell's
// search drive vector. The mapping outlives the program that made it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "netware/map_path.h"

// Map types of NwDriveMap; any other value is taken as NW_MAP_REPLACE.
inline constexpr uint8_t NW_MAP_REPLACE = 1;
inline constexpr uint8_t NW_MAP_INSERT = 2;
inline constexpr uint8_t NW_MAP_DELETE = 3;

// The result codes and path notations are those of map_path.h.

// Maps a drive to path on connection (a slot not in use means the default
// connection). base_drive (0-based, FFh = none) anchors a path without a
// volume. map_type: NW_MAP_REPLACE, NW_MAP_INSERT or NW_MAP_DELETE. order:
// 0 = a plain drive, n >= 1 = search drive n. letter: in, the drive letter
// ('A'..'Z'), or 0 to choose the highest free one above the local drives;
// out, the letter used. 0, or a result code.
int16_t NwDriveMap(uint16_t connection, uint8_t base_drive, const char* path, uint8_t map_type,
                   uint16_t order, char* letter);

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
