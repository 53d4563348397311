// appmenu from its start to the last byte of its first complete pick-list
// frame, on the demo workstation with a database of 30,000 applications.
//
// The program runs as a whole on an 80 x 25 pseudo-terminal, as a user
// starts it: from fork and exec, through the boot, the discovery, the load,
// the filter and the rows, to the frame its terminal renderer writes before
// it waits for the first key. The figure is the time from the fork to the
// arrival of the last byte of that frame on the terminal (the program then
// writes nothing until a key comes: the end of the frame is the last byte
// before a quiet spell that follows the pick list's bytes). Escape then
// ends the program, untimed. Against its floor in the same run:
// the parse floor of the same database file (bench_database.h). Target: at
// most 2.5 times the floor.
//
// For comparison, the whole headless run that ends where the program would
// wait for the first key (fork to exit, the exit included), and the
// program's peak memory, are reported without a target. So is what the
// host charges a new process for that much memory: a child that writes
// one byte in each page of a fresh mapping of the program's peak size,
// offered for 2 MiB pages as the program's heap is, timed from the fork
// to its exit. On a host whose fresh pages are dear (a virtual machine
// that hands memory back and takes it again on first touch) it is most
// of what the first frame costs beyond the floor. And so is the parse
// floor itself in a new process (parse_floor_once: the heap set up as the
// program sets it up, the file parsed once, the end), timed from the fork
// to its exit, beside the headless run that also ends there.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
// The program's peak memory, from the headless runs.
long g_peak_kib = 0;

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

using Clock = std::chrono::steady_clock;

std::string Program() { return std::string(APPMGR_BUILD_DIR) + "/workstn/utils/manager/appmenu"; }

// Until the pick list's bytes have come the program may be quiet for as
// long as its load takes; once they have, the rest of its frame follows at
// once, and this long a quiet spell says the frame is complete (the
// program then waits for a key and writes nothing). The spell is kept
// short: a run that starts after the machine has idled a quarter of a
// second comes out several milliseconds slower than one that follows the
// last at once, as the floor's runs and the headless ones do.
constexpr int kQuietMs = 20;
// A run that shows no frame within this long has failed.
constexpr int kGiveUpMs = 10000;

enum class Got { kBytes, kQuiet, kClosed };

// Reads what comes on fd within wait_ms.
Got ReadSome(int fd, int wait_ms, std::string& into) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0) return Got::kQuiet;
  char buf[65536];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n <= 0) return Got::kClosed;
  into.append(buf, static_cast<size_t>(n));
  return Got::kBytes;
}

// One run of appmenu on a new pseudo-terminal: the seconds from the fork
// to the last byte of the first frame, or a negative value when no pick
// list came or the program did not end as Escape ends it.
double FirstFrameOnTerminal(std::string& error) {
  const std::string program = Program();
  const std::string description = (g_demo / "workstation.toml").string();
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    ::unsetenv("WORKSTATION_HEADLESS");
    ::unsetenv("WORKSTATION_KEYS");
    ::unsetenv("WORKSTATION_KEYS_FILE");
    ::unsetenv("WORKSTATION_SCREEN_DUMP");
    ::setenv("WORKSTATION_FILE", description.c_str(), 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::execl(program.c_str(), program.c_str(), "/S", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) {
    error = "no pseudo-terminal";
    return -1;
  }
  // The frame must be the pick list: its title and its first row.
  std::string out;
  const auto shows_pick_list = [&out] {
    return out.find(" Choose an Application to run ") != std::string::npos &&
           out.find("Application 00000") != std::string::npos;
  };
  Clock::time_point last = start;
  bool pick_list = false;
  Got got = Got::kBytes;
  while (got == Got::kBytes) {
    got = ReadSome(master, pick_list ? kQuietMs : kGiveUpMs, out);
    if (got == Got::kBytes) {
      last = Clock::now();
      pick_list = pick_list || shows_pick_list();
    }
  }
  const double seconds = std::chrono::duration<double>(last - start).count();
  // Escape ends the program (not in batch mode); a program that stays
  // on is ended by the bench.
  [[maybe_unused]] const ssize_t w = ::write(master, "\x1b", 1);
  int status = 0;
  const Clock::time_point asked = Clock::now();
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    std::string rest;
    if (ReadSome(master, 100, rest) == Got::kClosed ||
        Clock::now() - asked > std::chrono::milliseconds(kGiveUpMs)) {
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
  }
  ::close(master);
  if (!pick_list) {
    error = "appmenu showed no pick list on its terminal";
    return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "appmenu did not end with status 0 after Escape";
    return -1;
  }
  return seconds;
}

void BM_AppmenuFirstFrameOnTerminal(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    std::string error;
    const double seconds = FirstFrameOnTerminal(error);
    if (seconds < 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["applications"] = kApplications;
}

void BM_AppmenuHeadlessWholeRun(benchmark::State& state) {
  prepare();
  const std::string program = Program();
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
  g_peak_kib = std::max(g_peak_kib, peak_kib);
  state.counters["applications"] = kApplications;
}

// Runs child in a new process; true when it ended with status 0.
template <class Child>
bool ChildSucceeds(Child child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    child();
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_FreshMemoryOfThePeak(benchmark::State& state) {
  if (g_peak_kib <= 0) {
    state.SkipWithError("no peak memory measured");
    return;
  }
  const size_t bytes = static_cast<size_t>(g_peak_kib) * 1024;
  constexpr size_t kHugePage = size_t{2} << 20;
  for (auto _ : state) {
    const bool touched = ChildSucceeds([bytes] {
      void* map = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (map == MAP_FAILED) ::_exit(1);
      const auto start = (reinterpret_cast<uintptr_t>(map) + kHugePage - 1) & ~(kHugePage - 1);
      auto* p = reinterpret_cast<volatile char*>(start);
      ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
      for (size_t off = 0; off < bytes; off += 4096) p[off] = 1;
      ::_exit(0);
    });
    if (!touched) {
      state.SkipWithError("the child could not map its memory");
      break;
    }
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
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

void BM_ParseFloorInANewProcess(benchmark::State& state) {
  prepare();
  const std::string file = (g_demo / "c" / "APPLFILE.DAT").string();
  for (auto _ : state) {
    const bool parsed = ChildSucceeds([&file] {
      ::execl(APPMGR_PARSE_FLOOR_ONCE, APPMGR_PARSE_FLOOR_ONCE, file.c_str(),
              static_cast<char*>(nullptr));
    });
    if (!parsed) {
      state.SkipWithError("the parse in a new process failed");
      break;
    }
  }
}

BENCHMARK(BM_AppmenuFirstFrameOnTerminal)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AppmenuHeadlessWholeRun)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FreshMemoryOfThePeak)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseFloorInANewProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  Targets targets;
  targets.RatioAtMost("first frame on the terminal (ms)",
                      reporter.time("BM_AppmenuFirstFrameOnTerminal"),
                      reporter.time("BM_ParseFloor"), 2.5);
  const double whole = reporter.time("BM_AppmenuHeadlessWholeRun");
  const double floor = reporter.time("BM_ParseFloor");
  if (whole > 0 && floor > 0) {
    std::printf(
        "  headless run to the first key wait, exit included (ms): %.3f, %.2f of the "
        "floor (no target)\n",
        whole, whole / floor);
  }
  const double fresh = reporter.time("BM_FreshMemoryOfThePeak");
  if (fresh > 0 && floor > 0) {
    std::printf(
        "  a new process touching the program's peak memory, %.1f MiB, fresh (ms): %.3f, "
        "%.2f of the floor (no target)\n",
        static_cast<double>(g_peak_kib) / 1024, fresh, fresh / floor);
  }
  const double fresh_floor = reporter.time("BM_ParseFloorInANewProcess");
  if (fresh_floor > 0 && whole > 0) {
    std::printf(
        "  the parse floor in a new process, fork to exit (ms): %.3f; the headless run is "
        "%.2f of it (no target)\n",
        fresh_floor, whole / fresh_floor);
  }
  if (!g_demo.empty()) fs::remove_all(g_demo);
  return targets.status();
}
