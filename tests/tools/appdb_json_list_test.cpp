// load's reading of JSON into the list, in-process: name order with equal
// names in the order read, only the last "applications" counting, and a
// refusal leaving nothing behind, not even for the next list operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/app_list.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tools/appdb/json_form.h"

namespace {

// The list as "name/note" pieces.
std::vector<std::string> Listed() {
  std::vector<std::string> out;
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
    out.push_back(std::string(a->name) + "/" + (a->note != nullptr ? a->note : ""));
  }
  return out;
}

class AppdbJsonList : public ::testing::Test {
 protected:
  void SetUp() override { pc::ResetProgramState(); }
  void TearDown() override { pc::ResetProgramState(); }
};

TEST_F(AppdbJsonList, NameOrderWithEqualNamesAsRead) {
  std::string error;
  ASSERT_TRUE(appdb::ListFromJson(
      R"({"applications": [{"name": "b", "note": "1"}, {"name": "A"}, {"name": "B", "note": "2"},
                           {"name": "a", "note": "3"}]})",
      error))
      << error;
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A/", "a/3", "b/1", "B/2"}));
  EXPECT_EQ(app_count, 4);
}

TEST_F(AppdbJsonList, OnlyTheLastApplicationsCount) {
  std::string error;
  ASSERT_TRUE(appdb::ListFromJson(
      R"({"applications": [{"name": "A"}, {"name": "B"}], "applications": [{"name": "C"}]})",
      error))
      << error;
  EXPECT_EQ(Listed(), (std::vector<std::string>{"C/"}));
  EXPECT_EQ(app_count, 1);
}

TEST_F(AppdbJsonList, ARefusalLeavesNothingForTheNextOperation) {
  for (const char* json : {
           R"({"applications": [{"name": "A"}, {"name": "B"}, {"name": 5}]})",
           R"({"applications": [{"name": "A"}, {"name": "B", "volumes": [{"flags": 1}]}]})",
           R"({"applications": [{"name": "A"}, {"name": "B"}], "extra": )",
       }) {
    std::string error;
    EXPECT_FALSE(appdb::ListFromJson(json, error)) << json;
    EXPECT_FALSE(error.empty()) << json;
    EXPECT_EQ(app_list, nullptr) << json;
    EXPECT_EQ(app_count, 0) << json;
    insert_app(testing_db::make_app("Z"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Z/"})) << json;
    pc::ResetProgramState();
  }
}

}  // namespace
