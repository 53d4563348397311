// Operations made of several shell calls: server names and connections
// from the shell's own tables (read and written in place through the far
// addresses the shell gives), drive information, attaching by name, and
// directory handles for a path.
#pragma once

#include <cstdint>

// Copies the server name of a connection (1 to 8; 0 = the default one) from
// the shell's server name table into name (48 bytes, NUL-terminated).
void NwServerName(uint16_t connection, char* name);
// The drive's flags (NW_DRIVE_...); its connection and directory handle
// when those pointers are not null.
uint8_t NwDriveInfo(uint8_t drive, uint16_t* connection, uint8_t* handle);
// 1 when the connection's table entry is in use, else 0.
int16_t NwSlotInUse(uint16_t connection);
// The connection attached to the named server: 0 found, F8h not attached,
// or an error of the bindery or the shell.
int16_t NwFindConnection(const char* server, uint16_t* connection);
// Attaches to the named server: 0 newly attached, F8h already attached
// (connection set in both cases), FAh no free connection, or an error.
int16_t NwAttachByName(const char* server, uint16_t* connection);
// A temporary or permanent directory handle for path (relative to base, 0
// = none) given to drive_letter; handle and rights may be null.
int16_t NwDirHandleTemp(uint8_t base, const char* path, char drive_letter, uint8_t* handle,
                        uint8_t* rights);
int16_t NwDirHandlePerm(uint8_t base, const char* path, char drive_letter, uint8_t* handle,
                        uint8_t* rights);
