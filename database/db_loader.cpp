// Reading a database file: recognising its version and reading the
// current tagged format. The older fixed-record formats are read in
// db_convert.cpp.
//
// Malformed files: every record is read within its own length, and no
// field is stored outside the storage the loader made for it. A field that
// the record's length leaves no room for counts as a failed read (the file
// is unreadable); bytes of a record beyond the fields it defines are
// skipped; records that have no place to go (entries beyond entry_count,
// an entry of the wrong kind of array, anything before the first
// application) are read and dropped.

#include "database/db_loader.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "database/app_list.h"
#include "database/db_input.h"
#include "database/db_internal.h"
#include "database/db_state.h"
#include "platform/crt.h"
#include "workstn/cdlib/dos_io.h"

namespace database_detail {

// The records read before the load failed stay in the list.
[[noreturn]] void unreadable_database() {
  insert_gathered_apps();
  crt::printf("\n\n\nQVX9004:ERROR - Unable to read from the specified database - aborting.\n\n");
  crt::exit(4);
}

[[noreturn]] void not_a_database() {
  insert_gathered_apps();
  crt::system("cls");
  crt::printf(
      "\nFatal error - the file you have specified is not of database format- aborting.\n\n");
  crt::exit(4);
}

double version_of(const uint8_t* text, size_t available) {
  char four[5] = {0, 0, 0, 0, 0};
  std::memcpy(four, text, available < 4 ? available : 4);
  return std::strtod(four, nullptr);
}

bool is_version(double v, double known) { return v == known; }

namespace {

// One record's data, read field by field within its length.
class RecordFields {
 public:
  RecordFields(DbInput& in, uint16_t length) : in_(in), left_(length) {}

  uint16_t left() const { return left_; }

  // A plain read of n bytes of the record; a read of nothing (no bytes
  // left in the record, or none in the file) ends the load as unreadable.
  void Read(void* buf, uint16_t n) {
    if (n > left_) n = left_;
    if (n == 0) unreadable_database();
    if (in_.Read(buf, n) <= 0) unreadable_database();
    left_ = static_cast<uint16_t>(left_ - n);
  }

  uint16_t Word() {
    uint8_t b[2] = {0, 0};
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }

  uint32_t Dword() {
    uint8_t b[4] = {0, 0, 0, 0};
    Read(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }

  // A text of n bytes, stored NUL-terminated whatever the bytes hold, cut
  // to at most keep characters; its length goes to *length when asked.
  // The bytes are measured once where the input holds them and copied
  // once into the text's own storage.
  char* Text(uint16_t n, size_t keep = 0xFFFF, size_t* length = nullptr) {
    if (n > left_) n = left_;
    if (n == 0) unreadable_database();
    if (n > DbInput::kBufferSize) return LongText(n, keep, length);
    uint32_t available = 0;
    const uint8_t* bytes = in_.Peek(n, available);
    if (available == 0) unreadable_database();
    // A text cut short by the end of the file keeps what was there.
    size_t len = strnlen(reinterpret_cast<const char*>(bytes), available);
    if (len > keep) len = keep;
    auto* text = static_cast<char*>(alloc_or_die(static_cast<uint16_t>(len + 1), 1));
    std::memcpy(text, bytes, len);
    in_.Skip(available);
    left_ = static_cast<uint16_t>(left_ - n);
    if (length != nullptr) *length = len;
    return text;
  }

  // A text longer than the input shows in one piece: read into a buffer
  // of its own first.
  char* LongText(uint16_t n, size_t keep, size_t* length) {
    std::vector<char> raw(static_cast<size_t>(n) + 1, '\0');
    Read(raw.data(), n);
    size_t len = std::strlen(raw.data());
    if (len > keep) len = keep;
    raw[len] = '\0';
    if (length != nullptr) *length = len;
    return dup_text(raw.data());
  }

  // The rest of the record's bytes, for a kept record, into storage of
  // their own that *data holds from the start (so that its owner releases
  // it whatever happens to the read); a length of 0 reads nothing.
  void Bytes(uint8_t*& data) {
    const uint16_t n = left_;
    data = static_cast<uint8_t*>(alloc_or_die(n, 1));
    if (n > 0) Read(data, n);
  }

  // Skips what the record holds beyond the fields it defines.
  void SkipRest() {
    uint8_t sink[256];
    while (left_ > 0) {
      const uint16_t n = left_ < sizeof sink ? left_ : static_cast<uint16_t>(sizeof sink);
      const int32_t got = in_.Read(sink, n);
      left_ = static_cast<uint16_t>(left_ - n);
      if (got < n) break;  // the file ends inside the record
    }
    left_ = 0;
  }

 private:
  DbInput& in_;
  uint16_t left_;
};

// Releases the entry arrays of a record being read (a second map-type
// record replaces the first one's arrays).
void release_entries(app_record* a) {
  if (a->volumes != nullptr) {
    for (int16_t i = 0; i < a->entry_count; ++i) {
      if (vol_holds_text(a->volumes[i].ref_flags)) std::free(a->volumes[i].ref_value.text);
    }
    std::free(a->volumes);
    a->volumes = nullptr;
  }
  if (a->pairs != nullptr) {
    for (int16_t i = 0; i < a->entry_count; ++i) {
      std::free(a->pairs[i].volume);
      std::free(a->pairs[i].server);
    }
    std::free(a->pairs);
    a->pairs = nullptr;
  }
}

uint16_t array_length(const app_record* a) {
  return a->entry_count > 0 ? static_cast<uint16_t>(a->entry_count) : 0;
}

void make_volume_array(app_record* a) {
  release_entries(a);
  a->volumes = static_cast<vol_entry*>(alloc_or_die(array_length(a), sizeof(vol_entry)));
}

void read_volume(app_record* a, int16_t& position, RecordFields& f) {
  vol_entry scratch{};
  // An entry with no place is read and dropped; its text goes with it,
  // also when a failed read ends the program part way through the entry.
  struct ReleaseScratch {
    vol_entry& entry;
    ~ReleaseScratch() {
      if (vol_holds_text(entry.ref_flags)) std::free(entry.ref_value.text);
    }
  } const release_scratch{scratch};
  const bool placed = a != nullptr && a->volumes != nullptr && position < a->entry_count;
  vol_entry& v = placed ? a->volumes[position] : scratch;
  v.reserved = f.Word();
  v.ref_flags = f.Word();
  switch (vol_kind(v.ref_flags)) {
    case VOL_BY_NAME:
      v.ref_value.text = f.Text(static_cast<uint16_t>(f.left()), 32);
      break;
    case VOL_BY_ID:
      v.ref_value.id = f.Dword();
      break;
    case VOL_BY_POSITION:
      // The server name is the record less its four header bytes and the
      // trailing position word; at most 16 characters are kept.
      v.ref_value.text = f.Text(f.left() > 2 ? static_cast<uint16_t>(f.left() - 2) : 0, 16);
      v.position = f.Word();
      break;
    default:
      break;
  }
  ++position;
}

// Gives an application read from a file the arrays its map type calls
// for, so that no user of the list meets a missing array or a missing pair
// text: a file may omit the map-type record or some entry records.
void finish_app(app_record* a) {
  if (a->map_type == 0 && a->volumes == nullptr) make_volume_array(a);
  if (a->map_type != 0) {
    if (a->pairs == nullptr) {
      a->pairs = static_cast<map_pair*>(alloc_or_die(array_length(a), sizeof(map_pair)));
    }
    for (uint16_t i = 0; i < array_length(a); ++i) {
      if (a->pairs[i].volume == nullptr) a->pairs[i].volume = dup_text("");
      if (a->pairs[i].server == nullptr) a->pairs[i].server = dup_text("");
    }
  }
}

void replace_text(char*& slot, char* text) {
  std::free(slot);
  slot = text;
}

}  // namespace

void read_tagged_records(DbInput& in) {
  // The version record: its length, then its text.
  uint8_t length_bytes[2] = {0, 0};
  if (in.Read(length_bytes, 2) <= 0) unreadable_database();
  const auto version_length = static_cast<uint16_t>(length_bytes[0] | (length_bytes[1] << 8));
  std::vector<uint8_t> version_text(version_length);
  if (version_length == 0 || in.Read(version_text.data(), version_length) <= 0) {
    unreadable_database();
  }
  const double version = version_of(version_text.data(), version_text.size());
  if (!is_version(version, 4.00) && !is_version(version, 4.01)) not_a_database();
  // Version 4.00 files have no map-type records: every application mounts
  // CD volumes, and its entry array comes with its application record.
  const bool version_400 = is_version(version, 4.00);

  app_record* current = nullptr;
  // The application being read when the program ends part way through the
  // file (unwinding, where the program's end does) is in no list: it is
  // released with the load.
  struct ReleaseUnfinished {
    app_record*& app;
    ~ReleaseUnfinished() { free_app(app); }
  } const release_unfinished{current};
  size_t current_name_length = 0;
  int16_t position = 0;
  bool stopped_at_end = true;
  while (!in.AtEnd()) {
    uint8_t head[2] = {0, 0};
    if (in.Read(head, 2) <= 0) {
      stopped_at_end = false;
      break;
    }
    const auto type = static_cast<uint16_t>(head[0] | (head[1] << 8));
    uint8_t len[2] = {0, 0};
    if (in.Read(len, 2) <= 0) unreadable_database();
    RecordFields f(in, static_cast<uint16_t>(len[0] | (len[1] << 8)));

    switch (type) {
      case REC_EMPTY:
        break;
      case REC_APP: {
        if (current != nullptr) {
          finish_app(current);
          gather_app(current, current_name_length);
          current = nullptr;
        }
        current = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
        current->name = f.Text(f.left() > 2 ? static_cast<uint16_t>(f.left() - 2) : 0, 0xFFFF,
                               &current_name_length);
        current->entry_count = static_cast<int16_t>(f.Word());
        position = 0;
        if (version_400) {
          current->map_type = 0;
          make_volume_array(current);
        }
        break;
      }
      case REC_MAP_TYPE: {
        const uint16_t map_type = f.Word();
        if (current == nullptr) break;
        current->map_type = map_type;
        if (map_type == 0) {
          make_volume_array(current);
        } else {
          release_entries(current);
          current->pairs =
              static_cast<map_pair*>(alloc_or_die(array_length(current), sizeof(map_pair)));
        }
        break;
      }
      case REC_VOLUME:
        read_volume(current, position, f);
        break;
      case REC_PAIR_VOLUME:
      case REC_PAIR_SERVER: {
        char* text = f.Text(f.left());
        const bool placed =
            current != nullptr && current->pairs != nullptr && position < current->entry_count;
        if (!placed) {
          std::free(text);
        } else if (type == REC_PAIR_VOLUME) {
          replace_text(current->pairs[position].volume, text);
        } else {
          replace_text(current->pairs[position].server, text);
        }
        if (type == REC_PAIR_SERVER) ++position;
        break;
      }
      case REC_DOS_SCRIPT:
      case REC_WIN_COMMAND: {
        char* text = f.Text(f.left());
        if (current == nullptr) {
          std::free(text);
          break;
        }
        current->script_kind = type == REC_DOS_SCRIPT ? 0 : 1;
        replace_text(current->script, text);
        break;
      }
      case REC_NOTE: {
        char* text = f.Text(f.left());
        if (current == nullptr) {
          std::free(text);
        } else {
          replace_text(current->note, text);
        }
        break;
      }
      default: {
        // Type 1 again, and 10 and above: kept as they are. A kept record
        // of length 0 is accepted; one before the first application has no
        // owner and is dropped.
        if (type > REC_VERSION && type < 10) break;
        // Released unless it reaches its application: also when the file
        // ends inside its data and the program ends there.
        struct Holding {
          kept_record* k;
          ~Holding() {
            if (k == nullptr) return;
            std::free(k->data);
            std::free(k);
          }
        } held{static_cast<kept_record*>(alloc_or_die(1, sizeof(kept_record)))};
        held.k->rec_type = type;
        held.k->data_length = f.left();
        f.Bytes(held.k->data);
        if (current != nullptr) keep_record(current, std::exchange(held.k, nullptr));
        break;
      }
    }
    f.SkipRest();
  }
  if (current != nullptr && stopped_at_end) {
    finish_app(current);
    gather_app(current, current_name_length);
    current = nullptr;
  }
  insert_gathered_apps();
}

}  // namespace database_detail

int16_t load_database(const char* path) {
  using namespace database_detail;
  const int16_t handle = DosOpen(path, DOS_READ_DENY_NONE);
  if (handle < 0) return -1;
  // Records are gathered while the file is read and put into the list
  // together; whichever way the load ends, they are in the list then.
  struct InsertGathered {
    ~InsertGathered() { insert_gathered_apps(); }
  } const insert_gathered;
  DbInput in(handle);

  uint8_t first[2] = {0, 0};
  if (in.Read(first, 2) <= 0) unreadable_database();
  if ((first[0] | (first[1] << 8)) == REC_VERSION) {
    read_tagged_records(in);
  } else {
    uint8_t header[34] = {};
    if (!in.Rewind() || in.Read(header, sizeof header) <= 0) unreadable_database();
    const double version = version_of(header, sizeof header);
    if (is_version(version, 2.00)) {
      read_version_200(in);
    } else if (is_version(version, 3.00) || is_version(version, 3.01)) {
      read_version_30x(in, version);
    } else if (is_version(version, 4.00)) {
      read_tagged_records(in);
    } else {
      not_a_database();
    }
  }
  DosClose(handle);
  return 1;
}
