// Loading a database of 32,767 applications as write_database writes it,
// against reading the same file's bytes through the same DOS handle calls
// in reads as large as DOS allows. Target: the load within 10 times the
// plain read.

#include <benchmark/benchmark.h>

#include "bench/bench_targets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "platform/workstation.h"
#include "workstn/cdlib/dos_io.h"

namespace {

constexpr int kApplications = 32767;

void free_list() {
  while (app_list != nullptr) remove_app(app_list);
  app_count = 0;
}

char* text(const std::string& s) { return dup_text(s.c_str()); }

// A database of every kind of application, written once.
void write_fixture(const char* path) {
  char name[40];
  for (int i = 0; i < kApplications; ++i) {
    auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
    std::snprintf(name, sizeof name, "Application %05d", i);
    a->name = text(name);
    if (i % 3 == 2) {
      a->map_type = 1;
      a->entry_count = 1;
      a->pairs = static_cast<map_pair*>(alloc_or_die(1, sizeof(map_pair)));
      a->pairs[0].volume = text("SYS");
      a->pairs[0].server = text("FILESERVER1");
    } else {
      a->entry_count = 2;
      a->volumes = static_cast<vol_entry*>(alloc_or_die(2, sizeof(vol_entry)));
      a->volumes[0].ref_flags = VOL_BY_NAME;
      a->volumes[0].ref_value.text = text("DISC_VOLUME_NAME");
      a->volumes[1].ref_flags = VOL_BY_ID;
      a->volumes[1].ref_value.id = static_cast<uint32_t>(i);
    }
    a->script = text("cd \\apps\\program\nprogram /x\n");
    a->note = text("A note that users see under the menu");
    insert_app(a);
  }
  if (write_database(path) != 1) std::abort();
  free_list();
}

std::unique_ptr<pc::Workstation> g_ws;

void boot() {
  if (g_ws) return;
  const std::string dir = (std::filesystem::temp_directory_path() / "appmgr-bench-load").string();
  std::filesystem::create_directories(dir);
  pc::BootConfig config;
  config.description_text = "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"" + dir + "\"\n";
  config.use_state = false;
  config.console.headless = true;
  g_ws = pc::Workstation::Boot(config);
  write_fixture("C:\\BENCH.DAT");
}

void BM_LoadDatabase(benchmark::State& state) {
  boot();
  for (auto _ : state) {
    if (load_database("C:\\BENCH.DAT") != 1) std::abort();
    state.PauseTiming();
    if (app_count != kApplications) std::abort();
    free_list();
    state.ResumeTiming();
  }
}

void BM_ReadFileBytes(benchmark::State& state) {
  boot();
  std::vector<uint8_t> buffer(65535);
  int64_t bytes = 0;
  for (auto _ : state) {
    const int16_t h = DosOpen("C:\\BENCH.DAT", DOS_READ_DENY_NONE);
    int32_t got;
    bytes = 0;
    while ((got = DosRead(h, buffer.data(), 65535)) > 0) bytes += got;
    DosClose(h);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double load = reporter.time("BM_LoadDatabase");
  const double read = reporter.time("BM_ReadFileBytes");
  int status = 0;
  if (load > 0 && read > 0) {
    const double ratio = load / read;
    std::printf("load/plain read: %.2f (target at most 10) %s\n", ratio,
                ratio <= 10 ? "met" : "MISSED");
    status = ratio <= 10 ? 0 : 1;
  }
  g_ws.reset();
  return status;
}
