// The two consoles behind platform/console.h: the real terminal, and the
// headless screen of tests and CI. Both take keys from a KeyFeed (a key
// script, or decoded bytes from the terminal or standard input) and hand
// them out a byte at a time as DOS function 07h does.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios/video.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "platform/terminal/key_feed.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_caps.h"

namespace pc {

// Exit status of a program that wanted a key when none would come again.
inline constexpr int kKeysRanOutStatus = exit_status::kKeyScript;
// Exit status when the terminal cannot show the screen.
inline constexpr int kTerminalUnusableStatus = exit_status::kTerminal;

// Shared by both consoles: the byte queue over the key feed and the end
// of the program when the keys run out.
class KeyedConsole : public Console {
 public:
  // Called with a message when no key will come again; the default
  // restores the console, prints the message on stderr and ends the
  // program with kKeysRanOutStatus. A handler must not return normally
  // (tests throw).
  using RanOutHandler = std::function<void(const std::string& message)>;
  void SetRanOutHandler(RanOutHandler handler) { ran_out_ = std::move(handler); }

  uint8_t ReadKeyByte() override;
  bool KeyByteReady() override;
  bool TakeKeyByteNow(uint8_t& byte) override;
  size_t KeysTaken() const override { return feed_.scripted() ? feed_.keys_taken() : 0; }

 protected:
  KeyedConsole(Machine& m, KeyFeed feed, std::string dump_path);
  // How long 0Bh first waits for a key before it says there is none; a
  // program that goes on polling and does nothing else waits longer each
  // time, up to kLongestReadyWaitMs, so that an idle program sleeps.
  virtual int ReadyWaitMs() const = 0;
  static constexpr int kLongestReadyWaitMs = 500;
  void WriteDump();
  [[noreturn]] void RanOut();
  // True while the screen cannot be shown (the terminal is too small):
  // keys then stay unread, so that nothing acts on a screen nobody sees.
  virtual bool ScreenHidden() const { return false; }
  // Something happened besides polling for a key (a frame was sent, time
  // passed): the next 0Bh waits briefly again.
  void NoteActivity() { idle_polls_ = 0; }

  Machine& machine_;
  KeyFeed feed_;

 private:
  bool TakeKey(int wait_ms);

  std::deque<uint8_t> bytes_;
  // 0Bh calls in a row that found no key with nothing else happening.
  unsigned idle_polls_ = 0;
  std::string dump_path_;
  RanOutHandler ran_out_;
};

// No terminal: the screen is video memory and nothing else.
class HeadlessConsole : public KeyedConsole {
 public:
  HeadlessConsole(Machine& m, KeyFeed feed, std::string dump_path = {});
  ~HeadlessConsole() override;

  void Flush() override {}
  void TimePasses() override { NoteActivity(); }
  void Bell() override { ++bells_; }
  bool StdoutToScreen() const override { return false; }
  void Restore() override;

  int bells() const { return bells_; }

 protected:
  int ReadyWaitMs() const override { return feed_.scripted() ? 0 : 10; }

 private:
  int bells_ = 0;
};

// The controlling terminal shows video memory.
class TerminalConsole : public KeyedConsole {
 public:
  // Opens the controlling terminal and switches it to the live-screen
  // modes; null when there is none, or when its type cannot place the
  // cursor (then with the reason in *refused, nothing written to it). Keys
  // come from script when it is not null, otherwise from the terminal.
  static std::unique_ptr<TerminalConsole> Open(Machine& m, const std::vector<uint16_t>* script,
                                               std::string dump_path, std::string* refused);
  ~TerminalConsole() override;

  void Flush() override;
  void TimePasses() override;
  void Bell() override;
  void BelowScreen(uint8_t c) override;
  bool StdoutToScreen() const override { return live_ && stdout_is_terminal_; }
  void Restore() override;

  bool live() const { return live_; }

 protected:
  bool ScreenHidden() const override { return live_ && too_small_shown_; }

  int ReadyWaitMs() const override { return feed_.scripted() ? 0 : 10; }

 private:
  // On a terminal of 24 rows: which 24 of the 25 rows to show.
  void ChooseView(const uint8_t* cells, const CursorState& cursor);
  // The leave bytes for the terminal as it is now.
  std::string LeaveBytesNow(const CursorState& cursor) const;

  TerminalConsole(Machine& m, KeyFeed feed, std::string dump_path, int fd,
                  const TerminalCaps& caps);

  int fd_;
  bool live_ = true;
  bool stdout_is_terminal_ = false;
  int rows_ = 25, cols_ = 80;
  bool too_small_shown_ = false;
  Renderer renderer_;
  std::chrono::steady_clock::time_point next_frame_{};
  // The view of a 24-row terminal: the first screen row shown (0 or 1),
  // and the screen as the last frame saw it, to tell which rows changed.
  int view_top_ = 0;
  std::array<uint8_t, kScreenCells * 2> seen_{};
  bool seen_valid_ = false;
  CursorState leave_cursor_{-1, -1, false};
  std::string frame_;
  // What the teletype wrote below the last row since the cursor was last
  // seen on the screen (CP437), at most kBelowScreenLimit bytes.
  std::string below_screen_;
};

}  // namespace pc
