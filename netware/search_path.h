// PATH as the list of search drives: a copy of the master environment's
// PATH value that the mapping operations edit, and the shell's search drive
// vector that follows every edit.
//
// Elements are separated by ";" and numbered from 1; blanks, tabs and line
// feeds at the start of an element are skipped. A search drive's element
// is its letter, a colon and a full stop ("M:.").
#pragma once

#include <cstddef>
#include <cstdint>

// Takes a fresh copy of the master environment and copies its PATH value
// into new zero-filled storage of the value's length plus 256 bytes
// (released with std::free); *size gets that length. 0, NW_MAP_NO_PATH_MEMORY
// or NW_MAP_NO_ENV_MEMORY.
int16_t PathLoad(char** path, size_t* size);

// The start of element n (from 1), blanks skipped; null for an empty PATH
// or when it has fewer elements.
const char* PathElement(const char* path, uint16_t n);
// The number of ";" plus one unless the last character is ";"; an empty
// PATH has no elements.
uint16_t PathCount(const char* path);
// The position of the first element that starts with the upper-cased
// letter followed by ":" (the element's own letter is not upper-cased);
// 0 when none.
uint16_t PathFindDrive(const char* path, char letter);
// The upper-cased letter of element n when its second character is ":",
// else 0.
char PathDriveOf(const char* path, uint16_t n);
// Removes element n with the ";" after it (the last element with the ";"
// before it; an only element leaves an empty PATH), then rebuilds the
// search vector. Order 0 or a missing element changes nothing.
void PathRemove(uint16_t n, char* path);
// Puts "X:." at element n. When element n does not exist the letter is
// appended as given (after a ";" unless PATH is empty or ends with one);
// otherwise the upper-cased letter takes element n's place, and for
// NW_MAP_INSERT element n and the rest follow it, for any other type the
// rest after element n. Then the search vector is rebuilt. size is the
// room of path; a result that would not fit leaves PATH alone and gives
// NW_MAP_NO_PATH_MEMORY. 0 otherwise.
int16_t PathInsert(char letter, uint16_t n, char* path, size_t size, uint8_t type);
// The search vector from PATH: the drive number of each element whose
// second character is ":" and whose drive is not local, at most 17, the
// rest of the 18 bytes FFh; given to the shell.
void SearchVectorRebuild(const char* path);
