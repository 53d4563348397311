// What the host side of appmenu and appadmin answers before the DOS program
// starts (--help, --version), what it passes on unchanged, and the exit
// statuses of the workstation's own failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appmgr_version.h"
#include "tests/support/program_run.h"

namespace {

using testing_ws::ProgramRun;

// Neither program has a database here, so an answer with status 0 shows that the option was
// handled without one.
TEST(HostOptions, HelpAndVersionAnswerBeforeTheProgramStarts) {
  ProgramRun run;
  for (const std::string program : {"appmenu", "appadmin"}) {
    SCOPED_TRACE(program);
    const auto help = run.Run(program, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    for (const std::string& part :
         {"Usage: " + program, "\"" + program + " /?\"", std::string("DATAFILE"),
          std::string("WORKSTATION_FILE"), std::string("NO_COLOR"), program + "(1)"}) {
      EXPECT_NE(help.out.find(part), std::string::npos) << part << " in\n" << help.out;
    }
    // QVX begins the DOS program's error messages, such as QVX9001 for a missing database; none
    // may appear in the host's help.
    EXPECT_EQ(help.out.find("QVX"), std::string::npos) << help.out;
    // Arguments after it do not matter: the first one decides.
    EXPECT_EQ(run.Run(program, {"--help", "/F:X.DAT"}).out, help.out);

    // Unlike the help, this output is compared whole: one line with name and version, and nothing
    // on the error stream.
    const auto version = run.Run(program, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program + " " + APPMGR_VERSION + "\n");
    EXPECT_TRUE(version.err.empty()) << version.err;
  }
}

// Only the exact words --help and --version, given first, belong to the host. A longer, upper-case
// or shortened spelling runs on into the DOS program, which shows by ending with 4 and its
// missing-database message.
TEST(HostOptions, EverythingElseReachesTheDosProgram) {
  ProgramRun run;  // no database
  const std::string dos_help = "\n                          APPMENU Help";
  const std::string missing = "QVX9001:ERROR  Unable to Locate the DataBase.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_has;
  } cases[] = {
      {{"/?", "--help"}, 0, dos_help},  // not the first: a word without a slash
      {{"--helpx"}, 4, missing},       {{"--HELP"}, 4, missing}, {{"-h"}, 4, missing},
      {{"--version=1"}, 4, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto r = run.Run("appmenu", c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << r.out;
  }
}

// Each block builds its own ProgramRun, so the damage done in one cannot affect the next. The
// statuses expected here differ from the 4 with which the DOS program reports its own errors.
TEST(HostOptions, WorkstationFailuresHaveStatusesOfTheirOwn) {
  {
    ProgramRun run;
    const auto r = run.Run("appmenu", {"/F:A\nB"});
    EXPECT_EQ(r.status, 64) << r.err;
    EXPECT_NE(r.err.find("line break"), std::string::npos) << r.err;
  }
  {
    ProgramRun run;
    const auto r = run.Run("appadmin", {}, "", {{"WORKSTATION_KEYS_FILE", "/no/such/keys"}});
    EXPECT_EQ(r.status, 65) << r.err;
    EXPECT_NE(r.err.find("cannot read the key script"), std::string::npos) << r.err;
  }
  {
    ProgramRun run;
    // A key name that does not exist in the script ends with the same 65 as a script file that
    // cannot be read.
    const auto r = run.Run("appmenu", {}, "{Nope}");
    EXPECT_EQ(r.status, 65) << r.err;
  }
  {
    // The state's lock file cannot be opened: a directory stands there.
    ProgramRun run;
    // This run creates the lock file whose name the loop below looks up. It also shows that the
    // same command succeeds while the lock can be opened.
    const auto first = run.Run("appmenu", {"/?"});
    ASSERT_EQ(first.status, 0) << first.err;
    std::string lock;
    for (const auto& e : std::filesystem::directory_iterator(run.root_dir())) {
      const std::string name = e.path().filename().string();
      // The length test comes first because size() - 5 would wrap round for a shorter name. For
      // "a.lock", 6 characters, substr(1) gives ".lock".
      if (name.size() > 5 && name.substr(name.size() - 5) == ".lock") lock = e.path().string();
    }
    ASSERT_FALSE(lock.empty()) << "no lock file beside the description";
    // The file has to go first, since create_directory fails when a regular file already has that
    // name.
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    // Even the help, which needs no database, now ends with 75: the lock is taken before the
    // options are answered.
    const auto r = run.Run("appmenu", {"/?"});
    EXPECT_EQ(r.status, 75) << r.err;
  }
  {
    // An unknown table in the description is an error and is not ignored. The message must start
    // with "workstation: " and name the file, so the user knows what to edit.
    ProgramRun run("[no_such_table]\nx = 1\n");
    const auto r = run.Run("appmenu", {});
    EXPECT_EQ(r.status, 78) << r.err;
    EXPECT_EQ(r.err.rfind("workstation: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("workstation.toml"), std::string::npos) << r.err;
  }
}

}  // namespace
