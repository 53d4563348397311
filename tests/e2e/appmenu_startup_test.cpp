// Whole runs of appmenu up to its application menu: command line, help,
// the database found or the exact error, exit statuses.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"

namespace {

using testing_db::DbBuilder;
using testing_ws::ProgramRun;

const std::string kHelpStart =
    "\n                          APPMENU Help\n\ncommand line parameters";

TEST(AppmenuStartup, HelpAndBadOptions) {
  ProgramRun run;  // no database anywhere
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start;
  } cases[] = {
      {{"/?"}, 0, kHelpStart},
      {{"/?", "/q"}, 4, "Unknown flag q\n"},
      {{"/M/?"}, 0, kHelpStart},
      {{"/D:9"}, 4, "Invalid drive mapping.\n"},
      {{";", "/q", "/?"},
       4,
       "\n&&&&&&& The error code returned by msopen is 8002\n\n\n\nQVX9001:ERROR  Unable to "
       "Locate the DataBase.\n"},
  };
  for (const auto& c : cases) {
    const auto r = run.Run("appmenu", c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << c.args[0];
  }
}

// The program's own name reaches the option parser as its DOS path: a
// host path full of slashes must not read as options.
TEST(AppmenuStartup, HostPathOfTheProgramIsNotAnOption) {
  ProgramRun run;
  const std::string host_path = ProgramRun::ProgramPath("appmenu");
  ASSERT_NE(host_path.find('/'), std::string::npos);
  const auto r = run.RunPath(host_path, {"/?"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, kHelpStart.size()), kHelpStart);
  EXPECT_EQ(r.out.find("Unknown flag"), std::string::npos);
}

TEST(AppmenuStartup, DatabaseFoundOrTheExactError) {
  ProgramRun run;
  const std::string missing = "\n\n\nQVX9001:ERROR  Unable to Locate the DataBase.\n";
  const std::string unreadable =
      "\n\n\nQVX9004:ERROR - Unable to read from the specified database - aborting.\n\n";
  const std::string not_database =
      "\nFatal error - the file you have specified is not of database format- aborting.\n\n";
  const std::string no_apps = "\n\n\nNo accessible applications in the database.\n\n";
  run.WriteFile("EMPTY.DAT", std::string());
  run.WriteFile("TEXT.DAT", std::string("This is just a letter to a friend.\r\n"));
  run.WriteFile("GOOD.DAT", DbBuilder().version().app("One", 0).map_type(0).bytes());

  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    std::string out_end;
  } cases[] = {
      {"no database", {}, {}, 4, "\n&&&&&&& The error code returned by msopen is 8002\n" + missing},
      {"DATAFILE names a missing file", {}, {{"DATAFILE", "C:\\NONE.DAT"}}, 4, missing},
      {"an empty file", {"/F:C:\\EMPTY.DAT"}, {}, 4, unreadable},
      {"a file that is not a database", {"/F:C:\\TEXT.DAT"}, {}, 4, not_database},
      // A database that loads but offers nothing here (a general script
      // without /S) ends after the filter: proof that it was read.
      {"DATAFILE names a good file", {}, {{"DATAFILE", "C:\\GOOD.DAT"}}, 4, no_apps},
      {"/F: wins over DATAFILE",
       {"/F:C:\\TEXT.DAT"},
       {{"DATAFILE", "C:\\GOOD.DAT"}},
       4,
       not_database},
  };
  for (const auto& c : cases) {
    const auto r = run.Run("appmenu", c.args, "", c.env);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    ASSERT_GE(r.out.size(), c.out_end.size()) << c.what;
    EXPECT_EQ(r.out.substr(r.out.size() - c.out_end.size()), c.out_end) << c.what;
  }
}

TEST(AppmenuStartup, DefaultDatabaseIsInTheCurrentDirectory) {
  ProgramRun run;
  run.WriteFile("APPLFILE.DAT", DbBuilder().version().app("Only", 0).map_type(0).bytes());
  // With /S the general script is offered: the pick list waits for a key.
  const auto r = run.Run("appmenu", {"/S"});
  EXPECT_EQ(r.status, 65) << r.out << r.err;
  EXPECT_NE(r.screen.find("Only"), std::string::npos) << r.screen;
}

}  // namespace
