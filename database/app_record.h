// The in-memory form of one application of the database, and the record
// types of the database file.
#pragma once

#include <cstdint>

// How a CD volume is identified. Where several bits are set the lowest one
// decides, everywhere: name before ID before position.
constexpr uint16_t VOL_BY_NAME = 1;
constexpr uint16_t VOL_BY_ID = 2;
constexpr uint16_t VOL_BY_POSITION = 4;

// Record types of the database file: a 16-bit type, a 16-bit length and
// that many data bytes, nothing between records.
constexpr uint16_t REC_EMPTY = 0;
constexpr uint16_t REC_VERSION = 1;
constexpr uint16_t REC_APP = 2;
constexpr uint16_t REC_VOLUME = 3;
constexpr uint16_t REC_DOS_SCRIPT = 4;
constexpr uint16_t REC_NOTE = 5;
constexpr uint16_t REC_WIN_COMMAND = 6;
constexpr uint16_t REC_PAIR_VOLUME = 7;
constexpr uint16_t REC_PAIR_SERVER = 8;
constexpr uint16_t REC_MAP_TYPE = 9;

// The version every written file carries.
constexpr double DB_VERSION = 4.01;

// A file record that neither program interprets, kept to be written back
// exactly as it was read.
struct kept_record {
  uint16_t rec_type;
  uint16_t data_length;
  uint8_t* data;
  kept_record* next_kept;
};

// One CD volume the application needs. ref_value holds owned text for a
// volume name or a server name, and the 32-bit ID itself otherwise.
union vol_ref {
  char* text;
  uint32_t id;
};

struct vol_entry {
  uint16_t reserved;  // written back as read; 0 in entries a program makes
  uint16_t ref_flags;
  vol_ref ref_value;
  uint16_t position;  // drive position on the server, by position only
};

// One NetWare drive to map.
struct map_pair {
  char* volume;  // at most 15 characters
  char* server;  // at most 47 characters
};

struct app_record {
  char* name;  // at most 32 characters; the sort key
  int16_t entry_count;
  vol_entry* volumes;  // map_type 0
  map_pair* pairs;     // map_type 1
  char* script;        // DOS load script, or Windows path and options lines
  char* note;
  uint16_t script_kind;  // 0 DOS, 1 Windows
  uint16_t map_type;     // 0 CD volumes through the Tavix driver, 1 NetWare
  kept_record* kept_chain;
  app_record* next_app;
};

// The form a volume entry takes: the lowest set bit of its flags among
// name, ID and position, or 0 when none of them is set.
constexpr uint16_t vol_kind(uint16_t ref_flags) {
  const uint16_t known = ref_flags & (VOL_BY_NAME | VOL_BY_ID | VOL_BY_POSITION);
  return static_cast<uint16_t>(known & (~known + 1u));
}

// True when the entry's ref_value is owned text (a volume or server name).
constexpr bool vol_holds_text(uint16_t ref_flags) {
  const uint16_t kind = vol_kind(ref_flags);
  return kind == VOL_BY_NAME || kind == VOL_BY_POSITION;
}
