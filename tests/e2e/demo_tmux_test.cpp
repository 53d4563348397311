// The demo in a real terminal: tmux runs the demo's menu script on a copy
// of the demo workstation; the user moves with the arrow keys and Enter;
// the script then carries out the batch file appmenu wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::TmuxSession;

TEST(DemoInATerminal, ChooseAnApplicationAndRunItsBatchFile) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing";
  // A copy of the demo, so that its state stays out of the source tree.
  const fs::path demo = fs::path(APPMGR_SOURCE_DIR) / "examples" / "demo";
  const fs::path copy = fs::temp_directory_path() / ("appmgr-demo-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(demo, copy, fs::copy_options::recursive);
  fs::remove(copy / "workstation.state.toml");

  TmuxSession tmux;
  tmux.Start("APPMGR_BUILD_DIR=" + testing_ws::ShellQuote(APPMGR_BUILD_DIR) + " " +
             testing_ws::ShellQuote((copy / "menu.sh").string()) +
             "; echo menu-ended-$?; sleep 30");
  ASSERT_TRUE(tmux.WaitFor("Choose an Application to run")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Encyclopedia"), std::string::npos) << tmux.Capture();
  // Encyclopedia is the second row: Disk Check comes first with /S.
  tmux.Keys("Down");
  ASSERT_TRUE(tmux.WaitFor("The 1994 encyclopedia")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("menu-ended-0")) << tmux.Capture();
  const std::string pane = tmux.Capture();
  EXPECT_NE(pane.find("(drvLetter=F)"), std::string::npos) << pane;
  EXPECT_NE(pane.find("would start: encyc"), std::string::npos) << pane;
  fs::remove_all(copy);
}

}  // namespace
