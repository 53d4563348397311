// The master environment operations on their copy of the command
// interpreter's environment block: the block's size, reading, setting with
// its room rule, and the fresh copy that keeps other writers' changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netware/master_env.h"
#include "tests/netware/drive_map_fixture.h"

namespace {

using map_test::MapStation;
using map_test::Options;

// Exercises a private copy of the interpreter's environment: MasterEnvLocate takes it, the size,
// length, get and set calls work on it, and MasterEnvRelease drops it. MasterEnvSet also puts the
// result back into the real block, which the tests read through the station. The copy is shared by
// these calls and outlives a single call, so a successful Locate has to come first, and changes
// made elsewhere are seen only after another one.
class MasterEnv : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so a copy taken by one test never reaches the next. The
  // station is a local of the test body and is already gone by then.
  void TearDown() override { MasterEnvRelease(); }
};

TEST_F(MasterEnv, TheBlockSizeComesFromItsMemoryBlockLessAParagraphUnderDos2) {
  struct Case {
    const char* dos;
    int environment_size;
    size_t size;
  };
  // Memory comes in paragraphs of 16 bytes: 100 is rounded up to 7 paragraphs, 112, and under 2.11
  // the 160 bytes lose one paragraph and give 144.
  for (const Case& c : {Case{"6.22", 160, 160}, Case{"3.30", 100, 112}, Case{"2.11", 160, 144}}) {
    SCOPED_TRACE(c.dos);
    Options options;
    options.dos_version = c.dos;
    options.environment_size = c.environment_size;
    MapStation st(options);
    ASSERT_EQ(MasterEnvLocate(), 0);
    EXPECT_EQ(MasterEnvSize(), c.size);
  }
}

TEST_F(MasterEnv, LengthAndGet) {
  Options options;
  options.environment = {
      "COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PATHX=1", "Lower=abc", "EMPTY=", "PATH=second"};
  MapStation st(options);
  ASSERT_EQ(MasterEnvLocate(), 0);
  struct Case {
    const char* name;
    int16_t length;
    const char* value;
  };
  // A name must match whole, so PAT does not find PATH, and a name containing "=" finds nothing.
  const Case cases[] = {
      {"PATH", 6, "C:\\DOS"},  // the first of two
      {"path", 6, "C:\\DOS"}, {"PATHX", 1, "1"}, {"PAT", NW_ENV_ABSENT, ""},
      {"LOWER", 3, "abc"},    {"EMPTY", 0, ""},  {"COMSPEC=C", NW_ENV_ABSENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MasterEnvLength(c.name), c.length);
    char out[32] = "x";
    // MasterEnvGet gives 0 and an empty string for an absent name as well as for an empty value;
    // only MasterEnvLength tells the two apart.
    EXPECT_EQ(MasterEnvGet(c.name, out, sizeof out), 0);
    EXPECT_STREQ(out, c.value);
  }
  // The value has 6 characters and needs 7 bytes with its NUL. A buffer too small gets an empty
  // string, not a shortened value.
  char small[6] = "x";
  EXPECT_EQ(MasterEnvGet("PATH", small, sizeof small), NW_ENV_TOO_SMALL);
  EXPECT_STREQ(small, "");
  char exact[7];
  EXPECT_EQ(MasterEnvGet("PATH", exact, sizeof exact), 0);
  EXPECT_STREQ(exact, "C:\\DOS");
}

TEST_F(MasterEnv, WithoutACopyEveryOperationSaysSo) {
  MapStation st;
  MasterEnvRelease();
  char out[8];
  EXPECT_EQ(MasterEnvLength("PATH"), NW_ENV_NO_COPY);
  EXPECT_EQ(MasterEnvGet("PATH", out, sizeof out), NW_ENV_NO_COPY);
  EXPECT_EQ(MasterEnvSet("PATH", "X"), NW_ENV_NO_COPY);
  EXPECT_EQ(MasterEnvWrite(), NW_ENV_NO_COPY);
  drive_map_testing::fail_allocation_after(1);
  // A Locate that cannot get its memory must leave the state as without a copy, which the Length
  // call below confirms.
  EXPECT_EQ(MasterEnvLocate(), NW_ENV_NO_COPY);
  drive_map_testing::fail_allocation_after(0);
  EXPECT_EQ(MasterEnvLength("PATH"), NW_ENV_NO_COPY);
  EXPECT_EQ(st.Variable("PATH"), "C:\\DOS;C:\\");
}

// A 64-byte block: the case's variables, then MasterEnvSet.
TEST_F(MasterEnv, SetRemovesTheFirstEntryAndAppendsWhenThereIsRoom) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    const char* name;
    const char* value;
    // NW_ENV_ABSENT also reports that there was no room; the block must then keep its old entry,
    // so room is checked before anything is removed.
    int16_t code;
    std::vector<std::string> after;
  };
  const std::string q49 = "Q=" + std::string(47, 'Q');
  // This entry takes 41 bytes with its NUL. Once the old PATH is discounted, a value of 16
  // characters needs 41 + 5 + 16 + 1 + 1 = 64 bytes, and one of 17 needs 65.
  const std::string q40 = "Q=" + std::string(38, 'Q');
  const Case cases[] = {
      {"replaced, moved to the end",
       {"A=1", "PATH=X", "B=2"},
       "PATH",
       "Y",
       0,
       {"A=1", "B=2", "PATH=Y"}},
      {"the first of two", {"PATH=X", "PATH=Z"}, "PATH", "Y", 0, {"PATH=Z", "PATH=Y"}},
      {"an empty value removes", {"A=1", "PATH=X", "B=2"}, "PATH", "", 0, {"A=1", "B=2"}},
      {"an absent one is added", {"A=1"}, "PATH", "K:.", 0, {"A=1", "PATH=K:."}},
      {"names compare ignoring case", {"Path=X", "B=2"}, "PATH", "Y", 0, {"B=2", "PATH=Y"}},
      // 50 bytes used, then "PATH=", 7 characters, the NUL and the final
      // NUL: 64.
      {"exactly full", {q49}, "PATH", "1234567", 0, {q49, "PATH=1234567"}},
      {"one byte too many", {q49}, "PATH", "12345678", NW_ENV_ABSENT, {q49}},
      {"the old value's room counts",
       {q40, "PATH=12345678"},
       "PATH",
       "1234567890123456",
       0,
       {q40, "PATH=1234567890123456"}},
      {"the old value's room and one more",
       {q40, "PATH=12345678"},
       "PATH",
       "12345678901234567",
       NW_ENV_ABSENT,
       {q40, "PATH=12345678"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.environment_size = 64;
    options.environment = c.before;
    MapStation st(options);
    ASSERT_EQ(MasterEnvLocate(), 0);
    EXPECT_EQ(MasterEnvSet(c.name, c.value), c.code);
    // Read from the station's block and not from the copy, so this shows that MasterEnvSet writes
    // back without a separate MasterEnvWrite.
    EXPECT_EQ(st.Environment(), c.after);
  }
}

TEST_F(MasterEnv, UnderDos2TheLastParagraphIsNotUsed) {
  for (const char* dos : {"6.22", "2.11"}) {
    SCOPED_TRACE(dos);
    Options options;
    options.dos_version = dos;
    options.environment_size = 64;
    options.environment = {"A=1"};
    MapStation st(options);
    ASSERT_EQ(MasterEnvLocate(), 0);
    // "A=1" takes 4 bytes, the new entry 5 + 40 + 1 = 46 and the final NUL one more: 51 bytes fit
    // in 64 but not in the 48 left under 2.11.
    const int16_t code = MasterEnvSet("PATH", std::string(40, 'P').c_str());
    EXPECT_EQ(code, std::string(dos) == "2.11" ? NW_ENV_ABSENT : 0);
  }
}

TEST_F(MasterEnv, EachLocateTakesAFreshCopy) {
  MapStation st;
  ASSERT_EQ(MasterEnvLocate(), 0);
  st.PutVariable("MENUFILE=C:\\FNA12345");
  // The copy taken before the change does not have it ...
  EXPECT_EQ(MasterEnvLength("MENUFILE"), NW_ENV_ABSENT);
  // ... a new one does, and writing it back keeps it.
  ASSERT_EQ(MasterEnvLocate(), 0);
  EXPECT_EQ(MasterEnvLength("MENUFILE"), 11);
  // Without the second Locate, this would write back a copy that lacks MENUFILE and so wipe out
  // the other program's variable.
  ASSERT_EQ(MasterEnvSet("PATH", "K:."), 0);
  EXPECT_EQ(st.Variable("MENUFILE"), "C:\\FNA12345");
  EXPECT_EQ(st.Variable("PATH"), "K:.");
}

}  // namespace
