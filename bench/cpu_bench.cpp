// x86 programs on the emulated CPU: a CPU-bound loop (LOOP.COM, 2 x 10^8
// instructions) in emulated instructions a second, and the round trip of
// one INT 21h from x86 code to the DOS handler and back (INT21.COM, 10^6
// calls). Beside them, their floors: the same loop written in C++ on the
// host, and the same DOS function called straight from C++ (Int86).
// Targets: at least 200 million emulated instructions a second, and an
// INT 21h round trip under 1 microsecond.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/bench_targets.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "platform/workstation.h"

namespace {

constexpr double kLoopInstructions = 2.0 * 100000000;
constexpr double kCalls = 1000000;

std::unique_ptr<pc::Workstation> g_ws;

void Boot() {
  if (g_ws) return;
  const auto dir = std::filesystem::temp_directory_path() / "appmgr-bench-cpu";
  std::filesystem::create_directories(dir);
  for (const char* name : {"LOOP.COM", "INT21.COM"}) {
    std::ifstream in(std::filesystem::path(APPMGR_BUILD_DIR) / "dosprogs" / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (bytes.str().empty()) {
      std::fprintf(stderr, "cpu_bench: %s was not built\n", name);
      std::exit(2);
    }
    std::ofstream(dir / name, std::ios::binary) << bytes.str();
  }
  pc::BootConfig config;
  config.description_text =
      "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"" + dir.string() + "\"\n";
  config.use_state = false;
  config.console.headless = true;
  g_ws = pc::Workstation::Boot(config);
}

// EXEC of a program of drive C: with an empty command tail.
void Run(const char* program) {
  const pc::FarBuffer t = pc::TransferBuffer();
  pc::Memory& m = pc::Mem();
  const uint32_t base = pc::RealToPhysical(t.address);
  m.WriteString(base, program);
  m.Write8(base + 0x100, 0);
  m.Write8(base + 0x101, '\r');
  m.Write16(base + 0x200, 0);
  m.Write32(base + 0x202, t.address + 0x100);
  m.Write32(base + 0x206, t.address + 0x100);
  m.Write32(base + 0x20A, t.address + 0x100);
  pc::Regs r;
  r.ax = 0x4B00;
  r.ds = pc::RealSegment(t.address);
  r.dx = pc::RealOffset(t.address);
  r.es = pc::RealSegment(t.address);
  r.bx = static_cast<uint16_t>(pc::RealOffset(t.address) + 0x200);
  pc::Int86(0x21, r);
  if (r.carry) {
    std::fprintf(stderr, "cpu_bench: EXEC of %s failed with %u\n", program, r.ax);
    std::exit(2);
  }
}

void BM_EmulatedLoop(benchmark::State& state) {
  Boot();
  for (auto _ : state) Run("C:\\LOOP.COM");
}

void BM_HostLoop(benchmark::State& state) {
  for (auto _ : state) {
    for (uint32_t i = 100000000; i != 0; --i) benchmark::DoNotOptimize(i);
  }
}

void BM_EmulatedInt21(benchmark::State& state) {
  Boot();
  for (auto _ : state) Run("C:\\INT21.COM");
}

void BM_HostInt21(benchmark::State& state) {
  Boot();
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i) {
      pc::Regs r;
      r.ax = 0x1900;
      pc::Int86(0x21, r);
      benchmark::DoNotOptimize(r.ax);
    }
  }
}

BENCHMARK(BM_EmulatedLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HostLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EmulatedInt21)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HostInt21)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Times are in milliseconds per run.
  const double loop = reporter.time("BM_EmulatedLoop/iterations:3");
  const double host_loop = reporter.time("BM_HostLoop/iterations:3");
  const double calls = reporter.time("BM_EmulatedInt21/iterations:3");
  const double host_calls = reporter.time("BM_HostInt21/iterations:3");
  int status = 0;
  if (loop > 0) {
    const double rate = kLoopInstructions / (loop / 1000);
    std::printf(
        "emulated loop: %.0f million instructions/s (host C++ loop: %.0f million rounds/s)"
        " (target at least 200) %s\n",
        rate / 1e6, host_loop > 0 ? 1e8 / (host_loop / 1000) / 1e6 : 0.0,
        rate >= 200e6 ? "met" : "MISSED");
    if (rate < 200e6) status = 1;
  }
  if (calls > 0) {
    const double trip = calls * 1000 / kCalls;
    std::printf(
        "INT 21h round trip: %.3f us with its three loop instructions (the handler"
        " called from C++: %.3f us) (target under 1 us) %s\n",
        trip, host_calls * 1000 / kCalls, trip < 1.0 ? "met" : "MISSED");
    if (trip >= 1.0) status = 1;
  }
  g_ws.reset();
  return status;
}
