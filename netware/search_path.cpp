/*
 * Edits a copy of PATH and keeps the shell's search vector in step with it. ElementSpan turns an
 * element number into text offsets, with PathCount deciding whether the element exists, and
 * PathRemove and PathInsert work from those offsets. Both finish a successful edit with
 * SearchVectorRebuild, which reads the finished text again, so the vector has no state of its own
 * here.
 */
#include "netware/search_path.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "netware/drive_map.h"
#include "netware/master_env.h"
#include "netware/nwconnect.h"
#include "netware/nwshell.h"

namespace {

constexpr size_t kVectorSize = 18;
constexpr size_t kVectorDrives = 17;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Where element n (from 1) begins before its blanks are skipped, and where
// it ends (its ";" or the end of the text). False for a missing element.
bool ElementSpan(const char* path, uint16_t n, size_t& begin, size_t& end) {
  if (n == 0 || n > PathCount(path)) return false;
  size_t at = 0;
  // strchr cannot give null here, since PathCount has shown that n - 1 semicolons come before
  // element n. For "A:;B:" and n = 2, at becomes 3.
  for (uint16_t i = 1; i < n; ++i) at = static_cast<size_t>(std::strchr(path + at, ';') - path) + 1;
  begin = at;
  const char* semicolon = std::strchr(path + at, ';');
  end = semicolon == nullptr ? std::strlen(path) : static_cast<size_t>(semicolon - path);
  return true;
}

}  // namespace

int16_t PathLoad(char** path, size_t* size) {
  *path = nullptr;
  *size = 0;
  MasterEnvLocate();
  const int16_t length = MasterEnvLength("PATH");
  if (length == NW_ENV_NO_COPY) return NW_MAP_NO_ENV_MEMORY;
  // Any other negative length counts as 0. The extra 256 bytes are the space in which PathInsert
  // can lengthen the text.
  const size_t room = static_cast<size_t>(length < 0 ? 0 : length) + 256;
  char* copy = static_cast<char*>(NwMapAllocate(room));
  if (copy == nullptr) return NW_MAP_NO_PATH_MEMORY;
  MasterEnvGet("PATH", copy, room);
  *path = copy;
  *size = room;
  return 0;
}

uint16_t PathCount(const char* path) {
  const size_t length = std::strlen(path);
  if (length == 0) return 0;
  size_t semicolons = 0;
  for (size_t i = 0; i < length; ++i) semicolons += path[i] == ';' ? 1 : 0;
  // A final ";" ends the last element and does not start another: "A:;B:" and "A:;B:;" both count
  // 2.
  return static_cast<uint16_t>(path[length - 1] == ';' ? semicolons : semicolons + 1);
}

const char* PathElement(const char* path, uint16_t n) {
  size_t begin = 0;
  size_t end = 0;
  if (!ElementSpan(path, n, begin, end)) return nullptr;
  while (IsBlank(path[begin])) ++begin;
  return path + begin;
}

uint16_t PathFindDrive(const char* path, char letter) {
  const uint16_t count = PathCount(path);
  for (uint16_t i = 1; i <= count; ++i) {
    const char* e = PathElement(path, i);
    if (e[0] == Upper(letter) && e[0] != '\0' && e[1] == ':') return i;
  }
  return 0;
}

char PathDriveOf(const char* path, uint16_t n) {
  const char* e = PathElement(path, n);
  if (e == nullptr || e[0] == '\0' || e[1] != ':') return 0;
  return Upper(e[0]);
}

void PathRemove(uint16_t n, char* path) {
  size_t begin = 0;
  size_t end = 0;
  if (!ElementSpan(path, n, begin, end)) return;
  const size_t length = std::strlen(path);
  const uint16_t count = PathCount(path);
  if (count == 1) {
    path[0] = '\0';
  } else if (n < count) {
    // length - end bytes from after the ";" include the NUL: removing element 1 of "A:;B:;C:"
    // moves 8 - 2 = 6 bytes to the front.
    std::memmove(path + begin, path + end + 1, length - end);  // with the NUL
  } else {
    // begin - 1 is the ";" before the element, which exists because count is above 1 here. A final
    // ";" is kept: "A:;B:;" becomes "A:;".
    std::memmove(path + begin - 1, path + end, length - end + 1);
  }
  SearchVectorRebuild(path);
}

int16_t PathInsert(char letter, uint16_t n, char* path, size_t size, uint8_t type) {
  // The new text is built apart, because its tail is still read from path and a result that is too
  // long must leave path unchanged.
  std::string result;
  size_t begin = 0;
  size_t end = 0;
  if (!ElementSpan(path, n, begin, end)) {
    result = path;
    if (!result.empty() && result.back() != ';') result += ';';
    result += letter;
    result += ":.";
  } else {
    const size_t start = static_cast<size_t>(PathElement(path, n) - path);
    result.assign(path, start);
    result += Upper(letter);
    result += ":.";
    // With "A:;B:", letter M and n = 1, inserting gives "M:.;A:;B:" and replacing gives "M:.;B:".
    if (type == NW_MAP_INSERT) {
      result += ';';
      result += path + start;
    } else if (n < PathCount(path)) {
      result += ';';
      result += path + end + 1;
    }
  }
  if (result.size() + 1 > size) return NW_MAP_NO_PATH_MEMORY;
  std::memcpy(path, result.c_str(), result.size() + 1);
  SearchVectorRebuild(path);
  return 0;
}

void SearchVectorRebuild(const char* path) {
  uint8_t vector[kVectorSize];
  std::memset(vector, 0xFF, sizeof vector);
  size_t used = 0;
  const uint16_t count = PathCount(path);
  for (uint16_t i = 1; i <= count && used < kVectorDrives; ++i) {
    const char* e = PathElement(path, i);
    if (e[0] == '\0' || e[1] != ':') continue;
    const char upper = Upper(e[0]);
    if (upper < 'A' || upper >= 'A' + 32) continue;
    const auto drive = static_cast<uint8_t>(upper - 'A');
    // Flags of exactly 80h are skipped; 80h combined with another flag bit still enters the
    // vector.
    if (NwDriveInfo(drive, nullptr, nullptr) == NW_DRIVE_LOCAL) continue;
    vector[used++] = drive;
  }
  NwSearchVectorSet(vector);
}
