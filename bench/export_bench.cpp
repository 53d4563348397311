// appadmin's Export of a database of 32,767 applications to a text file on
// a host-directory drive, against its floor measured in the same run: one
// host write of the same bytes to a new file (open, write, close).
// Target: the export at most 2 times the one write.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "bench/bench_targets.h"
#include "platform/workstation.h"
#include "workstn/utils/manager/appadmin_file.h"

namespace {

constexpr int kApplications = 32767;

std::unique_ptr<pc::Workstation> g_ws;

// Memory-backed when the host has such a place, so that what is timed is
// the work of writing, not the disc's.
std::filesystem::path BenchDirectory() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}
std::string g_dir;

void boot() {
  if (g_ws) return;
  g_dir = (BenchDirectory() / ("appmgr-bench-export-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(g_dir);
  pc::BootConfig config;
  config.description_text = "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"" + g_dir + "\"\n";
  config.use_state = false;
  config.console.headless = true;
  g_ws = pc::Workstation::Boot(config);
  for (int i = 0; i < kApplications; ++i) {
    char note[60];
    std::snprintf(note, sizeof note, "%-50.50s",
                  ("Note of application " + std::to_string(i)).c_str());
    insert_app(bench::MakeApplication(i, bench::NameOf(bench::Order::kName, i).c_str(), note));
  }
}

void BM_Export(benchmark::State& state) {
  boot();
  for (auto _ : state) {
    if (appadmin::export_to("C:\\EXPORT.TXT") != 0) std::abort();
  }
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(g_dir + "/EXPORT.TXT"));
}

void BM_OneHostWrite(benchmark::State& state) {
  boot();
  if (!std::filesystem::exists(g_dir + "/EXPORT.TXT") &&
      appadmin::export_to("C:\\EXPORT.TXT") != 0) {
    std::abort();
  }
  std::ifstream in(g_dir + "/EXPORT.TXT", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  const std::string path = g_dir + "/ONEWRITE.TXT";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    ::close(fd);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OneHostWrite)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Targets targets;
  targets.RatioAtMost("export (ms)", reporter.time("BM_Export"), reporter.time("BM_OneHostWrite"),
                      2);
  bench::FreeList();
  g_ws.reset();
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir);
  return targets.status();
}
