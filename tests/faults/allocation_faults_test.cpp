// Storage that runs out at any point of a whole load and a whole save:
// every allocation, the database module's own (alloc_or_die) and the C++
// library's (operator new), is made to fail in turn, N = 1, 2, ... until
// the run completes. Each run ends as alloc_or_die says (the message,
// status 0), never with a crash, and leaves the old database whole and no
// temporary file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "database/storage.h"
#include "platform/program_state.h"
#include "tests/faults/faults_fixture.h"
#include "tests/support/app_maker.h"
#include "tests/support/child_run.h"
#include "tests/support/test_workstation.h"

namespace {

// Host allocations of this test program fail at the N-th call while armed,
// as a failing malloc makes operator new fail: through the new-handler
// when there is one, else with bad_alloc.
long g_new_countdown = 0;

void* CountedNew(std::size_t n) {
  if (g_new_countdown > 0 && --g_new_countdown == 0) {
    if (std::new_handler handler = std::get_new_handler()) {
      handler();
    } else {
      throw std::bad_alloc();
    }
  }
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return CountedNew(n); }
void* operator new[](std::size_t n) { return CountedNew(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr char kOutOfMemory[] = "\n\nSystem out of memory, can not allocate necessary amount.\n";
constexpr char kCompleted[] = "completed\n";

enum class Storage { kDatabaseModule, kCppLibrary };

class AllocationFaults : public ::testing::TestWithParam<Storage> {
 protected:
  void SetUp() override {
    pc::ResetProgramState();
    menu_mode = 0;
  }
  void TearDown() override { pc::ResetProgramState(); }

  // One program run: the whole database loaded, changed and saved, with the
  // n-th allocation failing.
  testing_ws::ChildResult Run(long n) {
    return testing_ws::RunInChild([n] {
      end_program_when_storage_runs_out();
      if (GetParam() == Storage::kDatabaseModule) {
        database_testing::fail_allocation_after(n);
      } else {
        g_new_countdown = n;
      }
      load_database("C:\\APPLFILE.DAT");
      insert_app(testing_db::make_app("Added"));
      write_database("C:\\APPLFILE.DAT");
      g_new_countdown = 0;
      std::fputs(kCompleted, stdout);
    });
  }

  testing_ws::TestWorkstation ws_;
  const std::vector<uint8_t> old_ = faults::AllKindsDatabase();
};

TEST_P(AllocationFaults, EveryAllocationOfALoadAndASaveMayFail) {
  long n = 1;
  for (; n < 5000; ++n) {
    ws_.WriteFile("APPLFILE.DAT", old_);
    const testing_ws::ChildResult r = Run(n);
    const std::string what = "allocation " + std::to_string(n);
    ASSERT_TRUE(r.exited) << what << ": the program crashed";
    EXPECT_EQ(r.status, 0) << what;
    const std::vector<std::string> files = ws_.ListFiles();
    EXPECT_EQ(files, std::vector<std::string>{"APPLFILE.DAT"}) << what;
    if (r.out == kCompleted) break;
    EXPECT_EQ(r.out, kOutOfMemory) << what;
    EXPECT_EQ(ws_.ReadFile("APPLFILE.DAT"), old_) << what;
  }
  EXPECT_GT(n, 10) << "a load of every kind of record makes many allocations";
  EXPECT_NE(ws_.ReadFile("APPLFILE.DAT"), old_) << "the completed run saved";
}

INSTANTIATE_TEST_SUITE_P(Storage, AllocationFaults,
                         ::testing::Values(Storage::kDatabaseModule, Storage::kCppLibrary),
                         [](const ::testing::TestParamInfo<Storage>& param) {
                           return param.param == Storage::kDatabaseModule
                                      ? std::string("DatabaseModule")
                                      : std::string("CppLibrary");
                         });

}  // namespace
