/*
 * Switches a terminal to raw input and back, also when a signal or exit() ends the process. Begin
 * saves the old settings, installs the handlers and marks the session active; End and the fatal
 * handler clear that mark and call UndoModes to put the terminal back. The event handler sets bits
 * in g_events and writes to a pipe, which TakeEvents empties. All of them share one set of
 * globals.
 */
#include "platform/terminal/tty_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pc::tty {

namespace {

// Everything here is plain static storage so that signal handlers can
// reach it without allocating.
constexpr size_t kMaxUndo = 8;
constexpr size_t kUndoBytes = 32;
constexpr size_t kLeaveBytes = 64;

struct UndoBytes {
  char bytes[kUndoBytes];
  size_t length;
};

int g_fd = -1;
volatile sig_atomic_t g_active = 0;
struct termios g_saved;
struct termios g_raw;
UndoBytes g_undo[kMaxUndo];
size_t g_undo_count = 0;

// Two leave buffers: a frame fills the one not in use, then flips.
char g_leave[2][kLeaveBytes];
size_t g_leave_length[2] = {0, 0};
std::atomic<int> g_leave_current{0};

int g_pipe[2] = {-1, -1};
std::atomic<unsigned> g_events{0};

// SIGPIPE too: standard output into a pipe whose reader went away.
constexpr std::array<int, 11> kFatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGSEGV,
                                               SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr std::array<int, 3> kEventSignals = {SIGWINCH, SIGCONT, SIGTSTP};
struct sigaction g_old_fatal[kFatalSignals.size()];
struct sigaction g_old_event[kEventSignals.size()];
bool g_atexit_registered = false;

void RawWrite(const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(g_fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void UndoModes(int when) {
  // The leave bytes go out first, then the undo strings from the last pushed to the first (2, 1, 0
  // for three), and the saved settings come last.
  const int current = g_leave_current.load();
  RawWrite(g_leave[current], g_leave_length[current]);
  for (size_t i = g_undo_count; i-- > 0;) RawWrite(g_undo[i].bytes, g_undo[i].length);
  ::tcsetattr(g_fd, when, &g_saved);
}

void Wake() {
  if (g_pipe[1] >= 0) {
    const int saved_errno = errno;
    const char b = 1;
    // The pipe does not block: when it is full the write fails, but the reader is already due to
    // wake and the event is kept in g_events.
    [[maybe_unused]] const ssize_t w = ::write(g_pipe[1], &b, 1);
    errno = saved_errno;
  }
}

void OnFatalSignal(int sig) {
  if (g_active) {
    // Cleared before undoing, so a second signal arriving meanwhile does not undo again.
    g_active = 0;
    UndoModes(TCSANOW);
  }
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);  // delivered, with its default action, when this handler returns
}

void OnEventSignal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH) {
    g_events.fetch_or(kResized);
  } else if (sig == SIGTSTP) {
    // Give the terminal back before stopping, take it again after.
    if (g_active) UndoModes(TCSANOW);
    struct sigaction dfl, ours;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, &ours);
    // SIGTSTP is blocked while its handler runs. Without unblocking it, the stop would come only
    // after the handler returned, with the raw settings already back.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (g_active) ::tcsetattr(g_fd, TCSANOW, &g_raw);
    g_events.fetch_or(kContinued);
  } else if (sig == SIGCONT) {
    // This also covers a stop by SIGSTOP, which cannot be caught; the settings may have changed in
    // the meantime.
    if (g_active) ::tcsetattr(g_fd, TCSANOW, &g_raw);
    g_events.fetch_or(kContinued);
  }
  Wake();
  errno = saved_errno;
}

void InstallHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatalSignal;
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], &sa, &g_old_fatal[i]);
  }
  sa.sa_handler = OnEventSignal;
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kEventSignals.size(); ++i) {
    ::sigaction(kEventSignals[i], &sa, &g_old_event[i]);
  }
}

// Relies on InstallHandlers having run once: a second run would save our own handlers as the old
// ones. Begin's check of g_active prevents that.
void RestoreHandlers() {
  for (size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], &g_old_fatal[i], nullptr);
  }
  for (size_t i = 0; i < kEventSignals.size(); ++i) {
    ::sigaction(kEventSignals[i], &g_old_event[i], nullptr);
  }
}

}  // namespace

int OpenControllingTerminal() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

bool IsControllingTerminal(int fd) {
  // /dev/tty itself has a device number of its own, so the test is the
  // terminal's session: the controlling terminal's is the caller's.
  if (!::isatty(fd)) return false;
  const pid_t sid = ::tcgetsid(fd);
  return sid >= 0 && sid == ::getsid(0);
}

bool QuerySize(int fd, int* rows, int* cols) {
  struct winsize ws;
  // A size of zero counts as unknown, and rows and cols are then left alone.
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

// If write takes 4 of 10 bytes, the loop goes on with the other 6. On false, part of the bytes may
// already be out.
bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool Begin(int fd) {
  if (g_active) return false;
  if (::tcgetattr(fd, &g_saved) != 0) return false;
  g_raw = g_saved;
  g_raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK |
                                          BRKINT | PARMRK);
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  g_raw.c_cflag |= CS8;
  // A read waits for at least one byte, with no timeout.
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;
  g_fd = fd;
  g_undo_count = 0;
  g_leave_length[0] = g_leave_length[1] = 0;
  g_events.store(0);
  // Made once and kept for later sessions. If it fails, events are still recorded but WakeFd gives
  // -1.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
  InstallHandlers();
  if (!g_atexit_registered) {
    std::atexit([] { End(); });
    g_atexit_registered = true;
  }
  // Set before the modes change, so a fatal signal right after tcsetattr still restores the
  // terminal.
  g_active = 1;
  if (::tcsetattr(fd, TCSADRAIN, &g_raw) != 0) {
    g_active = 0;
    RestoreHandlers();
    return false;
  }
  return true;
}

bool Active() { return g_active != 0; }

void PushUndo(std::string_view bytes) {
  // A ninth entry or one over 32 bytes is a caller's error. abort() raises SIGABRT, whose handler
  // restores a live terminal first.
  if (g_undo_count >= kMaxUndo || bytes.size() > kUndoBytes) std::abort();
  std::memcpy(g_undo[g_undo_count].bytes, bytes.data(), bytes.size());
  g_undo[g_undo_count].length = bytes.size();
  ++g_undo_count;  // counted only once its bytes are in place
}

void SetLeaveBytes(std::string_view bytes) {
  // Fills the buffer not in use: with 0 current, buffer 1 is written and then made current. A
  // signal in between still finds buffer 0 whole.
  const int next = 1 - g_leave_current.load();
  const size_t n = bytes.size() < kLeaveBytes ? bytes.size() : kLeaveBytes;
  if (n > 0) std::memcpy(g_leave[next], bytes.data(), n);  // an empty view may have no data
  g_leave_length[next] = n;
  g_leave_current.store(next);
}

void End() {
  if (!g_active) return;
  g_active = 0;
  // Waits for pending output, unlike the signal handlers, which use TCSANOW.
  UndoModes(TCSADRAIN);
  RestoreHandlers();
}

int WakeFd() { return g_pipe[0]; }

unsigned TakeEvents() {
  // The pipe is emptied before the bits are taken. A signal in between costs at most one wake with
  // nothing to report; the other order could leave an event without a wake.
  if (g_pipe[0] >= 0) {
    char drain[64];
    while (::read(g_pipe[0], drain, sizeof drain) > 0) {
    }
  }
  return g_events.exchange(0);
}

bool EventsPending() { return g_events.load(std::memory_order_relaxed) != 0; }

}  // namespace pc::tty
