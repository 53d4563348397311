// The plain DOS calls of the NetWare client layer.
#pragma once

#include <cstdint>

// The current directory of a drive (0 = A) without drive or leading
// backslash, into a 64-byte buffer: 0, or the DOS error code.
int16_t DosGetCwd(uint8_t drive, char* path);
// 0, or the DOS error code.
int16_t DosChdir(const char* path);
// Major version in the high byte, minor in the low byte.
uint16_t DosVersion();
