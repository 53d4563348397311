// Drive mapping and search drives: pointing a drive letter at a NetWare
// directory (SERVER/VOLUME:DIR) as a plain drive or as a search drive (an
// element "X:." of PATH), keeping three things in step: the shell's drive
// table, PATH in the command interpreter's environment, and the shell's
// search drive vector. The mapping outlives the program that made it.
#pragma once

#include <cstdint>

// Map types of NwDriveMap; any other value is taken as NW_MAP_REPLACE.
inline constexpr uint8_t NW_MAP_REPLACE = 1;
inline constexpr uint8_t NW_MAP_INSERT = 2;
inline constexpr uint8_t NW_MAP_DELETE = 3;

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

// Maps a drive to path on connection (a slot not in use means the default
// connection). base_drive (0-based, FFh = none) anchors a path without a
// volume. map_type: NW_MAP_REPLACE, NW_MAP_INSERT or NW_MAP_DELETE. order:
// 0 = a plain drive, n >= 1 = search drive n. letter: in, the drive letter
// ('A'..'Z'), or 0 to choose the highest free one above the local drives;
// out, the letter used. 0, or a result code.
int16_t NwDriveMap(uint16_t connection, uint8_t base_drive, const char* path, uint8_t map_type,
                   uint16_t order, char* letter);

// The current mapping of a drive (0 = A) in the notation NwDriveMap takes:
// "SERVER/VOLUME:DIR" for a network drive, "X:\DIR" otherwise, into out
// (NW_DRIVE_PATH_SIZE bytes). 0, or -1 when the drive does not exist.
int16_t NwDrivePath(uint8_t drive, char* out);
