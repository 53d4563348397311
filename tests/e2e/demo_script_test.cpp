// The demo's menu script, as the user's DOS menu batch file: appmenu
// chooses, the workstation tool carries out the batch file it wrote, and a
// drive that was mapped before the application has its mapping back
// afterwards.

#include <gtest/gtest.h>

#include "tests/support/shell.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testing_ws::ShellOutput;
using testing_ws::ShellQuote;

namespace fs = std::filesystem;

TEST(DemoScript, MappingsComeBackAfterTheApplication) {
  const fs::path copy =
      fs::temp_directory_path() / ("appmgr-demo-script-" + std::to_string(::getpid()));
  fs::remove_all(copy);
  fs::copy(fs::path(APPMGR_SOURCE_DIR) / "examples" / "demo", copy, fs::copy_options::recursive);
  fs::remove(copy / "workstation.state.toml");
  const std::string build = APPMGR_BUILD_DIR;
  const std::string tool =
      build + "/tools/workstation --file " + (copy / "workstation.toml").string();
  const std::string env = "APPMGR_BUILD_DIR=" + build + " WORKSTATION_HEADLESS=1 ";

  // J: (the first letter after the local drives, C: and the CD-ROM
  // drives F: to I:) is mapped to FS_MAIN's SYS volume before the menu runs.
  {
    std::ofstream b(copy / "c" / "PREMAP.BAT", std::ios::binary);
    b << "map J:=FS_MAIN/SYS:\r\n";
  }
  EXPECT_NE(ShellOutput(tool + " batch C:\\PREMAP.BAT 2>&1").find("map J:=FS_MAIN/SYS:"),
            std::string::npos);

  // Word Processor (the second last row) maps J: and K: for itself.
  const std::string out = ShellOutput(env + "WORKSTATION_KEYS='{End}{Up}{Enter}' " +
                                      (copy / "menu.sh").string() + " 2>&1");
  EXPECT_NE(out.find("(drvLetter=J)"), std::string::npos) << out;
  EXPECT_NE(out.find("would start: wp"), std::string::npos) << out;
  EXPECT_NE(out.find("map J:=FS_MAIN/SYS:"), std::string::npos) << "J: gets SYS back\n" << out;
  const std::string show = ShellOutput(tool + " show 2>&1");
  EXPECT_NE(show.find("drive J: connection 1 SYS:"), std::string::npos) << show;
  EXPECT_EQ(show.find("drive K:"), std::string::npos) << "K: was free before and is free again\n"
                                                      << show;
  fs::remove_all(copy);
}

}  // namespace
