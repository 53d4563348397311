#include "platform/workstation/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace pc {

namespace {

// The reserve: more than a database of the most applications the list
// holds needs, with its pick list's window contents.
constexpr size_t kReserve = size_t{64} << 20;
// Blocks up to this size come from the heap rather than from a mapping of
// their own (which would take its pages one fault at a time).
constexpr int kMapThreshold = 32 << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

}  // namespace

void PrepareProgramHeap() {
  // Freed memory stays with the heap (the reserve is never given back
  // while the program runs); every growth asks for the reserve on top.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
  // One allocation past what the heap holds makes it grow by the reserve;
  // freed, it leaves the reserve as the heap's free top.
  void* volatile grow = std::malloc(size_t{1} << 20);
  std::free(grow);
  const auto after = reinterpret_cast<uintptr_t>(::sbrk(0));
  const uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = after & ~(kHugePage - 1);
  if (before == static_cast<uintptr_t>(-1) || end <= start) return;
  // Advice only: where the host has no huge pages it changes nothing.
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace pc
