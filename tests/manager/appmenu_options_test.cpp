/*
 * Feeds hand-made argument lists to the appmenu option parser and checks the returned code, the
 * text on standard output and the settings left behind. Parses go through run(), which resets the
 * settings first, so no case depends on the one before it. The parser's results live in
 * program-wide variables: most in appmenu::settings, two in the separate globals batch_mode and
 * escape_disabled. A test therefore has to read them before its next run() call. DATAFILE in the
 * host environment supplies a default for the database path, so the fixture keeps it unset unless
 * a test sets it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/db_state.h"
#include "tests/support/test_workstation.h"
#include "workstn/utils/manager/appmenu_options.h"
#include "workstn/utils/manager/appmenu_state.h"

namespace {

using appmenu::settings;

struct Outcome {
  int16_t result;
  std::string printed;
};

// The argument pointers lead into this function's own strings, which die on return, so whatever
// the parser keeps from them must be a copy. There is no closing null pointer; the count alone
// bounds the list.
Outcome run(std::vector<std::string> words) {
  std::vector<char*> argv;
  // The reference matters: data() of a per-iteration copy would dangle as soon as the loop moves
  // on.
  for (auto& w : words) argv.push_back(w.data());
  appmenu::init_settings();
  ::testing::internal::CaptureStdout();
  const int16_t result = appmenu::process_options(argv.data(), static_cast<int>(argv.size()));
  // Fetching the text also ends the capture. Google Test aborts if a second capture starts while
  // one is open.
  return {result, ::testing::internal::GetCapturedStdout()};
}

// DATAFILE is cleared on both sides of a test, so a value from the developer's shell cannot change
// the expected default path and a test may set it without restoring it.
class ProcessOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("DATAFILE"); }
  void TearDown() override { unsetenv("DATAFILE"); }
  testing_ws::TestWorkstation ws_;
};

// Each row expects the opposite of the value InitialSettings checks, so a parser that did nothing
// would fail every row. The option stands in the first word here, which shows that the parser does
// not skip that word.
TEST_F(ProcessOptionsTest, FlagOptions) {
  using appmenu::Settings;
  struct Case {
    std::vector<std::string> words;
    // A pointer to member lets a row name the field it checks. batch_mode and escape_disabled are
    // not members of Settings, so they are tested after the table.
    int16_t Settings::*flag;
    int16_t expected;
  };
  const Case cases[] = {
      {{"/M"}, &Settings::show_mapping_message, 1},
      {{"/n"}, &Settings::netware_access, 0},
      {{"/O"}, &Settings::tavix_access, 0},
      {{"/a"}, &Settings::warn_no_cd_extensions, 0},
      {{"/s"}, &Settings::keep_general_scripts, 1},
      {{"/X"}, &Settings::dismount_other_cds, 0},
      {{"/?"}, &Settings::help_requested, 1},
      {{"/Mxyz"}, &Settings::show_mapping_message, 1},  // the rest of a flag token is ignored
      {{"x/m"}, &Settings::show_mapping_message, 1},    // text before the first slash is ignored
      {{"//m"}, &Settings::show_mapping_message, 1},
  };
  for (const auto& c : cases) {
    const Outcome out = run(c.words);
    EXPECT_EQ(out.result, 0) << c.words[0];
    EXPECT_EQ(out.printed, "") << c.words[0];
    EXPECT_EQ(settings.*(c.flag), c.expected) << c.words[0];
  }
  // The two flags the shared pick list reads.
  EXPECT_EQ(run({"/B"}).result, 0);
  EXPECT_EQ(batch_mode, 1);
  EXPECT_EQ(run({"/c"}).result, 0);
  EXPECT_EQ(escape_disabled, 1);
  EXPECT_EQ(batch_mode, 0) << "init_settings starts every run afresh";
}

// The program path holds backslashes but no slash, so it contributes no option and the values seen
// are the defaults.
TEST_F(ProcessOptionsTest, InitialSettings) {
  const Outcome out = run({"C:\\APPMENU.EXE"});
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(settings.database_path, "APPLFILE.DAT");
  EXPECT_EQ(settings.temp_directory, "");
  EXPECT_EQ(settings.first_mapped_drive, 0);
  EXPECT_EQ(settings.show_mapping_message, 0);
  EXPECT_EQ(settings.netware_access, 1);
  EXPECT_EQ(settings.tavix_access, 1);
  EXPECT_EQ(settings.warn_no_cd_extensions, 1);
  EXPECT_EQ(batch_mode, 0);
  EXPECT_EQ(settings.keep_general_scripts, 0);
  EXPECT_EQ(settings.dismount_other_cds, 1);
  EXPECT_EQ(escape_disabled, 0);
  EXPECT_EQ(settings.help_requested, 0);
}

// A word is cut at its slashes, so "/m/n" gives the two options m and n.
TEST_F(ProcessOptionsTest, SeveralOptionsInOneWordAndTheSemicolon) {
  Outcome out = run({"C:\\APPMENU.EXE", "/m/n"});
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(settings.show_mapping_message, 1);
  EXPECT_EQ(settings.netware_access, 0);

  out = run({"C:\\APPMENU.EXE", "/M", ";", "/N"});
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(settings.show_mapping_message, 1);
  EXPECT_EQ(settings.netware_access, 1) << "words from ';' on are ignored";

  out = run({"C:\\APPMENU.EXE", ";/N", "/Q"});
  EXPECT_EQ(out.result, 0) << "a word beginning with ';' ends processing, bad options after it too";
  EXPECT_EQ(settings.netware_access, 1);

  // "M" and "batch" begin with valid option letters but have no slash. The /B after them shows
  // that such words are passed over and do not end processing as ';' does.
  out = run({"C:\\APPMENU.EXE", "M", "batch", "/B"});
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(settings.show_mapping_message, 0) << "a word without a slash is ignored";
  EXPECT_EQ(batch_mode, 1);
}

TEST_F(ProcessOptionsTest, PathsAndDriveLetter) {
  // Must precede run() to be seen by it. The variable stays set for the rest of this test, so the
  // /F: cases below really compete with it.
  setenv("DATAFILE", "D:\\FROM\\ENV.DAT", 1);
  Outcome out = run({"C:\\APPMENU.EXE"});
  EXPECT_EQ(settings.database_path, "D:\\FROM\\ENV.DAT");

  out = run({"C:\\APPMENU.EXE", "/F:c:\\first.dat", "/T:c:\\tmp", "/F:c:\\second.dat"});
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(settings.database_path, "c:\\second.dat")
      << "/F: wins over DATAFILE, the later /F: wins";
  EXPECT_EQ(settings.temp_directory, "c:\\tmp");

  // A value ends at the next slash: the path is "x.dat", not "x.dat/t:t". Paths given to /F: and
  // /T: therefore need backslashes.
  out = run({"C:\\APPMENU.EXE", "/f:x.dat/t:t"});
  EXPECT_EQ(settings.database_path, "x.dat");
  EXPECT_EQ(settings.temp_directory, "t");

  out = run({"C:\\APPMENU.EXE", "/D:m"});
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(settings.first_mapped_drive, 'M');

  // Text after the drive letter does no harm. Had "kq" been refused, processing would have stopped
  // and p would not have been stored.
  out = run({"C:\\APPMENU.EXE", "/D:kq", "/D:p"});
  EXPECT_EQ(settings.first_mapped_drive, 'P') << "the later /D: wins";
}

// The three faulty forms of /D share one message. An unknown option is printed whole and in the
// case it was typed, without its slash: "/Q:1" gives "Q:1".
TEST_F(ProcessOptionsTest, BadOptionsStopProcessing) {
  struct Case {
    std::vector<std::string> words;
    std::string printed;
  } cases[] = {
      {{"/D:1"}, "Invalid drive mapping.\n"}, {{"/D:"}, "Invalid drive mapping.\n"},
      {{"/D"}, "Invalid drive mapping.\n"},   {{"/Q:1"}, "Unknown flag Q:1\n"},
      {{"/?", "/z"}, "Unknown flag z\n"},     {{"/m/k/n"}, "Unknown flag k\n"},
      {{"/Z", "/Y"}, "Unknown flag Z\n"},  // nothing after the first bad option is looked at
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"C:\\APPMENU.EXE"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const Outcome out = run(words);
    EXPECT_EQ(out.result, 1) << c.words[0];
    EXPECT_EQ(out.printed, c.printed) << c.words[0];
  }
  // The option after the bad one is not applied.
  run({"C:\\APPMENU.EXE", "/m/k/n"});
  // Options before the bad one keep their effect; an error does not roll the settings back.
  EXPECT_EQ(settings.show_mapping_message, 1);
  EXPECT_EQ(settings.netware_access, 1);
}

TEST_F(ProcessOptionsTest, HostPathsNeverReachTheParser) {
  // The first word is the program's DOS path; a host path such as
  // ./build/appmenu would otherwise set /B and /A.
  Outcome out = run({"C:\\APPMENU.EXE", "/M"});
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(batch_mode, 0);
  // What a host path would do if it got there.
  out = run({"./build/appmenu"});
  // Cut at the slashes, the word gives "build" and "appmenu". An option is known by its first
  // letter, so "build" acts as /B.
  EXPECT_EQ(batch_mode, 1);
  out = run({"/usr/bin/appmenu"});
  // "usr" is the first piece and no option begins with u, so the parser stops there and does not
  // reach "bin".
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.printed, "Unknown flag usr\n");
}

// The comparison is exact, so each space and line break counts, including the single newline in
// front and the three at the end.
TEST_F(ProcessOptionsTest, HelpText) {
  const std::string expected =
      "\n                          APPMENU Help"
      "\n\ncommand line parameters"
      "\n\n/F:drive:\\path\\DatabaseName           -location and name of the database"
      "\n      for example /F:c:\\tavix\\applfile.dat"
      "\n\n/T:drive:\\path\\tempLocation           -location of tmp.bat file created"
      "\n                                       by appmenu.exe"
      "\n      for example /T:c:\\tavix"
      "\n\n/D:driveLetter                        -first NetWare mapped drive letter"
      "\n      for example /D:M"
      "\n/m                                    -display mapping message"
      "\n/n                                    -turn Netware access off"
      "\n/o                                    -turn Tavix access off"
      "\n/a                                    -suppress extensions not loaded msg"
      "\n/b                                    -run appmenu from a batch file"
      "\n/s                                    -keep all general scripts"
      "\n/x                                    -do not dismount all other CD ROMs"
      "\n/c                                    -disable ESCAPE key"
      "\n/?                                    -display this screen\n\n\n";
  ::testing::internal::CaptureStdout();
  // Called directly because /? prints nothing during parsing; it just sets help_requested.
  appmenu::print_help();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
