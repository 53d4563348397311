// A tmux server of a test's own (its own socket, killed at the end) with
// one detached 80x25 pane: a real terminal emulator that we did not write,
// for runs of the programs in a terminal.
#pragma once

#include <string>

namespace testing_ws {

class TmuxSession {
 public:
  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool Available();

  // Starts command (run by sh) in the pane.
  void Start(const std::string& command);
  // The pane's text; with escapes, its colours as SGR sequences too.
  std::string Capture() const;
  std::string CaptureWithEscapes() const;
  // tmux key names ("Down", "Enter", "F2"), and literal text.
  void Keys(const std::string& keys) const;
  void Type(const std::string& text) const;
  // Waits up to ten seconds for the pane to show text.
  bool WaitFor(const std::string& text) const;

  // A shell word for s.
  static std::string Quote(const std::string& s);

 private:
  std::string Run(const std::string& args) const;
  std::string socket_;
};

}  // namespace testing_ws
