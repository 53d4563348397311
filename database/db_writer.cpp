// Writing the application list as a database file.
//
// The new content is written to a fresh file in the target's directory,
// committed to the disc and then renamed over the target in one step, so
// that a crash, a kill or a full disc part-way through leaves the previous
// database whole.
//
// The fresh file has a name of its own for each database (DB, six
// hexadecimal digits from the database's name, .$$$). It is removed on
// every way out that the program sees: a failure, the program's end, and
// a signal that ends the process. What only a hard kill or a crash can
// leave behind, the next save of the same database removes first.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_writer.h"
#include "platform/crt.h"

namespace {

// Records written one after another into one buffer: bytes grows ahead
// of what is written (zero-filled) and is cut to the written length at the
// end, so that each piece is one copy.
class RecordWriter {
 public:
  // What bytes held is written over (room it has already is not cleared
  // first).
  RecordWriter(std::vector<uint8_t>& bytes, size_t expected) : bytes_(bytes) {
    if (bytes_.size() < expected) bytes_.resize(expected);
  }
  // False once a record could not be represented (a length past 16 bits).
  bool ok() const { return ok_; }
  // Cuts bytes to what was written.
  void Finish() { bytes_.resize(used_); }

  void Begin(uint16_t type, size_t length) {
    if (length > 0xFFFF) ok_ = false;
    Word(type);
    Word(static_cast<uint16_t>(length));
  }
  void Word(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Bytes(b, 2);
  }
  void Dword(uint32_t v) {
    Word(static_cast<uint16_t>(v));
    Word(static_cast<uint16_t>(v >> 16));
  }
  void Text(const char* s) { Bytes(s, std::strlen(s) + 1); }
  void Bytes(const void* p, size_t n) {
    if (bytes_.size() - used_ < n) bytes_.resize(std::max(bytes_.size() * 2, used_ + n));
    std::memcpy(bytes_.data() + used_, p, n);
    used_ += n;
  }
  void TextRecord(uint16_t type, const char* s) {
    const size_t n = std::strlen(s) + 1;
    Begin(type, n);
    Bytes(s, n);
  }

 private:
  std::vector<uint8_t>& bytes_;
  size_t used_ = 0;
  bool ok_ = true;
};

void write_volume(RecordWriter& out, const vol_entry& v) {
  const uint16_t kind = vol_kind(v.ref_flags);
  // The text of a name or position entry, NUL included, measured once.
  const size_t text =
      kind == VOL_BY_NAME || kind == VOL_BY_POSITION ? std::strlen(v.ref_value.text) + 1 : 0;
  size_t length = 4 + text;
  if (kind == VOL_BY_ID) length += 4;
  if (kind == VOL_BY_POSITION) length += 2;
  out.Begin(REC_VOLUME, length);
  out.Word(v.reserved);
  out.Word(v.ref_flags);
  if (kind == VOL_BY_NAME) out.Bytes(v.ref_value.text, text);
  if (kind == VOL_BY_ID) out.Dword(v.ref_value.id);
  if (kind == VOL_BY_POSITION) {
    out.Bytes(v.ref_value.text, text);
    out.Word(v.position);
  }
}

void write_application(RecordWriter& out, const app_record& a) {
  const size_t name = std::strlen(a.name) + 1;
  out.Begin(REC_APP, name + 2);
  out.Bytes(a.name, name);
  out.Word(static_cast<uint16_t>(a.entry_count));

  out.Begin(REC_MAP_TYPE, 2);
  out.Word(a.map_type);

  if (a.map_type == 0) {
    for (int16_t i = 0; i < a.entry_count; ++i) write_volume(out, a.volumes[i]);
  } else if (a.map_type == 1) {
    for (int16_t i = 0; i < a.entry_count; ++i) {
      out.TextRecord(REC_PAIR_VOLUME, a.pairs[i].volume);
      out.TextRecord(REC_PAIR_SERVER, a.pairs[i].server);
    }
  }
  if (a.script != nullptr) {
    out.TextRecord(a.script_kind == 0 ? REC_DOS_SCRIPT : REC_WIN_COMMAND, a.script);
  }
  if (a.note != nullptr) out.TextRecord(REC_NOTE, a.note);
  for (const kept_record* k = a.kept_chain; k != nullptr; k = k->next_kept) {
    out.Begin(k->rec_type, k->data_length);
    out.Bytes(k->data, k->data_length);
  }
}

// The directory part of a DOS path, separator included ("" for none).
std::string directory_of(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The file-name part of a DOS path.
std::string leaf_of(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return s;
}

// The temporary file of a database: beside it, named from the database's
// own name (as DOS compares names, ignoring case), never the database's
// name itself.
std::string temporary_for(const std::string& path) {
  const std::string leaf = upper(leaf_of(path));
  uint32_t hash = 2166136261u;  // FNV-1a, folded to 24 bits
  for (const char c : leaf) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  hash = (hash >> 24) ^ (hash & 0xFFFFFF);
  char name[16];
  std::snprintf(name, sizeof name, "DB%06X.$$$", static_cast<unsigned>(hash));
  if (leaf == name) std::snprintf(name, sizeof name, "DB%06X.$$$", static_cast<unsigned>(hash ^ 1));
  return directory_of(path) + name;
}

}  // namespace

bool database_bytes(std::vector<uint8_t>& bytes) {
  // Room for a typical application's records; more is made as needed.
  RecordWriter out(bytes, 64 + static_cast<size_t>(app_count > 0 ? app_count : 0) * 160);
  char version[40];
  std::snprintf(version, sizeof version, "%.2f APPLICATION DATABASE VERSION", DB_VERSION);
  out.TextRecord(REC_VERSION, version);
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) write_application(out, *a);
  out.Finish();
  return out.ok();
}

int16_t write_database(const char* path) {
  std::vector<uint8_t> bytes;
  if (!database_bytes(bytes)) return -1;

  // Where the database could not be opened for writing in place (a
  // read-only file), it is not replaced either.
  if (crt::exists(path)) {
    crt::File* probe = crt::fopen(path, "r+b");
    if (probe == nullptr) return -1;
    crt::fclose(probe);
  }

  // A file of this name is what an earlier save that was killed left.
  const std::string temp = temporary_for(path);
  crt::remove(temp.c_str());
  crt::mark_temporary(temp.c_str());
  crt::File* f = crt::fopen(temp.c_str(), "wbx");
  if (f == nullptr) {
    crt::unmark_temporary();
    return -1;
  }
  bool written = crt::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  written = crt::fcommit(f) == 0 && written;
  written = crt::fclose(f) == 0 && written;
  if (!written || crt::replace(temp.c_str(), path) != 0) {
    crt::remove(temp.c_str());
    crt::unmark_temporary();
    return -1;
  }
  crt::unmark_temporary();
  return 1;
}
