// A tmux server of a test's own (its own socket, killed at the end) with
// one detached pane, session "main", and a scratch directory that goes at
// the end too: a real terminal emulator that we did not write, for runs of
// the programs in a terminal.
#pragma once

#include <filesystem>
#include <string>

namespace testing_ws {

class TmuxSession {
 public:
  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool Available();

  // Starts command (run by sh) in a pane of cols x rows, in the C.UTF-8
  // locale unless the command sets its own.
  void Start(const std::string& command, int cols = 80, int rows = 25);
  // Any tmux command on this server, and what it printed.
  std::string Command(const std::string& args) const;
  // tmux's display-message of format for the pane, without its line end.
  std::string Display(const std::string& format) const;
  // The pane's text; with escapes, its colours as SGR sequences too.
  std::string Capture() const;
  std::string CaptureWithEscapes() const;
  // tmux key names ("Down", "Enter", "F2"), and literal text.
  void Keys(const std::string& keys) const;
  void Type(const std::string& text) const;
  // Waits up to ten seconds for the pane to show text.
  bool WaitFor(const std::string& text) const;

  // A scratch directory of this session's.
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::string socket_;
  std::filesystem::path dir_;
};

}  // namespace testing_ws
