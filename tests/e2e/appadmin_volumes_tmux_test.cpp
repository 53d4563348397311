// appadmin on a real terminal: tmux runs it in a detached pane on a copy
// of the demo workstation; F1 opens the Volumes window, TAB moves into it
// during ADD's name wait, ENTER places a volume name, and Export (then Quit
// from the File menu) writes the readable file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::TmuxSession;

// Binary mode keeps the carriage returns that the export checks look for. A file that cannot be
// opened reads as empty, so a missing export fails those checks.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The environment variable, when set, wins over the path compiled in, so the same test binary can
// run against another build directory.
std::string build_dir() {
  const char* dir = std::getenv("APPMGR_BUILD_DIR");
  return dir != nullptr ? dir : APPMGR_BUILD_DIR;
}

TEST(AppadminVolumesTmux, PlaceAVolumeNameThenExport) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing";
  const fs::path dir =
      fs::temp_directory_path() /
      ("appadmin-volumes-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::remove_all(dir);
  fs::copy(std::string(APPMGR_SOURCE_DIR) + "/examples/demo", dir, fs::copy_options::recursive);
  const fs::path exit_file = dir / "exit";
  {
    TmuxSession pane;
    // The status file appears only after appadmin ends, and the sleep holds the pane open so that
    // later captures still work.
    pane.Start("cd " + testing_ws::ShellQuote(dir.string()) + " && WORKSTATION_FILE=" +
               testing_ws::ShellQuote((dir / "workstation.toml").string()) +
               " TERM=xterm-256color " +
               testing_ws::ShellQuote(build_dir() + "/workstn/utils/manager/appadmin") +
               "; echo $? > " + testing_ws::ShellQuote(exit_file.string()) + "; sleep 30");
    ASSERT_TRUE(pane.WaitFor("Application Manager")) << pane.Capture();
    pane.Keys("F1");
    ASSERT_TRUE(pane.WaitFor("TAB to change windows")) << pane.Capture();
    // One capture serves both searches, so they judge the same screen.
    const std::string panel = pane.Capture();
    EXPECT_NE(panel.find("Tavix: TAVIX1"), std::string::npos) << panel;
    EXPECT_NE(panel.find("NetWare: FS_DOCS"), std::string::npos) << panel;
    pane.Keys("a Enter");
    ASSERT_TRUE(pane.WaitFor("Type the Application name")) << pane.Capture();
    // TAB is sent only once ADD waits for the name, since the chosen entry goes into the field
    // that is waiting.
    pane.Keys("Tab");
    ASSERT_TRUE(pane.WaitFor("ENTER to place entry in the selected field")) << pane.Capture();
    // TAB starts on the first entry, so one Down reaches the second, PHONE_A. ENTER both places it
    // and completes the name: the volume count is asked for with no further key.
    pane.Keys("Down Enter");
    ASSERT_TRUE(pane.WaitFor("NUMBER OF VOLUMES:")) << pane.Capture();
    EXPECT_NE(pane.Capture().find("NAME: PHONE_A"), std::string::npos) << pane.Capture();
    // The first Enter ends the count of 0 and the second leaves the note blank, which the export
    // shows as 50 spaces.
    pane.Keys("0 Enter Enter");
    ASSERT_TRUE(pane.WaitFor("DOS or Windows")) << pane.Capture();
    pane.Keys("w Enter");
    ASSERT_TRUE(pane.WaitFor("EXECUTABLE PATH AND FILENAME:")) << pane.Capture();
    pane.Type("C:\\PHONE.EXE");
    // One Enter ends the path, the other accepts empty command line options.
    pane.Keys("Enter Enter");
    ASSERT_TRUE(pane.WaitFor("FILE  ADD  EDIT")) << pane.Capture();
    pane.Keys("f Enter");
    ASSERT_TRUE(pane.WaitFor("Export")) << pane.Capture();
    pane.Keys("e Enter");
    ASSERT_TRUE(pane.WaitFor("OUTPUT FILE NAME:")) << pane.Capture();
    pane.Type("OUT.TXT");
    pane.Keys("Enter");
    // Quit from the File menu.
    pane.Keys("q Enter");
    // Gives the program about ten seconds (1000 x 10 ms) to end.
    for (int i = 0; i < 1000 && !fs::exists(exit_file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(exit_file)) << pane.Capture();
    EXPECT_EQ(slurp(exit_file), "0\n");
  }
  // The name was typed without a drive or directory, and the file is expected in the workstation's
  // c directory.
  const std::string exported = slurp(dir / "c" / "OUT.TXT");
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // file begins with the version line.
  EXPECT_EQ(exported.rfind("4.01 APPLICATION DATABASE VERSION\r\n", 0), 0u) << exported;
  // Fields are exported at full width: the path has 12 characters and 38 blanks follow, making 50.
  // The leading line break ties the match to the start of a line.
  const std::string block =
      "\r\nappl name : \tPHONE_A\r\nWINDOWS application\r\nmap type : \tCLINK\r\n"
      "num vol : \t0\r\nappl note : \t" +
      std::string(50, ' ') + "\r\nEXECUTABLE PATH AND FILENAME:\r\nC:\\PHONE.EXE" +
      std::string(38, ' ') + "\r\nCOMMAND LINE OPTIONS:\r\n" + std::string(50, ' ') + "\r\n\r\n";
  EXPECT_NE(exported.find(block), std::string::npos) << exported;
  fs::remove_all(dir);
}

}  // namespace
