// Saving 1 MB (in 512-byte DOS writes) on a drive with a capacity whose
// directory holds 20,000 files, against the floor: the same save on a
// drive of the same host directory without a capacity, in the same run.
// The target: the save on the limited drive takes at most twice the floor,
// however many files the drive holds (the used size is kept, not counted
// again on every write).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_targets.h"
#include "platform/dos/dos.h"
#include "platform/dosmem.h"
#include "platform/workstation.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20000;
constexpr int kWrites = 2048;  // 2048 x 512 bytes = 1 MiB

fs::path g_dir;
std::unique_ptr<pc::Workstation> g_ws;

void MakeTree() {
  g_dir = fs::temp_directory_path() / ("appmgr-capacity-bench-" + std::to_string(::getpid()));
  fs::remove_all(g_dir);
  for (int i = 0; i < kFiles; ++i) {
    const fs::path d = g_dir / ("D" + std::to_string(i / 500));
    if (i % 500 == 0) fs::create_directories(d);
    std::ofstream(d / ("F" + std::to_string(i) + ".DAT")) << "x";
  }
  pc::BootConfig config;
  config.description_text = "[drives]\nC = \"" + g_dir.string() + "\"\nD = { path = \"" +
                            g_dir.string() + "\", capacity = 4000000000 }\n";
  config.use_state = false;
  config.console.headless = true;
  g_ws = pc::Workstation::Boot(config);
}

uint16_t Call(uint16_t ax, uint16_t bx, uint16_t cx, pc::RealPtr at) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.ds = pc::RealSegment(at);
  r.dx = pc::RealOffset(at);
  pc::Int86(0x21, r);
  return r.carry ? 0xFFFF : r.ax;
}

// One save: create, 2048 writes of 512 bytes, close.
void Save(benchmark::State& state, const char* name) {
  const pc::RealPtr path = pc::TransferBuffer().address + 0x8000;
  const pc::RealPtr data = pc::TransferBuffer().address;
  pc::Mem().WriteString(pc::RealToPhysical(path), name);
  // The drive counts its files before the first save (a program's first
  // write), not in the measured ones.
  const uint16_t first = Call(0x3C00, 0, 0, path);
  Call(0x4000, first, 512, data);
  Call(0x3E00, first, 0, 0);
  for (auto _ : state) {
    const uint16_t h = Call(0x3C00, 0, 0, path);
    for (int i = 0; i < kWrites; ++i) {
      if (Call(0x4000, h, 512, data) != 512) state.SkipWithError("a write was cut short");
    }
    Call(0x3E00, h, 0, 0);
  }
}

void BM_SavePlainDrive(benchmark::State& state) { Save(state, "C:\\PLAIN.DAT"); }
void BM_SaveDriveWithCapacity(benchmark::State& state) { Save(state, "D:\\LIMITED.DAT"); }
BENCHMARK(BM_SavePlainDrive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDriveWithCapacity)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  MakeTree();
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double plain = reporter.time("BM_SavePlainDrive");
  const double limited = reporter.time("BM_SaveDriveWithCapacity");
  int status = 0;
  if (plain > 0 && limited > 0) {
    const double ratio = limited / plain;
    std::printf(
        "1 MB save, drive of %d files with a capacity / without: %.2f (target at most 2) %s\n",
        kFiles, ratio, ratio <= 2 ? "met" : "MISSED");
    status = ratio <= 2 ? 0 : 1;
  }
  g_ws.reset();
  fs::remove_all(g_dir);
  return status;
}
