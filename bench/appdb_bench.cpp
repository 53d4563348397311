// appdb's dump and load of a database of 32,767 applications against the
// loader's own time on the same file, in the same run. Every file is in
// appdb's own scratch folder (the host's temporary directory).
//
// - Loader (the floor): load_database reading the file into the list.
// - Dump: what `appdb dump FILE -o OUT` does once its workstation is up,
//   but for making OUT reach the disc: FILE read from the host, handed to
//   the loader (written to appdb's drive and loaded), the JSON text made,
//   and that text written to OUT with one write, without fsync.
// - Load: what `appdb load JSON -o FILE` does once its workstation is up,
//   but for making FILE reach the disc: JSON read from the host, read into
//   the list (the schema's rules checked as it goes), the bytes
//   write_database writes made from the list, and those bytes written to
//   FILE with one write, without fsync.
// Targets: Dump and Load each within 3 times the loader. The buffers the
// file and the text are read into, and the one the bytes are made in, are
// kept from run to run, as the loader's storage is (the list's records
// come back from the heap the last run gave back): in a fresh process both
// sides would pay for fresh pages. The heap is set up as appdb's main sets
// it up (PrepareProgramHeap, as the DOS programs' start does too).
//
// What the two figures leave out is timed on its own and printed beside
// them, without a target:
// - SafeWrite: the crash-safe write both commands end with (a fresh file,
//   its fsync, the rename over the old one, the directory's fsync), of the
//   database's bytes and of the JSON text, against its floors, one write of
//   the same bytes to a file without and with fsync.
// - DumpCommand, LoadCommand: the whole command as it runs in-process
//   (appdb::Dump, appdb::Load): its workstation's boot, the work above and
//   the crash-safe write.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include "bench/bench_targets.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "platform/program_state.h"
#include "platform/workstation/heap.h"
#include "tools/appdb/commands.h"
#include "tools/appdb/io.h"
#include "tools/appdb/json_form.h"
#include "tools/appdb/station.h"

namespace {

constexpr int kApplications = 32767;

char* text(const std::string& s) { return dup_text(s.c_str()); }

std::unique_ptr<appdb::Station> g_station;
std::vector<uint8_t> g_file;
std::string g_json;
std::string g_file_path;  // the database on the host
std::string g_json_path;  // its JSON on the host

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

std::string_view view(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string host_path(const std::string& name) { return g_station->scratch() + "/" + name; }

// One write of bytes to a new file at path, with or without its fsync.
// The file of an earlier write is removed first, outside the timing:
// emptying a file that is still being written back would wait for the
// disc, which is the crash-safe write's part (SafeWrite replaces a file).
void one_write(benchmark::State& state, const std::string& path, std::string_view bytes,
               bool sync) {
  state.PauseTiming();
  ::unlink(path.c_str());
  state.ResumeTiming();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w <= 0) std::abort();
    done += static_cast<size_t>(w);
  }
  if (sync && ::fsync(fd) != 0) std::abort();
  if (::close(fd) != 0) std::abort();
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
  g_file_path = host_path("BENCH.DAT");
  g_json_path = host_path("BENCH.JSON");
  if (!g_station->WriteFile("BENCH.JSON", std::vector<uint8_t>(g_json.begin(), g_json.end()))) {
    std::abort();
  }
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
  const std::string out = host_path("OUT.JSON");
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    std::string error;
    if (!appdb::ReadInput(g_file_path, bytes, error)) std::abort();
    const appdb::LoadOutcome outcome = appdb::LoadBytes(*g_station, bytes);
    if (outcome.kind != appdb::LoadOutcome::kLoaded) std::abort();
    const std::string json = appdb::ListAsJson();
    one_write(state, out, json, false);
    state.PauseTiming();
    if (json != g_json) std::abort();
    // appdb's drive is a fresh folder for each run of the command: the file
    // it hands to the loader is a new one each time here too.
    ::unlink(host_path("DB.DAT").c_str());
    pc::ResetProgramState();
    state.ResumeTiming();
  }
}

void BM_Load(benchmark::State& state) {
  boot();
  const std::string out = host_path("OUT.DAT");
  std::vector<uint8_t> text;
  std::vector<uint8_t> written;
  for (auto _ : state) {
    std::string error;
    if (!appdb::ReadInput(g_json_path, text, error)) std::abort();
    if (appdb::DatabaseFromJson(*g_station, view(text), g_json_path, written) != appdb::kDone) {
      std::abort();
    }
    one_write(state, out, view(written), false);
    state.PauseTiming();
    if (written != g_file) std::abort();
    pc::ResetProgramState();
    state.ResumeTiming();
  }
}

// The bytes each write below writes: 0 the database, 1 its JSON.
std::string_view written_bytes(const benchmark::State& state) {
  return state.range(0) == 0 ? view(g_file) : std::string_view(g_json);
}

void BM_WriteFloor(benchmark::State& state) {
  boot();
  const std::string out = host_path("FLOOR.OUT");
  for (auto _ : state) one_write(state, out, written_bytes(state), false);
}

void BM_WriteSyncFloor(benchmark::State& state) {
  boot();
  const std::string out = host_path("FLOOR.OUT");
  for (auto _ : state) one_write(state, out, written_bytes(state), true);
}

void BM_SafeWrite(benchmark::State& state) {
  boot();
  const std::string out = host_path("SAFE.OUT");
  for (auto _ : state) {
    std::string error;
    if (!appdb::WriteOutput(out, written_bytes(state), error)) std::abort();
  }
}

// A whole command, in-process, as appdb's main runs it.
void run_command(benchmark::State& state, int (*command)(const tools::ParsedCommandLine&),
                 const std::string& operand, const std::string& output) {
  boot();
  tools::ParsedCommandLine cl;
  cl.operands = {operand};
  cl.options["output"] = output;
  for (auto _ : state) {
    if (command(cl) != appdb::kDone) std::abort();
  }
}

void BM_DumpCommand(benchmark::State& state) {
  run_command(state, appdb::Dump, g_file_path, host_path("CMD.JSON"));
}

void BM_LoadCommand(benchmark::State& state) {
  run_command(state, appdb::Load, g_json_path, host_path("CMD.DAT"));
}

BENCHMARK(BM_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSyncFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCommand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As appdb's own main does, and as appmenu's and appadmin's start does
  // before their loader runs.
  pc::PrepareProgramHeap();
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double loader = reporter.time("BM_Loader");
  Targets targets;
  for (const char* name : {"BM_Dump", "BM_Load"}) {
    const double t = reporter.time(name);
    targets.RatioAtMost(std::string(name + 3) + " (one write, no fsync) / loader", t > 0 ? t : -1,
                        loader, 3);
  }
  // Figures without a target: what the two above leave out.
  std::printf("\nNot in the figures above (no target):\n");
  for (const char* arg : {"0", "1"}) {
    const double safe = reporter.time(std::string("BM_SafeWrite/") + arg);
    const double once = reporter.time(std::string("BM_WriteFloor/") + arg);
    const double synced = reporter.time(std::string("BM_WriteSyncFloor/") + arg);
    if (safe <= 0 || once <= 0 || synced <= 0) continue;
    std::printf(
        "  crash-safe write of the %s (%zu bytes): %.3f ms; one write %.3f ms, with fsync %.3f "
        "ms; crash-safe / one write with fsync %.2f\n",
        arg[0] == '0' ? "database" : "JSON", arg[0] == '0' ? g_file.size() : g_json.size(), safe,
        once, synced, safe / synced);
  }
  for (const char* name : {"BM_DumpCommand", "BM_LoadCommand"}) {
    const double t = reporter.time(name);
    if (t > 0 && loader > 0) {
      std::printf("  %s (boot and crash-safe write included): %.3f ms, %.2f times the loader\n",
                  name + 3, t, t / loader);
    }
  }
  g_station.reset();
  return targets.status();
}
