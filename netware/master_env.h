// The master environment: the environment block of the command interpreter
// that started the program, whose segment the shell gives (AH=BAh). The
// block's size is the paragraph count in its memory control block (less
// one paragraph under DOS 2) times 16; it holds NAME=value strings, each
// NUL-terminated, and an empty string ends them.
//
// The operations work on one private copy of the block. MasterEnvLocate
// takes a fresh copy every time it is called, so a change that someone
// else made to the block since the last copy is never lost when the copy
// is written back.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of the master environment operations.
inline constexpr int16_t NW_ENV_ABSENT = -1;     // no such variable; no room to set it
inline constexpr int16_t NW_ENV_NO_COPY = -2;    // no copy of the block is held
inline constexpr int16_t NW_ENV_TOO_SMALL = -3;  // the value does not fit the caller's buffer

// Copies the whole block (releasing any earlier copy): 0, or NW_ENV_NO_COPY
// when there is no master environment or no memory for the copy.
int16_t MasterEnvLocate();
// Writes the copy back over the block: 0, or NW_ENV_NO_COPY.
int16_t MasterEnvWrite();
// The length of the value of the first variable of that name (names
// compare ignoring case); NW_ENV_ABSENT or NW_ENV_NO_COPY.
int16_t MasterEnvLength(const char* name);
// Copies that value into out (size bytes); out is empty when the variable
// is absent. 0 whether or not it was found, NW_ENV_TOO_SMALL (out empty)
// when it does not fit, NW_ENV_NO_COPY.
int16_t MasterEnvGet(const char* name, char* out, size_t size);
// Removes the first variable of that name from the copy, then, for a
// non-empty value, appends "name=value" at the end of the list. When that
// would not fit the block: NW_ENV_ABSENT, nothing written. Otherwise the
// copy is written back and the result is 0. NW_ENV_NO_COPY without a copy.
int16_t MasterEnvSet(const char* name, const char* value);
// The size in bytes of the block the copy was taken from (0 without one).
size_t MasterEnvSize();
// Releases the copy.
void MasterEnvRelease();

// Zero-filled storage for the drive mapping layer (release with std::free);
// null when there is none.
void* NwMapAllocate(size_t bytes);

namespace drive_map_testing {
// Makes the mapping layer's allocation that many calls from now fail (1 =
// the next one); 0 turns failure off.
void fail_allocation_after(long calls);
}  // namespace drive_map_testing
