#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/program.h"
#include "platform/terminal/consoles.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/terminfo_keys.h"
#include "platform/terminal/tty_session.h"

namespace pc {

namespace {

constexpr size_t kBelowScreenLimit = 4096;
// How old a frame may grow while time passes without a key being read.
constexpr std::chrono::milliseconds kFrameInterval{20};

std::string TooSmallMessage(int rows, int cols) {
  return "\x1b[0m\x1b[H\x1b[2J"
         "This program needs a terminal of at least " +
         std::to_string(kScreenColumns) + " x " + std::to_string(kScreenRows) +
         " characters;\r\nthis one is " + std::to_string(cols) + " x " + std::to_string(rows) +
         ".\r\nEnlarge the window to go on.\r\n";
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(Machine& m,
                                                       const std::vector<uint16_t>* script,
                                                       std::string dump_path) {
  const int fd = tty::OpenControllingTerminal();
  if (fd < 0) return nullptr;
  const TerminalCaps caps = TerminalCapsFromEnvironment();
  if (!caps.usable) {
    // Refused before anything is written to the terminal.
    ::close(fd);
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "workstation: the terminal type \"%s\" cannot place the cursor, so the "
                 "screen cannot be shown on it\n",
                 term != nullptr ? term : "");
    EndProgram(kTerminalUnusableStatus);
  }
  if (!tty::Begin(fd)) {
    ::close(fd);
    return nullptr;
  }
  KeySequenceTable table;
  if (script == nullptr) {
    const char* term = std::getenv("TERM");
    table = TerminfoKeys(term != nullptr ? term : "");
  }
  KeyFeed feed = script != nullptr ? KeyFeed(*script) : KeyFeed(fd, std::move(table));
  std::unique_ptr<TerminalConsole> console(
      new TerminalConsole(m, std::move(feed), std::move(dump_path), fd, caps));
  return console;
}

TerminalConsole::TerminalConsole(Machine& m, KeyFeed feed, std::string dump_path, int fd,
                                 const TerminalCaps& caps)
    : KeyedConsole(m, std::move(feed), std::move(dump_path)), fd_(fd), renderer_(caps) {
  stdout_is_terminal_ = tty::IsControllingTerminal(STDOUT_FILENO);
  // The renderer hides the cursor whenever the BIOS parks it, and may
  // leave the alternate character set on.
  tty::PushUndo("\x1b[?25h");
  if (!caps.exit_acs.empty() && caps.exit_acs.size() <= 32) tty::PushUndo(caps.exit_acs);
  tty::SetLeaveBytes(Renderer::LeaveBytes(ReadCursor(machine_.memory())));
  if (!tty::QuerySize(fd_, &rows_, &cols_)) rows_ = kScreenRows, cols_ = kScreenColumns;
  feed_.SetWake(tty::WakeFd(), [this] { Flush(); });
}

TerminalConsole::~TerminalConsole() {
  Restore();
  ::close(fd_);
}

void TerminalConsole::TimePasses() {
  NoteActivity();
  if (!live_) return;
  if (tty::EventsPending() || std::chrono::steady_clock::now() >= next_frame_) Flush();
}

void TerminalConsole::Flush() {
  if (!live_) return;
  next_frame_ = std::chrono::steady_clock::now() + kFrameInterval;
  const unsigned events = tty::TakeEvents();
  if (events != 0) {
    renderer_.Invalidate();
    too_small_shown_ = false;
    if ((events & tty::kResized) != 0) tty::QuerySize(fd_, &rows_, &cols_);
  }
  const Memory& mem = machine_.memory();
  const CursorState cursor = ReadCursor(mem);
  if (cursor.row < kScreenRows) below_screen_.clear();
  if (rows_ < kScreenRows || cols_ < kScreenColumns) {
    if (!too_small_shown_) {
      tty::WriteAll(fd_, TooSmallMessage(rows_, cols_));
      too_small_shown_ = true;
      renderer_.Invalidate();
    }
    return;
  }
  ScreenFrame frame;
  frame.cells = mem.Raw(PhysicalMake(VideoSegment(mem), 0));
  frame.cursor = cursor;
  frame.monochrome = MonochromeAttributes(mem);
  frame_.clear();
  renderer_.Render(frame, &frame_);
  if (!frame_.empty()) {
    tty::WriteAll(fd_, frame_);
    NoteActivity();
  }
  if (cursor.row != leave_cursor_.row || cursor.col != leave_cursor_.col) {
    tty::SetLeaveBytes(Renderer::LeaveBytes(cursor));
    leave_cursor_ = cursor;
  }
}

void TerminalConsole::Bell() {
  if (live_) tty::WriteAll(fd_, "\a");
}

void TerminalConsole::BelowScreen(uint8_t c) {
  if (below_screen_.size() < kBelowScreenLimit) below_screen_.push_back(static_cast<char>(c));
}

void TerminalConsole::Restore() {
  if (live_) {
    Flush();
    const CursorState cursor = ReadCursor(machine_.memory());
    if (cursor.row >= kScreenRows && !below_screen_.empty()) {
      // The program ends with text below the screen (a fatal message
      // written while the cursor was parked): it follows the screen.
      std::string out = renderer_.ExitAcs() + Renderer::LeaveBytes(cursor);
      for (const char c : below_screen_) {
        if (c == '\n') {
          out += "\r\n";
        } else if (c == '\t') {
          out += ' ';
        } else if (static_cast<uint8_t>(c) >= 0x20) {
          AppendCp437(out, static_cast<uint8_t>(c));
        }
      }
      tty::SetLeaveBytes({});
      tty::WriteAll(fd_, out);
    } else {
      tty::SetLeaveBytes(Renderer::LeaveBytes(cursor));
    }
    tty::End();
    live_ = false;
  }
  WriteDump();
}

}  // namespace pc
