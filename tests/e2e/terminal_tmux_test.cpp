// The programs on users' terminals, in tmux: frames while the program
// waits for servers, terminals without UTF-8 or colour, NO_COLOR, a
// terminal that cannot place the cursor, small terminals and 80 x 24,
// diagnostics under windows, and a closed pipe. Where the bytes matter, the
// pane's output is recorded with pipe-pane before the program starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::ShellOutput;
using testing_ws::ShellQuote;
using testing_ws::TmuxSession;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WaitForFile(const fs::path& p, int tenths = 100) {
  for (int i = 0; i < tenths * 10; ++i) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const std::string kBuild = APPMGR_BUILD_DIR;
const std::string kAppmenu = kBuild + "/workstn/utils/manager/appmenu";
const std::string kAppadmin = kBuild + "/workstn/utils/manager/appadmin";

// A copy of the demo workstation in the session's scratch directory, with
// edit applied to its description.
fs::path DemoCopy(const TmuxSession& tmux, void (*edit)(std::string&) = nullptr) {
  const fs::path dir = tmux.dir() / "demo";
  fs::copy(std::string(APPMGR_SOURCE_DIR) + "/examples/demo", dir, fs::copy_options::recursive);
  if (edit != nullptr) {
    std::string text = Slurp(dir / "workstation.toml");
    edit(text);
    std::ofstream(dir / "workstation.toml", std::ios::binary) << text;
  }
  return dir;
}

// Without the Tavix driver: appmenu and appadmin then print the
// driver-open line.
void NoDriver(std::string& text) {
  const size_t from = text.find("# The Tavix driver");
  const size_t to = text.find("# MSCDEX");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  text.erase(from, to - from);
}

// The default file server never answers the diagnostic service: the
// server search waits its full time (about 4 s).
void SilentServer(std::string& text) {
  const std::string attached = "attached = true\n";
  const size_t at = text.find(attached);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + attached.size(), "diagnostics = false\n");
}

// The shell command that runs a program of the workstation in dir with the
// environment words env once the file "go" exists (so that pipe-pane is
// recording first); the program's process id goes to "pid", its exit
// status to "status".
std::string ProgramCommand(const fs::path& dir, const std::string& env, const std::string& program,
                           const std::string& args = "") {
  const std::string d = ShellQuote(dir.string());
  return "cd " + d + " && while [ ! -e go ]; do sleep 0.02; done; sh -c " +
         ShellQuote("echo $$ > pid; exec env \"$@\"") +
         " sh WORKSTATION_FILE=" + ShellQuote((dir / "workstation.toml").string()) + " " + env +
         " " + ShellQuote(program) + " " + args +
         "; echo $? > status.part; mv status.part status; " + "sleep 30";
}

// Starts recording what the pane is sent, then lets the program go.
void RecordAndGo(TmuxSession& tmux, const fs::path& dir) {
  tmux.Command("pipe-pane -o -t main " + ShellQuote("cat >> " + (dir / "bytes").string()));
  Pause(100);
  std::ofstream(dir / "go") << "";
}

// Every SGR parameter in bytes.
std::vector<int> SgrParameters(const std::string& bytes) {
  std::vector<int> params;
  for (size_t i = 0; (i = bytes.find("\x1b[", i)) != std::string::npos; i += 2) {
    size_t j = i + 2;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
    if (j >= bytes.size() || bytes[j] != 'm') continue;
    int value = 0;
    for (size_t k = i + 2; k <= j; ++k) {
      if (bytes[k] == ';' || bytes[k] == 'm') {
        params.push_back(value);
        value = 0;
      } else {
        value = value * 10 + (bytes[k] - '0');
      }
    }
  }
  return params;
}

#define SKIP_WITHOUT_TMUX()                                        \
  do {                                                             \
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing"; \
  } while (0)

TEST(TerminalTmux, LookingForWindowShowsWhileServersAreSought) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux, SilentServer);
  tmux.Start(ProgramCommand(dir, "TERM=xterm-256color", kAppmenu, "/S"));
  const auto start = std::chrono::steady_clock::now();
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Looking For")) << tmux.Capture();
  const auto seen = std::chrono::steady_clock::now();
  const std::string during = tmux.Capture();
  EXPECT_NE(during.find("File Servers"), std::string::npos) << during;
  // Seen well before the wait of about 4 s is over, and the menu after it.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(seen - start).count(), 2500);
  ASSERT_TRUE(tmux.WaitFor("Application Menu")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("Looking For"), std::string::npos);
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir / "status"));
}

TEST(TerminalTmux, ResizeDuringTheServerWaitRedrawsAtOnce) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux, SilentServer);
  tmux.Start(ProgramCommand(dir, "TERM=xterm-256color", kAppmenu, "/S"));
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Looking For")) << tmux.Capture();
  const auto start = std::chrono::steady_clock::now();
  tmux.Command("resize-window -t main -x 40 -y 12");
  ASSERT_TRUE(tmux.WaitFor("Enlarge")) << tmux.Capture();
  tmux.Command("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(tmux.WaitFor("Looking For")) << tmux.Capture();
  // Both within the wait of about 4 s: the program was still searching.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count(),
            2500);
  ASSERT_TRUE(tmux.WaitFor("Application Menu")) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir / "status"));
}

TEST(TerminalTmux, Vt100InTheCLocaleDrawsLinesWithoutBytesAbove7F) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux);
  tmux.Start(ProgramCommand(dir, "TERM=vt100 LANG=C LC_ALL=C", kAppmenu, "/S"));
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Application Menu")) << tmux.Capture();
  Pause(200);
  const std::string bytes = Slurp(dir / "bytes");
  ASSERT_FALSE(bytes.empty());
  size_t high = 0;
  for (const char c : bytes) high += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
  EXPECT_EQ(high, 0u) << "bytes of 80h or above sent";
  EXPECT_NE(bytes.find('\x0e'), std::string::npos) << "lines through the alternate characters";
  for (const int p : SgrParameters(bytes)) {
    EXPECT_FALSE((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) << "colour SGR " << p;
  }
  // tmux holds the frame's corners and lines as line-drawing cells (its
  // capture writes them as SO, the VT100 letter, SI).
  const std::string pane = tmux.CaptureWithEscapes();
  EXPECT_NE(pane.find("\x0elqq"), std::string::npos) << pane;
  EXPECT_NE(pane.find("\x0ex\x0f"), std::string::npos) << pane;
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir / "status"));
}

TEST(TerminalTmux, DumbTerminalIsRefusedWithOneLine) {
  SKIP_WITHOUT_TMUX();
  for (const char* term : {"dumb", "no-such-terminal-type"}) {
    SCOPED_TRACE(term);
    TmuxSession tmux;
    const fs::path dir = DemoCopy(tmux);
    tmux.Start(ProgramCommand(dir, std::string("TERM=") + term, kAppmenu, "/S"));
    RecordAndGo(tmux, dir);
    ASSERT_TRUE(WaitForFile(dir / "status")) << tmux.Capture();
    Pause(100);
    EXPECT_EQ(Slurp(dir / "status"), "69\n");
    const std::string bytes = Slurp(dir / "bytes");
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << "no escape sequence: " << bytes;
    EXPECT_NE(bytes.find(std::string("terminal type \"") + term + "\""), std::string::npos)
        << bytes;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1) << bytes;
  }
}

TEST(TerminalTmux, NoColorSendsNoColourCodes) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux);
  tmux.Start(ProgramCommand(dir, "TERM=xterm-256color NO_COLOR=1", kAppmenu, "/S"));
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Application Menu")) << tmux.Capture();
  tmux.Keys("Down");
  Pause(300);
  const std::string bytes = Slurp(dir / "bytes");
  const std::vector<int> params = SgrParameters(bytes);
  EXPECT_FALSE(params.empty());
  for (const int p : params) {
    EXPECT_FALSE((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) << "colour SGR " << p;
  }
  // The monochrome rendering still tells the highlighted row apart.
  EXPECT_NE(std::find(params.begin(), params.end(), 7), params.end()) << "no reverse video";
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir / "status"));
}

// The pane's text with blanks and line ends collapsed to single blanks.
std::string Words(const std::string& text) {
  std::string words;
  for (const char c : text) {
    const char b = c == '\n' ? ' ' : c;
    if (b != ' ' || (!words.empty() && words.back() != ' ')) words.push_back(b);
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

TEST(TerminalTmux, SmallTerminalWrapsItsMessageAndHoldsKeys) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux);
  tmux.Start(ProgramCommand(dir, "TERM=xterm-256color", kAppmenu, "/S"), 40, 12);
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Enlarge")) << tmux.Capture();
  const std::string pane = tmux.Capture();
  const std::string message =
      "This program needs a terminal of at least 80 x 24 characters; this one is 40 x 12. "
      "Enlarge the window to go on.";
  EXPECT_EQ(Words(pane), message) << pane;
  // Broken only between words, each line in the middle of the pane.
  std::istringstream lines(pane);
  std::string line;
  int shown = 0, first = -1, row = 0;
  for (; std::getline(lines, line); ++row) {
    const size_t begin = line.find_first_not_of(' ');
    if (begin == std::string::npos) continue;
    if (first < 0) first = row;
    ++shown;
    const std::string text = line.substr(begin, line.find_last_not_of(' ') + 1 - begin);
    EXPECT_NE(message.find(text), std::string::npos) << line;
    const size_t at = message.find(text);
    EXPECT_TRUE(at == 0 || message[at - 1] == ' ') << "cut inside a word: " << line;
    EXPECT_TRUE(at + text.size() == message.size() || message[at + text.size()] == ' ')
        << "cut inside a word: " << line;
    const int left = static_cast<int>(begin);
    const int right = 40 - static_cast<int>(begin + text.size());
    EXPECT_LE(std::abs(left - right), 1) << "not in the middle: " << line;
  }
  EXPECT_GE(shown, 3);
  EXPECT_LE(std::abs(first - (12 - shown - first)), 1) << "not in the middle rows";

  // Keys typed now wait: Down and Escape would end the program blind.
  tmux.Keys("Down Escape");
  Pause(500);
  EXPECT_FALSE(fs::exists(dir / "status")) << "a key acted while the screen was hidden";
  EXPECT_NE(tmux.Capture().find("Enlarge"), std::string::npos);
  // Enlarged, the screen comes back and the held keys act on it.
  tmux.Command("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(WaitForFile(dir / "status")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("Enlarge"), std::string::npos);
}

TEST(TerminalTmux, SmallTerminalMessageGoesWhenTheProgramEnds) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux);
  tmux.Start(ProgramCommand(dir, "TERM=xterm-256color", kAppmenu, "/S"), 40, 12);
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Enlarge")) << tmux.Capture();
  ASSERT_TRUE(WaitForFile(dir / "pid"));
  const std::string pid = Slurp(dir / "pid");
  ASSERT_EQ(std::system(("kill -TERM " + pid.substr(0, pid.find('\n'))).c_str()), 0);
  ASSERT_TRUE(WaitForFile(dir / "status"));
  Pause(100);
  EXPECT_EQ(tmux.Capture().find("Enlarge"), std::string::npos) << tmux.Capture();
  EXPECT_EQ(tmux.Display("#{cursor_flag}"), "1");
}

// The pane's lines, each cut to 80 characters of text.
std::vector<std::string> PaneLines(const TmuxSession& tmux) {
  std::vector<std::string> out;
  std::istringstream in(tmux.Capture());
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

TEST(TerminalTmux, EightyByTwentyFourShowsAViewThatFollowsTheChange) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux, NoDriver);
  const fs::path dump = dir / "screen.txt";
  tmux.Start(ProgramCommand(
                 dir, "TERM=xterm-256color WORKSTATION_SCREEN_DUMP=" + ShellQuote(dump.string()),
                 kAppadmin),
             80, 24);
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Application Manager")) << tmux.Capture();
  Pause(200);
  // The first frame changed rows 0 and 24 alike: the view stays at the top.
  std::vector<std::string> top = PaneLines(tmux);
  ASSERT_EQ(top.size(), 24u);
  EXPECT_NE(top[0].find("Application Manager"), std::string::npos) << top[0];
  // F1 opens the Volumes window and changes row 24 (the help line): the
  // view moves down a row to show it.
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitFor("TAB to change windows")) << tmux.Capture();
  Pause(200);
  const std::vector<std::string> shifted = PaneLines(tmux);
  ASSERT_EQ(shifted.size(), 24u);
  EXPECT_NE(shifted[23].find("TAB to change windows"), std::string::npos) << shifted[23];
  EXPECT_NE(shifted[0].find("FILE  ADD  EDIT"), std::string::npos) << shifted[0];
  // Closed again, the help line changes once more and the view stays.
  tmux.Keys("F1");
  Pause(300);
  EXPECT_NE(PaneLines(tmux)[23].find("F1 to open Volume window"), std::string::npos);
  tmux.Keys("Escape");
  Pause(100);
  tmux.Keys("q Enter");
  ASSERT_TRUE(WaitForFile(dir / "status")) << tmux.Capture();
  EXPECT_EQ(Slurp(dir / "status"), "0\n");
}

TEST(TerminalTmux, DriverOpenLineUnderWindowsLeavesNoDebris) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux, NoDriver);
  tmux.Start(ProgramCommand(dir, "TERM=xterm-256color", kAppadmin));
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Application Manager")) << tmux.Capture();
  Pause(200);
  std::vector<std::string> panes = {tmux.Capture()};
  for (int press = 1; press <= 3; ++press) {
    tmux.Keys("F1");
    Pause(400);
    panes.push_back(tmux.Capture());
  }
  // F1 opens and closes the Volumes window: after two presses the screen
  // is the first one, after three the one of the first press, each time
  // the driver-open line was written under the windows.
  EXPECT_NE(panes[1].find("Volumes"), std::string::npos) << panes[1];
  EXPECT_EQ(panes[2], panes[0]);
  EXPECT_EQ(panes[3], panes[1]);
  for (const std::string& p : panes) EXPECT_EQ(p.find("&&&&"), std::string::npos) << p;
  tmux.Keys("Escape");
  Pause(100);
  tmux.Keys("q Enter");
  ASSERT_TRUE(WaitForFile(dir / "status")) << tmux.Capture();
}

TEST(TerminalTmux, AppmenuWithoutTheDriverKeepsItsScreenWhole) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux, NoDriver);
  tmux.Start(ProgramCommand(dir, "TERM=xterm-256color", kAppmenu, "/S"));
  RecordAndGo(tmux, dir);
  ASSERT_TRUE(tmux.WaitFor("Choose an Application")) << tmux.Capture();
  Pause(200);
  const std::string pane = tmux.Capture();
  // The driver-open line went past the visible page: the title stays on
  // the first row and nothing of the line shows.
  EXPECT_EQ(pane.find("&&&&"), std::string::npos) << pane;
  EXPECT_NE(pane.substr(0, pane.find('\n')).find("Application Menu"), std::string::npos) << pane;
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitForFile(dir / "status"));
  EXPECT_EQ(Slurp(dir / "status"), "0\n");
}

TEST(TerminalTmux, ClosedPipeGivesTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  TmuxSession tmux;
  const fs::path dir = DemoCopy(tmux);
  const std::string d = ShellQuote(dir.string());
  tmux.Start("cd " + d + " && stty -g > before && WORKSTATION_FILE=" +
             ShellQuote((dir / "workstation.toml").string()) + " TERM=xterm-256color sh -c " +
             ShellQuote("sleep 0.3; " + ShellQuote(kAppmenu) + " /?; echo $? > code") +
             " | (exec 0<&-; sleep 1); stty -g > after.part; mv after.part after; sleep 30");
  ASSERT_TRUE(WaitForFile(dir / "after")) << tmux.Capture();
  EXPECT_EQ(Slurp(dir / "after"), Slurp(dir / "before")) << "terminal modes not restored";
}

}  // namespace
