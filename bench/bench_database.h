// Databases for the benchmarks and the host floors they are measured
// against: a plain host read of a file, and the parse floor of a database
// file (read, parse, allocate, order) done as directly as the host allows.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/app_record.h"

namespace bench {

// How the applications of a fixture are named and in which order the file
// holds them.
enum class Order {
  kName,          // "Application 00000" ... in name order, as appadmin saves
  kRandom,        // the same names in a random order
  kPrefixName,    // names sharing a 24-character start, in name order
  kPrefixRandom,  // the same in a random order
};

inline const char* OrderName(Order o) {
  switch (o) {
    case Order::kName:
      return "name order";
    case Order::kRandom:
      return "random order";
    case Order::kPrefixName:
      return "shared prefix, name order";
    case Order::kPrefixRandom:
      return "shared prefix, random order";
  }
  return "";
}

inline char* Text(const std::string& s) { return dup_text(s.c_str()); }

// Releases the whole list, whatever state its index is in, in the order
// of the records' addresses: the next run's allocations then come from a
// heap laid out as a fresh program's is, whatever order the list had.
inline void FreeList() {
  std::vector<app_record*> records;
  for (app_record* a = app_list; a != nullptr; a = a->next_app) records.push_back(a);
  std::sort(records.begin(), records.end());
  clear_app_list();
  app_count = 0;
  for (app_record* a : records) free_app(a);
}

// One application of every kind the database knows, by its number:
// NetWare applications with a pair, CD applications with a volume by
// name and one by ID, each with a script and a note.
inline app_record* MakeApplication(int i, const char* name, const char* note) {
  auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
  a->name = Text(name);
  if (i % 3 == 2) {
    a->map_type = 1;
    a->entry_count = 1;
    a->pairs = static_cast<map_pair*>(alloc_or_die(1, sizeof(map_pair)));
    a->pairs[0].volume = Text("SYS");
    a->pairs[0].server = Text("FILESERVER1");
  } else {
    a->entry_count = 2;
    a->volumes = static_cast<vol_entry*>(alloc_or_die(2, sizeof(vol_entry)));
    a->volumes[0].ref_flags = VOL_BY_NAME;
    a->volumes[0].ref_value.text = Text("DISC_VOLUME_NAME");
    a->volumes[1].ref_flags = VOL_BY_ID;
    a->volumes[1].ref_value.id = static_cast<uint32_t>(i);
  }
  a->script = Text("cd \\apps\\program\nprogram /x\n");
  a->note = Text(note);
  return a;
}

inline std::string NameOf(Order order, int i) {
  char name[40];
  const bool prefix = order == Order::kPrefixName || order == Order::kPrefixRandom;
  std::snprintf(name, sizeof name, prefix ? "Reference Library Volume %05d" : "Application %05d",
                i);
  return name;
}

// Writes a database of count applications in the given order with
// write_database (which writes the list in its own order: the list is
// linked here by hand in file order). The list is empty afterwards.
inline void WriteDatabase(const char* dos_path, Order order, int count) {
  std::vector<int> file_order(static_cast<size_t>(count));
  std::iota(file_order.begin(), file_order.end(), 0);
  if (order == Order::kRandom || order == Order::kPrefixRandom) {
    std::shuffle(file_order.begin(), file_order.end(), std::mt19937(42));
  }
  app_record* head = nullptr;
  app_record** tail = &head;
  for (int i : file_order) {
    char note[60];
    std::snprintf(note, sizeof note, "%-50.50s",
                  ("Note of application " + std::to_string(i)).c_str());
    app_record* a = MakeApplication(i, NameOf(order, i).c_str(), note);
    *tail = a;
    tail = &a->next_app;
  }
  app_list = head;
  app_count = static_cast<int16_t>(count);
  if (write_database(dos_path) != 1) std::abort();
  FreeList();
}

// A plain host read of the whole file: one read into a buffer of the
// file's size kept from run to run, as a host program reads a file whole.
// The bytes read.
inline size_t HostRead(const std::string& path) {
  static std::vector<uint8_t> buffer;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  struct stat st {};
  ::fstat(fd, &st);
  if (buffer.size() < static_cast<size_t>(st.st_size) + 1) {
    buffer.resize(static_cast<size_t>(st.st_size) + 1);
  }
  size_t total = 0;
  ssize_t got;
  while ((got = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0) {
    total += static_cast<size_t>(got);
  }
  ::close(fd);
  return total;
}

// The same through a buffer of 64 KiB, read after read.
inline size_t HostReadInPieces(const std::string& path) {
  static std::vector<uint8_t> buffer(65536);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  size_t total = 0;
  ssize_t got;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<size_t>(got);
  ::close(fd);
  return total;
}

// The parse floor of a tagged database file: the whole file read with one
// host read into a buffer kept from run to run, its records walked, one
// zero-filled allocation per record, entry array and text (the storage
// rules ask for zero-filled storage), and the records put in name order by
// one stable sort over keys made once per name. Only what the benchmark
// databases hold is handled (no kept records, no version checks). Leaves
// the records linked in name order as the list; the caller frees them.
class ParseFloor {
 public:
  void Load(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<size_t>(st.st_size);
    if (file_.size() < size) file_.resize(size);
    size_t got = 0;
    while (got < size) {
      const ssize_t r = ::read(fd, file_.data() + got, size - got);
      if (r <= 0) std::abort();
      got += static_cast<size_t>(r);
    }
    ::close(fd);
    keys_.clear();
    const uint8_t* p = file_.data();
    const uint8_t* end = p + size;
    app_record* a = nullptr;
    int position = 0;
    while (end - p >= 4) {
      const uint16_t type = Word(p);
      const uint16_t length = Word(p + 2);
      const uint8_t* data = p + 4;
      p = data + length;
      switch (type) {
        case REC_APP: {
          a = static_cast<app_record*>(std::calloc(1, sizeof(app_record)));
          const size_t n = length - 2;
          a->name = TextOf(data, n);
          a->entry_count = static_cast<int16_t>(Word(data + n));
          position = 0;
          keys_.push_back(Key(a));
          break;
        }
        case REC_MAP_TYPE:
          a->map_type = Word(data);
          if (a->map_type == 0) {
            a->volumes = static_cast<vol_entry*>(
                std::calloc(static_cast<size_t>(a->entry_count), sizeof(vol_entry)));
          } else {
            a->pairs = static_cast<map_pair*>(
                std::calloc(static_cast<size_t>(a->entry_count), sizeof(map_pair)));
          }
          break;
        case REC_VOLUME: {
          vol_entry& v = a->volumes[position++];
          v.reserved = Word(data);
          v.ref_flags = Word(data + 2);
          if (v.ref_flags == VOL_BY_NAME) {
            v.ref_value.text = TextOf(data + 4, length - 4u);
          } else {
            v.ref_value.id = Word(data + 4) | (static_cast<uint32_t>(Word(data + 6)) << 16);
          }
          break;
        }
        case REC_PAIR_VOLUME:
          a->pairs[position].volume = TextOf(data, length);
          break;
        case REC_PAIR_SERVER:
          a->pairs[position++].server = TextOf(data, length);
          break;
        case REC_DOS_SCRIPT:
          a->script = TextOf(data, length);
          break;
        case REC_NOTE:
          a->note = TextOf(data, length);
          break;
        default:
          break;
      }
    }
    std::stable_sort(keys_.begin(), keys_.end(), [](const NameKey& x, const NameKey& y) {
      const int c = std::memcmp(x.folded, y.folded, sizeof x.folded);
      if (c != 0) return c < 0;
      return x.length > y.length;
    });
    for (size_t i = 0; i < keys_.size(); ++i) {
      keys_[i].record->next_app = i + 1 < keys_.size() ? keys_[i + 1].record : nullptr;
    }
    app_list = keys_.empty() ? nullptr : keys_[0].record;
    app_count = static_cast<int16_t>(keys_.size());
  }

 private:
  // The name folded to upper case, each byte turned so that an unsigned
  // comparison orders it as the signed one of the name ordering, padded
  // with FFh (names of the benchmarks have at most 32 characters).
  struct NameKey {
    uint8_t folded[32];
    size_t length;
    app_record* record;
  };

  static uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

  static char* TextOf(const uint8_t* data, size_t n) {
    const size_t len = strnlen(reinterpret_cast<const char*>(data), n);
    auto* t = static_cast<char*>(std::calloc(len + 1, 1));
    std::memcpy(t, data, len);
    return t;
  }

  static NameKey Key(app_record* a) {
    NameKey k{};
    std::memset(k.folded, 0xFF, sizeof k.folded);
    k.length = std::strlen(a->name);
    for (size_t i = 0; i < k.length && i < sizeof k.folded; ++i) {
      char c = a->name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      k.folded[i] = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ 0x80);
    }
    k.record = a;
    return k;
  }

  std::vector<uint8_t> file_;
  std::vector<NameKey> keys_;
};

}  // namespace bench
