// The DOS handle calls of the disc network client library. Failures come
// back as 16-bit values with bit 15 set: the DOS error code in the low
// byte and 80h in the high byte (file not found, error 2, gives 8002h).
#pragma once

#include <cstdint>

#include "platform/memory.h"

// Open modes: access in the low bits, sharing in bits 4-6.
constexpr uint8_t DOS_READ_DENY_NONE = 0x40;

// int 21h 3Dh. On failure prints the "msopen" line with the 16-bit code.
int16_t DosOpen(const char* name, uint8_t mode);
// int 21h 3Eh.
int16_t DosClose(int16_t handle);
// int 21h 44h: the call's AX (bytes transferred), with bit 15 set when the
// call failed. buffer lies in the simulated address space.
int16_t DosIoctlRead(int16_t handle, uint8_t subfunction, pc::RealPtr buffer, uint16_t count);
// int 21h 3Fh into host memory: the bytes read (fewer than count only at
// the end of the file, 0 there), or a failure code (negative).
int32_t DosRead(int16_t handle, void* buffer, uint16_t count);
// int 21h 42h: moves to offset from the start (whence 0), the current
// position (1) or the end (2). 0, or a failure code.
int16_t DosSeek(int16_t handle, int32_t offset, uint8_t whence);

// The code of a failed call: bit 15 and 80h in the high byte.
constexpr int16_t DosFailure(uint16_t dos_error) {
  return static_cast<int16_t>(0x8000u | (dos_error & 0xFFu));
}
