#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_internal.h"
#include "platform/crt.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tests/support/child_run.h"
#include "tests/support/test_workstation.h"

namespace {

using testing_db::free_whole_list;
using testing_db::list_names;
using testing_db::make_app;

class AppListTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::ResetProgramState(); }
  void TearDown() override { pc::ResetProgramState(); }
};

TEST(CompareAppNames, OrderingRule) {
  struct Case {
    const char* a;
    const char* b;
    int16_t expected;  // 1: a sorts after b or equal; 0: a sorts before b
  } cases[] = {
      {"abc", "abd", 0},
      {"abd", "abc", 1},
      {"ABCD", "ABC", 0},  // a longer name sorts before its prefix
      {"ABC", "ABCD", 1},
      {"abc", "ABC", 1},  // equal after folding
      {"Word", "word", 1},
      {"", "A", 1},  // the empty name is a prefix of every name
      {"A", "", 0},
      {"_x", "ax", 1},   // 5Fh against folded 41h
      {"`x", "Ax", 1},   // 60h is not a letter and does not fold
      {"\x80", "A", 0},  // bytes from 80h on are negative and sort first
      {"A", "\xFF", 1},
      {"\x8E"
       "pfel",
       "Apfel", 0},  // code page 437 A-umlaut before ASCII
      {"\x84"
       "pfel",
       "\x8E"
       "pfel",
       0},                  // a-umlaut is not upper-cased: 84h < 8Eh
      {"\xE4", "\xC4", 1},  // no locale folding of bytes above 7Fh
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_app_names(c.a, c.b), c.expected) << "a=\"" << c.a << "\" b=\"" << c.b << "\"";
  }
}

TEST_F(AppListTest, InsertionKeepsNameOrderAndTies) {
  struct Case {
    std::vector<std::string> inserted;
    std::vector<std::string> expected;
  } cases[] = {
      {{"abc", "ABCD", "Abc"}, {"ABCD", "abc", "Abc"}},
      {{"Zed", "alpha", "Mid"}, {"alpha", "Mid", "Zed"}},
      {{"b", "B", "b"}, {"b", "B", "b"}},  // equal names go behind in arrival order
      {{"ABC", "ABCD", "AB"}, {"ABCD", "ABC", "AB"}},
      {{"x"}, {"x"}},
  };
  for (const auto& c : cases) {
    for (const auto& n : c.inserted) insert_app(make_app(n));
    EXPECT_EQ(list_names(), c.expected);
    EXPECT_EQ(app_count, static_cast<int16_t>(c.expected.size()));
    free_whole_list();
  }
}

// Names that agree over their first 24 characters and more, around 32
// characters long, with bytes that fold, bytes above 7Fh and 7Fh itself
// (which ties with the end of a shorter name): inserted in a random order,
// they come out as inserting one at a time by compare_app_names puts them.
TEST_F(AppListTest, LongSharedPrefixesOrderAsTheNameRuleSays) {
  const std::string prefix = "Reference Library Volume";  // 24 characters
  const std::string tails[] = {"",         " 1",   " 1a",     " 1A",     " 2",       "\x7F",
                               "\x7F\x7F", "\x80", "zzzzzzz", "ZZZZZZZ", "zzzzzzzz", "zzzzzzzzz",
                               "zzzzzzzy", " 1",   "xx",      "XX"};
  std::vector<std::string> names;
  for (const std::string& t : tails) names.push_back(prefix + t);
  std::shuffle(names.begin(), names.end(), std::mt19937(3));
  std::vector<std::string> expected;
  for (const std::string& n : names) {
    insert_app(make_app(n));
    // The rule: behind every name that does not sort after it.
    auto at = expected.begin();
    while (at != expected.end() && compare_app_names(n.c_str(), at->c_str()) == 1) ++at;
    expected.insert(at, n);
  }
  EXPECT_EQ(list_names(), expected);
}

TEST_F(AppListTest, TieGoesBehindTheRecordsAlreadyThere) {
  app_record* first = make_app("Same");
  app_record* second = make_app("SAME");
  app_record* third = make_app("same");
  insert_app(first);
  insert_app(make_app("Other"));
  insert_app(second);
  insert_app(third);
  EXPECT_EQ(app_at(1, app_list), first);
  EXPECT_EQ(app_at(2, app_list), second);
  EXPECT_EQ(app_at(3, app_list), third);
}

TEST_F(AppListTest, AppAtWalksFromTheStartingRecord) {
  for (const char* n : {"a", "b", "c"}) insert_app(make_app(n));
  EXPECT_EQ(app_at(0, app_list), app_list);
  EXPECT_STREQ(app_at(2, app_list)->name, "c");
  EXPECT_STREQ(app_at(1, app_list->next_app)->name, "c");
  EXPECT_EQ(app_at(3, app_list), nullptr);
  EXPECT_EQ(app_at(0, nullptr), nullptr);
}

// app_at from the head finds rows through the list's index: every row of
// a long list built in random order, after removals, and after another
// list was swapped in and out around the list operations.
TEST_F(AppListTest, AppAtFromTheHeadAgreesWithTheListItself) {
  std::vector<int> order(600);
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int i : order) {
    char name[16];
    std::snprintf(name, sizeof name, "App %04d", i);
    insert_app(make_app(name));
  }
  auto check_every_row = [] {
    int16_t row = 0;
    for (app_record* p = app_list; p != nullptr; p = p->next_app, ++row) {
      ASSERT_EQ(app_at(row, app_list), p) << row;
    }
    EXPECT_EQ(app_at(row, app_list), nullptr);
    EXPECT_EQ(app_at(static_cast<int16_t>(row + 100), app_list), nullptr);
  };
  check_every_row();
  remove_app(app_at(0, app_list));
  remove_app(app_at(300, app_list));
  remove_app(app_at(static_cast<int16_t>(app_count - 1), app_list));
  check_every_row();
  // Rows found before an insertion are found anew after it.
  insert_app(make_app("App 0150x"));
  check_every_row();
  insert_app(make_app("A first one"));
  check_every_row();

  // Another list swapped in and out around the list operations, as the
  // File menu does: rows come from whichever list is there now.
  app_record* saved_head = app_list;
  const int16_t saved_count = app_count;
  clear_app_list();
  app_count = 0;
  for (const char* n : {"y", "x", "z"}) insert_app(make_app(n));
  EXPECT_STREQ(app_at(1, app_list)->name, "y");
  EXPECT_STREQ(app_at(2, app_list)->name, "z");
  free_whole_list();
  app_list = saved_head;
  app_count = saved_count;
  check_every_row();
}

// A list whose records came in name order, as a loaded file's do, and
// was then changed in the middle: removals, insertions (ties among them),
// records gathered out of order and put in at once. The list stays in
// name order with ties in arrival order, and every row found from the head
// is the list's own.
TEST_F(AppListTest, AListLoadedInNameOrderStaysRightWhenChangedInTheMiddle) {
  std::vector<app_record*> arrival;
  const auto add = [&arrival](const std::string& name) {
    arrival.push_back(make_app(name));
    insert_app(arrival.back());
  };
  const auto check = [&arrival](int expected_count) {
    ASSERT_EQ(app_count, expected_count);
    int16_t row = 0;
    for (app_record* p = app_list; p != nullptr; p = p->next_app, ++row) {
      ASSERT_EQ(app_at(row, app_list), p) << row;
      if (p->next_app == nullptr) continue;
      ASSERT_EQ(compare_app_names(p->next_app->name, p->name), 1) << p->name;
      if (std::string(p->name) == p->next_app->name) {
        ASSERT_LT(std::find(arrival.begin(), arrival.end(), p),
                  std::find(arrival.begin(), arrival.end(), p->next_app))
            << p->name;
      }
    }
    ASSERT_EQ(row, expected_count);
  };
  char name[16];
  for (int i = 0; i < 600; ++i) {
    std::snprintf(name, sizeof name, "App %04d", i);
    add(name);
  }
  check(600);
  // A released record's storage may come back for a later one: it leaves
  // the arrival order.
  const auto remove = [&arrival](int row) {
    app_record* r = app_at(static_cast<int16_t>(row), app_list);
    std::replace(arrival.begin(), arrival.end(), r, static_cast<app_record*>(nullptr));
    remove_app(r);
  };
  remove(300);
  remove(0);
  remove(app_count - 1);
  check(597);
  for (const char* n : {"App 0150x", "App 0150", "A first one", "App 0420", "Zed"}) add(n);
  check(602);
  // The loader's way: held back from the first one out of order on.
  for (const char* n : {"Zz", "App 0007y", "App 0420", "App 0001"}) {
    arrival.push_back(make_app(n));
    database_detail::gather_app(arrival.back(), std::strlen(n));
  }
  database_detail::insert_gathered_apps();
  check(606);
  EXPECT_STREQ(app_at(static_cast<int16_t>(app_count - 1), app_list)->name, "Zz");
}

TEST_F(AppListTest, RemoveUnlinksAndCounts) {
  for (const char* n : {"a", "b", "c", "d"}) insert_app(make_app(n));
  remove_app(app_at(2, app_list));  // c
  remove_app(app_list);             // a
  EXPECT_EQ(list_names(), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(app_count, 2);
  remove_app(app_at(1, app_list));  // the tail
  insert_app(make_app("e"));
  EXPECT_EQ(list_names(), (std::vector<std::string>{"b", "e"}));
}

// Callers that go around the list operations must still get a correct
// list from insert_app afterwards.
TEST_F(AppListTest, InsertStaysRightWhenCallersGoAroundTheList) {
  for (const char* n : {"b", "d", "f"}) insert_app(make_app(n));

  // A duplicate list built with the head and count saved and restored.
  app_record* saved_head = app_list;
  const int16_t saved_count = app_count;
  clear_app_list();
  app_count = 0;
  insert_app(make_app("copy2"));
  insert_app(make_app("copy1"));
  EXPECT_EQ(list_names(), (std::vector<std::string>{"copy1", "copy2"}));
  free_whole_list();
  app_list = saved_head;
  app_count = saved_count;

  // The loader adds to a list that already holds records.
  insert_app(make_app("a"));
  insert_app(make_app("e"));
  insert_app(make_app("g"));
  EXPECT_EQ(list_names(), (std::vector<std::string>{"a", "b", "d", "e", "f", "g"}));
  EXPECT_EQ(app_count, 6);

  // A head dropped without releasing: the old records are no longer in the
  // list the next insert sees.
  app_record* old_head = app_list;
  clear_app_list();
  app_count = 0;
  insert_app(make_app("m"));
  EXPECT_EQ(list_names(), (std::vector<std::string>{"m"}));
  free_whole_list();
  app_list = old_head;
  app_count = 6;
}

TEST_F(AppListTest, LargeListInRandomOrderIsSortedWithStableTies) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("App" + std::to_string(i % 1000));
  std::mt19937 rng(7);
  std::shuffle(names.begin(), names.end(), rng);
  std::vector<app_record*> arrival;
  for (const auto& n : names) {
    arrival.push_back(make_app(n));
    insert_app(arrival.back());
  }
  ASSERT_EQ(app_count, 3000);
  // Every neighbour pair is in order, and equal names keep arrival order.
  for (app_record* p = app_list; p->next_app != nullptr; p = p->next_app) {
    ASSERT_EQ(compare_app_names(p->next_app->name, p->name), 1) << p->name;
    if (std::string(p->name) == p->next_app->name) {
      const auto pos_a = std::find(arrival.begin(), arrival.end(), p);
      const auto pos_b = std::find(arrival.begin(), arrival.end(), p->next_app);
      ASSERT_LT(pos_a, pos_b) << p->name;
    }
  }
}

TEST_F(AppListTest, KeepRecordAppendsInOrder) {
  const testing_db::HeldApp held(make_app("a"));
  app_record* a = held.get();
  testing_db::add_kept(a, 12, {1, 2});
  testing_db::add_kept(a, 10, {});
  testing_db::add_kept(a, 65535, {9});
  ASSERT_NE(a->kept_chain, nullptr);
  EXPECT_EQ(a->kept_chain->rec_type, 12);
  EXPECT_EQ(a->kept_chain->next_kept->rec_type, 10);
  EXPECT_EQ(a->kept_chain->next_kept->next_kept->rec_type, 65535);
  EXPECT_EQ(a->kept_chain->next_kept->next_kept->next_kept, nullptr);
}

// free_app must release only what the lowest set flag says is text: an
// entry with flags 6 (ID and position) holds an ID, and treating it as a
// pointer would crash or corrupt the heap.
void free_entries_of_every_flag_combination() {
  const uint16_t flag_sets[] = {1, 2, 3, 4, 5, 6, 7, 0};
  for (uint16_t flags : flag_sets) {
    const testing_db::VolumeSpec v{flags, "VOLUME", 0x00A1B2C3, 3, 0};
    free_app(testing_db::make_cd_app("x", {v, v}));
  }
  free_app(testing_db::make_netware_app("n", {{"SYS", "SERVER1"}, {"VOL1", "SERVER2"}}));
}

TEST(FreeAppDeathTest, ReleasesOnlyTextEntries) {
  EXPECT_EXIT(
      {
        free_entries_of_every_flag_combination();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(AllocOrDie, StorageIsZeroFilled) {
  auto* p = static_cast<uint8_t*>(alloc_or_die(100, 7));
  EXPECT_TRUE(std::all_of(p, p + 700, [](uint8_t b) { return b == 0; }));
  std::free(p);
  void* none = alloc_or_die(0, 4);
  EXPECT_NE(none, nullptr);
  std::free(none);
}

// When storage runs out the program ends at once with status 0, after the
// screen is cleared and the message printed; the allocations before the
// failing one are served.
TEST(AllocOrDie, OutOfMemoryEndsTheProgramWithStatusZero) {
  testing_ws::TestWorkstation ws;
  const testing_ws::ChildResult r = testing_ws::RunInChild([] {
    database_testing::fail_allocation_after(3);
    for (int i = 0; i < 5; ++i) {
      std::free(alloc_or_die(1, 16));
      crt::printf("%d", i);
    }
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "01\n\nSystem out of memory, can not allocate necessary amount.\n");
}

}  // namespace
