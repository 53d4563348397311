// appdb's dump and load of a database of 32,767 applications against the
// loader's own time on the same file, in the same run. dump is the load
// and the JSON text; load is reading, checking (the schema included) and
// building the list from that JSON and writing the file. Targets: each
// within 3 times the loader's time.

#include <benchmark/benchmark.h>

#include "bench/bench_targets.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "platform/program_state.h"
#include "tools/appdb/json_form.h"
#include "tools/appdb/station.h"

namespace {

constexpr int kApplications = 32767;

char* text(const std::string& s) { return dup_text(s.c_str()); }

std::unique_ptr<appdb::Station> g_station;
std::vector<uint8_t> g_file;
std::string g_json;

// A database of every kind of application, as write_database writes it.
void build_list() {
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
}

void boot() {
  if (g_station) return;
  std::string error;
  g_station = appdb::Station::Bare(error);
  if (!g_station) std::abort();
  pc::ResetProgramState();
  build_list();
  if (!appdb::WrittenBytes(*g_station, g_file)) std::abort();
  g_json = appdb::ListAsJson();
  pc::ResetProgramState();
  if (!g_station->WriteFile("BENCH.DAT", g_file)) std::abort();
}

// The floor: the loader reading the file into the list.
void BM_Loader(benchmark::State& state) {
  boot();
  const std::string path = g_station->DosPath("BENCH.DAT");
  for (auto _ : state) {
    if (load_database(path.c_str()) != 1) std::abort();
    state.PauseTiming();
    if (app_count != kApplications) std::abort();
    pc::ResetProgramState();
    state.ResumeTiming();
  }
}

void BM_Dump(benchmark::State& state) {
  boot();
  for (auto _ : state) {
    const appdb::LoadOutcome outcome = appdb::LoadBytes(*g_station, g_file);
    if (outcome.kind != appdb::LoadOutcome::kLoaded) std::abort();
    const std::string json = appdb::ListAsJson();
    benchmark::DoNotOptimize(json.data());
    state.PauseTiming();
    if (json != g_json) std::abort();
    pc::ResetProgramState();
    state.ResumeTiming();
  }
}

void BM_Load(benchmark::State& state) {
  boot();
  for (auto _ : state) {
    pc::ResetProgramState();
    std::string error;
    if (!appdb::ListFromJson(g_json, error)) std::abort();
    std::vector<uint8_t> written;
    if (!appdb::WrittenBytes(*g_station, written)) std::abort();
    state.PauseTiming();
    if (written != g_file) std::abort();
    pc::ResetProgramState();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double loader = reporter.time("BM_Loader");
  int status = 0;
  for (const char* name : {"BM_Dump", "BM_Load"}) {
    const double t = reporter.time(name);
    if (loader <= 0 || t <= 0) continue;
    const double ratio = t / loader;
    std::printf("%s/loader: %.2f (target at most 3) %s\n", name + 3, ratio,
                ratio <= 3 ? "met" : "MISSED");
    if (ratio > 3) status = 1;
  }
  g_station.reset();
  return status;
}
