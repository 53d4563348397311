// PATH as the list of search drives: elements, finding a drive, removing
// and inserting elements, the search vector that follows, and the copy
// PathLoad takes of the master environment's PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "netware/drive_map.h"
#include "netware/master_env.h"
#include "netware/search_path.h"
#include "tests/netware/drive_map_fixture.h"

namespace {

using map_test::MapStation;
using map_test::Options;

std::string Element(const char* path, uint16_t n) {
  const char* e = PathElement(path, n);
  return e == nullptr ? "<none>" : e;
}

TEST(SearchPath, ElementsAndCount) {
  struct Case {
    const char* path;
    uint16_t count;
    // An element is a pointer into the path, so each expected string runs on to the end of the
    // path instead of stopping at its semicolon.
    std::vector<std::string> elements;  // PathElement 1 .. count + 1
  };
  // A semicolon closes an element and doesn't open one: "C:\\DOS;K:.;" still counts 2, while ";"
  // counts 1, the empty element it closes. Blanks, tabs and newlines before an element are
  // skipped.
  const Case cases[] = {
      {"", 0, {"<none>"}},
      {"C:\\DOS", 1, {"C:\\DOS", "<none>"}},
      {"C:\\DOS;K:.", 2, {"C:\\DOS;K:.", "K:.", "<none>"}},
      {"C:\\DOS;K:.;", 2, {"C:\\DOS;K:.;", "K:.;", "<none>"}},
      {" \t\nK:.;  M:.", 2, {"K:.;  M:.", "M:.", "<none>"}},
      {"K:.;;M:.", 3, {"K:.;;M:.", ";M:.", "M:.", "<none>"}},
      {";", 1, {";", "<none>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathCount(c.path), c.count);
    // Elements are numbered from 1, so 0 gives none even for a path that has elements.
    EXPECT_EQ(Element(c.path, 0), "<none>");
    for (size_t i = 0; i < c.elements.size(); ++i) {
      EXPECT_EQ(Element(c.path, static_cast<uint16_t>(i + 1)), c.elements[i])
          << "element " << i + 1;
    }
  }
}

TEST(SearchPath, FindDriveAndDriveOf) {
  struct Case {
    const char* path;
    char letter;
    uint16_t position;
  };
  // The colon must directly follow the letter: in "KX:.;K:." the first element is no match for K,
  // so the answer is position 2. Zero means not found.
  const Case found[] = {
      {"C:\\DOS;K:.;m:.", 'k', 2},  // the letter asked for is upper-cased ...
      {"C:\\DOS;K:.;m:.", 'm', 0},  // ... the element's is not
      {"C:\\DOS;K:.;m:.", 'C', 1}, {" K:.", 'K', 1}, {"KX:.;K:.", 'K', 2}, {"", 'K', 0},
  };
  for (const Case& c : found) {
    SCOPED_TRACE(std::string(c.path) + " " + c.letter);
    EXPECT_EQ(PathFindDrive(c.path, c.letter), c.position);
  }
  // Element 2 is upper-cased to K. Elements 3 to 5 have no letter followed by a colon (\\BIN, the
  // empty one and a bare Z), and 0 and 6 lie outside the list, so all of these give 0.
  const char* path = "C:\\DOS;k:.;\\BIN;;Z";
  const char letters[] = {0, 'C', 'K', 0, 0, 0, 0};
  for (uint16_t n = 0; n < 7; ++n) {
    EXPECT_EQ(PathDriveOf(path, n), letters[n]) << "element " << n;
  }
}

// K and M are network drives, C is local, Q is free: the vector lists the
// drives of the elements that are not local.
class SearchEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no edit is judged against a
    // half-mapped station.
    ASSERT_EQ(st_.ShellMap(1, 'K', "SYS:"), 0);
    ASSERT_EQ(st_.ShellMap(1, 'M', "SYS:"), 0);
    ASSERT_EQ(st_.ShellMap(1, 'N', "SYS:"), 0);
  }
  MapStation st_;
};

TEST_F(SearchEdits, RemoveTakesTheElementAndASemicolon) {
  struct Case {
    const char* path;
    uint16_t n;
    const char* after;
    std::vector<int> vector;  // 7 (H) stands for "not rebuilt"
  };
  // Vector entries count from A = 0, so K, M, N and Q are 10, 12, 13 and 16. An element takes the
  // semicolon after it along; the last one, having none, takes the one before it. Numbers 0 and 4
  // name no element and leave both text and vector alone.
  const Case cases[] = {
      {"K:.;M:.;N:.", 2, "K:.;N:.", {10, 13}},
      {"K:.;M:.;N:.", 1, "M:.;N:.", {12, 13}},
      {"K:.;M:.;N:.", 3, "K:.;M:.", {10, 12}},
      {"K:.;M:.;N:.;", 3, "K:.;M:.;", {10, 12}},
      {"M:.", 1, "", {}},
      {"M:.;", 1, "", {}},
      {"C:\\DOS; M:.;Q:.", 2, "C:\\DOS;Q:.", {16}},
      {"K:.;M:.;N:.", 0, "K:.;M:.;N:.", {7}},
      {"K:.;M:.;N:.", 4, "K:.;M:.;N:.", {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " - " + std::to_string(c.n));
    // No path here contains H, so a 7 that survives proves that the vector was not rewritten.
    st_.net().SetSearchVector({7});
    char path[64];
    std::strcpy(path, c.path);
    PathRemove(c.n, path);
    EXPECT_STREQ(path, c.after);
    EXPECT_EQ(st_.Vector(), c.vector);
  }
}

TEST_F(SearchEdits, InsertPutsTheDriveAtItsPlace) {
  struct Case {
    const char* path;
    char letter;
    uint16_t n;
    uint8_t type;
    const char* after;
    std::vector<int> vector;
  };
  // Replacing the last element also drops a semicolon behind it. A path that already ends in a
  // semicolon gets no second one when a drive is appended, and blanks before the chosen place stay
  // in front of the new element.
  const Case cases[] = {
      {"K:.;M:.;N:.", 'q', 2, NW_MAP_INSERT, "K:.;Q:.;M:.;N:.", {10, 16, 12, 13}},
      {"K:.;M:.;N:.", 'Q', 2, NW_MAP_REPLACE, "K:.;Q:.;N:.", {10, 16, 13}},
      {"K:.;M:.;N:.", 'Q', 3, NW_MAP_REPLACE, "K:.;M:.;Q:.", {10, 12, 16}},
      {"K:.;M:.;N:.;", 'Q', 3, NW_MAP_REPLACE, "K:.;M:.;Q:.", {10, 12, 16}},
      {"K:.;M:.;N:.", 'q', 4, NW_MAP_INSERT, "K:.;M:.;N:.;q:.", {10, 12, 13, 16}},  // appended as
                                                                                    // given
      {"K:.;", 'Q', 2, NW_MAP_REPLACE, "K:.;Q:.", {10, 16}},
      {"", 'Q', 1, NW_MAP_INSERT, "Q:.", {16}},
      {"K:.;  M:.", 'Q', 2, NW_MAP_INSERT, "K:.;  Q:.;M:.", {10, 16, 12}},
      {"C:\\DOS", 'Q', 1, NW_MAP_INSERT, "Q:.;C:\\DOS", {16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " + " + c.letter + " at " + std::to_string(c.n));
    char path[64];
    std::strcpy(path, c.path);
    EXPECT_EQ(PathInsert(c.letter, c.n, path, sizeof path, c.type), 0);
    EXPECT_STREQ(path, c.after);
    EXPECT_EQ(st_.Vector(), c.vector);
  }
}

TEST_F(SearchEdits, InsertRefusesAResultThatDoesNotFit) {
  // "Q:.;K:.;M:." takes 11 characters and the NUL.
  char path[12] = "K:.;M:.";
  st_.net().SetSearchVector({7});
  // With a size of 11 there is no room for the NUL, so the call must fail before it touches the
  // text or the vector.
  EXPECT_EQ(PathInsert('Q', 1, path, 11, NW_MAP_INSERT), NW_MAP_NO_PATH_MEMORY);
  EXPECT_STREQ(path, "K:.;M:.");
  EXPECT_EQ(st_.Vector(), std::vector<int>({7}));
  EXPECT_EQ(PathInsert('Q', 1, path, 12, NW_MAP_INSERT), 0);
  EXPECT_STREQ(path, "Q:.;K:.;M:.");
}

TEST_F(SearchEdits, VectorRebuildSkipsLocalDrivesAndStopsAt17) {
  // Lower-case letters count as drives, but \\UTIL has no drive and the 1 in "1:." is not a
  // letter, which leaves K, Q and M.
  SearchVectorRebuild("C:\\DOS;k:.;Q:\\BIN;\\UTIL;1:.;m:.;C:\\");
  EXPECT_EQ(st_.Vector(), std::vector<int>({10, 16, 12}));
  std::string many;
  // F to Z makes 21 elements, of which the first 17, F (5) to V (21), fit. Entry 17 then holds the
  // FFh that ends the list.
  for (char l = 'F'; l <= 'Z'; ++l) many += std::string(many.empty() ? "" : ";") + l + ":.";
  SearchVectorRebuild(many.c_str());
  std::vector<int> first17;
  for (int d = 5; d < 22; ++d) first17.push_back(d);
  EXPECT_EQ(st_.Vector(), first17);
  EXPECT_EQ(st_.net().search_vector()[17], 0xFF);
  SearchVectorRebuild("");
  EXPECT_EQ(st_.Vector(), std::vector<int>());
}

TEST(PathLoad, CopiesPathWithRoomToGrow) {
  struct Case {
    std::vector<std::string> environment;
    const char* path;
  };
  // The variable is found as "Path" too, and an environment without it gives an empty string, not
  // a null pointer.
  const Case cases[] = {
      {{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;K:."}, "C:\\DOS;K:."},
      {{"COMSPEC=C:\\COMMAND.COM"}, ""},
      {{"Path=C:\\"}, "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Options options;
    options.environment = c.environment;
    MapStation st(options);
    char* path = nullptr;
    size_t size = 0;
    ASSERT_EQ(PathLoad(&path, &size), 0);
    EXPECT_STREQ(path, c.path);
    // The size is the text plus 256 bytes: "C:\\DOS;K:." has 10 characters, giving 266.
    EXPECT_EQ(size, std::strlen(c.path) + 256);
    std::free(path);
  }
}

TEST(PathLoad, TakesAFreshCopyEachTime) {
  MapStation st;
  char* path = nullptr;
  size_t size = 0;
  ASSERT_EQ(PathLoad(&path, &size), 0);
  std::free(path);
  // MENUFILE appears between the two loads. If an environment kept from the first load were
  // written back by MasterEnvSet, the variable would be lost.
  st.PutVariable("MENUFILE=C:\\FNA12345");
  ASSERT_EQ(PathLoad(&path, &size), 0);
  EXPECT_EQ(MasterEnvSet("PATH", "K:."), 0);
  std::free(path);
  EXPECT_EQ(st.Variable("MENUFILE"), "C:\\FNA12345");
  EXPECT_EQ(st.Variable("PATH"), "K:.");
  MasterEnvRelease();
}

TEST(PathLoad, NoMemory) {
  MapStation st;
  // The first allocation is for the environment and the second for the path, and each has its own
  // error code.
  for (long failing : {1L, 2L}) {
    SCOPED_TRACE(failing);
    drive_map_testing::fail_allocation_after(failing);
    // Both outputs start with values that are neither null nor zero, so the checks below prove
    // that a failing call clears them.
    char* path = reinterpret_cast<char*>(&failing);
    size_t size = 99;
    EXPECT_EQ(PathLoad(&path, &size), failing == 1 ? NW_MAP_NO_ENV_MEMORY : NW_MAP_NO_PATH_MEMORY);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(size, 0u);
    drive_map_testing::fail_allocation_after(0);
  }
  MasterEnvRelease();
}

}  // namespace
