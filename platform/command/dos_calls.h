// The command interpreter's way into DOS: thin wrappers over int 21h, so
// that every command acts on the workstation's drives exactly as a DOS
// program would (and a drive that fails a call fails the command).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::command {

// One entry found by find first/next (4Eh/4Fh).
struct FoundFile {
  std::string name;  // "NAME.EXT"
  uint8_t attributes = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
};

// The calls use a block of the static area taken at the first call after
// a boot; booting calls this so that a new workstation gets its own.
void ForgetBlockOfLastBoot();
// How many boots there have been (a number that changes at each).
uint64_t BootsSoFar();

// Each call returns 0 or the DOS error code.
uint16_t DosOpen(const std::string& path, uint8_t mode, uint16_t& handle);
uint16_t DosCreate(const std::string& path, uint16_t& handle);
uint16_t DosClose(uint16_t handle);
uint16_t DosRead(uint16_t handle, void* buffer, size_t count, size_t& got);
uint16_t DosWrite(uint16_t handle, const void* buffer, size_t count);
uint16_t DosSeekEnd(uint16_t handle);
uint16_t DosDelete(const std::string& path);
uint16_t DosRename(const std::string& from, const std::string& to);
uint16_t DosMakeDirectory(const std::string& path);
uint16_t DosRemoveDirectory(const std::string& path);
uint16_t DosChangeDirectory(const std::string& path);
// drive: 0 the current one, 1 = A.
uint16_t DosCurrentDirectory(uint8_t drive, std::string& path);
uint16_t DosAttributes(const std::string& path, uint16_t& attributes);
// Free bytes of a drive (0 current, 1 = A) by function 36h.
uint16_t DosFreeSpace(uint8_t drive, uint64_t& bytes);
uint8_t DosCurrentDrive();
// Selects a drive (0 = A); false when it did not become current.
bool DosSelectDrive(uint8_t drive);

// Find first and next through the interpreter's own DTA; a search in
// progress is the DTA's, so one search at a time per Search object.
class Search {
 public:
  uint16_t First(const std::string& pattern, uint8_t attributes, FoundFile& found);
  uint16_t Next(FoundFile& found);

 private:
  uint8_t dta_[128] = {};
  uint16_t Run(uint8_t function, const std::string* pattern, uint8_t attributes, FoundFile& found);
};

// Text for handle 1 (the console unless redirected): written through DOS.
void Print(const std::string& text);
// A key from standard input (08h); 0 first for an extended key.
uint8_t ReadKey();

}  // namespace pc::command
