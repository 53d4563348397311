// The C runtime's temporary file: one file that must not outlive the
// program if it ends before the file is finished. crt::exit removes it
// through DOS; a signal that ends the process removes it on the host, with
// async-signal-safe calls only, before the signal goes on to what it would
// have done (the terminal's own handler, or the default action).
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/crt.h"
#include "platform/dos/dos.h"

namespace crt {

namespace {

// The signals whose default action ends the process and that a program
// can catch.
constexpr std::array<int, 11> kEndingSignals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,
                                                SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                                                SIGXCPU, SIGXFSZ, SIGABRT};

// Plain static storage, reached from the signal handler.
char g_host_path[4096];
volatile sig_atomic_t g_armed = 0;
struct sigaction g_previous[kEndingSignals.size()];
std::string g_dos_path;

void OnEndingSignal(int sig) {
  size_t i = 0;
  while (i < kEndingSignals.size() && kEndingSignals[i] != sig) ++i;
  if (i == kEndingSignals.size()) return;
  const struct sigaction& previous = g_previous[i];
  // A signal the process ignored before goes on being ignored: nothing ends.
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) return;
  if (g_armed) {
    g_armed = 0;
    ::unlink(g_host_path);
  }
  ::sigaction(sig, &previous, nullptr);
  ::raise(sig);  // delivered as before once this handler returns
}

// The host file a DOS path stands for; false when it has none.
bool HostPathOf(const char* dos_path, std::string& host) {
  pc::Dos* dos = pc::CurrentDos();
  if (dos == nullptr) return false;
  pc::dos::DosName name;
  if (dos->Canonicalize(dos_path, name) != pc::dos::kOk) return false;
  pc::dos::Drive* drive = dos->drive(name.drive);
  return drive != nullptr && drive->HostPath(name, host) == pc::dos::kOk;
}

}  // namespace

void mark_temporary(const char* path) {
  unmark_temporary();
  if (path == nullptr) return;
  g_dos_path = path;
  std::string host;
  if (HostPathOf(path, host) && host.size() < sizeof g_host_path) {
    std::memcpy(g_host_path, host.c_str(), host.size() + 1);
    g_armed = 1;
  }
  struct sigaction ours;
  std::memset(&ours, 0, sizeof ours);
  sigemptyset(&ours.sa_mask);
  ours.sa_handler = OnEndingSignal;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &ours, &g_previous[i]);
  }
}

void unmark_temporary() {
  if (g_dos_path.empty()) return;
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  g_armed = 0;
  g_dos_path.clear();
}

void remove_marked_temporary() {
  if (g_dos_path.empty()) return;
  const std::string path = g_dos_path;
  unmark_temporary();
  remove(path.c_str());
}

}  // namespace crt
