// A save that fails or is ended part-way: whatever DOS call of it fails,
// and whatever signal ends the program during it, the old database stays
// byte for byte and no temporary file is left behind.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "platform/program_state.h"
#include "tests/faults/faults_fixture.h"
#include "tests/support/app_maker.h"
#include "tests/support/child_run.h"
#include "tests/support/test_workstation.h"

namespace {

using faults::DosFaults;

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetProgramState();
    menu_mode = 0;
    ws_.WriteFile("APPLFILE.DAT", old_);
    ASSERT_EQ(load_database("C:\\APPLFILE.DAT"), 1);
    // A change, so that the new content differs from the old.
    insert_app(testing_db::make_app("Added"));
    ASSERT_EQ(write_database("C:\\NEW.DAT"), 1);
    new_ = ws_.ReadFile("NEW.DAT");
    std::filesystem::remove(ws_.drive_dir() + "/NEW.DAT");
    ASSERT_NE(new_, old_);
  }
  void TearDown() override { pc::ResetProgramState(); }

  void ExpectOnlyTheDatabase(const std::string& what) const {
    EXPECT_EQ(ws_.ListFiles(), std::vector<std::string>{"APPLFILE.DAT"}) << what;
  }

  testing_ws::TestWorkstation ws_;
  const std::vector<uint8_t> old_ = faults::AllKindsDatabase();
  std::vector<uint8_t> new_;
};

TEST_F(SaveFaults, EveryDosCallOfASaveMayFail) {
  DosFaults dos(ws_.workstation());
  long n = 1;
  for (; n < 1000; ++n) {
    ws_.WriteFile("APPLFILE.DAT", old_);
    dos.FailCall(n);
    const int16_t result = write_database("C:\\APPLFILE.DAT");
    const long made = dos.calls();
    dos.FailCall(0);
    const std::string what = "call " + std::to_string(n) + " of " + std::to_string(made);
    ExpectOnlyTheDatabase(what);
    if (result == 1) {
      EXPECT_EQ(ws_.ReadFile("APPLFILE.DAT"), new_) << what;
    } else {
      EXPECT_EQ(result, -1) << what;
      EXPECT_EQ(ws_.ReadFile("APPLFILE.DAT"), old_) << what;
    }
    if (n > made) break;  // the save ran to its end without a failure
  }
  EXPECT_GT(n, 5) << "a save makes a handful of calls at least";
  EXPECT_EQ(ws_.ReadFile("APPLFILE.DAT"), new_);
}

// The program is ended by a signal while the new content is being written:
// the file of that content goes with it, as the program could see it go.
TEST_F(SaveFaults, ASignalDuringASaveTakesTheTemporaryFileWithIt) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    ws_.WriteFile("APPLFILE.DAT", old_);
    const testing_ws::ChildResult r = testing_ws::RunInChild([this, sig] {
      DosFaults dos(ws_.workstation());
      dos.before = [sig](const pc::Regs& regs) {
        if (regs.ah() == 0x40) std::raise(sig);  // the first write of the new file
      };
      write_database("C:\\APPLFILE.DAT");
    });
    EXPECT_FALSE(r.exited) << "signal " << sig << " ends the program";
    ExpectOnlyTheDatabase("signal " + std::to_string(sig));
    EXPECT_EQ(ws_.ReadFile("APPLFILE.DAT"), old_) << sig;
  }
}

// A kill that no program can see leaves the file; the next save of the
// same database removes it.
TEST_F(SaveFaults, TheNextSaveRemovesWhatAKilledOneLeft) {
  ws_.WriteFile("OTHER.DAT", old_);
  for (const char* database : {"C:\\APPLFILE.DAT", "C:\\OTHER.DAT"}) {
    const testing_ws::ChildResult r = testing_ws::RunInChild([this, database] {
      DosFaults dos(ws_.workstation());
      dos.before = [](const pc::Regs& regs) {
        if (regs.ah() == 0x40) std::raise(SIGKILL);
      };
      write_database(database);
    });
    EXPECT_FALSE(r.exited);
  }
  ASSERT_EQ(ws_.ListFiles().size(), 4u) << "two databases, and what each killed save left";
  ASSERT_EQ(write_database("C:\\APPLFILE.DAT"), 1);
  ASSERT_EQ(write_database("c:\\other.dat"), 1);
  EXPECT_EQ(ws_.ListFiles(), (std::vector<std::string>{"APPLFILE.DAT", "OTHER.DAT"}));
  EXPECT_EQ(ws_.ReadFile("APPLFILE.DAT"), new_);
  EXPECT_EQ(ws_.ReadFile("OTHER.DAT"), new_);
}

}  // namespace
