// The demo's DOS menu loop, headless: C:\MENU.BAT carried out by
// `workstation batch` on a copy of the demo workstation, twice through
// (a CD application, a NetWare application), then Escape. Afterwards the
// drives mapped before the menu have their mappings back and the units
// are as the last mount left them; ./demo's script leaves the committed
// demo as it is.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/shell.h"

namespace {

namespace fs = std::filesystem;
using testing_ws::ShellOutput;
using testing_ws::ShellQuote;

const fs::path kDemo = fs::path(APPMGR_SOURCE_DIR) / "examples" / "demo";

struct DemoCopy {
  fs::path dir;
  DemoCopy() {
    dir = fs::temp_directory_path() / ("appmgr-demo-loop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(kDemo, dir, fs::copy_options::recursive);
    fs::remove(dir / "workstation.state.toml");
    // The CD applications' DOS program onto the discs, as menu.sh does.
    ShellOutput(ShellQuote((kDemo / "dos" / "install.sh").string()) + " " +
                ShellQuote(dir.string()) + " " + ShellQuote(APPMGR_BUILD_DIR));
  }
  ~DemoCopy() { fs::remove_all(dir); }
  std::string Tool(const std::string& words, const std::string& env = "") const {
    return ShellOutput(env + " " +
                       ShellQuote(std::string(APPMGR_BUILD_DIR) + "/tools/workstation") +
                       " --file " + ShellQuote((dir / "workstation.toml").string()) + " " + words +
                       " 2>&1; echo \"status=$?\"");
  }
};

// Every file of a tree with its bytes, to see that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[fs::relative(e.path(), root).string()] = text.str();
  }
  return files;
}

TEST(DemoMenuLoop, TwiceThroughThenEscape) {
  DemoCopy demo;
  {
    std::ofstream b(demo.dir / "c" / "PREMAP.BAT", std::ios::binary);
    b << "@map J:=FS_MAIN/SYS:\r\n";
  }
  ASSERT_NE(demo.Tool("batch PREMAP.BAT").find("Drive J: = FS_MAIN/SYS:"), std::string::npos);

  // Encyclopedia (the second row with /S: its DOS program pages its
  // article file, PgDn, Esc), then the Word Processor (the second last),
  // each PAUSE answered, then Escape.
  const std::string out = demo.Tool(
      "batch 'C:\\MENU.BAT'",
      "WORKSTATION_HEADLESS=1 WORKSTATION_KEYS='{Down}{Enter}{PgDn}{Esc}x{End}{Up}{Enter}x{Esc}'");
  EXPECT_NE(out.find("status=2"), std::string::npos) << "Escape in batch mode is ERRORLEVEL 2\n"
                                                     << out;
  // The encyclopedia, a DOS program on the disc in F:, found its article
  // file there (it pages it on the screen; the terminal test sees it).
  EXPECT_EQ(out.find("VIEW:"), std::string::npos) << out;
  // The word processor lists its directory on the mapped drive.
  EXPECT_NE(out.find("WP.TXT"), std::string::npos) << out;
  EXPECT_NE(out.find("Press any key to continue"), std::string::npos) << out;
  EXPECT_NE(out.find("The menu has ended."), std::string::npos) << out;
  EXPECT_EQ(out.find("Bad command or file name"), std::string::npos) << out;
  // The generated batch files and their reserving files are gone.
  for (const auto& e : fs::directory_iterator(demo.dir / "c" / "TEMP")) {
    EXPECT_EQ(e.path().filename(), ".keep") << "left behind: " << e.path();
  }

  const std::string show = demo.Tool("show");
  EXPECT_NE(show.find("drive J: connection 1 SYS:"), std::string::npos)
      << "J: has its mapping from before the menu back\n"
      << show;
  EXPECT_EQ(show.find("drive K:"), std::string::npos) << "K: was free before and is again\n"
                                                      << show;
  EXPECT_NE(show.find("unit 0: server 0 (TAVIX1) drive 0: ENCYC_94"), std::string::npos)
      << "the encyclopedia's mount stays\n"
      << show;
  EXPECT_NE(show.find("unit 1: unassigned"), std::string::npos) << show;
}

TEST(DemoMenuLoop, TheDemoScriptLeavesTheCommittedDemoAsItIs) {
  const auto before = Snapshot(kDemo);
  const bool had_state = fs::exists(kDemo / "workstation.state.toml");
  const std::string out =
      ShellOutput("APPMGR_BUILD_DIR=" + ShellQuote(APPMGR_BUILD_DIR) +
                  " WORKSTATION_HEADLESS=1 WORKSTATION_KEYS='{Esc}' " +
                  ShellQuote((kDemo / "menu.sh").string()) + " 2>&1; echo \"status=$?\"");
  EXPECT_NE(out.find("The menu has ended."), std::string::npos) << out;
  EXPECT_NE(out.find("demo: the workstation as the menu left it:"), std::string::npos) << out;
  EXPECT_NE(out.find("status=0"), std::string::npos) << "Escape is the demo's good end\n" << out;
  EXPECT_EQ(Snapshot(kDemo), before) << "the committed demo changed";
  EXPECT_EQ(fs::exists(kDemo / "workstation.state.toml"), had_state);
}

}  // namespace
