// The built-in workstation (no WORKSTATION_FILE) is the folder a program
// runs in: what appmenu leaves in one folder is that folder's, and the
// workstation tool run in another folder does not see it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"

namespace {

using testing_ws::ProgramRun;
using testing_ws::RunResult;
namespace fs = std::filesystem;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

class BuiltInWorkstation : public ::testing::Test {
 protected:
  // Programs run in the folder itself (drive C:), with the state directory
  // of the test.
  std::map<std::string, std::string> Env() const {
    return {{"WORKSTATION_FILE", ""}, {"XDG_STATE_HOME", states_.root_dir()}};
  }
  RunResult Tool(const ProgramRun& folder, const std::vector<std::string>& args) const {
    const char* build = std::getenv("APPMGR_BUILD_DIR");
    const std::string tool =
        std::string(build != nullptr ? build : APPMGR_BUILD_DIR) + "/tools/workstation";
    return folder.RunPath(tool, args, "", Env());
  }

  ProgramRun states_;  // only its directory: the user's state directory
  ProgramRun a_;
  ProgramRun b_;
};

TEST_F(BuiltInWorkstation, TwoFoldersAreTwoWorkstations) {
  const auto db =
      testing_db::DbBuilder().version().app("Check", 0).map_type(0).dos_script("chkdsk\n");
  const fs::path database = fs::path(a_.root_dir()) / "APPLFILE.DAT";
  {
    const std::vector<uint8_t> bytes = db.bytes();
    std::ofstream(database, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const RunResult menu = a_.Run("appmenu", {"/S"}, "{Enter}", Env());
  ASSERT_EQ(menu.status, 0) << menu.out << menu.err;

  const RunResult here = Tool(a_, {"env", "menufile"});
  ASSERT_EQ(here.status, 0) << here.err;
  const std::string menufile = Trimmed(here.out).substr(std::string("menufile='").size());
  const std::string dos_path = "C:" + menufile.substr(0, menufile.size() - 1) + ".BAT";
  const RunResult host = Tool(a_, {"hostpath", dos_path});
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(Trimmed(host.out).rfind(a_.root_dir() + "/", 0), 0u) << host.out;
  EXPECT_TRUE(fs::exists(Trimmed(host.out))) << host.out;

  // The other folder is another workstation: nothing was left there.
  const RunResult there = Tool(b_, {"env", "menufile"});
  EXPECT_EQ(there.status, 1) << there.out;
  EXPECT_EQ(there.out, "");
  const RunResult shown = Tool(b_, {"show"});
  EXPECT_NE(shown.out.find("(none yet)"), std::string::npos) << shown.out;
}

}  // namespace
