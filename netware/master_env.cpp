/*
 * Reads, changes and writes back the master environment through one private copy held in
 * netware_state. MasterEnvLocate must succeed first: it fills the copy from simulated memory and
 * remembers the segment, and without it the other operations report NW_ENV_NO_COPY. Lookups go
 * through FindEntry, which steps over the NUL-terminated strings up to the end that UsedBytes
 * finds. MasterEnvSet edits the copy and then writes the whole block to the same segment.
 */
#include "netware/master_env.h"

#include <cstdlib>
#include <cstring>

#include "netware/netware_state.h"
#include "netware/nwdos.h"
#include "netware/nwshell.h"
#include "platform/machine.h"

namespace {

// The paragraph count of a memory control block, at offset 3.
constexpr uint16_t kMcbSizeOffset = 3;

// Allocations left until one fails; 0 means none will.
long g_fail_countdown = 0;

using Copy = MasterEnvCopy;
// Only a reference: the copy belongs to netware_state, whose release function also frees its
// bytes.
Copy& g_copy = netware_state.master_env;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where the strings of the copy end: the offset of the empty string that
// closes the list (size when the block holds no such end).
size_t UsedBytes() {
  // Steps from string to string: for "A=1", "B=2" and the closing empty string, at goes 0, 4, 8
  // and 8 is returned.
  size_t at = 0;
  while (at < g_copy.size && g_copy.bytes[at] != '\0') {
    const void* nul = std::memchr(g_copy.bytes + at, '\0', g_copy.size - at);
    if (nul == nullptr) return g_copy.size;
    at = static_cast<size_t>(static_cast<const char*>(nul) - g_copy.bytes) + 1;
  }
  return at;
}

// The first string of the copy that is "name=...": its offset, and the
// offset of its value; false when there is none.
bool FindEntry(const char* name, size_t& entry, size_t& value) {
  const size_t name_length = std::strlen(name);
  const size_t used = UsedBytes();
  size_t at = 0;
  while (at < used) {
    const char* s = g_copy.bytes + at;
    const size_t length = strnlen(s, used - at);
    // The '=' must come right after the name, so PATH does not match "PATHX=1". The length test
    // keeps the index inside the string.
    bool same = length > name_length && s[name_length] == '=';
    for (size_t i = 0; same && i < name_length; ++i) same = Upper(s[i]) == Upper(name[i]);
    if (same) {
      entry = at;
      value = at + name_length + 1;
      return true;
    }
    at += length + 1;
  }
  return false;
}

}  // namespace

void* NwMapAllocate(size_t bytes) {
  // Reaching 0 fails this one call and also turns the countdown off, so later calls succeed again.
  if (g_fail_countdown > 0 && --g_fail_countdown == 0) return nullptr;
  // A request for 0 bytes still gets one, so null can only mean failure.
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

namespace drive_map_testing {
void fail_allocation_after(long calls) { g_fail_countdown = calls; }
}  // namespace drive_map_testing

void MasterEnvRelease() {
  std::free(g_copy.bytes);
  g_copy = Copy{};
}

int16_t MasterEnvLocate() {
  // Dropping the old copy first means that a failure below leaves none, and a stale one can't be
  // written back.
  MasterEnvRelease();
  const uint16_t segment = NwMasterEnvSegment();
  if (segment == 0) return NW_ENV_NO_COPY;
  const pc::Memory& m = pc::Mem();
  size_t paragraphs =
      m.Read16(pc::PhysicalMake(static_cast<uint16_t>(segment - 1), kMcbSizeOffset));
  // DOS 2 counts one paragraph more than the variables may use.
  if ((DosVersion() >> 8) == 2 && paragraphs > 0) --paragraphs;
  const size_t size = paragraphs * 16;
  char* bytes = static_cast<char*>(NwMapAllocate(size));
  if (bytes == nullptr) return NW_ENV_NO_COPY;
  m.ReadBlock(pc::PhysicalMake(segment, 0), bytes, size);
  g_copy = Copy{bytes, size, segment};
  return 0;
}

int16_t MasterEnvWrite() {
  if (g_copy.bytes == nullptr) return NW_ENV_NO_COPY;
  pc::Mem().WriteBlock(pc::PhysicalMake(g_copy.segment, 0), g_copy.bytes, g_copy.size);
  return 0;
}

size_t MasterEnvSize() { return g_copy.bytes == nullptr ? 0 : g_copy.size; }

int16_t MasterEnvLength(const char* name) {
  if (g_copy.bytes == nullptr) return NW_ENV_NO_COPY;
  size_t entry = 0;
  size_t value = 0;
  if (!FindEntry(name, entry, value)) return NW_ENV_ABSENT;
  return static_cast<int16_t>(strnlen(g_copy.bytes + value, g_copy.size - value));
}

int16_t MasterEnvGet(const char* name, char* out, size_t size) {
  if (g_copy.bytes == nullptr) return NW_ENV_NO_COPY;
  if (size > 0) out[0] = '\0';
  size_t entry = 0;
  size_t value = 0;
  if (!FindEntry(name, entry, value)) return 0;
  const size_t length = strnlen(g_copy.bytes + value, g_copy.size - value);
  // Also catches size 0, where there is no room even for the NUL.
  if (length + 1 > size) return NW_ENV_TOO_SMALL;
  std::memcpy(out, g_copy.bytes + value, length);
  out[length] = '\0';
  return 0;
}

int16_t MasterEnvSet(const char* name, const char* value) {
  if (g_copy.bytes == nullptr) return NW_ENV_NO_COPY;
  size_t entry = 0;
  size_t at = 0;
  if (FindEntry(name, entry, at)) {
    const size_t length = strnlen(g_copy.bytes + entry, g_copy.size - entry) + 1;
    // Closes the gap and zeroes the bytes freed at the end, so the list stays terminated: removing
    // "A=1" moves the rest down by 4 and clears the last 4 bytes.
    std::memmove(g_copy.bytes + entry, g_copy.bytes + entry + length, g_copy.size - entry - length);
    std::memset(g_copy.bytes + g_copy.size - length, 0, length);
  }
  const size_t name_length = std::strlen(name);
  const size_t value_length = std::strlen(value);
  // An empty value stops at the removal, which is still written back.
  if (value_length != 0) {
    const size_t used = UsedBytes();
    // The new string with its NUL, and the empty string behind it.
    if (used + name_length + value_length + 3 > g_copy.size) return NW_ENV_ABSENT;
    // The new string starts on the old closing empty string, so a new one must follow it: with 8
    // bytes used, "C=3" needs 8 + 1 + 1 + 3 = 13.
    char* p = g_copy.bytes + used;
    std::memcpy(p, name, name_length);
    p[name_length] = '=';
    std::memcpy(p + name_length + 1, value, value_length);
    p[name_length + 1 + value_length] = '\0';
    p[name_length + 2 + value_length] = '\0';
  }
  return MasterEnvWrite();
}
