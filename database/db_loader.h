// Reading a database file into the application list, converting the older
// fixed-record formats on the way in.
#pragma once

#include <cstdint>

// Adds the applications of the file at path to the list (the list that is
// already there stays). 1 when loaded; -1 when the file cannot be opened.
// An unreadable file or one that is not a database ends the program with
// status 4.
int16_t load_database(const char* path);
