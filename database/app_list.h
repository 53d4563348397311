// The application list: every application of the database, singly linked
// through next_app and always in the name order of compare_app_names.
// Records, their texts and kept records belong to the list until removed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/app_record.h"
#include "database/list_state.h"  // app_list (the head) and app_count
#include "database/storage.h"

// Inserts r at its place in name order (behind records of an equal name)
// and counts it.
void insert_app(app_record* r);

// Unlinks r (which must be in the list), uncounts it and releases it.
void remove_app(app_record* r);

// Unlinks r from the list and uncounts it without releasing it.
void unlink_app(app_record* r);

// Releases r and everything it owns.
void free_app(app_record* r);

// The record index steps after start along next_app; null for a null start.
app_record* app_at(int16_t index, app_record* start);

// Appends k to r's kept records.
void keep_record(app_record* r, kept_record* k);

// Forgets the list (the head becomes null) without releasing anything.
void clear_app_list();

// 1 when a sorts after b or the two are equal, 0 when a sorts before b.
// Letters a to z fold to upper case, bytes compare as signed 8-bit values,
// and a name sorts before every shorter name that is a prefix of it.
int16_t compare_app_names(const char* a, const char* b);

// Writes the whole list as a database file of the current version.
// 1 when written; -1 when the file cannot be written, in which case the
// file that was there before is left exactly as it was.
int16_t write_database(const char* path);
