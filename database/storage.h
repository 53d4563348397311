// Storage for the database module and the layers that share its rules:
// zero-filled, and the program ends with the out-of-memory message rather
// than ever seeing a null pointer.
#pragma once

#include <cstdint>

// Zero-filled storage for count elements of size bytes. When storage runs
// out the screen is cleared, the out-of-memory message printed and the
// program ended with status 0: it never returns null.
void* alloc_or_die(uint16_t count, uint16_t size);

// A copy of text in storage from alloc_or_die.
char* dup_text(const char* text);

// Makes every other allocation of the program (the C++ library's, the C
// runtime's) end it the way alloc_or_die does when storage runs out,
// instead of with an uncaught exception. Both programs call it first.
void end_program_when_storage_runs_out();

namespace database_testing {
// Makes the allocation that many calls from now fail (1 = the next one);
// 0 turns failure off.
void fail_allocation_after(long calls);
}  // namespace database_testing
