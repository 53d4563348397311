// The NetWare shell calls: thin wrappers over int 21h that fill a request
// the way the shell expects, make the call and convert the reply.
//
// Request and reply buffers of AH=E2h and E3h begin with a 16-bit length,
// low byte first (the request's counts the bytes after it, the reply's is
// the room offered); the numbers inside them are high byte first, and the
// wrappers hand every 16-bit number back in the host's order. Each wrapper
// returns AL: the shell's completion code (0 = success) for requests, the
// number asked for in the getters. A DOS without the shell refuses the
// functions (carry set); the getters then answer 0, "none".
#pragma once

#include <cstdint>

#include "platform/memory.h"

// Tables of NwShellTable.
inline constexpr uint8_t NW_DRIVE_HANDLE_TABLE = 0x00;
inline constexpr uint8_t NW_DRIVE_FLAG_TABLE = 0x01;
inline constexpr uint8_t NW_DRIVE_CONNECTION_TABLE = 0x02;
inline constexpr uint8_t NW_CONNECTION_TABLE = 0x03;
inline constexpr uint8_t NW_SERVER_NAME_TABLE = 0x04;

inline constexpr int NW_CONNECTIONS = 8;
inline constexpr int NW_CONNECTION_ENTRY_SIZE = 32;
inline constexpr int NW_SERVER_NAME_SIZE = 48;

// Object types and the property that holds a file server's address.
inline constexpr uint16_t NW_OBJECT_FILE_SERVER = 4;
inline constexpr const char* NW_NET_ADDRESS = "NET_ADDRESS";

// Completion codes the client layer gives or looks for.
inline constexpr int16_t NW_NOT_ATTACHED = 0xF8;  // also: already attached
inline constexpr int16_t NW_ALREADY_ATTACHED = 0xF8;
inline constexpr int16_t NW_NO_FREE_CONNECTION = 0xFA;

// Drive flags of NwDriveInfo.
inline constexpr uint8_t NW_DRIVE_FREE = 0x00;
inline constexpr uint8_t NW_DRIVE_PERMANENT = 0x01;
inline constexpr uint8_t NW_DRIVE_TEMPORARY = 0x02;
inline constexpr uint8_t NW_DRIVE_LOCAL = 0x80;

// The reply of NwServerInfo, numbers in the host's order.
struct NwServerInformation {
  char server_name[48];
  uint8_t major_version;
  uint8_t minor_version;
  uint16_t max_connections;
  uint16_t connections_in_use;
  uint16_t max_volumes;
  uint8_t revision;
  uint8_t sft_level;
  uint8_t tts_level;
  uint16_t peak_connections;
};

// The 28-byte volume information of NwVolumeByHandle and NwVolumeByNumber,
// numbers in the host's order; the name NUL-terminated.
struct NwVolumeInfo {
  uint16_t sectors_per_block;
  uint16_t total_blocks;
  uint16_t free_blocks;
  uint16_t total_dir_entries;
  uint16_t free_dir_entries;
  char volume_name[17];
  uint16_t removable;
};

// int 21h with AH = function, DS:SI = request and ES:DI = reply (each may
// be null). The buffers are the caller's, each beginning with its length.
int16_t NwShellCall(uint8_t function, const uint8_t* request, uint8_t* reply);
// AH=EFh: the far address of one of the shell's tables.
int16_t NwShellTable(uint8_t table, pc::RealPtr* address);
void NwPreferredSet(uint16_t connection);
int16_t NwPreferredGet();

// Keeps the preferred connection of the moment it was made, and sets it
// back when it goes out of scope, on every way out. Use() makes another
// connection preferred in between.
class NwPreferredScope {
 public:
  NwPreferredScope() : saved_(static_cast<uint16_t>(NwPreferredGet())) {}
  ~NwPreferredScope() { NwPreferredSet(saved_); }
  NwPreferredScope(const NwPreferredScope&) = delete;
  NwPreferredScope& operator=(const NwPreferredScope&) = delete;
  void Use(uint16_t connection) const { NwPreferredSet(connection); }

 private:
  uint16_t saved_;
};
int16_t NwDefaultGet();
int16_t NwServerAttach(uint16_t connection);
int16_t NwLocalDrives();
// Reads one segment of a property of a bindery object. Names longer than
// 47 (object) and 15 (property) characters are cut. value gets 128 bytes;
// more_segments and property_flags may be null.
int16_t NwPropertyRead(uint16_t object_type, const char* object_name, uint8_t segment,
                       const char* property_name, uint8_t* value, uint8_t* more_segments,
                       uint8_t* property_flags);
int16_t NwServerInfo(NwServerInformation* info);
// The name of a volume of the current server, NUL-terminated (17 bytes).
int16_t NwVolumeName(uint8_t volume, char* name);
// The path of a directory handle, NUL-terminated (256 bytes).
int16_t NwDirPath(uint8_t handle, char* path);
int16_t NwDirHandleFree(uint8_t handle);
int16_t NwVolumeByHandle(uint8_t handle, NwVolumeInfo* info);
int16_t NwVolumeByNumber(uint8_t volume, NwVolumeInfo* info);
// drives: drive numbers ending with FFh (at most 17 before it).
void NwSearchVectorSet(const uint8_t* drives);
int16_t NwCurrentDrive();
// AH=BAh: the segment of the command interpreter's environment.
uint16_t NwMasterEnvSegment();
