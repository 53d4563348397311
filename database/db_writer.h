// The bytes of a database file as write_database writes them, for a caller
// that writes them somewhere of its own (write_database itself, host tools
// that write a host file crash-safe in their own way).
#pragma once

#include <cstdint>
#include <vector>

// The whole list as a database file of the current version, in bytes
// (replacing what bytes held). False when a record cannot be represented
// (a length past 16 bits); bytes are then not a database.
bool database_bytes(std::vector<uint8_t>& bytes);
