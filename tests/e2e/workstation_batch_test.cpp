// `workstation batch` as a whole: its exit statuses, the batch file's
// arguments, the environment kept in the state, and the system's programs
// started from a batch line under the run's lock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using testing_ws::ProgramRun;
using testing_ws::RunResult;

TEST(WorkstationBatch, StatusesArgumentsAndTheEnvironment) {
  ProgramRun run("[programs]\nFAIL = { run = [\"false\"] }\n");
  run.WriteFile("T.BAT", "@ECHO %1-%2\r\n@SET KEPT=yes\r\n@FAIL\r\n");
  RunResult r = run.Tool({"batch", "C:\\T.BAT", "one", "--two"});
  EXPECT_EQ(r.status, 1) << "the last ERRORLEVEL\n" << r.err;
  EXPECT_EQ(r.out, "one---two\n");
  EXPECT_NE(run.Tool({"env", "KEPT"}).out.find("KEPT='yes'"), std::string::npos);

  r = run.Tool({"batch", "C:\\NONE.BAT"});
  EXPECT_EQ(r.status, 66);
  EXPECT_NE(r.err.find("cannot read the batch file C:\\NONE.BAT"), std::string::npos) << r.err;
}

TEST(WorkstationBatch, ABadDescriptionIs78) {
  ProgramRun run("[programs]\nFAIL = { rnu = [\"false\"] }\n");
  run.WriteFile("T.BAT", "@ECHO x\r\n");
  const RunResult r = run.Tool({"batch", "T.BAT"});
  EXPECT_EQ(r.status, 78) << r.out << r.err;
  EXPECT_NE(r.err.find("unknown key \"rnu\" in [programs] FAIL"), std::string::npos) << r.err;
}

TEST(WorkstationBatch, TheSystemsProgramsRunUnderTheRunsLock) {
  ProgramRun run;
  // APPMENU's exit status is ERRORLEVEL; the second program starts at
  // once, although the batch run holds the lock all the time.
  run.WriteFile("T.BAT",
                "@APPMENU /Q\r\n@IF ERRORLEVEL 4 ECHO appmenu said 4\r\n@appadmin.exe /?\r\n"
                "@IF NOT ERRORLEVEL 1 ECHO appadmin said 0\r\n");
  const RunResult r = run.Tool({"batch", "T.BAT"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Unknown flag Q"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("appmenu said 4"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("appadmin said 0"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("waiting for another program"), std::string::npos) << r.err;
}

}  // namespace
