/*
 * Checks how the command line and the DATAFILE variable settle the database path, display name and
 * help flag, which command lines are refused, and the help text. Each table case sets or clears
 * DATAFILE, calls run, then compares the result and captured output; accepted cases also check
 * globals the call leaves behind. Those globals and the environment outlive a case, so later cases
 * run on top of earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/db_state.h"
#include "tests/support/test_workstation.h"
#include "workstn/utils/manager/appadmin_options.h"

namespace {

struct Outcome {
  int16_t result;
  std::string printed;
};

Outcome run(const std::vector<std::string>& options) {
  // Sized and filled before any data() pointer is taken, since growing the vector would move the
  // strings and leave argv dangling. The strings die when run returns, yet the tests read
  // current_path afterwards, so it must not point into argv.
  std::vector<std::string> words(options.size() + 1);
  words[0] = "C:\\APPADMIN.EXE";
  std::copy(options.begin(), options.end(), words.begin() + 1);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  ::testing::internal::CaptureStdout();
  const int16_t result =
      appadmin::process_admin_options(argv.data(), static_cast<int>(argv.size()));
  return {result, ::testing::internal::GetCapturedStdout()};
}

class AdminOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("DATAFILE"); }
  // The last case of a test can leave DATAFILE set, and the environment outlives the fixture.
  void TearDown() override { unsetenv("DATAFILE"); }
  testing_ws::TestWorkstation ws_;
};

TEST_F(AdminOptionsTest, PathAndDisplayName) {
  struct Case {
    const char* datafile;  // null: not set
    std::vector<std::string> words;
    const char* path;
    // The part after the last backslash or colon, ended by a blank and cut to 13 characters:
    // averyverylongname.dat gives averyverylong.
    const char* display;
    int16_t help;
  } cases[] = {
      {nullptr, {}, "APPLFILE.DAT", "APPLFILE.DAT", 0},
      {"c:\\tavix\\applfile.dat", {}, "c:\\tavix\\applfile.dat", "applfile.dat", 0},
      {"c:\\tavix\\applfile.dat", {"/F:d:\\x\\test.dat"}, "d:\\x\\test.dat", "test.dat", 0},
      {nullptr, {"/f:x.dat"}, "x.dat", "x.dat", 0},
      {nullptr, {"/F:a.dat/?"}, "a.dat", "a.dat", 1},
      {nullptr, {"/F:c:db.dat"}, "c:db.dat", "db.dat", 0},
      {nullptr,
       {"/F:c:\\dir\\averyverylongname.dat"},
       "c:\\dir\\averyverylongname.dat",
       "averyverylong",
       0},
      {nullptr, {"/F:c:\\my file.dat"}, "c:\\my file.dat", "my", 0},
      {nullptr, {";/Q"}, "APPLFILE.DAT", "APPLFILE.DAT", 0},
      {nullptr, {"plain", "words"}, "APPLFILE.DAT", "APPLFILE.DAT", 0},
  };
  for (const auto& c : cases) {
    if (c.datafile != nullptr) {
      setenv("DATAFILE", c.datafile, 1);
    } else {
      unsetenv("DATAFILE");
    }
    const Outcome out = run(c.words);
    const std::string what = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(out.result, 0) << what;
    EXPECT_EQ(out.printed, "") << what;
    EXPECT_STREQ(appadmin::current_path, c.path) << what;
    EXPECT_STREQ(database_display_name, c.display) << what;
    // No case resets the flag: a.dat/? sets it to 1 and the next case expects 0, so each call must
    // clear it.
    EXPECT_EQ(appadmin::help_requested, c.help) << what;
  }
}

TEST_F(AdminOptionsTest, RefusedCommandLines) {
  // One character past the limit of 83. It must outlive cases, whose datafile points into it.
  const std::string too_long = "C:\\" + std::string(81, 'd');  // 84 characters
  struct Case {
    std::vector<std::string> words;
    const char* datafile;
    std::string printed;
  } cases[] = {
      {{"/Q"}, nullptr, "Unknown flag Q\n"},
      {{"/F:x.dat/z"}, nullptr, "Unknown flag z\n"},
      {{"/F:" + too_long},
       nullptr,
       "The database path " + too_long + " is longer than 83 characters.\n"},
      {{}, too_long.c_str(), "The database path " + too_long + " is longer than 83 characters.\n"},
  };
  for (const auto& c : cases) {
    if (c.datafile != nullptr) {
      setenv("DATAFILE", c.datafile, 1);
    } else {
      unsetenv("DATAFILE");
    }
    const Outcome out = run(c.words);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.printed, c.printed);
  }
  // An over-long DATAFILE does not matter when /F: names the database.
  setenv("DATAFILE", too_long.c_str(), 1);
  const Outcome out = run({"/F:ok.dat"});
  EXPECT_EQ(out.result, 0);
  EXPECT_STREQ(appadmin::current_path, "ok.dat");
}

TEST_F(AdminOptionsTest, HelpText) {
  ::testing::internal::CaptureStdout();
  appadmin::print_admin_help();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n                          APPADMIN Help"
            "\n\ncommand line parameters"
            "\n\n/F:drive:\\path\\DatabaseName           -location and name of the database"
            "\n     for example /F:c:\\tavix\\applfile.dat"
            "\n/?                                    -display this screen\n\n\n");
}

}  // namespace
