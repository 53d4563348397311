// A read-only drive over an ISO 9660 image, read with libiso9660. The
// image's directory tree is read once when the drive is made; file data
// are read from the image when a program reads them.
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/cdrom/cd_drive.h"
#include "platform/dos/names.h"

namespace pc::cdrom {

namespace {

using dos::Access;
using dos::DirEntry;
using dos::DiskSpace;
using dos::DosName;
using dos::Error;

// Deep or wide trees beyond these are not read further (a damaged image
// must not make the workstation read without end).
constexpr int kMaxDepth = 16;
constexpr size_t kMaxEntries = 200000;

struct Node {
  DirEntry entry;
  uint32_t lsn = 0;
  std::vector<Node> children;  // directories only, in name order
};

// "README.TXT;1" -> "README.TXT", "NOEXT.;1" -> "NOEXT", upper case.
std::string DosNameOf(const char* iso_name) {
  std::string n = iso_name;
  const size_t semicolon = n.find(';');
  if (semicolon != std::string::npos) n.resize(semicolon);
  if (!n.empty() && n.back() == '.') n.pop_back();
  return dos::UpperName(n);
}

void PackTime(const struct tm& tm, uint16_t& time, uint16_t& date) {
  if (tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  const int year = std::min(tm.tm_year - 80, 127);
  date = static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | std::max(tm.tm_mday, 1));
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

class Iso {
 public:
  explicit Iso(iso9660_t* iso) : iso_(iso) {}
  ~Iso() { iso9660_close(iso_); }
  Iso(const Iso&) = delete;
  Iso& operator=(const Iso&) = delete;
  iso9660_t* get() const { return iso_; }

 private:
  iso9660_t* iso_;
};

// The limits of one image's tree.
struct Limits {
  uint64_t image_size = 0;
  size_t entries = 0;  // counted so far
  int fd = -1;         // the image, for checking directories before the library reads them
};

// True when a directory of size bytes at sector lsn lies inside the image
// (the library reads a directory whole, into memory of its recorded size).
bool Plausible(const Limits& limits, int64_t lsn, uint64_t size) {
  constexpr uint64_t kMaxDirectory = 16 << 20;
  return lsn >= 0 && size <= kMaxDirectory &&
         static_cast<uint64_t>(lsn) * ISO_BLOCKSIZE + size <= limits.image_size;
}

// True when every record of the directory at sector lsn, size bytes long,
// lies whole inside its sector with its name inside the record. The library
// trusts the lengths a record gives, so a directory that breaks them is not
// handed to it at all.
bool WellFormedDirectory(const Limits& limits, int64_t lsn, uint64_t size) {
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t r = ::pread(limits.fd, bytes.data() + got, size - got,
                              static_cast<off_t>(static_cast<uint64_t>(lsn) * ISO_BLOCKSIZE + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  constexpr size_t kFixedPart = 33;  // the record before its name
  size_t at = 0;
  while (at < size) {
    const size_t in_sector = at % ISO_BLOCKSIZE;
    const size_t length = bytes[at];
    if (length == 0) {  // the rest of the sector is padding
      at += ISO_BLOCKSIZE - in_sector;
      continue;
    }
    if (length < kFixedPart || in_sector + length > ISO_BLOCKSIZE || at + length > size) {
      return false;
    }
    if (kFixedPart + bytes[at + 32] > length) return false;
    at += length;
  }
  return true;
}

// Whether a directory may be read: inside the image and well formed.
bool Readable(const Limits& limits, int64_t lsn, uint64_t size) {
  return Plausible(limits, lsn, size) && WellFormedDirectory(limits, lsn, size);
}

void ReadTree(iso9660_t* iso, const std::string& path, int depth, Limits& limits, Node& dir) {
  if (depth > kMaxDepth) return;
  CdioList_t* list = iso9660_ifs_readdir(iso, path.c_str());
  if (list == nullptr) return;
  for (CdioListNode_t* n = _cdio_list_begin(list); n != nullptr; n = _cdio_list_node_next(n)) {
    const auto* st = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(n));
    const std::string name = DosNameOf(st->filename);
    if (name.empty() || name == "." || name == ".." || !dos::IsShortName(name)) continue;
    if (++limits.entries > kMaxEntries) break;
    bool seen = false;
    for (const Node& c : dir.children) seen = seen || c.entry.name == name;
    if (seen) continue;
    Node child;
    child.entry.name = name;
    child.lsn = st->lsn < 0 ? 0 : static_cast<uint32_t>(st->lsn);
    PackTime(st->tm, child.entry.time, child.entry.date);
    if (st->type == iso9660_stat_s::_STAT_DIR) {
      child.entry.attributes = dos::kAttrDirectory;
      if (Readable(limits, st->lsn, st->size)) {
        ReadTree(iso, path + st->filename + "/", depth + 1, limits, child);
      }
    } else {
      child.entry.attributes = dos::kAttrReadOnly | dos::kAttrArchive;
      child.entry.size = st->size;
    }
    dir.children.push_back(std::move(child));
  }
  iso9660_filelist_free(list);
  std::sort(dir.children.begin(), dir.children.end(),
            [](const Node& a, const Node& b) { return a.entry.name < b.entry.name; });
}

// A file inside the image: its bytes from lsn on, size long.
class ImageFile : public dos::OpenFile {
 public:
  ImageFile(std::shared_ptr<int> fd, uint8_t drive, uint64_t start, uint32_t size)
      : fd_(std::move(fd)), drive_(drive), start_(start), size_(size) {}

  Error Read(uint8_t* buf, size_t n, size_t& got) override {
    got = 0;
    if (position_ >= size_) return dos::kOk;
    n = std::min<uint64_t>(n, size_ - position_);
    while (got < n) {
      const ssize_t r =
          ::pread(*fd_, buf + got, n - got, static_cast<off_t>(start_ + position_ + got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        if (got != 0) break;
        return dos::kReadFault;
      }
      // An extent that runs past the end of a cut image: what is there,
      // then the end of the file.
      if (r == 0) {
        size_ = position_ + got;
        break;
      }
      got += static_cast<size_t>(r);
    }
    position_ += got;
    return dos::kOk;
  }
  Error Write(const uint8_t*, size_t, size_t& done) override {
    done = 0;
    return dos::kAccessDenied;
  }
  Error Seek(int64_t offset, int whence, uint32_t& position) override {
    const int64_t base = whence == 0   ? 0
                         : whence == 1 ? static_cast<int64_t>(position_)
                                       : static_cast<int64_t>(size_);
    const int64_t at = base + offset;
    if (at < 0 || at > static_cast<int64_t>(UINT32_MAX)) return dos::kInvalidFunction;
    position_ = static_cast<uint64_t>(at);
    position = static_cast<uint32_t>(at);
    return dos::kOk;
  }
  Error Truncate() override { return dos::kAccessDenied; }
  Error Commit() override { return dos::kOk; }
  uint16_t DeviceInfo() const override { return drive_ & 0x3F; }

 private:
  std::shared_ptr<int> fd_;
  uint8_t drive_;
  uint64_t start_;
  uint64_t size_;
  uint64_t position_ = 0;
};

class ImageDrive : public dos::Drive {
 public:
  ImageDrive(std::string path, std::shared_ptr<int> fd, Node root, uint64_t size)
      : path_(std::move(path)), fd_(std::move(fd)), root_(std::move(root)), size_(size) {}

  std::string Describe() const override { return path_; }

  Error Open(const DosName& name, Access access, std::unique_ptr<dos::OpenFile>& out) override {
    const Node* n = nullptr;
    if (Error e = Find(name, n); e != dos::kOk) return e;
    if (n->entry.attributes & dos::kAttrDirectory) return dos::kAccessDenied;
    if (access != Access::kRead) return dos::kAccessDenied;
    out = std::make_unique<ImageFile>(fd_, name.drive, uint64_t{n->lsn} * ISO_BLOCKSIZE,
                                      n->entry.size);
    return dos::kOk;
  }
  Error Create(const DosName&, uint16_t, bool, std::unique_ptr<dos::OpenFile>&) override {
    return dos::kAccessDenied;
  }
  Error Delete(const DosName&) override { return dos::kAccessDenied; }
  Error Rename(const DosName&, const DosName&, bool) override { return dos::kAccessDenied; }
  Error GetAttributes(const DosName& name, uint16_t& attributes) override {
    const Node* n = nullptr;
    if (Error e = Find(name, n); e != dos::kOk) return e;
    attributes = n->entry.attributes;
    return dos::kOk;
  }
  Error SetAttributes(const DosName&, uint16_t) override { return dos::kAccessDenied; }
  bool IsDirectory(const DosName& name) override {
    const Node* n = nullptr;
    return Find(name, n) == dos::kOk && (n->entry.attributes & dos::kAttrDirectory) != 0;
  }
  // No host file stands for a file inside an image.
  Error HostPath(const DosName& name, std::string&) override {
    const Node* n = nullptr;
    const Error e = Find(name, n);
    return e != dos::kOk ? e : dos::kAccessDenied;
  }
  Error Locate(const DosName& name, std::string& out) override {
    const Node* n = nullptr;
    if (Error e = Find(name, n); e != dos::kOk) return e;
    out = path_ + ":/";
    for (size_t i = 0; i < name.components.size(); ++i) {
      if (i != 0) out += "/";
      out += name.components[i];
    }
    return dos::kOk;
  }
  Error List(const DosName& dir, std::vector<DirEntry>& out) override {
    out.clear();
    const Node* n = nullptr;
    if (Find(dir, n) != dos::kOk || (n->entry.attributes & dos::kAttrDirectory) == 0) {
      return dos::kPathNotFound;
    }
    for (const Node& c : n->children) out.push_back(c.entry);
    return dos::kOk;
  }
  Error Space(DiskSpace& out) override {
    out.total = size_;
    out.free = 0;
    return dos::kOk;
  }

 private:
  // The node of a name: kFileNotFound for a missing last component,
  // kPathNotFound for a missing directory on the way.
  Error Find(const DosName& name, const Node*& out) const {
    const Node* n = &root_;
    for (size_t i = 0; i < name.components.size(); ++i) {
      if ((n->entry.attributes & dos::kAttrDirectory) == 0) return dos::kPathNotFound;
      const Node* next = nullptr;
      for (const Node& c : n->children) {
        if (c.entry.name == name.components[i]) next = &c;
      }
      if (next == nullptr) {
        return i + 1 == name.components.size() ? dos::kFileNotFound : dos::kPathNotFound;
      }
      n = next;
    }
    out = n;
    return dos::kOk;
  }

  std::string path_;
  std::shared_ptr<int> fd_;
  Node root_;
  uint64_t size_;
};

std::unique_ptr<Iso> OpenIso(const std::string& path, std::string& error) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "the image \"" + path + "\" does not exist or is not a file";
    return nullptr;
  }
  // The library would print its warnings about what it reads; a file that
  // is no image is reported by the caller instead.
  cdio_loglevel_default = CDIO_LOG_ERROR;
  iso9660_t* iso = iso9660_open_ext(path.c_str(), ISO_EXTENSION_NONE);
  if (iso == nullptr) {
    error = "the image \"" + path + "\" is not an ISO 9660 image";
    return nullptr;
  }
  return std::make_unique<Iso>(iso);
}

}  // namespace

bool ImageVolume(const std::string& path, std::string& volume, std::string& error) {
  std::unique_ptr<Iso> iso = OpenIso(path, error);
  if (!iso) return false;
  char* id = nullptr;
  volume.clear();
  if (iso9660_ifs_get_volume_id(iso->get(), &id) && id != nullptr) volume = id;
  std::free(id);
  while (!volume.empty() && volume.back() == ' ') volume.pop_back();
  return true;
}

std::shared_ptr<dos::Drive> MakeImageDrive(const std::string& path, std::string& error) {
  std::unique_ptr<Iso> iso = OpenIso(path, error);
  if (!iso) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    error = "the image \"" + path + "\" cannot be read: " + std::strerror(errno);
    return nullptr;
  }
  auto shared_fd = std::shared_ptr<int>(new int(fd), [](int* p) {
    ::close(*p);
    delete p;
  });
  Node root;
  root.entry.attributes = dos::kAttrDirectory;
  Limits limits;
  limits.image_size = static_cast<uint64_t>(st.st_size);
  limits.fd = fd;
  iso9660_stat_t* top = iso9660_ifs_stat(iso->get(), "/");
  const bool readable = top != nullptr && Readable(limits, top->lsn, top->size);
  iso9660_stat_free(top);
  if (readable) ReadTree(iso->get(), "/", 0, limits, root);
  return std::make_shared<ImageDrive>(path, std::move(shared_fd), std::move(root),
                                      static_cast<uint64_t>(st.st_size));
}

}  // namespace pc::cdrom
