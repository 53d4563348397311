#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "platform/program.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tests/support/child_run.h"
#include "tests/support/db_builder.h"
#include "tests/support/test_workstation.h"

namespace {

using testing_db::DbBuilder;
using Bytes = std::vector<uint8_t>;

// A fixed-format field: text, then NULs to its width.
void put(Bytes& record, size_t offset, const std::string& text) {
  std::memcpy(&record[offset], text.data(), text.size());
}

// A version 2.00 record of 639 bytes.
Bytes record200(const std::string& name, const std::string& count, const std::string& kind,
                const std::vector<std::string>& volumes, const std::vector<std::string>& lines) {
  Bytes r(639, 0);
  put(r, 0, name);
  put(r, 33, count);
  put(r, 35, kind);
  for (size_t i = 0; i < volumes.size(); ++i) put(r, 37 + 33 * i, volumes[i]);
  for (size_t i = 0; i < lines.size(); ++i) put(r, 169 + 51 * i, lines[i]);
  return r;
}

// A version 3.0x record: 512 bytes, then the volume fields of exactly 32
// bytes and one unused byte.
Bytes record30x(const std::string& name, const std::string& kind, const std::vector<Bytes>& volumes,
                const std::vector<std::string>& lines) {
  Bytes r(512, 0);
  put(r, 0, name);
  put(r, 33, std::to_string(volumes.size()));
  put(r, 36, kind);
  for (size_t i = 0; i < lines.size(); ++i) put(r, 42 + 51 * i, lines[i]);
  for (const Bytes& v : volumes) {
    Bytes field = v;
    field.resize(32, 0);
    r.insert(r.end(), field.begin(), field.end());
  }
  r.push_back(0);
  return r;
}

Bytes header(const std::string& version) {
  Bytes h(34, 0);
  put(h, 0, version);
  return h;
}

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

class LoadDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::ResetProgramState(); }
  void TearDown() override { pc::ResetProgramState(); }

  int16_t load(const Bytes& file) {
    ws_.WriteFile("APPLFILE.DAT", file);
    return load_database("C:\\APPLFILE.DAT");
  }

  testing_ws::TestWorkstation ws_;
};

TEST_F(LoadDatabaseTest, CurrentFormatRoundTripsByteForByte) {
  const Bytes file = DbBuilder()
                         .version()
                         .app("Atlas", 2)
                         .map_type(0)
                         .volume_by_name("DISC1")
                         .volume_by_name("DISC2", 1, 0x1234)
                         .dos_script("cd \\atlas\natlas\n")
                         .note("World atlas")
                         .record(12, {0, 0, 1, 0})
                         .record(12, {0xFF})
                         .app("Lexicon", 1)
                         .map_type(0)
                         .volume_by_id(0xA1B2C3, 6)
                         .record(10, {})
                         .app("Mail", 2)
                         .map_type(1)
                         .pair("SYS", "FS1")
                         .pair("APPS", "FS2")
                         .win_command("C:\\MAIL\\MAIL.EXE\n/q\n")
                         .note("")
                         .app("Pos", 1)
                         .map_type(0)
                         .volume_by_position("SRV1", 3)
                         .bytes();
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 4);
  ASSERT_EQ(write_database("C:\\COPY.DAT"), 1);
  EXPECT_EQ(ws_.ReadFile("COPY.DAT"), file);
  EXPECT_EQ(database_modified, 0);

  const app_record* mail = app_at(2, app_list);
  EXPECT_STREQ(mail->name, "Mail");
  EXPECT_EQ(mail->map_type, 1);
  EXPECT_EQ(mail->script_kind, 1);
  EXPECT_STREQ(mail->pairs[1].server, "FS2");
  const app_record* lexicon = app_at(1, app_list);
  EXPECT_EQ(lexicon->volumes[0].ref_value.id, 0xA1B2C3u) << "flags 6 read as an ID";
}

TEST_F(LoadDatabaseTest, OnlyAVersionRecordIsAnEmptyList) {
  EXPECT_EQ(load(DbBuilder().version().bytes()), 1);
  EXPECT_EQ(app_count, 0);
  EXPECT_EQ(app_list, nullptr);
}

TEST_F(LoadDatabaseTest, TaggedVersion400HasNoMapTypeRecords) {
  const Bytes file = DbBuilder()
                         .version("4.00 APPLICATION DATABASE VERSION")
                         .app("Beta", 2)
                         .volume_by_name("B1")
                         .volume_by_id(0x77)
                         .app("Alpha", 0)
                         .dos_script("run\n")
                         .bytes();
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 2);
  const app_record* beta = app_at(1, app_list);
  EXPECT_STREQ(beta->name, "Beta");
  EXPECT_EQ(beta->map_type, 0);
  ASSERT_NE(beta->volumes, nullptr);
  EXPECT_STREQ(beta->volumes[0].ref_value.text, "B1");
  EXPECT_EQ(beta->volumes[1].ref_value.id, 0x77u);
}

TEST_F(LoadDatabaseTest, FixedHeaderVersion400IsReadAsTaggedFromOffset34) {
  Bytes file = header("4.00");
  const Bytes version = DbBuilder::text("4.00 APPLICATION DATABASE VERSION");
  const Bytes rest = DbBuilder().app("Gamma", 1).volume_by_name("G").note("n").bytes();
  file.insert(file.end(), {static_cast<uint8_t>(version.size()), 0});
  file.insert(file.end(), version.begin(), version.end());
  file.insert(file.end(), rest.begin(), rest.end());
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 1);
  EXPECT_STREQ(app_list->volumes[0].ref_value.text, "G");
  EXPECT_STREQ(app_list->note, "n");
}

TEST_F(LoadDatabaseTest, VersionIsANumberNotAString) {
  // "4.0 " and "04.0" read as the number 4.00.
  for (const char* text : {"4.0 APPLICATION", "04.0"}) {
    EXPECT_EQ(load(DbBuilder().version(text).app("A", 0).bytes()), 1) << text;
    testing_db::free_whole_list();
  }
}

TEST_F(LoadDatabaseTest, Version200Conversion) {
  Bytes file = header("2.00");
  const Bytes by_name =
      record200("Names", "2", "N", {"DISC1", "DISC2", "IGNORED"}, {"cd \\names", "", "names"});
  const Bytes by_id = record200("Ids", "3", "I", {"1a2b3c", "ff", "zz"}, {});
  file.insert(file.end(), by_name.begin(), by_name.end());
  file.insert(file.end(), by_id.begin(), by_id.end());
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 2);
  EXPECT_EQ(database_modified, 1);

  const app_record* names = app_at(1, app_list);
  EXPECT_STREQ(names->name, "Names");
  ASSERT_EQ(names->entry_count, 2);
  EXPECT_EQ(names->volumes[0].ref_flags, VOL_BY_NAME);
  EXPECT_STREQ(names->volumes[0].ref_value.text, "DISC1");
  EXPECT_STREQ(names->volumes[1].ref_value.text, "DISC2");
  EXPECT_STREQ(names->script, "cd \\names\n\nnames\n\n\n\n\n\n\n") << "always nine lines";
  EXPECT_STREQ(names->note, "");
  EXPECT_EQ(names->map_type, 0);

  const app_record* ids = app_at(0, app_list);
  ASSERT_EQ(ids->entry_count, 3);
  EXPECT_EQ(ids->volumes[0].ref_flags, VOL_BY_ID);
  EXPECT_EQ(ids->volumes[0].ref_value.id, 0x1A2B3Cu);
  EXPECT_EQ(ids->volumes[1].ref_value.id, 0xFFu);
  EXPECT_EQ(ids->volumes[2].ref_value.id, 0u) << "no hexadecimal digits read as 0";
}

TEST_F(LoadDatabaseTest, Version200RecordHoldsAtMostFourVolumes) {
  Bytes file = header("2.00");
  const Bytes r = record200("Many", "9", "N", {"A", "B", "C", "D"}, {"x"});
  file.insert(file.end(), r.begin(), r.end());
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 1);
  EXPECT_EQ(app_list->entry_count, 4);
  EXPECT_STREQ(app_list->volumes[3].ref_value.text, "D");
}

TEST_F(LoadDatabaseTest, Version30xVolumeFieldsAndRepair) {
  const std::string long_line(51, 'L');
  const std::string other_long(51, 'M');
  Bytes disc1 = text_bytes("DISC1");
  disc1.resize(32, 0);  // DISC1 and 27 NULs
  const Bytes record = record30x("Repair", "N", {disc1, text_bytes("VOL2")},
                                 {"first", long_line, "third", other_long, std::string(50, 'k')});

  struct Case {
    const char* version;
    std::string line1, line3;  // lines 1 and 3 of the converted script
  } cases[] = {
      {"3.00", std::string(50, ' '), std::string(50, ' ')},
      // 3.01 lines are taken as they are, within their field.
      {"3.01", long_line, other_long},
  };
  for (const auto& c : cases) {
    Bytes file = header(c.version);
    file.insert(file.end(), record.begin(), record.end());
    EXPECT_EQ(load(file), 1) << c.version;
    ASSERT_EQ(app_count, 1) << c.version;
    const app_record* a = app_list;
    EXPECT_EQ(a->volumes[0].ref_flags, VOL_BY_NAME);
    EXPECT_EQ(std::string(a->volumes[0].ref_value.text), "DISC1" + std::string(27, ' '));
    EXPECT_EQ(std::string(a->volumes[1].ref_value.text), "VOL2" + std::string(28, ' '));
    const std::string expected =
        "first\n" + c.line1 + "\nthird\n" + c.line3 + "\n" + std::string(50, 'k') + "\n\n\n\n\n";
    EXPECT_EQ(std::string(a->script), expected) << c.version;
    EXPECT_EQ(database_modified, 0) << "appmenu converts in memory only";
    testing_db::free_whole_list();
  }
}

TEST_F(LoadDatabaseTest, Version30xByIdAndSeveralRecords) {
  Bytes file = header("3.01");
  for (const char* name : {"Zeta", "Eta"}) {
    const Bytes r = record30x(name, "I", {text_bytes("00abcd"), text_bytes("12")}, {"go"});
    file.insert(file.end(), r.begin(), r.end());
  }
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 2);
  EXPECT_STREQ(app_list->name, "Eta");
  EXPECT_EQ(app_list->volumes[0].ref_flags, VOL_BY_ID);
  EXPECT_EQ(app_list->volumes[0].ref_value.id, 0xABCDu);
  EXPECT_EQ(app_list->volumes[1].ref_value.id, 0x12u);
}

TEST_F(LoadDatabaseTest, AddsToTheListThatIsThere) {
  insert_app(testing_db::make_app("Middle"));
  EXPECT_EQ(load(DbBuilder().version().app("Zulu", 0).app("Alpha", 0).bytes()), 1);
  EXPECT_EQ(testing_db::list_names(), (std::vector<std::string>{"Alpha", "Middle", "Zulu"}));
  EXPECT_EQ(app_count, 3);
}

// An application as a test follows it: its name and what tells it from
// others of that name (its note; empty for records that have none).
struct Named {
  std::string name;
  std::string note;
  bool operator==(const Named&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Named& n) {
  return out << '"' << n.name << "\" " << n.note;
}

// What one insert_app after another makes of applications arriving in
// this order, walked as the insertion rule says: each goes behind every
// record that it does not sort before.
std::vector<Named> inserted_one_at_a_time(std::vector<Named> list,
                                          const std::vector<Named>& arriving) {
  for (const Named& n : arriving) {
    size_t at = 0;
    while (at < list.size() && compare_app_names(n.name.c_str(), list[at].name.c_str()) == 1) ++at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), n);
  }
  return list;
}

// The list a load makes is the one inserting the file's applications one
// at a time makes, whatever the file's order, also where names are equal,
// differ only in case, tie over their first 32 characters or hold bytes
// from 80h on. Each application's note is its place in the file, so that
// equal names show the order they were put in.
TEST_F(LoadDatabaseTest, LoadedListIsTheOneInsertingEachApplicationMakes) {
  const std::string q32(32, 'Q');
  const std::string high = "\x80\x81";
  struct Case {
    const char* what;
    std::vector<std::string> held;  // in the list before the load
    std::vector<std::string> file;
  } cases[] = {
      {"name order", {}, {"Alpha", "Beta", "Gamma"}},
      {"reverse order", {}, {"Zeta", "Eta", "Beta", "Alpha"}},
      {"equal names", {}, {"Same", "Other", "Same", "same", "SAME", "Other"}},
      {"a longer name before its prefix", {}, {"ABC", "ABCD", "AB", "ABCDE", "A"}},
      {"case only", {}, {"word", "WORD", "Word", "wORD"}},
      {"beyond 32 characters",
       {},
       {q32 + "b", std::string(32, 'q') + "A", q32 + "ab", q32 + "b", q32, q32 + "\x90"}},
      {"bytes from 80h on", {}, {"A", high, "\xFF", "\x7F", "z", high + "x", "\xE4", "\xC4"}},
      {"added among a list's records",
       {"Middle", "Same", "Zulu"},
       {"Same", "Alpha", "Same", "Zulu", "Middle"}},
      {"added behind a list's records", {"Alpha", "Beta"}, {"Gamma", "Beta", "Delta"}},
  };
  for (const Case& c : cases) {
    pc::ResetProgramState();
    std::vector<Named> held;
    for (const std::string& n : c.held) {
      insert_app(testing_db::make_app(n));
      held.push_back({n, ""});
    }
    held = inserted_one_at_a_time({}, held);
    DbBuilder b;
    b.version();
    std::vector<Named> arriving;
    for (size_t i = 0; i < c.file.size(); ++i) {
      b.app(c.file[i], 0).note(std::to_string(i));
      arriving.push_back({c.file[i], std::to_string(i)});
    }
    ASSERT_EQ(load(b.bytes()), 1) << c.what;
    const std::vector<Named> expected = inserted_one_at_a_time(held, arriving);
    std::vector<Named> got;
    for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
      got.push_back({a->name, a->note != nullptr ? a->note : ""});
    }
    EXPECT_EQ(got, expected) << c.what;
    EXPECT_EQ(app_count, static_cast<int16_t>(expected.size())) << c.what;
    // The list's own operations find the records where the links have them.
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_STREQ(app_at(static_cast<int16_t>(i), app_list)->name, got[i].name.c_str())
          << c.what << " " << i;
    }
    // And a record inserted afterwards goes where the rule puts it.
    insert_app(testing_db::make_app("Same"));
    got.clear();
    for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
      got.push_back({a->name, a->note != nullptr ? a->note : ""});
    }
    EXPECT_EQ(got, inserted_one_at_a_time(expected, {{"Same", ""}})) << c.what;
  }
}

// The older formats too: their records go into the list as inserting them
// one at a time would put them, added among what the list holds. Each
// record's first script line is its place in the file.
TEST_F(LoadDatabaseTest, OlderFormatsMakeTheListInsertingEachApplicationMakes) {
  const std::vector<std::string> names = {"Zeta", "Eta", "same", "Beta", "SAME", "Eta", "Alpha"};
  const std::vector<std::string> held_names = {"Same", "Omega"};
  for (const char* version : {"2.00", "3.00", "3.01"}) {
    SCOPED_TRACE(version);
    pc::ResetProgramState();
    std::vector<Named> held;
    for (const std::string& n : held_names) {
      insert_app(testing_db::make_app(n));
      held.push_back({n, ""});
    }
    held = inserted_one_at_a_time({}, held);
    Bytes file = header(version);
    std::vector<Named> arriving;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string line = std::to_string(i);
      const Bytes r = std::string(version) == "2.00" ? record200(names[i], "0", "N", {}, {line})
                                                     : record30x(names[i], "N", {}, {line});
      file.insert(file.end(), r.begin(), r.end());
      arriving.push_back({names[i], line});
    }
    ASSERT_EQ(load(file), 1);
    std::vector<Named> expected = inserted_one_at_a_time(held, arriving);
    std::vector<Named> got;
    for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
      const std::string script = a->script != nullptr ? a->script : "";
      // A held record has no script; a file's has its place, then the line ends.
      got.push_back({a->name, script.substr(0, script.find('\n'))});
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(app_count, static_cast<int16_t>(expected.size()));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_STREQ(app_at(static_cast<int16_t>(i), app_list)->name, got[i].name.c_str()) << i;
    }
  }
}

// Files that no version of the format would write still load without
// storing outside what the loader made.
TEST_F(LoadDatabaseTest, MalformedRecordsStayInBounds) {
  const Bytes file =
      DbBuilder()
          .version()
          .record(12, {1, 2, 3})  // kept record before any application: dropped
          .app("Odd", 1)
          .map_type(0)
          .volume_by_position("A_SERVER_NAME_OF_24_CHAR", 7)  // server name cut to 16
          .volume_by_name("EXTRA")                            // beyond entry_count
          .record(3, DbBuilder::cat({DbBuilder::word(0), DbBuilder::word(2),
                                     DbBuilder::word(0x5678), DbBuilder::word(0x1234),
                                     DbBuilder::word(0xEEEE)}))  // ID record of length 10
          .pair("V", "S")                                        // pairs in a CD application
          .note("still in step")
          .app("NoArrays", 2)  // no map-type record
          .app("NoPairs", 1)
          .map_type(1)
          .bytes();
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 3);
  const app_record* odd = app_at(2, app_list);
  EXPECT_STREQ(odd->name, "Odd");
  EXPECT_EQ(odd->kept_chain, nullptr);
  EXPECT_STREQ(odd->volumes[0].ref_value.text, "A_SERVER_NAME_OF");
  EXPECT_EQ(odd->volumes[0].position, 7);
  EXPECT_STREQ(odd->note, "still in step");
  const app_record* no_arrays = app_at(0, app_list);
  ASSERT_NE(no_arrays->volumes, nullptr);
  EXPECT_EQ(no_arrays->volumes[1].ref_flags, 0);
  const app_record* no_pairs = app_at(1, app_list);
  ASSERT_NE(no_pairs->pairs, nullptr);
  EXPECT_STREQ(no_pairs->pairs[0].volume, "");
}

TEST_F(LoadDatabaseTest, MissingFileReturnsMinusOneAfterTheOpenMessage) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(load_database("C:\\NOFILE.DAT"), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n&&&&&&& The error code returned by msopen is 8002\n");
  EXPECT_EQ(app_count, 0);
}

TEST_F(LoadDatabaseTest, FilesThatEndTheProgram) {
  const std::string unreadable =
      "\n\n\nQVX9004:ERROR - Unable to read from the specified database - aborting.\n\n";
  const std::string not_database =
      "\nFatal error - the file you have specified is not of database format- aborting.\n\n";
  Bytes cut_fixed = header("2.00");
  const Bytes r = record200("Cut", "1", "N", {"V"}, {"x"});
  cut_fixed.insert(cut_fixed.end(), r.begin(), r.begin() + 300);
  Bytes cut_30x = header("3.00");
  const Bytes r3 = record30x("Cut", "N", {text_bytes("V")}, {"x"});
  cut_30x.insert(cut_30x.end(), r3.begin(), r3.begin() + 520);
  const Bytes cut_tagged = DbBuilder().version().app("A", 0).raw(DbBuilder::word(5)).bytes();

  struct Case {
    const char* what;
    Bytes file;
    std::string printed;
  } cases[] = {
      {"an empty file", {}, unreadable},
      {"a 2.00 file cut inside a record", cut_fixed, unreadable},
      {"a 3.00 file cut inside a record's volume part", cut_30x, unreadable},
      {"a tagged file cut between a type and its length", cut_tagged, unreadable},
      {"a name that the record's length leaves no room for",
       DbBuilder().version().record(2, {}).bytes(), unreadable},
      {"version 9.99 in a fixed header", header("9.99"), not_database},
      {"version 4.02 in a version record", DbBuilder().version("4.02 X").bytes(), not_database},
      {"version 3.00 in a version record", DbBuilder().version("3.00 X").bytes(), not_database},
  };
  for (const auto& c : cases) {
    ws_.WriteFile("APPLFILE.DAT", c.file);
    const testing_ws::ChildResult result =
        testing_ws::RunInChild([] { load_database("C:\\APPLFILE.DAT"); });
    EXPECT_TRUE(result.exited) << c.what;
    EXPECT_EQ(result.status, 4) << c.what;
    EXPECT_EQ(result.out, c.printed) << c.what;
  }
}

// A load that ends the program part way leaves what it had read in the
// list, in name order: the program's end (here unwinding back into the
// test) finds them there. What was being read is released (the sanitizer
// build reports storage left behind).
TEST_F(LoadDatabaseTest, AnUnreadableFileLeavesTheApplicationsReadBeforeInTheList) {
  struct Ended {
    int status;
  };
  struct EndUnwinds {
    EndUnwinds() {
      pc::SetProgramExit([](int status) { throw Ended{status}; });
    }
    ~EndUnwinds() { pc::SetProgramExit(nullptr); }
  } const end_unwinds;
  // A by-position entry beyond the application's entry count (read and
  // dropped) whose position word the file no longer holds.
  Bytes cut_entry = DbBuilder()
                        .version()
                        .app("Zulu", 0)
                        .app("Alpha", 0)
                        .app("Mike", 0)
                        .app("Cut", 0)
                        .volume_by_position("SERVER1", 3)
                        .bytes();
  cut_entry.resize(cut_entry.size() - 2);
  // A record of a type neither program reads (kept to be written back)
  // whose data the file ends before: nothing of it can be read.
  Bytes cut_kept = DbBuilder()
                       .version()
                       .app("Zulu", 0)
                       .app("Alpha", 0)
                       .app("Mike", 0)
                       .app("Cut", 0)
                       .record(12, {1, 2, 3, 4, 5, 6})
                       .bytes();
  cut_kept.resize(cut_kept.size() - 6);
  struct Case {
    const char* what;
    Bytes file;
  } const cases[] = {
      {"cut after a record's type", DbBuilder()
                                        .version()
                                        .app("Zulu", 0)
                                        .app("Alpha", 0)
                                        .app("Mike", 0)
                                        .app("Cut", 0)
                                        .raw(DbBuilder::word(5))
                                        .bytes()},
      {"cut inside a dropped volume entry", cut_entry},
      {"cut before a kept record's data", cut_kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (app_list != nullptr) remove_app(app_list);
    ws_.WriteFile("APPLFILE.DAT", c.file);
    ::testing::internal::CaptureStdout();
    int status = -1;
    try {
      load_database("C:\\APPLFILE.DAT");
    } catch (const Ended& e) {
      status = e.status;
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 4);
    EXPECT_EQ(testing_db::list_names(), (std::vector<std::string>{"Alpha", "Mike", "Zulu"}));
    EXPECT_EQ(app_count, 3);
  }
}

TEST_F(LoadDatabaseTest, ACleanEndInsertsTheLastApplication) {
  // A file whose last record is cut short inside its data still ends at
  // the end of the file: the application being read is kept.
  Bytes file = DbBuilder().version().app("First", 0).app("Last", 0).bytes();
  file.insert(file.end(), {5, 0, 20, 0, 'n', 'o', 't', 'e'});
  EXPECT_EQ(load(file), 1);
  ASSERT_EQ(app_count, 2);
  EXPECT_STREQ(app_at(1, app_list)->note, "note");
}

// Texts of every length the format allows, read wherever they fall in
// the loader's input: many applications whose texts straddle the reads
// the loader makes, a script of the longest length a record holds, and
// texts with a NUL inside, which end there.
TEST_F(LoadDatabaseTest, TextsOfAnyLengthAnywhereInTheFile) {
  DbBuilder b;
  b.version();
  std::vector<std::string> scripts;
  for (int i = 0; i < 400; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "App %03d", i);
    scripts.push_back(
        std::string(static_cast<size_t>(1 + (i * 389) % 997), static_cast<char>('a' + i % 26)));
    b.app(name, 0).dos_script(scripts.back());
  }
  const std::string longest(65534, 'L');  // with its NUL the longest record
  b.app("Zz longest", 0).dos_script(longest);
  b.app("Zz stops", 0).record(REC_NOTE, {'a', 'b', 0, 'c', 'd', 0});
  ASSERT_EQ(load(b.bytes()), 1);
  ASSERT_EQ(app_count, 402);
  for (int i = 0; i < 400; ++i) {
    ASSERT_STREQ(app_at(static_cast<int16_t>(i), app_list)->script,
                 scripts[static_cast<size_t>(i)].c_str())
        << i;
  }
  EXPECT_EQ(std::string(app_at(400, app_list)->script), longest);
  EXPECT_STREQ(app_at(401, app_list)->note, "ab");
}

}  // namespace
