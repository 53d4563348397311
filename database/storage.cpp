#include "database/storage.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/crt.h"

namespace {

long g_fail_countdown = 0;

[[noreturn]] void out_of_memory() {
  crt::system("cls");
  crt::printf("\n\nSystem out of memory, can not allocate necessary amount.\n");
  crt::exit(0);
}

}  // namespace

namespace database_testing {
void fail_allocation_after(long calls) { g_fail_countdown = calls; }
}  // namespace database_testing

void* alloc_or_die(uint16_t count, uint16_t size) {
  if (g_fail_countdown > 0 && --g_fail_countdown == 0) out_of_memory();
  // A request for nothing still gets storage of its own, so that the
  // result is never null.
  const size_t bytes = static_cast<size_t>(count) * size;
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (p == nullptr) out_of_memory();
  return p;
}

char* dup_text(const char* text) {
  const size_t n = std::strlen(text) + 1;
  // Texts of the database are bounded by their 16-bit record lengths;
  // anything longer is a caller's fault that must not become an overflow.
  if (n > 0xFFFF) out_of_memory();
  auto* copy = static_cast<char*>(alloc_or_die(static_cast<uint16_t>(n), 1));
  std::memcpy(copy, text, n);
  return copy;
}

void end_program_when_storage_runs_out() { std::set_new_handler(out_of_memory); }
