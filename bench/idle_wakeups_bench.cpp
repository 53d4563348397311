// Idle means asleep: appmenu waiting for a key in its pick list, on a
// pseudo-terminal, should sleep in the kernel. The count is the process's
// context switches (voluntary and not) over a few seconds while nothing
// happens, per second; the floor is the same count for a process blocked
// in read() on a terminal of its own, measured in the same run. Target: at
// most 5 wake-ups a second.
//
// Runs the demo workstation (examples/demo) from a scratch copy. Usage:
// idle_wakeups_bench [SECONDS [APPMENU]] (APPMENU: another build's program,
// for a before-and-after figure)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetPerSecond = 5.0;

// Voluntary plus involuntary context switches of pid so far.
long Switches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long total = 0;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      total += std::atol(line.c_str() + line.find(':') + 1);
    }
  }
  return total;
}

// Reads and drops what the child writes, for seconds.
void Drain(int master, double seconds) {
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  char buf[4096];
  while (Clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0 && ::read(master, buf, sizeof buf) <= 0) return;
  }
}

struct Child {
  pid_t pid = -1;
  int master = -1;
};

// Starts argv on a new 80 x 25 pseudo-terminal with env added.
Child Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& dir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  Child c;
  c.pid = ::forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return c;
}

// Wake-ups a second of a child left alone for seconds after settle.
double WakeupsPerSecond(const Child& c, double settle, double seconds) {
  Drain(c.master, settle);
  const long before = Switches(c.pid);
  const Clock::time_point t0 = Clock::now();
  Drain(c.master, seconds);
  const long after = Switches(c.pid);
  const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
  return static_cast<double>(after - before) / elapsed;
}

void Stop(const Child& c, const char* keys) {
  if (keys != nullptr) {
    [[maybe_unused]] const ssize_t w =
        ::write(c.master, keys, std::char_traits<char>::length(keys));
    Drain(c.master, 0.5);
  }
  ::kill(c.pid, SIGTERM);
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  ::close(c.master);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  const fs::path dir = fs::temp_directory_path() / ("idle-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(std::string(APPMGR_SOURCE_DIR) + "/examples/demo", dir, fs::copy_options::recursive);
  const std::string appmenu =
      argc > 2 ? argv[2] : std::string(APPMGR_BUILD_DIR) + "/workstn/utils/manager/appmenu";

  // The floor: a process asleep in read() on its terminal.
  const Child floor = Start({"/bin/sh", "-c", "read x"}, {}, dir);
  const double floor_rate = WakeupsPerSecond(floor, 0.5, seconds);
  Stop(floor, nullptr);

  const Child menu = Start({appmenu, "/S"},
                           {"TERM=xterm-256color", "LANG=C.UTF-8",
                            "WORKSTATION_FILE=" + (dir / "workstation.toml").string()},
                           dir);
  // Past the server search and the first frame, and past the first
  // seconds in which the keyboard wait grows to its longest.
  const double rate = WakeupsPerSecond(menu, 2.0, seconds);
  Stop(menu, "\x1b");
  fs::remove_all(dir);

  std::printf(
      "idle wake-ups over %.1f s: appmenu in its pick list %.1f/s, floor (read on a "
      "terminal) %.1f/s\n",
      seconds, rate, floor_rate);
  const bool met = rate <= kTargetPerSecond;
  std::printf("target: at most %.0f wake-ups a second while idle: %s\n", kTargetPerSecond,
              met ? "met" : "missed");
  return met ? 0 : 1;
}
