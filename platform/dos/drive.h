// Drives: an interface that DOS file functions call with canonical names,
// and the host-directory drive that backs the workstation's local drives.
// Other modules (a network volume, later) provide drives of their own and
// put them into the drive table at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/errors.h"
#include "platform/dos/names.h"

namespace pc::dos {

// DOS file attributes (function 43h).
enum Attribute : uint16_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

enum class Access { kRead, kWrite, kReadWrite };

// One entry of a directory as DOS lists it (function 4Eh).
struct DirEntry {
  std::string name;  // 8.3, upper case ("README.TXT", "DOCS")
  uint16_t attributes = 0;
  uint32_t size = 0;
  uint16_t time = 0;  // DOS packed time and date of the last change
  uint16_t date = 0;
};

// The size of a drive and what is left of it, in bytes.
struct DiskSpace {
  uint64_t total = 0;
  uint64_t free = 0;
};

// One open file or device, shared by the handles that refer to it.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Reads up to n bytes; fewer at the end of the file (0 at the end).
  virtual Error Read(uint8_t* buf, size_t n, size_t& got) = 0;
  virtual Error Write(const uint8_t* buf, size_t n, size_t& done) = 0;
  // whence: 0 from the start, 1 from the current position, 2 from the end.
  virtual Error Seek(int64_t offset, int whence, uint32_t& position) = 0;
  // Cuts the file at the current position (a write of 0 bytes).
  virtual Error Truncate() = 0;
  // Makes the written data durable (function 68h).
  virtual Error Commit() = 0;
  // The device information word of function 44h/00h.
  virtual uint16_t DeviceInfo() const = 0;
};

class Drive {
 public:
  virtual ~Drive() = default;
  // For people: where the drive's files are (a host directory).
  virtual std::string Describe() const = 0;

  virtual Error Open(const DosName& name, Access access, std::unique_ptr<OpenFile>& out) = 0;
  // exclusive: fail with kFileExists when the name exists (function 5Bh);
  // otherwise an existing file is truncated (function 3Ch).
  virtual Error Create(const DosName& name, uint16_t attributes, bool exclusive,
                       std::unique_ptr<OpenFile>& out) = 0;
  virtual Error Delete(const DosName& name) = 0;
  // replace: an existing target is replaced in one step; otherwise an
  // existing target fails with kAccessDenied, as DOS does.
  virtual Error Rename(const DosName& from, const DosName& to, bool replace) = 0;
  virtual Error GetAttributes(const DosName& name, uint16_t& attributes) = 0;
  virtual Error SetAttributes(const DosName& name, uint16_t attributes) = 0;
  virtual bool IsDirectory(const DosName& name) = 0;
  // The host file a name stands for (an existing one, or the one a create
  // would make); for tools and tests. Fails on a drive whose files are no
  // host files (a disc image).
  virtual Error HostPath(const DosName& name, std::string& out) = 0;
  // Where a name's data are, for people: the host path, or for a file
  // inside a disc image the image's host path, a colon and the path inside
  // the image ("/discs/encyc.iso:/ENCYC/INTRO.TXT").
  virtual Error Locate(const DosName& name, std::string& out) { return HostPath(name, out); }
  // The entries of a directory that DOS can name (8.3 names), "." and ".."
  // left out, in a fixed order; kPathNotFound when dir is no directory.
  virtual Error List(const DosName& dir, std::vector<DirEntry>& out) = 0;
  virtual Error Space(DiskSpace& out) = 0;
  // The volume label (up to 11 characters); empty when the drive has none.
  virtual std::string VolumeLabel() { return {}; }
  // True once after the medium was changed (a CD-ROM drive's disc): DOS
  // then starts the drive again at its root.
  virtual bool TakeMediaChange() { return false; }
  // Functions 39h and 3Ah. A drive that cannot hold new directories (a
  // read-only one) keeps these defaults: access denied.
  virtual Error MakeDirectory(const DosName& name) {
    (void)name;
    return kAccessDenied;
  }
  virtual Error RemoveDirectory(const DosName& name) {
    (void)name;
    return kAccessDenied;
  }
};

// A drive backed by a host directory. Names are matched case-insensitively
// against the directory's entries; new files get upper-case names, as DOS
// stores them. Nothing outside the directory is ever reached, through ".."
// or through symbolic links. Returns null when root is not a directory.
// A capacity (bytes, 0 for none) makes the drive fill up: once the files
// under root take that much, writes that would grow a file are cut short.
std::shared_ptr<Drive> MakeHostDrive(const std::string& root, uint64_t capacity = 0);

// The bytes the files under a host directory take (their sizes, not their
// blocks), links not followed.
uint64_t HostTreeBytes(const std::string& root);
// How often HostTreeBytes has walked a tree since the process started; for
// tests.
uint64_t HostTreeWalks();

}  // namespace pc::dos
