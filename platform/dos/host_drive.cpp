// A drive whose files are those of a host directory.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dos/drive.h"

namespace pc::dos {

namespace {

uint64_t g_tree_walks = 0;

// What a drive of limited capacity holds. The files under its root are
// counted once, when first needed; from then on every change the drive
// makes (a file growing or cut, created over, deleted, renamed over) moves
// the count, so that no write has to look at the whole tree. Files that
// change on the host behind the workstation's back are counted at the next
// start.
class Capacity {
 public:
  Capacity(std::string root, uint64_t capacity) : root_(std::move(root)), capacity_(capacity) {}

  bool limited() const { return capacity_ != 0; }
  uint64_t capacity() const { return capacity_; }
  uint64_t Used() {
    if (!counted_) {
      used_ = HostTreeBytes(root_);
      counted_ = true;
    }
    return used_;
  }
  uint64_t Free() {
    const uint64_t used = Used();
    return used >= capacity_ ? 0 : capacity_ - used;
  }
  // A file went from before to after bytes.
  void Resized(uint64_t before, uint64_t after) {
    if (!limited() || !counted_) return;
    used_ = used_ + after >= before ? used_ + after - before : 0;
  }

 private:
  std::string root_;
  uint64_t capacity_;
  uint64_t used_ = 0;
  bool counted_ = false;
};

// The size of a host file; 0 when it cannot be read.
uint64_t SizeOf(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}
uint64_t SizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size)
                                                               : 0;
}

class HostFile : public OpenFile {
 public:
  HostFile(int fd, uint8_t drive, Capacity* space) : fd_(fd), drive_(drive), space_(space) {}
  ~HostFile() override { ::close(fd_); }

  Error Read(uint8_t* buf, size_t n, size_t& got) override {
    got = 0;
    while (got < n) {
      const ssize_t r = ::read(fd_, buf + got, n - got);
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno == EBADF ? kAccessDenied : kReadFault;
      }
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    return kOk;
  }

  // On a full drive a write takes what still fits and reports the count,
  // as DOS does: fewer bytes written than asked, and no error.
  Error Write(const uint8_t* buf, size_t n, size_t& done) override {
    done = 0;
    uint64_t before = 0;
    uint64_t start = 0;
    if (space_ != nullptr) {
      before = SizeOf(fd_);
      const off_t at = ::lseek(fd_, 0, SEEK_CUR);
      start = at < 0 ? before : static_cast<uint64_t>(at);
      n = Fitting(n, start, before);
    }
    Error result = kOk;
    while (done < n) {
      const ssize_t w = ::write(fd_, buf + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        result = errno == EBADF ? kAccessDenied : kWriteFault;
        break;
      }
      done += static_cast<size_t>(w);
    }
    if (space_ != nullptr && done != 0) space_->Resized(before, std::max(before, start + done));
    return result;
  }

  Error Seek(int64_t offset, int whence, uint32_t& position) override {
    const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd_, static_cast<off_t>(offset), how);
    if (at < 0 || at > static_cast<off_t>(UINT32_MAX)) return kInvalidFunction;
    position = static_cast<uint32_t>(at);
    return kOk;
  }

  Error Truncate() override {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    const uint64_t before = space_ != nullptr ? SizeOf(fd_) : 0;
    // Cutting at a place past the end makes the file longer: only as far
    // as the drive has room.
    if (space_ != nullptr && at > 0 && static_cast<uint64_t>(at) > before &&
        static_cast<uint64_t>(at) - before > space_->Free()) {
      return kAccessDenied;
    }
    if (at < 0 || ::ftruncate(fd_, at) != 0) return kAccessDenied;
    if (space_ != nullptr) space_->Resized(before, static_cast<uint64_t>(at));
    return kOk;
  }

  Error Commit() override { return ::fsync(fd_) == 0 ? kOk : kWriteFault; }

  // A disk file: the drive number in bits 0-5, bit 7 clear.
  uint16_t DeviceInfo() const override { return drive_ & 0x3F; }

 private:
  // The bytes of n that fit from start in a file of size bytes: the file
  // may end at size + the room left, and a write that starts past that end
  // takes nothing.
  size_t Fitting(size_t n, uint64_t start, uint64_t size) const {
    if (start + n <= size) return n;
    const uint64_t limit = size + space_->Free();
    if (start >= limit) return 0;
    return static_cast<size_t>(std::min<uint64_t>(n, limit - start));
  }

  int fd_;
  uint8_t drive_;
  Capacity* space_;
};

// DOS's packed date and time of a host time, in local time; times before
// 1980 (which DOS cannot hold) become 1 January 1980.
void PackTime(time_t t, uint16_t& time, uint16_t& date) {
  struct tm tm {};
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  const int year = std::min(tm.tm_year - 80, 127);
  date = static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

std::string RealPath(const std::string& path, bool& ok) {
  char buf[PATH_MAX];
  ok = ::realpath(path.c_str(), buf) != nullptr;
  return ok ? std::string(buf) : std::string();
}

// What a name refers to on the host.
struct Found {
  enum Kind { kAbsent, kInside, kOutside } kind = kAbsent;
  std::string entry;   // parent directory / the entry's own name (links not followed)
  std::string real;    // the entry with every link followed (kInside only)
  std::string create;  // where a new file of this name goes
  bool directory = false;
};

class HostDrive : public Drive {
 public:
  HostDrive(std::string root, uint64_t capacity) : root_(root), space_(std::move(root), capacity) {}

  std::string Describe() const override { return root_; }

  Error Open(const DosName& name, Access access, std::unique_ptr<OpenFile>& out) override {
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind != Found::kInside) return kFileNotFound;
    if (f.directory) return kAccessDenied;
    // The read-only attribute is DOS's own rule, kept also for a host user
    // (root) whom the host would let write.
    if (access != Access::kRead && ReadOnly(f.real)) return kAccessDenied;
    const int flags = access == Access::kRead    ? O_RDONLY
                      : access == Access::kWrite ? O_WRONLY
                                                 : O_RDWR;
    const int fd = ::open(f.real.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
    out = std::make_unique<HostFile>(fd, name.drive, space_.limited() ? &space_ : nullptr);
    return kOk;
  }

  Error Create(const DosName& name, uint16_t attributes, bool exclusive,
               std::unique_ptr<OpenFile>& out) override {
    if (attributes & (kAttrDirectory | kAttrVolume)) return kAccessDenied;
    if (name.IsRoot()) return kAccessDenied;
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind == Found::kOutside) return exclusive ? kFileExists : kAccessDenied;
    int fd;
    if (f.kind == Found::kInside) {
      if (exclusive) return kFileExists;
      if (f.directory || ReadOnly(f.real)) return kAccessDenied;
      const uint64_t before = SizeOf(f.real);
      fd = ::open(f.real.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
      if (fd >= 0) space_.Resized(before, 0);
    } else {
      const mode_t mode = (attributes & kAttrReadOnly) ? 0444 : 0666;
      fd = ::open(f.create.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0 && errno == EEXIST) return exclusive ? kFileExists : kAccessDenied;
    }
    if (fd < 0) return kAccessDenied;
    out = std::make_unique<HostFile>(fd, name.drive, space_.limited() ? &space_ : nullptr);
    return kOk;
  }

  Error Delete(const DosName& name) override {
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind == Found::kAbsent) return kFileNotFound;
    if (f.kind == Found::kOutside || f.directory) return kAccessDenied;
    if (ReadOnly(f.real)) return kAccessDenied;
    // A link inside the drive goes; the file it named stays.
    const uint64_t size = IsLink(f.entry) ? 0 : SizeOf(f.real);
    if (::unlink(f.entry.c_str()) != 0) return kAccessDenied;
    space_.Resized(size, 0);
    return kOk;
  }

  Error Rename(const DosName& from, const DosName& to, bool replace) override {
    Found a;
    Found b;
    if (Error e = Lookup(from, a); e != kOk) return e;
    if (a.kind == Found::kAbsent) return kFileNotFound;
    if (a.kind == Found::kOutside || from.IsRoot()) return kAccessDenied;
    if (Error e = Lookup(to, b); e != kOk) return e;
    if (to.IsRoot() || b.kind == Found::kOutside) return kAccessDenied;
    if (b.kind == Found::kInside && b.entry != a.entry) {
      if (!replace || b.directory || a.directory || ReadOnly(b.real)) return kAccessDenied;
      const uint64_t replaced = IsLink(b.entry) ? 0 : SizeOf(b.real);
      if (::rename(a.entry.c_str(), b.entry.c_str()) != 0) return kAccessDenied;
      space_.Resized(replaced, 0);
      return kOk;
    }
    // A new name, or the same file under another spelling.
    const int r = b.kind == Found::kInside ? ::rename(a.entry.c_str(), b.create.c_str())
                                           : ::renameat2(AT_FDCWD, a.entry.c_str(), AT_FDCWD,
                                                         b.create.c_str(), RENAME_NOREPLACE);
    return r == 0 ? kOk : kAccessDenied;
  }

  Error GetAttributes(const DosName& name, uint16_t& attributes) override {
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind != Found::kInside) return kFileNotFound;
    if (f.directory) {
      attributes = kAttrDirectory;
    } else {
      attributes = static_cast<uint16_t>(kAttrArchive | (ReadOnly(f.real) ? kAttrReadOnly : 0));
    }
    return kOk;
  }

  Error SetAttributes(const DosName& name, uint16_t attributes) override {
    if (attributes & (kAttrDirectory | kAttrVolume)) return kAccessDenied;
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind == Found::kAbsent) return kFileNotFound;
    if (f.kind == Found::kOutside || f.directory) return kAccessDenied;
    struct stat st;
    if (::stat(f.real.c_str(), &st) != 0) return kFileNotFound;
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttrReadOnly) {
      mode &= static_cast<mode_t>(~0222);
    } else {
      mode |= S_IWUSR;
    }
    return ::chmod(f.real.c_str(), mode) == 0 ? kOk : kAccessDenied;
  }

  bool IsDirectory(const DosName& name) override {
    Found f;
    return Lookup(name, f) == kOk && f.kind == Found::kInside && f.directory;
  }

  Error HostPath(const DosName& name, std::string& out) override {
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind == Found::kOutside) return kAccessDenied;
    out = f.kind == Found::kInside ? f.entry : f.create;
    return kOk;
  }

  Error List(const DosName& dir, std::vector<DirEntry>& out) override {
    out.clear();
    Found f;
    if (Error e = Lookup(dir, f); e != kOk) return e;
    if (f.kind != Found::kInside || !f.directory) return kPathNotFound;
    DIR* d = ::opendir(f.real.c_str());
    if (d == nullptr) return kPathNotFound;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    // Sorted, so that of two host names that DOS spells alike the one that
    // FindEntry would open is listed.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      if (!IsShortName(n)) continue;
      DirEntry entry;
      entry.name = UpperName(n);
      bool seen = false;
      for (const DirEntry& other : out) seen = seen || other.name == entry.name;
      if (seen) continue;
      bool ok = false;
      const std::string real = RealPath(Join(f.real, n), ok);
      struct stat st;
      if (!ok || !Inside(real) || ::stat(real.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        entry.attributes = kAttrDirectory;
      } else if (S_ISREG(st.st_mode)) {
        entry.attributes =
            static_cast<uint16_t>(kAttrArchive | ((st.st_mode & S_IWUSR) == 0 ? kAttrReadOnly : 0));
        entry.size = st.st_size > static_cast<off_t>(UINT32_MAX)
                         ? UINT32_MAX
                         : static_cast<uint32_t>(st.st_size);
      } else {
        continue;
      }
      PackTime(st.st_mtime, entry.time, entry.date);
      out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return kOk;
  }

  Error Space(DiskSpace& out) override {
    if (space_.limited()) {
      out.total = space_.capacity();
      out.free = space_.Free();
      return kOk;
    }
    struct statvfs v;
    if (::statvfs(root_.c_str(), &v) != 0) return kInvalidDrive;
    out.total = static_cast<uint64_t>(v.f_blocks) * v.f_frsize;
    out.free = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
    return kOk;
  }

  Error MakeDirectory(const DosName& name) override {
    if (name.IsRoot()) return kAccessDenied;
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind != Found::kAbsent) return kAccessDenied;
    return ::mkdir(f.create.c_str(), 0777) == 0 ? kOk : kAccessDenied;
  }

  // Only an empty directory goes, never the root or the current directory
  // of the drive (the caller checks that one).
  Error RemoveDirectory(const DosName& name) override {
    if (name.IsRoot()) return kAccessDenied;
    Found f;
    if (Error e = Lookup(name, f); e != kOk) return e;
    if (f.kind == Found::kAbsent) return kPathNotFound;
    if (f.kind == Found::kOutside || !f.directory) return kAccessDenied;
    return ::rmdir(f.entry.c_str()) == 0 ? kOk : kAccessDenied;
  }

 private:
  static bool IsLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  static bool ReadOnly(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
  }

  bool Inside(const std::string& real) const {
    return real == root_ ||
           (real.size() > root_.size() && real.compare(0, root_.size(), root_) == 0 &&
            (root_ == "/" || real[root_.size()] == '/'));
  }

  // The entry of dir whose name matches component ignoring case; an exact
  // match wins, then the first in sorted order.
  static bool FindEntry(const std::string& dir, const std::string& component, std::string& entry) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    std::vector<std::string> matches;
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      if (SameName(n, component)) matches.push_back(n);
    }
    ::closedir(d);
    if (matches.empty()) return false;
    entry = matches.front();
    for (const std::string& m : matches) {
      if (m == component) {
        entry = m;
        return true;
      }
      if (m < entry) entry = m;
    }
    return true;
  }

  static std::string Join(const std::string& dir, const std::string& leaf) {
    return dir == "/" ? "/" + leaf : dir + "/" + leaf;
  }

  // Walks the directories of name, each one confined to the root, and
  // classifies the last component. A directory on the way that is missing
  // or leads outside gives kPathNotFound.
  Error Lookup(const DosName& name, Found& f) const {
    std::string dir = root_;
    if (name.components.empty()) {
      f.kind = Found::kInside;
      f.entry = f.real = root_;
      f.directory = true;
      return kOk;
    }
    for (size_t i = 0; i + 1 < name.components.size(); ++i) {
      std::string entry;
      if (!FindEntry(dir, name.components[i], entry)) return kPathNotFound;
      bool ok = false;
      const std::string real = RealPath(Join(dir, entry), ok);
      if (!ok || !Inside(real)) return kPathNotFound;
      struct stat st;
      if (::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
      dir = real;
    }
    const std::string& leaf = name.components.back();
    f.create = Join(dir, leaf);
    std::string entry;
    if (!FindEntry(dir, leaf, entry)) {
      f.kind = Found::kAbsent;
      return kOk;
    }
    f.entry = Join(dir, entry);
    bool ok = false;
    const std::string real = RealPath(f.entry, ok);
    if (!ok || !Inside(real)) {
      // A link that leads out of the drive, or nowhere: not part of it.
      f.kind = Found::kOutside;
      return kOk;
    }
    f.kind = Found::kInside;
    f.real = real;
    struct stat st;
    f.directory = ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return kOk;
  }

  std::string root_;
  Capacity space_;
};

}  // namespace

uint64_t HostTreeBytes(const std::string& root) {
  ++g_tree_walks;
  static thread_local uint64_t total;
  total = 0;
  ::nftw(
      root.c_str(),
      [](const char*, const struct stat* st, int type, struct FTW*) {
        if (type == FTW_F) total += static_cast<uint64_t>(st->st_size);
        return 0;
      },
      16, FTW_PHYS);
  return total;
}

uint64_t HostTreeWalks() { return g_tree_walks; }

std::shared_ptr<Drive> MakeHostDrive(const std::string& root, uint64_t capacity) {
  bool ok = false;
  const std::string real = RealPath(root, ok);
  struct stat st;
  if (!ok || ::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return std::make_shared<HostDrive>(real, capacity);
}

}  // namespace pc::dos
