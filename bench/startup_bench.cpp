// Start-up costs that do not depend on the database: booting the
// workstation and opening the pick list's window for the longest list.
//
// Boot: the pages of the 1 MiB of DOS memory that boot touches (made
// resident), against its floor, the pages that hold something other than
// zeros afterwards (what boot had to write). Target: no page touched
// beyond those.
// WinOpen of a window of 32,771 rows of 47 cells (about 3 MB, the pick
// list of 32,767 applications): the pages of its contents that the open
// touches. Target: at most 1 (the allocation's own header). The times of
// both are printed beside them.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_targets.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/program_state.h"
#include "platform/workstation.h"
#include "winkit/kit.h"

namespace {

const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));

// The resident pages of [p, p + n), counted by whole pages inside it.
size_t ResidentPages(const void* p, size_t n) {
  auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t end = (start + n) & ~(kPage - 1);
  start = (start + kPage - 1) & ~(kPage - 1);
  if (end <= start) return 0;
  std::vector<unsigned char> v((end - start) / kPage);
  if (::mincore(reinterpret_cast<void*>(start), end - start, v.data()) != 0) return 0;
  size_t resident = 0;
  for (unsigned char c : v) resident += c & 1;
  return resident;
}

// Pages of [p, p + n) (whole pages inside it) holding a byte other than 0.
size_t DataPages(const uint8_t* p, size_t n) {
  auto start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t end = (start + n) & ~(kPage - 1);
  start = (start + kPage - 1) & ~(kPage - 1);
  size_t pages = 0;
  for (uintptr_t page = start; page < end; page += kPage) {
    const auto* b = reinterpret_cast<const uint8_t*>(page);
    for (size_t i = 0; i < kPage; ++i) {
      if (b[i] != 0) {
        ++pages;
        break;
      }
    }
  }
  return pages;
}

std::unique_ptr<pc::Workstation> Boot() {
  pc::BootConfig config;
  config.description_text = "[display]\ntype = \"colour\"\n";
  config.base_dir = ".";
  config.use_state = false;
  config.console.headless = true;
  return pc::Workstation::Boot(config);
}

}  // namespace

int main() {
  Targets targets;

  size_t resident = 0;
  size_t data = 0;
  const double boot_ms = MedianMs(21, [&] {
    auto station = Boot();
    resident = ResidentPages(pc::Mem().Raw(0), pc::kMemorySize);
    data = DataPages(pc::Mem().Raw(0), pc::kMemorySize);
  });
  std::printf(
      "boot: %.3f ms (median of 21); %zu of %zu pages of DOS memory touched, %zu hold "
      "data\n",
      boot_ms, resident, pc::kMemorySize / kPage, data);
  targets.AtMost("boot: pages touched beyond those holding data",
                 static_cast<double>(resident - std::min(resident, data)), 0);

  auto station = Boot();
  pc::ResetProgramState();
  ScreenInit(0);
  constexpr int kRows = 32767 + 4;
  size_t touched = 0;
  size_t pages = 0;
  const double open_ms = MedianMs(21, [&] {
    const int16_t w =
        WinOpen(2, 12, 20, 55, " Choose an Application to run ", 10, kRows, 47, 2, ' ');
    const WinRecord& r = WinTable[w];
    const size_t bytes =
        static_cast<size_t>(r.virt_rows) * static_cast<size_t>(r.virt_cols) * sizeof(winkit::Cell);
    touched = ResidentPages(r.contents, bytes);
    pages = bytes / kPage;
    WinClose(w);
  });
  std::printf(
      "WinOpen of %d x 47 cells: %.3f ms (median of 21); %zu of %zu pages of its "
      "contents touched\n",
      kRows, open_ms, touched, pages);
  targets.AtMost("WinOpen: pages of the contents touched", static_cast<double>(touched), 1);
  return targets.status();
}
