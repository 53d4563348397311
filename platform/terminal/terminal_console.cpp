#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The smallest terminal the screen is shown on: 80 x 24 gets a view of
// 24 of the 25 rows.
constexpr int kFewestRows = kScreenRows - 1;
constexpr size_t kRowBytes = kScreenColumns * 2;

// Words laid out in lines of at most width characters (a longer word is
// cut only where it has to be).
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  const auto w = static_cast<size_t>(width < 1 ? 1 : width);
  while (i < text.size()) {
    const size_t end = std::min(text.find(' ', i), text.size());
    std::string word = text.substr(i, end - i);
    i = end + 1;
    while (word.size() > w) {
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      lines.push_back(word.substr(0, w));
      word.erase(0, w);
    }
    if (!line.empty() && line.size() + 1 + word.size() > w)
      lines.push_back(std::move(line)), line.clear();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The terminal cleared, the message in its middle, wrapped at words.
std::string TooSmallMessage(int rows, int cols) {
  const std::string text = "This program needs a terminal of at least " +
                           std::to_string(kScreenColumns) + " x " + std::to_string(kFewestRows) +
                           " characters; this one is " + std::to_string(cols) + " x " +
                           std::to_string(rows) + ". Enlarge the window to go on.";
  const std::vector<std::string> lines = WrapWords(text, cols);
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  for (size_t k = 0; k < lines.size() && top + static_cast<int>(k) < rows; ++k) {
    const int col = std::max(0, (cols - static_cast<int>(lines[k].size())) / 2);
    out += "\x1b[" + std::to_string(top + static_cast<int>(k) + 1) + ";" + std::to_string(col + 1) +
           "H" + lines[k];
  }
  return out;
}

// What the terminal is left with when the program ends while the message
// shows: an empty terminal, the cursor at the top.
constexpr const char* kLeaveEmpty = "\x1b[0m\x1b[H\x1b[2J\x1b[?25h";

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(Machine& m,
                                                       const std::vector<uint16_t>* script,
                                                       std::string dump_path,
                                                       std::string* refused) {
  const int fd = tty::OpenControllingTerminal();
  if (fd < 0) return nullptr;
  const TerminalCaps caps = TerminalCapsFromEnvironment();
  if (!caps.usable) {
    // Refused before anything is written to the terminal.
    ::close(fd);
    *refused = "workstation: " + caps.why_unusable;
    return nullptr;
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

void TerminalConsole::ChooseView(const uint8_t* cells, const CursorState& cursor) {
  // Rows 1-23 show in both views; the view moves only for row 0 or 24:
  // to the cursor's row when the cursor is there, else to the one of the
  // two that changed since the last frame.
  bool top_changed = false, bottom_changed = false;
  if (seen_valid_) {
    top_changed = std::memcmp(cells, seen_.data(), kRowBytes) != 0;
    const size_t last = kRowBytes * (kScreenRows - 1);
    bottom_changed = std::memcmp(cells + last, seen_.data() + last, kRowBytes) != 0;
  }
  std::memcpy(seen_.data(), cells, seen_.size());
  seen_valid_ = true;
  if (cursor.shown && cursor.row == 0) {
    view_top_ = 0;
  } else if (cursor.shown && cursor.row == kScreenRows - 1) {
    view_top_ = 1;
  } else if (top_changed != bottom_changed) {
    view_top_ = bottom_changed ? 1 : 0;
  }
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
  if (rows_ < kFewestRows || cols_ < kScreenColumns) {
    if (!too_small_shown_) {
      tty::WriteAll(fd_, TooSmallMessage(rows_, cols_));
      tty::SetLeaveBytes(kLeaveEmpty);
      leave_cursor_ = CursorState{-1, -1, false};
      too_small_shown_ = true;
      renderer_.Invalidate();
      seen_valid_ = false;
    }
    return;
  }
  const uint8_t* cells = mem.Raw(PhysicalMake(VideoSegment(mem), 0));
  const int view_rows = rows_ >= kScreenRows ? kScreenRows : kFewestRows;
  if (view_rows < kScreenRows) {
    const int before = view_top_;
    ChooseView(cells, cursor);
    // The diff against the last frame redraws the rows that differ.
    if (view_top_ != before) leave_cursor_ = CursorState{-1, -1, false};
  } else {
    view_top_ = 0;
  }
  ScreenFrame frame;
  frame.cells = cells + static_cast<size_t>(view_top_) * kRowBytes;
  frame.rows = view_rows;
  frame.cursor = cursor;
  frame.cursor.row -= view_top_;
  if (frame.cursor.row < 0 || frame.cursor.row >= view_rows) frame.cursor.shown = false;
  frame.monochrome = MonochromeAttributes(mem);
  frame_.clear();
  renderer_.Render(frame, &frame_);
  if (!frame_.empty()) {
    tty::WriteAll(fd_, frame_);
    NoteActivity();
  }
  if (cursor.row != leave_cursor_.row || cursor.col != leave_cursor_.col) {
    tty::SetLeaveBytes(LeaveBytesNow(cursor));
    leave_cursor_ = cursor;
  }
}

std::string TerminalConsole::LeaveBytesNow(const CursorState& cursor) const {
  if (too_small_shown_) return kLeaveEmpty;
  const int view_rows = rows_ >= kScreenRows ? kScreenRows : kFewestRows;
  CursorState c = cursor;
  if (c.row < kScreenRows) c.row -= view_top_;
  return renderer_.ExitAcs() + Renderer::LeaveBytes(c, view_rows);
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
    if (cursor.row >= kScreenRows && !below_screen_.empty() && !too_small_shown_) {
      // The program ends with text below the screen (a fatal message
      // written while the cursor was parked): it follows the screen.
      std::string out = LeaveBytesNow(cursor);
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
      tty::SetLeaveBytes(LeaveBytesNow(cursor));
    }
    tty::End();
    live_ = false;
  }
  WriteDump();
}

}  // namespace pc
