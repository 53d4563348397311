// The File menu's whole-database operations and the small dialogs they
// share: database name fields, the overwrite question, the missing-file
// box and the notices of files that could not be written.
#pragma once

#include <cstdint>

#include "platform/crt.h"
#include "workstn/utils/manager/appadmin_options.h"

namespace appadmin {

// A database or file name field shows 75 characters. Its buffer starts as
// 76 blanks and has room for a whole current path, which the field of
// DATABASE 1 starts with.
inline constexpr int kNameFieldWidth = 75;
inline constexpr int kNameBlanks = 76;
inline constexpr int kNameBufferSize = kPathLength + 2;

// The buffer as the field starts: text (null: nothing), then blanks up to
// 76 characters.
void start_name_field(char (&buffer)[kNameBufferSize], const char* text);
// Adds the name field at row, col of win to the default form (read later
// with FormRead).
void add_name_field(int16_t win, int row, int col, char (&buffer)[kNameBufferSize],
                    const char* help);
// A name as the administrator typed it ends at its first blank.
void cut_at_blank(char* text);

// May path be written? Yes without asking when no such file exists or it
// is the current database; otherwise "exists. It will be overwritten -
// continue?" asks, and only Y allows.
bool overwrite_allowed(const char* path);

// true when the file exists; otherwise "does not exist - aborting - Hit a
// key." is shown until a key is read, and false.
bool database_present(const char* path);

// A notice of two lines (the second is usually a path) that stays until a
// key is read.
void show_notice(const char* first, const char* second);

// Writes the list to the current path when it was changed. false when
// that write failed (the administrator has been told).
bool save_if_modified();

// Every record of the list removed and released.
void empty_list();

// The operations of the pull-down.
void select_database();
void merge_databases();
void copy_database();
void export_database();

// Writes the list in the export's readable format to f, a file opened in
// binary mode: the lines end with CR LF as a DOS text file's do. false
// when a write failed.
bool export_list(crt::File* f);

// The export file at path: 0 written, 1 the file could not be created, 2 a
// write or the close failed.
int16_t export_to(const char* path);

}  // namespace appadmin
