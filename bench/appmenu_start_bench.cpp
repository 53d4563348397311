// appmenu from its start to the first complete frame of its pick list,
// headless, on the demo workstation with a database of 30,000
// applications. The program runs as a whole, from fork and exec to its
// end where it would wait for the first key (the first frame is complete
// then), so the figure is an upper bound of the time to the first frame.
// Against its floor in the same run: the parse floor of the same database
// file (bench_database.h). Target: at most 2.5 times the floor. Reports
// the program's peak memory too.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_database.h"
#include "bench/bench_targets.h"
#include "database/app_list.h"
#include "platform/exit_status.h"
#include "platform/workstation.h"

namespace {

namespace fs = std::filesystem;

constexpr int kApplications = 30000;

fs::path g_demo;

char* text(const std::string& s) { return dup_text(s.c_str()); }

// A copy of the demo workstation whose database holds kApplications
// applications: general scripts and CD applications on the demo's discs.
void prepare() {
  if (!g_demo.empty()) return;
  g_demo = fs::temp_directory_path() / ("appmgr-bench-demo-" + std::to_string(::getpid()));
  fs::remove_all(g_demo);
  fs::copy(fs::path(APPMGR_SOURCE_DIR) / "examples" / "demo", g_demo, fs::copy_options::recursive);
  pc::BootConfig config;
  config.description_path = (g_demo / "workstation.toml").string();
  config.use_state = false;
  config.console.headless = true;
  {
    std::unique_ptr<pc::Workstation> ws = pc::Workstation::Boot(config);
    char name[40];
    for (int i = 0; i < kApplications; ++i) {
      auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
      std::snprintf(name, sizeof name, "Application %05d", i);
      a->name = text(name);
      if (i % 4 == 0) {
        a->entry_count = 1;
        a->volumes = static_cast<vol_entry*>(alloc_or_die(1, sizeof(vol_entry)));
        a->volumes[0].ref_flags = VOL_BY_NAME;
        a->volumes[0].ref_value.text = text("ENCYC_94");
      }
      a->script = text("cd \\app\nrun\n");
      a->note = text("A note that users see under the menu                ");
      insert_app(a);
    }
    if (write_database("C:\\APPLFILE.DAT") != 1) std::abort();
    while (app_list != nullptr) remove_app(app_list);
    app_count = 0;
  }
}

void BM_AppmenuToFirstPickListFrame(benchmark::State& state) {
  prepare();
  const std::string program = std::string(APPMGR_BUILD_DIR) + "/workstn/utils/manager/appmenu";
  const std::string description = (g_demo / "workstation.toml").string();
  long peak_kib = 0;
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("WORKSTATION_FILE", description.c_str(), 1);
      ::setenv("WORKSTATION_HEADLESS", "1", 1);
      ::setenv("WORKSTATION_KEYS", "", 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(program.c_str(), program.c_str(), "/S", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // The keys ran out at the first wait, with the pick list shown.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != pc::exit_status::kKeyScript) {
      state.SkipWithError("appmenu did not reach its pick list");
      break;
    }
    if (usage.ru_maxrss > peak_kib) peak_kib = usage.ru_maxrss;
  }
  state.counters["peak_memory_KiB"] = static_cast<double>(peak_kib);
  state.counters["applications"] = kApplications;
}

void BM_ParseFloor(benchmark::State& state) {
  prepare();
  bench::ParseFloor floor;
  for (auto _ : state) {
    floor.Load((g_demo / "c" / "APPLFILE.DAT").string());
    state.PauseTiming();
    if (app_count != kApplications) std::abort();
    bench::FreeList();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_AppmenuToFirstPickListFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Targets targets;
  targets.RatioAtMost("first frame (ms)", reporter.time("BM_AppmenuToFirstPickListFrame"),
                      reporter.time("BM_ParseFloor"), 2.5);
  if (!g_demo.empty()) fs::remove_all(g_demo);
  return targets.status();
}
