// DOS programs in a real terminal: `workstation batch` runs a batch file
// whose program hangs (it writes to video memory directly and loops for
// ever); the screen shows what it wrote, the end key Ctrl-\ ends it, and
// the batch file goes on with the terminal as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::ShellQuote;
using testing_ws::TmuxSession;

TEST(DosProgramInATerminal, TheEndKeyEndsAHungProgramAndTheBatchFileGoesOn) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing";
  TmuxSession tmux;
  const fs::path c = tmux.dir() / "c";
  fs::create_directories(c);
  {
    std::ifstream in(fs::path(APPMGR_BUILD_DIR) / "dosprogs" / "HANG.COM", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty());
    std::ofstream(c / "HANG.COM", std::ios::binary) << bytes.str();
    std::ofstream(c / "T.BAT", std::ios::binary)
        << "@ECHO OFF\r\nHANG\r\nIF ERRORLEVEL 1 ECHO errorlevel 1\r\nECHO back in the batch "
           "file\r\nPAUSE\r\n";
    std::ofstream(tmux.dir() / "ws.toml") << "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"c\"\n";
  }
  const std::string tool = ShellQuote(std::string(APPMGR_BUILD_DIR) + "/tools/workstation") +
                           " --file " + ShellQuote((tmux.dir() / "ws.toml").string());
  tmux.Start(tool + " batch 'C:\\T.BAT'; echo batch-ended-$?; sleep 30");
  ASSERT_TRUE(tmux.WaitFor("HUNG")) << tmux.Capture();
  tmux.Keys("C-\\\\");
  ASSERT_TRUE(tmux.WaitFor("back in the batch file")) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("errorlevel 1"), std::string::npos) << tmux.Capture();
  tmux.Type("x");
  ASSERT_TRUE(tmux.WaitFor("batch-ended-0")) << tmux.Capture();
}

}  // namespace
