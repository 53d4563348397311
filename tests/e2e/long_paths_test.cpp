// Paths longer than DOS takes, given on appmenu's command line: refused as
// DOS refuses them, never cut into a shorter name that means another file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"

namespace {

using testing_ws::ProgramRun;
namespace fs = std::filesystem;

constexpr char kTerminalError[] =
    "\nTERMINAL ERROR: Unable to open the batch file to load your application.  Aborting\n";

class LongPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.WriteFile("APPLFILE.DAT", testing_db::DbBuilder()
                                       .version()
                                       .app("Check", 0)
                                       .map_type(0)
                                       .dos_script("chkdsk\n")
                                       .bytes());
    fs::create_directories(run_.drive_dir() + "/TEMP");
  }
  ProgramRun run_;
};

// Cut at 127 characters, this /F: path would be C:\APPLFILE.DAT itself.
TEST_F(LongPaths, ADatabasePathIsNotShortenedIntoAnotherFile) {
  const std::string path = "C:\\APPLFILE.DAT" + std::string(120, '\\') + "OTHER.DAT";
  const auto r = run_.Run("appmenu", {"/S", "/F:" + path}, "{Enter}");
  EXPECT_EQ(r.status, 4) << r.out << r.err;
  EXPECT_NE(r.out.find("QVX9001:ERROR  Unable to Locate the DataBase."), std::string::npos)
      << r.out;
}

// A /T: directory that leaves no room for the batch file's name ends the
// launch at once, without reserving files left behind.
TEST_F(LongPaths, ATooLongBatchDirectoryLeavesNoFiles) {
  struct Case {
    std::string directory;
    int status;
  } cases[] = {
      {"C:\\TEMP" + std::string(110, '\\'), 1},  // the name fits, name.bat does not
      {"C:\\TEMP" + std::string(130, '\\'), 1},  // neither fits
      {"C:\\TEMP" + std::string(106, '\\'), 0},  // both fit
  };
  for (const Case& c : cases) {
    const auto r = run_.Run("appmenu", {"/S", "/T:" + c.directory}, "{Enter}");
    EXPECT_EQ(r.status, c.status) << c.directory.size() << "\n" << r.out << r.err;
    if (c.status == 1) {
      EXPECT_NE(r.out.find(kTerminalError), std::string::npos) << r.out;
      EXPECT_TRUE(fs::is_empty(run_.drive_dir() + "/TEMP")) << c.directory.size();
    } else {
      EXPECT_FALSE(fs::is_empty(run_.drive_dir() + "/TEMP"));
    }
  }
}

}  // namespace
