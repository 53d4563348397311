/*
 * Drives a private tmux server through shell commands. Calls to the server pass through Command,
 * which selects it by socket_. Start must come before anything that addresses session main, and
 * WaitFor polls Capture because the program in the pane runs at its own pace.
 */
#include "tests/support/tmux_session.h"

#include "tests/support/shell.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace testing_ws {

// Process id and clock make the name unique. dir_ is built from socket_, so socket_ must stay
// declared first.
TmuxSession::TmuxSession()
    : socket_("appmgr_" + std::to_string(::getpid()) + "_" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())),
      dir_(std::filesystem::temp_directory_path() / socket_) {
  std::filesystem::create_directories(dir_);
}

TmuxSession::~TmuxSession() {
  Command("kill-server");
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool TmuxSession::Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// The arguments reach the shell as given, so callers quote them. Error output is dropped, and a
// failed command often shows only as an empty result.
std::string TmuxSession::Command(const std::string& args) const {
  return ShellOutput("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

// The inner quoting makes the command one word for sh -c, the outer one makes the whole line one
// word for tmux.
void TmuxSession::Start(const std::string& command, int cols, int rows) {
  Command("-u new-session -d -s main -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
          " " + ShellQuote("exec env LC_ALL= LANG=C.UTF-8 sh -c " + ShellQuote(command)));
}

std::string TmuxSession::Display(const std::string& format) const {
  std::string out = Command("display-message -p -t main " + ShellQuote(format));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  return out;
}

std::string TmuxSession::Capture() const { return Command("capture-pane -p -t main"); }
std::string TmuxSession::CaptureWithEscapes() const {
  return Command("capture-pane -p -e -N -t main");
}
void TmuxSession::Keys(const std::string& keys) const { Command("send-keys -t main " + keys); }
// With -l, "Enter" is typed as five letters instead of pressing the key.
void TmuxSession::Type(const std::string& text) const {
  Command("send-keys -t main -l " + ShellQuote(text));
}

bool TmuxSession::WaitFor(const std::string& text) const {
  for (int i = 0; i < 1000; ++i) {
    if (Capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace testing_ws
