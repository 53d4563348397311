// Reading and loading a database of 32,767 applications (about 4.5 MB),
// against host floors measured in the same run:
// - the file read through DOS function 3Fh into DOS memory, and through
//   DosRead into the program's own buffer (3Fh, then a copy out of DOS
//   memory), in reads as large as DOS allows, against a plain host read
//   of the same file;
// - load_database against the parse floor (bench_database.h: one host
//   read, the records parsed, one zero-filled allocation per record and
//   text, one stable sort by name), for files in name order and in random
//   order, with short names and with names that share their first 24
//   characters.
// Targets: the DOS read at most 1.5 times the host read, DosRead at most 2
// times; every load at most 1.5 times its parse floor.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "bench/bench_targets.h"
#include "database/app_list.h"
#include "database/db_loader.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "platform/workstation.h"
#include "workstn/cdlib/dos_io.h"

namespace {

constexpr int kApplications = 32767;
constexpr bench::Order kOrders[] = {bench::Order::kName, bench::Order::kRandom,
                                    bench::Order::kPrefixName, bench::Order::kPrefixRandom};

std::unique_ptr<pc::Workstation> g_ws;
std::string g_dir;

std::string DosPath(bench::Order o) {
  return "C:\\BENCH" + std::to_string(static_cast<int>(o)) + ".DAT";
}
std::string HostPath(bench::Order o) {
  return g_dir + "/BENCH" + std::to_string(static_cast<int>(o)) + ".DAT";
}

void boot() {
  if (g_ws) return;
  g_dir =
      (std::filesystem::temp_directory_path() / ("appmgr-bench-load-" + std::to_string(::getpid())))
          .string();
  std::filesystem::create_directories(g_dir);
  pc::BootConfig config;
  config.description_text = "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"" + g_dir + "\"\n";
  config.use_state = false;
  config.console.headless = true;
  g_ws = pc::Workstation::Boot(config);
  for (bench::Order o : kOrders) bench::WriteDatabase(DosPath(o).c_str(), o, kApplications);
}

void BM_HostRead(benchmark::State& state) {
  boot();
  size_t bytes = 0;
  for (auto _ : state) bytes = bench::HostRead(HostPath(bench::Order::kName));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_HostReadInPieces(benchmark::State& state) {
  boot();
  size_t bytes = 0;
  for (auto _ : state) bytes = bench::HostReadInPieces(HostPath(bench::Order::kName));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

// DOS function 3Fh itself, read after read into one buffer of DOS memory
// (the transfer buffer): the DOS read without the copy that DosRead makes
// into the program's own buffer.
void BM_DosFunctionRead(benchmark::State& state) {
  boot();
  const pc::FarBuffer tb = pc::TransferBuffer();
  const std::string path = DosPath(bench::Order::kName);
  int64_t bytes = 0;
  for (auto _ : state) {
    const int16_t h = DosOpen(path.c_str(), DOS_READ_DENY_NONE);
    bytes = 0;
    for (;;) {
      pc::Regs r;
      r.ax = 0x3F00;
      r.bx = static_cast<uint16_t>(h);
      r.cx = tb.size;
      r.ds = pc::RealSegment(tb.address);
      r.dx = pc::RealOffset(tb.address);
      pc::Int86(0x21, r);
      if (r.carry) std::abort();
      if (r.ax == 0) break;
      bytes += r.ax;
    }
    DosClose(h);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_DosRead(benchmark::State& state) {
  boot();
  std::vector<uint8_t> buffer(65535);
  int64_t bytes = 0;
  const std::string path = DosPath(bench::Order::kName);
  for (auto _ : state) {
    const int16_t h = DosOpen(path.c_str(), DOS_READ_DENY_NONE);
    int32_t got;
    bytes = 0;
    while ((got = DosRead(h, buffer.data(), 65535)) > 0) bytes += got;
    DosClose(h);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_ParseFloor(benchmark::State& state) {
  boot();
  const auto order = static_cast<bench::Order>(state.range(0));
  bench::ParseFloor floor;
  for (auto _ : state) {
    floor.Load(HostPath(order));
    state.PauseTiming();
    if (app_count != kApplications) std::abort();
    bench::FreeList();
    state.ResumeTiming();
  }
  state.SetLabel(bench::OrderName(order));
}

void BM_LoadDatabase(benchmark::State& state) {
  boot();
  const auto order = static_cast<bench::Order>(state.range(0));
  const std::string path = DosPath(order);
  for (auto _ : state) {
    if (load_database(path.c_str()) != 1) std::abort();
    state.PauseTiming();
    if (app_count != kApplications) std::abort();
    bench::FreeList();
    state.ResumeTiming();
  }
  state.SetLabel(bench::OrderName(order));
}

BENCHMARK(BM_HostRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HostReadInPieces)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DosFunctionRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DosRead)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseFloor)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadDatabase)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Targets targets;
  const double host_read = reporter.time("BM_HostRead");
  targets.RatioAtMost("DOS read, function 3Fh (ms)", reporter.time("BM_DosFunctionRead"), host_read,
                      1.5);
  targets.RatioAtMost("DosRead into the program's buffer (ms)", reporter.time("BM_DosRead"),
                      host_read, 2);
  for (bench::Order o : kOrders) {
    const std::string arg = "/" + std::to_string(static_cast<int>(o));
    targets.RatioAtMost(std::string("load, ") + bench::OrderName(o) + " (ms)",
                        reporter.time("BM_LoadDatabase" + arg),
                        reporter.time("BM_ParseFloor" + arg), 1.5);
  }
  g_ws.reset();
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir);
  return targets.status();
}
