// The demo's menu loop in a real terminal: tmux runs C:\MENU.BAT with
// `workstation batch` on a copy of the demo workstation; the user takes
// the encyclopedia (a DOS program started from the mounted disc, paging
// its article file there), then the word
// processor (a NetWare application listing its mapped drive), and leaves
// with Escape. Afterwards the drive mapped before the menu has its mapping
// back and the units are as the last mount left them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::ShellOutput;
using testing_ws::ShellQuote;
using testing_ws::TmuxSession;

TEST(DemoInATerminal, TheMenuLoopTwiceThroughThenEscape) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing";
  const fs::path copy =
      fs::temp_directory_path() / ("appmgr-demo-tmux-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(fs::path(APPMGR_SOURCE_DIR) / "examples" / "demo", copy, fs::copy_options::recursive);
  fs::remove(copy / "workstation.state.toml");
  ShellOutput(ShellQuote((fs::path(APPMGR_SOURCE_DIR) / "examples/demo/dos/install.sh").string()) +
              " " + ShellQuote(copy.string()) + " " + ShellQuote(APPMGR_BUILD_DIR));
  const std::string tool = ShellQuote(std::string(APPMGR_BUILD_DIR) + "/tools/workstation") +
                           " --file " + ShellQuote((copy / "workstation.toml").string());
  {
    std::ofstream b(copy / "c" / "PREMAP.BAT", std::ios::binary);
    b << "@map J:=FS_MAIN/SYS:\r\n";
  }
  ShellOutput(tool + " batch PREMAP.BAT");

  TmuxSession tmux;
  tmux.Start(tool + " batch 'C:\\MENU.BAT'; echo menu-ended-$?; sleep 30");
  ASSERT_TRUE(tmux.WaitFor("Choose an Application to run")) << tmux.Capture();
  // Encyclopedia is the second row: Disk Check comes first with /S.
  tmux.Keys("Down");
  ASSERT_TRUE(tmux.WaitFor("The 1994 encyclopedia")) << tmux.Capture();
  tmux.Keys("Enter");
  // The DOS program from the disc in F: shows its first page, then the
  // next one.
  ASSERT_TRUE(tmux.WaitFor("VIEW  F:ARTICLES.TXT   started from drive F:")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("THE 1994 DESK ENCYCLOPEDIA"), std::string::npos) << tmux.Capture();
  tmux.Keys("PageDown");
  ASSERT_TRUE(tmux.WaitFor("ZEPPELIN. A rigid airship")) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Capture();
  tmux.Type("x");

  // The menu comes back; the Word Processor is the second last row.
  ASSERT_TRUE(tmux.WaitFor("Choose an Application to run")) << tmux.Capture();
  tmux.Keys("End");
  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitFor("Letters and reports")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("WP.TXT"), std::string::npos) << "the word processor lists J:\\WP\n"
                                                              << tmux.Capture();
  tmux.Type("x");

  ASSERT_TRUE(tmux.WaitFor("Choose an Application to run")) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("menu-ended-2")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("The menu has ended."), std::string::npos) << tmux.Capture();

  const std::string show = ShellOutput(tool + " show");
  EXPECT_NE(show.find("drive J: connection 1 SYS:"), std::string::npos) << show;
  EXPECT_EQ(show.find("drive K:"), std::string::npos) << show;
  EXPECT_NE(show.find("unit 0: server 0 (TAVIX1) drive 0: ENCYC_94"), std::string::npos) << show;
  fs::remove_all(copy);
}

}  // namespace
