// appadmin on a real terminal: tmux runs it in a detached pane on a copy
// of the demo workstation, keys are typed into the pane, and the database
// it saves is then read by appmenu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/appadmin_run.h"
#include "tests/support/db_builder.h"
#include "tests/support/shell.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_ws::ShellOutput;
using testing_ws::ShellQuote;

namespace fs = std::filesystem;
using admin_run::pad;
using testing_db::DbBuilder;
using testing_ws::TmuxSession;

// Reads the whole file in binary, so database bytes compare exactly. A path that cannot be opened
// gives an empty string instead of an error, so callers have to tell that case apart themselves.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kBuild = APPMGR_BUILD_DIR;
const std::string kSource = APPMGR_SOURCE_DIR;

TEST(AppadminTmux, AddOnTheDemoWorkstationThenAppmenuReadsIt) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux missing";
  // The clock's tick count keeps runs from sharing a directory. The test changes the database, so
  // it works on a copy and leaves the source tree's demo alone.
  const fs::path dir =
      fs::temp_directory_path() /
      ("appadmin-tmux-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::remove_all(dir);
  fs::copy(kSource + "/examples/demo", dir, fs::copy_options::recursive);
  const fs::path database = dir / "c" / "APPLFILE.DAT";
  const std::string before = slurp(database);
  // A missing database also reads as empty, and the size sum further down would then prove nothing
  // about old records being kept.
  ASSERT_FALSE(before.empty());

  {
    // The inner block ends the session's lifetime before the database is read and the directory
    // removed.
    TmuxSession tmux;
    const fs::path exit_file = dir / "exit";
    // The program's status is out of the test's reach inside the pane, so the shell writes it to a
    // file, which also signals that appadmin has ended. The sleep keeps the pane alive afterwards,
    // so a failing check can still capture its screen.
    tmux.Start("cd " + ShellQuote(dir.string()) +
               " && WORKSTATION_FILE=" + ShellQuote((dir / "workstation.toml").string()) +
               " TERM=xterm-256color " + ShellQuote(kBuild + "/workstn/utils/manager/appadmin") +
               "; echo $? > " + ShellQuote(exit_file.string()) + "; sleep 30");
    // Each batch of keys is sent only once the screen it belongs to is showing; keys typed earlier
    // could land in the wrong prompt.
    ASSERT_TRUE(tmux.WaitFor("Application Manager")) << tmux.Capture();
    tmux.Keys("a Enter");
    ASSERT_TRUE(tmux.WaitFor("Add an Application")) << tmux.Capture();
    tmux.Type("Encyclopedia");
    // Ends the name, then answers 1 volume and c, which is stored as map type 0 in the records
    // expected below.
    tmux.Keys("Enter 1 Enter c Enter");
    ASSERT_TRUE(tmux.WaitFor("Mount the disk by POSITION")) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("VOLUME 1 NAME:")) << tmux.Capture();
    tmux.Type("ENCYC_94");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("APPLICATION NOTE:")) << tmux.Capture();
    tmux.Type("The 1994 encyclopedia");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("DOS or Windows")) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("F4 to end edit session")) << tmux.Capture();
    tmux.Type("cd \\encyc");
    tmux.Keys("Enter");
    tmux.Type("encyc.exe");
    // Waits for the last text typed, so the capture taken next holds both script lines; F4 then
    // leaves the editor.
    ASSERT_TRUE(tmux.WaitFor("encyc.exe")) << tmux.Capture();
    const std::string editing = tmux.Capture();
    tmux.Keys("F4");
    ASSERT_TRUE(tmux.WaitFor("will be added   - OK?")) << tmux.Capture();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("FILE  ADD  EDIT")) << tmux.Capture();
    tmux.Keys("q Enter");
    // Polls for at most 1000 x 10 ms, about ten seconds, and stops as soon as the status file
    // appears.
    for (int i = 0; i < 1000 && !fs::exists(exit_file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(exit_file)) << tmux.Capture();
    EXPECT_EQ(slurp(exit_file), "0\n");
    // The two script lines were on the editor's first rows.
    EXPECT_NE(editing.find("│cd \\encyc"), std::string::npos) << editing;
  }

  // The new application's records stand in the saved file, which is the
  // old one with them added.
  const std::vector<uint8_t> added = DbBuilder()
                                         .app(pad("Encyclopedia", 32), 1)
                                         .map_type(0)
                                         .volume_by_name(pad("ENCYC_94", 32))
                                         .dos_script("cd \\encyc\nencyc.exe")
                                         .note(pad("The 1994 encyclopedia", 50))
                                         .bytes();
  const std::string after = slurp(database);
  // The size shows that nothing but these records was added; the search shows they stand together,
  // wherever they were inserted.
  EXPECT_EQ(after.size(), before.size() + added.size());
  EXPECT_NE(after.find(std::string(added.begin(), added.end())), std::string::npos);

  // appmenu loads it and lists the application (the demo's TAVIX1 holds
  // ENCYC_94): its pick list, where it waits for the first key, shows it.
  const fs::path dump = dir / "appmenu-screen.txt";
  // With no keys supplied, appmenu stops at its first key wait with status 65 and leaves the
  // screen in the dump file. The trailing echo puts that status into the captured output.
  const std::string out = ShellOutput(
      "cd " + ShellQuote(dir.string()) +
      " && WORKSTATION_FILE=" + ShellQuote((dir / "workstation.toml").string()) +
      " WORKSTATION_HEADLESS=1 WORKSTATION_KEYS= "
      " WORKSTATION_SCREEN_DUMP=" +
      ShellQuote(dump.string()) + " " + ShellQuote(kBuild + "/workstn/utils/manager/appmenu") +
      " /S </dev/null 2>/dev/null; echo status $?");
  EXPECT_NE(out.find("status 65"), std::string::npos) << out;
  EXPECT_NE(slurp(dump).find("Encyclopedia"), std::string::npos) << slurp(dump);
  fs::remove_all(dir);
}

}  // namespace
