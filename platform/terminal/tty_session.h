// The controlling terminal while a screen is live on it: its modes, each
// switched on with its undo, and the signals that must not leave it in
// those modes.
//
// Leaving undoes every mode in reverse order, on every way out: End() on a
// normal end, an atexit hook for exit() from anywhere, and signal handlers
// for SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE and the crash signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT), which restore the terminal with
// async-signal-safe calls only and then let the signal end the process as
// it would have. SIGTSTP restores the terminal before the process stops
// and takes the modes up again when it goes on; SIGWINCH and SIGCONT only
// note an event and wake the input wait through a self-pipe.
#pragma once

#include <string_view>

namespace pc::tty {

// The controlling terminal opened for reading and writing; -1 when the
// process has none.
int OpenControllingTerminal();
// True when fd is the process's controlling terminal.
bool IsControllingTerminal(int fd);
// The terminal's size; false when it cannot be asked.
bool QuerySize(int fd, int* rows, int* cols);
// Writes all of bytes (retrying short writes and interruptions).
bool WriteAll(int fd, std::string_view bytes);

enum Event : unsigned {
  kResized = 1,    // SIGWINCH
  kContinued = 2,  // the process went on after a stop: the screen may be anything
};

// Puts terminal fd into the live-screen modes: input byte by byte, no echo,
// Enter as 13 (no CR translation), no signal keys (Ctrl-C, Ctrl-Z, Ctrl-S
// arrive as keys), and installs the handlers. One session at a time per
// process. False when fd's modes cannot be read or set.
bool Begin(int fd);
bool Active();
// Bytes that undo a mode the caller switched on by writing to the
// terminal (for example "show the cursor again"); they are written when
// the session ends, the latest first.
void PushUndo(std::string_view bytes);
// Bytes written first when the session ends (where the cursor goes and
// the plain attributes); replaced on every frame. At most 64 bytes.
void SetLeaveBytes(std::string_view bytes);
// Undoes everything in reverse order and restores the previous signal
// handlers. Idempotent.
void End();

// Read end of the self-pipe: readable when an event is waiting.
int WakeFd();
// The events that arrived since the last call (bits of Event).
unsigned TakeEvents();
// True when an event waits to be taken; no system call.
bool EventsPending();

}  // namespace pc::tty
