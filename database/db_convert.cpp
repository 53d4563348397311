// Reading the fixed-record formats of versions 2.00, 3.00 and 3.01 and
// converting them to the in-memory form.
//
// Bounds the formats leave open, settled here: a 2.00 record holds four
// volume fields, so a larger count keeps four entries; a line field
// without a NUL ends at its field's 51 bytes (version 3.00 looks past the
// field, within the record, only to recognise a corrupted line); deleted
// lines past the report's 40 are still repaired but not listed, and each
// listed line keeps at most 149 characters; a record the file ends inside
// makes the file unreadable.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_internal.h"
#include "database/db_state.h"

namespace database_detail {

namespace {

constexpr size_t kRecord200 = 639;
constexpr size_t kRecord30x = 512;
constexpr size_t kLineField = 51;
constexpr size_t kLines = 9;

// Reads a whole fixed record; one that the file ends inside is unreadable.
void read_record(DbInput& in, uint8_t* buf, size_t n) {
  if (in.Read(buf, static_cast<uint32_t>(n)) != static_cast<int32_t>(n)) unreadable_database();
}

// The decimal number at the start of a field of width bytes.
int decimal_field(const uint8_t* p, size_t width) {
  char text[8] = {};
  std::memcpy(text, p, width < sizeof text - 1 ? width : sizeof text - 1);
  return std::atoi(text);
}

// The NUL-terminated text at p, looked for within width bytes.
std::string field_text(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

uint32_t hex_field(const std::string& text) {
  return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// "N" exactly (within a two-byte field) means volumes by name.
bool by_name(const uint8_t* kind) { return kind[0] == 'N' && kind[1] == 0; }

app_record* new_fixed_app(const uint8_t* record, int count) {
  auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
  a->name = dup_text(field_text(record, 33).c_str());
  a->map_type = 0;
  a->script_kind = 0;
  a->entry_count = static_cast<int16_t>(count);
  a->volumes =
      static_cast<vol_entry*>(alloc_or_die(static_cast<uint16_t>(count), sizeof(vol_entry)));
  return a;
}

void set_entry(vol_entry& v, bool name_kind, const std::string& text) {
  v.ref_flags = name_kind ? VOL_BY_NAME : VOL_BY_ID;
  if (name_kind) {
    v.ref_value.text = dup_text(text.c_str());
  } else {
    v.ref_value.id = hex_field(text);
  }
}

}  // namespace

void read_version_200(DbInput& in) {
  std::vector<uint8_t> record(kRecord200);
  while (!in.AtEnd()) {
    read_record(in, record.data(), record.size());
    int count = decimal_field(&record[33], 2);
    if (count < 0) count = 0;
    if (count > 4) count = 4;
    app_record* a = new_fixed_app(record.data(), count);
    const bool name_kind = by_name(&record[35]);
    for (int i = 0; i < count; ++i) {
      std::string text = field_text(&record[37 + 33 * static_cast<size_t>(i)], 33);
      if (text.size() > 32) text.resize(32);
      set_entry(a->volumes[i], name_kind, text);
    }
    std::string script;
    for (size_t i = 0; i < kLines; ++i) {
      script += field_text(&record[169 + kLineField * i], kLineField);
      script += '\n';
    }
    a->script = dup_text(script.c_str());
    a->note = dup_text("");
    gather_app(a, std::strlen(a->name));
  }
  insert_gathered_apps();
  database_modified = 1;
}

void read_version_30x(DbInput& in, double version) {
  ConversionReport report;
  report.version = version;
  const bool repair = is_version(version, 3.00);
  std::vector<uint8_t> record(kRecord30x);
  while (!in.AtEnd()) {
    ++report.applications_read;
    read_record(in, record.data(), record.size());
    int count = decimal_field(&record[33], 3);
    if (count < 0) count = 0;
    std::vector<uint8_t> variable(static_cast<size_t>(count) * 32 + 1);
    read_record(in, variable.data(), variable.size());

    app_record* a = new_fixed_app(record.data(), count);
    const bool name_kind = by_name(&record[36]);
    for (int i = 0; i < count; ++i) {
      std::string text(reinterpret_cast<const char*>(&variable[32 * static_cast<size_t>(i)]), 32);
      for (char& c : text) {
        if (c == '\0') c = ' ';
      }
      set_entry(a->volumes[i], name_kind, text);
    }

    std::string script;
    bool repaired = false;
    for (size_t i = 0; i < kLines; ++i) {
      uint8_t* field = &record[42 + kLineField * i];
      // The line's text runs to its first NUL, which in a corrupted line
      // lies beyond the field; it is looked for within the record.
      const size_t rest = kRecord30x - (42 + kLineField * i);
      const std::string full = field_text(field, rest);
      if (repair && full.size() > 50) {
        if (report.deleted_count < kMaxDeletedLines) {
          DeletedLine& d = report.deleted[report.deleted_count++];
          std::snprintf(d.app_name, sizeof d.app_name, "%s", a->name);
          std::snprintf(d.line, sizeof d.line, "%s", full.c_str());
        }
        if (!repaired) ++report.applications_repaired;
        repaired = true;
        std::memset(field, ' ', 50);
        field[50] = 0;
        script += std::string(50, ' ');
      } else {
        script += field_text(field, kLineField);
      }
      script += '\n';
    }
    a->script = dup_text(script.c_str());
    a->note = dup_text("");
    gather_app(a, std::strlen(a->name));
  }
  insert_gathered_apps();
  if (menu_mode == 1) return;
  database_modified = 1;
  show_conversion_report(report);
}

}  // namespace database_detail
