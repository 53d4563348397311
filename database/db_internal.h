// Pieces of the loader shared by its files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/db_input.h"

struct app_record;

namespace database_detail {

// insert_app for a record whose name's length the caller has measured.
void insert_app_named(app_record* r, size_t name_length);

// The loader's way to insert many records: gather_app holds a record back,
// and insert_gathered_apps puts every record held into the list at once,
// leaving the list as inserting them one at a time in the order gathered
// would have (the next list operation does so too, if nobody called it).
// app_count counts them once they are in.
void gather_app(app_record* r, size_t name_length);
void insert_gathered_apps();

// A pick list's rows that are written only when they are first shown
// (pick_list.cpp) are written from the list as it was when they were
// filled: every change of the list has them written first.
extern bool rows_deferred;
void settle_deferred_rows();
inline void before_list_change() {
  if (rows_deferred) settle_deferred_rows();
}

// The length of the longest name in the list, or more: a bound kept as
// records come in, which removals do not lower.
size_t longest_app_name();

[[noreturn]] void unreadable_database();
[[noreturn]] void not_a_database();

// The version number of the first four characters of text.
double version_of(const uint8_t* text, size_t available);
bool is_version(double v, double known);

void read_tagged_records(DbInput& in);
void read_version_200(DbInput& in);
void read_version_30x(DbInput& in, double version);

// What a conversion from a version 3.0x file did, for its report.
constexpr int kMaxDeletedLines = 40;
struct DeletedLine {
  char app_name[33];
  char line[150];
};
struct ConversionReport {
  double version = 0;
  int applications_read = 0;
  int applications_repaired = 0;
  int deleted_count = 0;  // entries in deleted, at most kMaxDeletedLines
  DeletedLine deleted[kMaxDeletedLines] = {};
};

// Shows the report in appadmin and waits for the user (modal).
void show_conversion_report(const ConversionReport& report);

}  // namespace database_detail
