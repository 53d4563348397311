/*
 * Checks the bytes that write_database puts on disc and what it leaves there when it fails. A test
 * builds applications with the maker helpers, puts them in the global list with insert_app, writes
 * the database on a test workstation and compares the file read back with records laid out by a
 * DbBuilder. Many comparisons go through hex(), so that a mismatch prints as readable bytes.
 * Because the list is global, state has to be cleared around each test: the fixture does this, and
 * the full-disc test, which needs a disc of its own size, does it by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_writer.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tests/support/db_builder.h"
#include "tests/support/test_workstation.h"

namespace {

using testing_db::DbBuilder;
using testing_db::VolumeSpec;

// Writes the high half of a byte first and a space after each byte: {0x1A, 7} becomes "1a 07 ". An
// empty vector gives an empty string.
std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ' ';
  }
  return out;
}

class WriteDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::ResetProgramState(); }
  void TearDown() override { pc::ResetProgramState(); }

  // A failed write is recorded but does not stop the test, so the read still follows. The file is
  // read back under the fixed name APPLFILE.DAT, so a dos_name passed here has to lead to that
  // same file.
  std::vector<uint8_t> written(const char* dos_name = "C:\\APPLFILE.DAT") {
    EXPECT_EQ(write_database(dos_name), 1);
    return ws_.ReadFile("APPLFILE.DAT");
  }

  testing_ws::TestWorkstation ws_;
};

TEST_F(WriteDatabaseTest, EmptyListIsOneVersionRecord) {
  const auto bytes = written();
  // 38 is 4 bytes in front of the data plus 34 bytes of data. The size is asserted, not just
  // expected, so that a short file ends the test before bytes[2] is read.
  ASSERT_EQ(bytes.size(), 38u);
  EXPECT_EQ(hex(bytes), hex(DbBuilder().version().bytes()));
  EXPECT_EQ(bytes[2], 34);  // length 34: four digits, the text and its NUL
}

TEST_F(WriteDatabaseTest, RecordsOfEachKindByteForByte) {
  struct Case {
    const char* what;
    // A lambda without captures converts to this pointer, so an application is created when the
    // loop calls make(), not while the table is built.
    app_record* (*make)();
    DbBuilder expected;
  } cases[] = {
      {"Word with two IDs, no script, no note",
       [] {
         return testing_db::make_cd_app("Word", {{VOL_BY_ID, "", 0x1A2B3C}, {VOL_BY_ID, "", 7}});
       },
       DbBuilder().version().app("Word", 2).map_type(0).volume_by_id(0x1A2B3C).volume_by_id(7)},
      {"SRV1 by position 3",
       [] {
         return testing_db::make_cd_app("Pos", {{VOL_BY_POSITION, "SRV1", 0, 3}});
       },
       DbBuilder().version().app("Pos", 1).map_type(0).volume_by_position("SRV1", 3)},
      {"a NetWare pair: volume before server",
       [] {
         return testing_db::make_netware_app("Net", {{"SYS", "FS1"}});
       },
       DbBuilder().version().app("Net", 1).map_type(1).pair("SYS", "FS1")},
      {"an empty script and an empty note",
       [] {
         // An empty script or note still gets its record; the first case, where neither was set,
         // gets none.
         app_record* a = testing_db::make_app("Gen");
         testing_db::set_script(a, "");
         testing_db::set_note(a, "");
         return a;
       },
       DbBuilder().version().app("Gen", 0).map_type(0).dos_script("").note("")},
      {"a Windows command",
       [] {
         app_record* a = testing_db::make_app("Win");
         testing_db::set_script(a, "C:\\WIN\\APP.EXE\n/q\n", 1);
         return a;
       },
       DbBuilder().version().app("Win", 0).map_type(0).win_command("C:\\WIN\\APP.EXE\n/q\n")},
      {"kept records after the note, exactly as read",
       [] {
         app_record* a = testing_db::make_cd_app("Kept", {{VOL_BY_NAME, "DISC1"}});
         testing_db::set_script(a, "cd \\app\nrun\n");
         testing_db::set_note(a, "the note");
         testing_db::add_kept(a, 12, {0, 1, 0, 0xFF});
         testing_db::add_kept(a, 10, {});
         testing_db::add_kept(a, 1, {'x', 0});
         return a;
       },
       DbBuilder()
           .version()
           .app("Kept", 1)
           .map_type(0)
           .volume_by_name("DISC1")
           .dos_script("cd \\app\nrun\n")
           .note("the note")
           .record(12, {0, 1, 0, 0xFF})
           .record(10, {})
           .record(1, {'x', 0})},
      {"the lowest set flag decides the form",
       [] {
         // By the expected records, the flags for name, ID and position are 1, 2 and 4. ID with
         // position is 6 and is written as an ID, name with ID is 3 and is written as a name, and
         // position with the extra bit 8 is 12 and is written as a position. The flags go out
         // whole each time, and a volume without flags still gets a record.
         return testing_db::make_cd_app("Flags", {{VOL_BY_ID | VOL_BY_POSITION, "", 0xBEEF},
                                                  {VOL_BY_NAME | VOL_BY_ID, "N"},
                                                  {0, ""},
                                                  {VOL_BY_POSITION | 8, "S", 0, 12, 0x5555}});
       },
       DbBuilder()
           .version()
           .app("Flags", 4)
           .map_type(0)
           .volume_by_id(0xBEEF, 6)
           .volume_by_name("N", 3)
           .volume_no_form(0)
           .volume_by_position("S", 12, 12, 0x5555)},
      {"an unknown map type writes no entries",
       [] {
         // The pair stays attached, so the application record still counts 1 although no pair
         // record follows.
         app_record* a = testing_db::make_netware_app("Odd", {{"V", "S"}});
         a->map_type = 2;
         return a;
       },
       DbBuilder().version().app("Odd", 1).map_type(2)},
  };
  for (auto& c : cases) {
    insert_app(c.make());
    EXPECT_EQ(hex(written()), hex(c.expected.bytes())) << c.what;
    // Each expected file holds a single application, so the list has to be emptied before the next
    // case goes in.
    testing_db::free_whole_list();
  }
}

TEST_F(WriteDatabaseTest, ApplicationsInListOrder) {
  // The file order is neither the order of insertion nor plain byte order, which would put "Abc"
  // before "abc". Those two differ in case alone and stay as they were inserted.
  for (const char* n : {"abc", "ABCD", "Abc"}) insert_app(testing_db::make_app(n));
  EXPECT_EQ(hex(written()), hex(DbBuilder()
                                    .version()
                                    .app("ABCD", 0)
                                    .map_type(0)
                                    .app("abc", 0)
                                    .map_type(0)
                                    .app("Abc", 0)
                                    .map_type(0)
                                    .bytes()));
}

TEST_F(WriteDatabaseTest, NoNewlineTranslation) {
  app_record* a = testing_db::make_app("A");
  testing_db::set_script(a, "line1\nline2\r\n");
  insert_app(a);
  EXPECT_EQ(
      hex(written()),
      hex(DbBuilder().version().app("A", 0).map_type(0).dos_script("line1\nline2\r\n").bytes()));
}

TEST_F(WriteDatabaseTest, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  // The old file is far longer than the new one, so writing over its start without cutting it off
  // would leave 0xEE bytes at the end.
  ws_.WriteFile("APPLFILE.DAT", std::vector<uint8_t>(500, 0xEE));
  insert_app(testing_db::make_app("One"));
  const auto bytes = written();
  EXPECT_EQ(hex(bytes), hex(DbBuilder().version().app("One", 0).map_type(0).bytes()));
  EXPECT_EQ(ws_.ListFiles(), (std::vector<std::string>{"APPLFILE.DAT"}));
}

TEST_F(WriteDatabaseTest, RefusalsLeaveTheOldFileAlone) {
  const std::vector<uint8_t> old = DbBuilder().version().app("Old", 0).map_type(0).bytes();
  ws_.WriteFile("APPLFILE.DAT", old);
  insert_app(testing_db::make_app("New"));

  ws_.SetReadOnly("APPLFILE.DAT", true);
  EXPECT_EQ(write_database("C:\\APPLFILE.DAT"), -1) << "a read-only database";
  // Writable again, so that the next two refusals can come from the path alone.
  ws_.SetReadOnly("APPLFILE.DAT", false);
  EXPECT_EQ(write_database("C:\\NO\\SUCH\\DIR\\APPLFILE.DAT"), -1) << "a missing directory";
  EXPECT_EQ(write_database("Q:\\APPLFILE.DAT"), -1) << "a drive that does not exist";
  EXPECT_EQ(ws_.ReadFile("APPLFILE.DAT"), old);
  EXPECT_EQ(ws_.ListFiles(), (std::vector<std::string>{"APPLFILE.DAT"}));
}

// The bytes alone are the file's bytes, whatever the buffer held before
// (longer, shorter) and however far the records outgrow the room guessed
// for them at first.
TEST_F(WriteDatabaseTest, BytesAreTheFilesBytesInAnyBuffer) {
  app_record* a = testing_db::make_app("Long script");
  testing_db::set_script(a, std::string(40000, 's'));
  insert_app(a);
  for (int i = 0; i < 50; ++i) insert_app(testing_db::make_app("App " + std::to_string(i)));
  const std::vector<uint8_t> file = written();
  for (const std::vector<uint8_t>& before :
       {std::vector<uint8_t>(), std::vector<uint8_t>(100, 0xAA),
        std::vector<uint8_t>(file.size() * 3, 0xBB)}) {
    // The buffer is changed by the call, so a copy is passed and the original size stays available
    // for the message.
    std::vector<uint8_t> bytes = before;
    ASSERT_TRUE(database_bytes(bytes));
    EXPECT_EQ(bytes, file) << "a buffer of " << before.size() << " bytes before";
  }
}

// A disc that fills up part-way through the write must not cost the
// database that was there before.
TEST(WriteDatabaseFullDisc, LeavesThePreviousFileByteForByte) {
  testing_ws::TestWorkstation ws("", "", /*capacity=*/4096);
  // This is a plain TEST without the fixture's reset, so the list and its separate count are
  // cleared here and the list is freed at the end.
  clear_app_list();
  app_count = 0;
  std::vector<uint8_t> old(3000);
  // Neighbouring bytes differ and the values wrap at 256 (i = 37 gives 259, stored as 3), so
  // shifted or blanked content would show.
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7);
  ws.WriteFile("APPLFILE.DAT", old);
  for (int i = 0; i < 200; ++i) {
    app_record* a = testing_db::make_app("Application " + std::to_string(i));
    // The note text is 43 characters, so 200 notes need 8600 bytes, more than the whole 4096-byte
    // disc even without the old file.
    testing_db::set_note(a, "a note long enough to need room on the disc");
    insert_app(a);
  }
  EXPECT_EQ(write_database("C:\\APPLFILE.DAT"), -1);
  EXPECT_EQ(ws.ReadFile("APPLFILE.DAT"), old);
  EXPECT_EQ(ws.ListFiles(), (std::vector<std::string>{"APPLFILE.DAT"}));
  testing_db::free_whole_list();
}

}  // namespace
