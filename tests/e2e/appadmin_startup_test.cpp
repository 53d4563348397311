// Whole runs of appadmin around its start and its end: the command line,
// the screen it starts with, and Quit writing the database only when it
// changed (and saying so when it cannot).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/appadmin_run.h"
#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"

namespace {

using admin_run::attribute;
using admin_run::cells;
using admin_run::hex;
using admin_run::kAdd;
using admin_run::kQuit;
using admin_run::pad;
using testing_db::DbBuilder;
using testing_ws::ProgramRun;

const std::string kHelp =
    "\n                          APPADMIN Help\n\ncommand line parameters"
    "\n\n/F:drive:\\path\\DatabaseName           -location and name of the database"
    "\n     for example /F:c:\\tavix\\applfile.dat"
    "\n/?                                    -display this screen\n\n\n";

// An application with no volumes, added and confirmed.
const std::string kAddSimple = kAdd + "New{Enter}0{Enter}{Enter}{Enter}x{F4}{Enter}";

bool all_blank(const std::string& screen) {
  return screen.find_first_not_of(" \n") == std::string::npos;
}

TEST(AppadminStartup, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    int status;
    std::string out;
    std::string file;  // the file the added application is saved in, or ""
  } cases[] = {
      {{"/Q"}, kAddSimple + kQuit, 1, "Unknown flag Q\n", ""},
      {{";/Q"}, kAddSimple + kQuit, 0, "", "APPLFILE.DAT"},
      {{"/f:x.dat"}, kAddSimple + kQuit, 0, "", "X.DAT"},
      {{"/F:a.dat/?"}, kAddSimple + kQuit, 0, kHelp, ""},
      {{"/F:y.dat rest"}, kAddSimple + kQuit, 0, "", "Y.DAT"},  // a path ends at a blank
      {{"plain", "/?"}, "", 0, kHelp, ""},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    const auto r = run.Run("appadmin", c.args, c.keys);
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    // The DOS open failure line of a missing database comes first.
    EXPECT_EQ(r.out.substr(r.out.size() - c.out.size()), c.out) << c.args[0];
    for (const char* name : {"APPLFILE.DAT", "X.DAT", "A.DAT", "Y.DAT"}) {
      EXPECT_EQ(run.Exists(name), c.file == name) << c.args[0] << " " << name;
    }
    if (c.file.empty()) {
      EXPECT_TRUE(all_blank(r.screen)) << c.args[0] << "\n" << r.screen;
    }
  }
}

// Titles name the database by the file-name part of its path.
TEST(AppadminStartup, TitlesShowTheDisplayName) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string title;
  } cases[] = {
      {{}, {}, " APPLFILE.DAT - Add an Application "},
      {{"/F:d:\\x\\test.dat"},
       {{"DATAFILE", "c:\\tavix\\applfile.dat"}},
       " test.dat - Add an Application "},
      {{"/F:C:ABCDEFGHIJKLMNOP.DAT"}, {}, " ABCDEFGHIJKLM - Add an Application "},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    const auto r = run.Run("appadmin", c.args, kAdd, c.env);
    EXPECT_NE(r.screen.find(c.title), std::string::npos) << c.title << "\n" << r.screen;
  }
}

TEST(AppadminStartup, StartingScreen) {
  ProgramRun colour;
  const auto r = colour.Run("appadmin", {}, "");
  EXPECT_NE(cells(r, 0, 0, 80).find(" Tavix CD-ROM Network  -  Application Manager "),
            std::string::npos)
      << r.screen;
  // The spacer, then the six items two blanks apart; FILE highlighted.
  EXPECT_EQ(cells(r, 1, 1, 40), "    FILE  ADD  EDIT  DELETE  LIST  QUIT ") << r.screen;
  EXPECT_EQ(attribute(r, 1, 5), "71");
  EXPECT_EQ(attribute(r, 1, 11), "1B");
  EXPECT_EQ(attribute(r, 1, 2), "13");
  EXPECT_EQ(attribute(r, 1, 0), "17");
  // The help line of FILE at the left, the Volume Status window at the
  // right of the bottom row.
  EXPECT_EQ(cells(r, 24, 0, 54), pad("              Database Management Tools", 54)) << r.screen;
  EXPECT_EQ(cells(r, 24, 54, 26), " F1 to open Volume window ") << r.screen;
  EXPECT_EQ(attribute(r, 24, 54), "70");
  EXPECT_EQ(attribute(r, 24, 79), "74");  // scheme 3's blank

  // Moving along the bar shows each item's help line; "applicaton" is the
  // program's own spelling.
  const auto add = colour.Run("appadmin", {}, "a");
  EXPECT_EQ(cells(add, 24, 0, 54), pad("          Add an applicaton to the Database", 54));
  const auto left = colour.Run("appadmin", {}, "{Left}");
  EXPECT_EQ(cells(left, 24, 0, 54), pad("        Quit the Application Manager Program", 54));
  EXPECT_EQ(attribute(left, 1, 36), "71");

  // A monochrome display: other bar attributes, and no red background in
  // the schemes (scheme 3 takes scheme 2's values).
  ProgramRun mono("[display]\ntype = \"monochrome\"\n");
  const auto m = mono.Run("appadmin", {}, "");
  EXPECT_EQ(attribute(m, 1, 5), "1F");
  EXPECT_EQ(attribute(m, 1, 11), "10");
  EXPECT_EQ(attribute(m, 1, 0), "10");
  EXPECT_EQ(attribute(m, 24, 54), "70");
  EXPECT_EQ(attribute(m, 24, 79), "1B");
}

// F2 does not move or size windows in this program: in the name field it
// is a key the field refuses, like any other.
TEST(AppadminStartup, NoWindowMoveKey) {
  ProgramRun run;
  const auto f2 = run.Run("appadmin", {}, kAdd + "{F2}{Down}{Down}");
  const auto plain = run.Run("appadmin", {}, kAdd + "{Down}");
  EXPECT_EQ(f2.screen, plain.screen);
  EXPECT_NE(f2.screen.find("NAME:"), std::string::npos) << f2.screen;
}

TEST(AppadminQuit, WritesOnlyWhatChanged) {
  // A file as the writer would never make it (no map-type record): any
  // save would show.
  const std::vector<uint8_t> odd = DbBuilder().version().app("Old", 0).note("n").bytes();
  {
    ProgramRun run;
    run.WriteFile("APPLFILE.DAT", odd);
    const auto r = run.Run("appadmin", {}, kQuit);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(odd));
  }
  {
    ProgramRun run;
    const auto r = run.Run("appadmin", {}, "{F1}" + kQuit);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(run.Exists("APPLFILE.DAT"));
  }
  {
    ProgramRun run;
    run.WriteFile("APPLFILE.DAT", odd);
    const auto r = run.Run("appadmin", {}, kAddSimple + kQuit);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(DbBuilder()
                                                         .version()
                                                         .app(pad("New", 32), 0)
                                                         .map_type(0)
                                                         .dos_script("x")
                                                         .note(pad("", 50))
                                                         .app("Old", 0)
                                                         .map_type(0)
                                                         .note("n")
                                                         .bytes()));
  }
}

// A save that fails says so and, unless told to quit all the same, keeps
// the program and its list; quitting without the save ends with status 1.
TEST(AppadminQuit, FailedSaveIsReported) {
  ProgramRun run;
  const std::map<std::string, std::string> env = {{"DATAFILE", "C:\\NODIR\\APP.DAT"}};
  const auto asked = run.Run("appadmin", {}, kAddSimple + kQuit, env);
  EXPECT_EQ(cells(asked, 11, 0, 80),
            pad("# The database could not be written to the file", 79) + "#")
      << asked.screen;
  EXPECT_EQ(cells(asked, 12, 2, 16), "C:\\NODIR\\APP.DAT") << asked.screen;
  EXPECT_EQ(cells(asked, 14, 2, 41), "Quit without saving the changes? (N/Y): N") << asked.screen;

  // N (the answer offered) and Esc go back to the menu with the list
  // intact: EDIT still finds the new application.
  for (const std::string answer : {"{Enter}", "{Esc}"}) {
    const auto stayed = run.Run("appadmin", {}, kAddSimple + kQuit + answer + "e{Enter}", env);
    EXPECT_EQ(stayed.status, 65) << answer;
    EXPECT_EQ(cells(stayed, 3, 6, 4), "New ") << answer << "\n" << stayed.screen;
  }
  const auto gave_up = run.Run("appadmin", {}, kAddSimple + kQuit + "y{Enter}", env);
  EXPECT_EQ(gave_up.status, 1) << gave_up.err;
  EXPECT_FALSE(run.Exists("NODIR"));
}

}  // namespace
