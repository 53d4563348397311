// The screen side on a real terminal emulator that we did not write: tmux
// runs tools/screen_check in a detached pane, and what the pane shows
// (capture-pane with its colours) must be video memory cell for cell; the
// terminal's modes must come back after every way out; keys typed into
// the pane must arrive as PC key codes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/cp437.h"
#include "platform/terminal/screen_dump.h"
#include "tests/platform_screen/sgr_screen.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_ws::ShellOutput;
using testing_ws::ShellQuote;

using testing_ws::TmuxSession;

namespace fs = std::filesystem;
using screen_test::Describe;
using screen_test::Rendition;
using screen_test::SgrScreen;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits up to ten seconds for a file to appear.
bool WaitForFile(const fs::path& p) {
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

const std::string kTool = std::string(APPMGR_BUILD_DIR) + "/tools/screen_check";

#define SKIP_WITHOUT_TMUX()                                        \
  do {                                                             \
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing"; \
    ASSERT_TRUE(fs::exists(kTool)) << kTool;                       \
  } while (0)

// Compares the pane, cell by cell, with the screen video memory held.
void ExpectPaneShows(TmuxSession& tmux, const pc::TextScreen& want) {
  SgrScreen pane;
  pane.NewLineMeansCrLf(true);
  pane.Feed(tmux.CaptureWithEscapes());
  int mismatches = 0;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = want.Char(row, col), attr = want.Attr(row, col);
      bool invisible = false;
      const Rendition r = want.monochrome ? screen_test::ExpectedMono(attr, &invisible)
                                          : screen_test::ExpectedColour(attr);
      const char32_t glyph = invisible ? U' ' : pc::kCp437ToUnicode[ch];
      const auto& got = pane.At(row, col);
      // A blank shows no foreground: only its background must match.
      const bool blank = glyph == U' ' || glyph == 0xA0;
      const bool same =
          got.ch == glyph && (blank ? got.r.bg == r.bg && got.r.reverse == r.reverse : got.r == r);
      if (!same && ++mismatches <= 5) {
        ADD_FAILURE() << "cell " << row << "," << col << " char " << std::hex << int{ch} << " attr "
                      << int{attr} << std::dec << ": pane shows U+" << std::hex
                      << static_cast<uint32_t>(got.ch) << std::dec << " " << Describe(got.r)
                      << ", video memory wants U+" << std::hex << static_cast<uint32_t>(glyph)
                      << std::dec << " " << Describe(r);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  const std::string cursor = tmux.Display("#{cursor_flag} #{cursor_y} #{cursor_x}");
  if (want.cursor.shown) {
    EXPECT_EQ(cursor,
              "1 " + std::to_string(want.cursor.row) + " " + std::to_string(want.cursor.col));
  } else {
    EXPECT_EQ(cursor.substr(0, 1), "0") << cursor;
  }
}

pc::TextScreen ReadExpected(const fs::path& p) {
  pc::TextScreen s;
  std::string error;
  EXPECT_TRUE(pc::ParseScreenDump(ReadFile(p), &s, &error)) << error;
  return s;
}

TEST(TmuxTerminal, PaneShowsVideoMemoryAfterRandomChanges) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    unsigned seed;
    const char* display;
  } cases[] = {{11, "colour"},
               {12, "colour"},
               {13, "ega-colour"},
               {14, "monochrome"},
               {15, "ega-monochrome"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + " seed " + std::to_string(c.seed));
    TmuxSession tmux;
    const fs::path expect = tmux.dir() / "expect";
    tmux.Start(ShellQuote(kTool) + " random " + std::to_string(c.seed) + " 400 " +
               ShellQuote(expect.string()) + " " + c.display + "; sleep 30");
    ASSERT_TRUE(WaitForFile(expect));
    const pc::TextScreen want = ReadExpected(expect);
    EXPECT_EQ(want.monochrome, std::string(c.display).find("monochrome") != std::string::npos);
    // The last frame was written before the expectation; give tmux a
    // moment to take it in.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    ExpectPaneShows(tmux, want);
    tmux.Keys("q");
  }
}

TEST(TmuxTerminal, ModesComeBackOnEveryWayOut) {
  SKIP_WITHOUT_TMUX();
  struct Case {
    const char* how;     // what screen_check exit does
    const char* signal;  // sent from outside while it waits; null for none
    int status;          // as the shell reports it
    bool redirected;     // standard output to a file instead of the terminal
  } cases[] = {
      {"normal", nullptr, 0, false},       {"normal", nullptr, 0, true},
      {"error", nullptr, 1, false},        {"exit", nullptr, 3, false},
      {"crash", nullptr, 128 + 11, false}, {"bell", nullptr, 0, false},
      {"wait", "TERM", 128 + 15, false},   {"wait", "HUP", 128 + 1, false},
      {"wait", "INT", 128 + 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + (c.signal != nullptr ? std::string(" SIG") + c.signal : "") +
                 (c.redirected ? " redirected" : ""));
    TmuxSession tmux;
    const std::string d = tmux.dir().string();
    tmux.Start("cd " + ShellQuote(d) + "; stty -g > before; " + ShellQuote(kTool) + " exit " +
               c.how + " ready" + (c.redirected ? " > stdout.txt" : "") +
               "; echo $? > status.part; mv status.part status; stty -g > after; sleep 30");
    ASSERT_TRUE(WaitForFile(tmux.dir() / "ready"));
    if (c.signal != nullptr) {
      // While the screen is live the terminal is in its own modes and the
      // cursor hidden, so that coming back is not a given.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string tty = tmux.Display("#{pane_tty}");
      EXPECT_NE(ShellOutput("stty -g < " + ShellQuote(tty)), ReadFile(tmux.dir() / "before"));
      EXPECT_EQ(tmux.Display("#{cursor_flag}"), "0");
      const std::string ready = ReadFile(tmux.dir() / "ready");
      const std::string pid = ready.substr(0, ready.find('\n'));
      ASSERT_EQ(std::system(("kill -" + std::string(c.signal) + " " + pid).c_str()), 0);
    }
    ASSERT_TRUE(WaitForFile(tmux.dir() / "status"));
    ASSERT_TRUE(WaitForFile(tmux.dir() / "after"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(std::stoi(ReadFile(tmux.dir() / "status")), c.status);
    EXPECT_NE(ReadFile(tmux.dir() / "ready").find(c.redirected ? "screen 0" : "screen 1"),
              std::string::npos)
        << "standard output goes to the screen only when it is the terminal";
    EXPECT_EQ(tmux.Display("#{window_bell_flag}"), std::string(c.how) == "bell" ? "1" : "0");
    EXPECT_EQ(ReadFile(tmux.dir() / "after"), ReadFile(tmux.dir() / "before"));
    EXPECT_EQ(tmux.Display("#{cursor_flag} #{alternate_on}"), "1 0")
        << "cursor shown again, no alternate screen";
    // The program's last screen stays on the terminal (the parked cursor
    // sends the prompt below it, which scrolls row 0 into the history).
    const std::string text = tmux.Command("capture-pane -p -S -5 -t main");
    if (std::string(c.how) == "error") {
      // Written with the cursor parked, the message went past the visible
      // page; the terminal shows it below the screen when the program ends.
      EXPECT_NE(text.find("TERMINAL ERROR: screen check"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(std::string("SCREEN CHECK ") + c.how), std::string::npos) << text;
    }
  }
}

TEST(TmuxTerminal, SmallTerminalGetsAMessageAndAResizeRedraws) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path expect = tmux.dir() / "expect";
  tmux.Start(ShellQuote(kTool) + " random 21 200 " + ShellQuote(expect.string()) + "; sleep 30", 70,
             20);
  ASSERT_TRUE(WaitForFile(expect));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The message wraps at words: its lines, blanks collapsed, read as one.
  const std::string text = tmux.Command("capture-pane -p -t main");
  std::string words;
  for (const char c : text) {
    const char b = c == '\n' ? ' ' : c;
    if (b != ' ' || (!words.empty() && words.back() != ' ')) words.push_back(b);
  }
  EXPECT_NE(words.find("needs a terminal of at least 80 x 24 characters; this one is 70 x 20."),
            std::string::npos)
      << text;
  tmux.Command("resize-window -t main -x 80 -y 25");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectPaneShows(tmux, ReadExpected(expect));
  tmux.Keys("q");
}

TEST(TmuxTerminal, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const std::string d = tmux.dir().string();
  // Stopping needs job control: an interactive shell runs the tool as a
  // job of its own, as a user's shell does.
  tmux.Start("PS1='$ ' ENV= exec sh -i");
  tmux.Keys(ShellQuote("cd " + ShellQuote(d) + "; stty -g > before; " + ShellQuote(kTool) +
                       " exit wait ready; echo $? > status") +
            " Enter");
  ASSERT_TRUE(WaitForFile(tmux.dir() / "ready"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string ready = ReadFile(tmux.dir() / "ready");
  const std::string pid = ready.substr(0, ready.find('\n'));
  const std::string tty = tmux.Display("#{pane_tty}");
  const std::string before = ReadFile(tmux.dir() / "before");
  ASSERT_EQ(std::system(("kill -TSTP " + pid).c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ShellOutput("stty -g < " + ShellQuote(tty)), before) << "stopped: modes given back";
  EXPECT_EQ(tmux.Display("#{cursor_flag}"), "1");
  tmux.Keys("fg Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NE(ShellOutput("stty -g < " + ShellQuote(tty)), before) << "going on: modes taken again";
  EXPECT_EQ(tmux.Display("#{cursor_flag}"), "0") << "the screen was drawn again";
  EXPECT_NE(tmux.Command("capture-pane -p -t main").find("SCREEN CHECK wait"), std::string::npos);
  ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
  ASSERT_TRUE(WaitForFile(tmux.dir() / "status"));
}

TEST(TmuxTerminal, KeysTypedIntoThePaneArriveAsPcCodes) {
  SKIP_WITHOUT_TMUX();
  struct Key {
    const char* tmux_name;
    unsigned code;
  } const keys[] = {
      {"Up", 328},      {"Down", 336},  {"Left", 331},   {"Right", 333}, {"Home", 327},
      {"End", 335},     {"PPage", 329}, {"NPage", 337},  {"IC", 338},    {"DC", 339},
      {"F1", 315},      {"F2", 316},    {"F4", 318},     {"F5", 319},    {"F10", 324},
      {"F11", 389},     {"F12", 390},   {"C-Home", 375}, {"C-End", 373}, {"C-PPage", 388},
      {"C-NPage", 374}, {"M-x", 301},   {"M-p", 281},    {"C-a", 1},     {"C-z", 26},
      {"C-j", 10},      {"Enter", 13},  {"BSpace", 8},   {"Tab", 9},     {"BTab", 271},
      {"a", 'a'},       {"Escape", 27}, {"Z", 'Z'},
  };
  const size_t count = sizeof keys / sizeof keys[0];
  TmuxSession tmux;
  const fs::path out = tmux.dir() / "keys";
  const fs::path ready = tmux.dir() / "ready";
  tmux.Start(ShellQuote(kTool) + " keys " + std::to_string(count) + " " + ShellQuote(out.string()) +
             " " + ShellQuote(ready.string()) + "; sleep 30");
  ASSERT_TRUE(WaitForFile(ready));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (const Key& k : keys) {
    tmux.Keys(k.tmux_name);
    // A lone Esc is told from a sequence by the pause after it.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::string(k.tmux_name) == "Escape" ? 200 : 20));
  }
  ASSERT_TRUE(WaitForFile(out));
  std::istringstream got(ReadFile(out));
  for (const Key& k : keys) {
    unsigned code = 0;
    ASSERT_TRUE(got >> code) << "no code for " << k.tmux_name;
    EXPECT_EQ(code, k.code) << k.tmux_name << " (pane TERM "
                            << tmux.Command("show -gv default-terminal") << ")";
  }
}

}  // namespace
