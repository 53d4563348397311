// appdb is a host tool: storage that runs out ends its commands with
// status 3, never with the DOS programs' status 0, which would report the
// failure as success.
#include <gtest/gtest.h>

#include <string>

#include "database/storage.h"
#include "tests/support/db_builder.h"
#include "tests/tools/appdb_run.h"
#include "tools/appdb/commands.h"

namespace {

TEST(AppdbMemory, RunningOutEndsWithStatusThree) {
  appdb_test::Scratch s;
  s.Write("db.dat", testing_db::DbBuilder().version().app("A", 0).map_type(0).note("n").bytes());
  s.Write("db.json", "{\"applications\": [{\"name\": \"A\", \"note\": \"n\"}]}");
  struct Case {
    int (*command)(const tools::ParsedCommandLine&);
    const char* operand;
  } cases[] = {
      {appdb::Check, "db.dat"},
      {appdb::Dump, "db.dat"},
      {appdb::Load, "db.json"},
  };
  for (const Case& c : cases) {
    for (long failing = 1; failing <= 3; ++failing) {
      tools::ParsedCommandLine cl;
      cl.operands = {s.Path(c.operand).string()};
      cl.options["output"] = s.Path("out").string();
      database_testing::fail_allocation_after(failing);
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      const int status = c.command(cl);
      ::testing::internal::GetCapturedStdout();
      const std::string err = ::testing::internal::GetCapturedStderr();
      database_testing::fail_allocation_after(0);
      EXPECT_EQ(status, appdb::kOutOfMemory) << c.operand << " allocation " << failing;
      EXPECT_NE(err.find("out of memory"), std::string::npos) << err;
    }
  }
}

}  // namespace
