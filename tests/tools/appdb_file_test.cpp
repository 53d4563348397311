// appdb's commands on database files: check's statuses and differences,
// the JSON round trip, load's refusals, export against appadmin's own,
// convert of every older version, and the command line itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "appmgr_version.h"
#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"
#include "tests/tools/appdb_run.h"

namespace {

namespace fs = std::filesystem;
using appdb_test::Bytes;
using appdb_test::Result;
using appdb_test::Scratch;
using testing_db::DbBuilder;

// Databases laid out exactly as write_database writes them, covering every
// field the format has.
std::vector<std::pair<std::string, std::vector<uint8_t>>> WrittenDatabases() {
  // Each entry pairs a label for failure messages with the bytes of a file. The round trip test
  // demands status 0 from check for each of them, so a file with any difference, such as names out
  // of order, does not belong here.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  // A version and no application at all is the smallest file that counts as well laid out.
  out.emplace_back("empty list", DbBuilder().version().bytes());
  // The applications stand in name order, and their counts match what follows: Census 4 has four
  // volumes, the second Census 1 has one, and Net 2 has two pairs. Odd keeps its count of 4
  // without entries because its map type is neither 0 nor 1. Read as signed 16-bit numbers, FFFDh
  // is -3 and 8000h is -32768.
  out.emplace_back("every kind",
                   DbBuilder()
                       .version()
                       .app("Calc", 0)
                       .map_type(0)
                       .win_command("C:\\WIN\\CALC.EXE\n/s\n")
                       .note("")
                       .app("Census", 4)
                       .map_type(0)
                       .volume_by_name("CENSUS_80 ", 1, 7)  // trailing blank, a reserved word
                       .volume_by_name("BOTH", 3)           // flags 3: the name bit decides
                       .volume_by_id(0x00E94A)
                       .volume_by_position("TAVIX1", 12, 12, 0xFFFF)  // bit 8 means nothing
                       .dos_script("")
                       .record(12, {1, 2, 3})
                       .record(1, {'x', 0})
                       .app("Census", 1)  // an equal name keeps its file order
                       .map_type(0)
                       .volume_no_form(8)
                       .app("Net", 2)
                       .map_type(1)
                       .pair("APPS", "FS_MAIN")
                       .pair("DATA", "FS_DOCS")
                       .note("n")
                       .app("Odd", 4)
                       .map_type(7)
                       .app("Zero below", 0xFFFD)  // a count below zero: no entries
                       .map_type(0)
                       .app("Zero pairs", 0x8000)
                       .map_type(1)
                       .bytes());
  // Every byte a text can hold: controls, DEL, code page 437 letters.
  std::string all;
  // The loop starts at 1 because a text cannot hold a zero byte, and b is an int because an
  // unsigned char would never reach 256.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  // In \xE9Name the escape ends at N, which is no hex digit. A following letter from A to F would
  // become part of the escape.
  out.emplace_back("all bytes", DbBuilder()
                                    .version()
                                    .app("\x01\x7F\x82\xE9Name", 0)
                                    .map_type(0)
                                    .dos_script(all)
                                    .note("\x1A\xFF")
                                    .bytes());
  return out;
}

// Works in two passes: the databases built here must all pass check, then they and the files on
// disk go through dump and load. Only files with status 0 take part in the second pass, since only
// for those does the writer's layout equal the input.
TEST(AppdbRoundTrip, LoadOfDumpGivesTheFileBackForEveryFileCheckAccepts) {
  Scratch s;
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [what, bytes] : WrittenDatabases()) {
    files.emplace_back(what, Bytes(bytes));
    s.Write("in.dat", bytes);
    const Result check = s.Run("check in.dat");
    EXPECT_EQ(check.status, 0) << what << " is laid out as write_database writes it\n"
                               << check.out << check.err;
  }
  // A file added to the corpus joins the test by itself. It need not be a valid database, because
  // the loop below skips whatever check does not accept.
  for (const auto& entry :
       fs::directory_iterator(fs::path(APPMGR_SOURCE_DIR) / "fuzz/corpus/db_loader")) {
    files.emplace_back(entry.path().filename().string(), appdb_test::ReadAll(entry.path()));
  }
  files.emplace_back(
      "demo", appdb_test::ReadAll(fs::path(APPMGR_SOURCE_DIR) / "examples/demo/c/APPLFILE.DAT"));
  int accepted = 0;
  for (const auto& [what, bytes] : files) {
    s.Write("in.dat", bytes);
    const Result check = s.Run("check in.dat");
    // Status 1 means a rewrite would change the bytes and 2 that the file cannot be read, so
    // neither could come back identical.
    if (check.status != 0) continue;
    ++accepted;
    // The scratch files keep their names from round to round. The assertions stop the test at the
    // first failed step, so that a later step does not work on the JSON or database of an earlier
    // file.
    const Result dump = s.Run("dump in.dat -o in.json");
    ASSERT_EQ(dump.status, 0) << what << dump.err;
    const Result load = s.Run("load in.json -o out.dat");
    ASSERT_EQ(load.status, 0) << what << load.err;
    EXPECT_EQ(s.Read("out.dat"), bytes) << what;
  }
  // Keeps the test from passing with nothing compared: three databases come from WrittenDatabases
  // and at least one more must come from disk.
  EXPECT_GE(accepted, 4) << "the written databases and v401.dat are all accepted";
}

// Pins down the three statuses: 0 when a rewrite gives the same bytes, 1 when the file is readable
// but would be written differently, 2 when it cannot be read. Each kind of difference has its own
// word in the output: reordered, padded, dropped or added.
TEST(AppdbCheck, StatusAndDifferences) {
  const std::vector<uint8_t> good =
      DbBuilder().version().app("A", 0).map_type(0).dos_script("a").app("B", 0).map_type(0).bytes();
  // The offsets in the messages follow from the layout. The first record after the version starts
  // at byte 38 (26h), and the record of application "A" takes 8 bytes, so the next one starts at
  // 46 (2Eh). The padded record there has four data bytes, of which the map type uses two, which
  // leaves the reported 2.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int status;
    std::vector<std::string> said;  // pieces of the output
  } cases[] = {
      {"written as write_database writes", good, 0, {"version 4.01, 2 applications"}},
      {"not in name order",
       DbBuilder().version().app("B", 0).map_type(0).app("A", 0).map_type(0).bytes(),
       1,
       {"reordered: application \"B\"", "application 2 in name order, not 1"}},
      {"a record longer than its fields",
       DbBuilder().version().app("A", 0).record(9, {0, 0, 9, 9}).bytes(),
       1,
       {"padded: REC_MAP_TYPE at offset 46 (2Eh) (4 bytes) has 2 bytes beyond its fields"}},
      {"a record before the first application",
       DbBuilder().version().note("lost").app("A", 0).map_type(0).bytes(),
       1,
       {"dropped: REC_NOTE at offset 38 (26h)", "before the first application"}},
      {"more volume records than entries",
       DbBuilder().version().app("A", 0).map_type(0).volume_by_name("X").bytes(),
       1,
       {"dropped: REC_VOLUME"}},
      {"version 4.00 without map types",
       DbBuilder().version("4.00 APPLICATION DATABASE VERSION").app("A", 0).bytes(),
       1,
       {"version 4.00: written as version 4.01", "added: REC_MAP_TYPE"}},
      {"empty file", {}, 2, {"the file is empty"}},
      {"not a database",
       DbBuilder().raw(std::string(40, 'x')).bytes(),
       2,
       {"\"xxxx\" is no version it reads"}},
      {"cut inside a record header",
       DbBuilder().version().raw("\x02").bytes(),
       2,
       {"the record at byte offset 38 is cut short", "QVX9004"}},
  };
  Scratch s;
  for (const Case& c : cases) {
    s.Write("db.dat", c.file);
    const Result r = s.Run("check db.dat");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    for (const std::string& piece : c.said) {
      // A piece may come on either stream, so both are searched as one text.
      EXPECT_NE((r.out + r.err).find(piece), std::string::npos)
          << c.what << ": no \"" << piece << "\" in\n"
          << r.out << r.err;
    }
  }
  // A file that is not there shares status 2 with one that cannot be read; only the message tells
  // the two apart.
  const Result missing = s.Run("check nosuch.dat");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("nosuch.dat: cannot be opened"), std::string::npos) << missing.err;
}

// The bytes of a file reach check's messages only as text a terminal shows:
// a control byte (an escape sequence, a bell, a line break) is written \xNN.
TEST(AppdbCheck, MessagesCarryNoControlBytesOfTheFile) {
  // The first case is refused for its version, and the message quotes just the first four bytes,
  // here ESC, [, 2 and J. In the second, B stands before A so that check has a reason to print the
  // name with the control bytes in it.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int status;
    std::string said;
  } cases[] = {
      {"garbage that starts with an escape sequence",
       DbBuilder()
           .raw(std::string("\x1B[2J\a\r\nGARBAGE\x7F\x01", 14) + std::string(30, 'x'))
           .bytes(),
       2, "\"\\x1B[2J\" is no version it reads"},
      {"an application whose name holds control bytes, out of name order",
       DbBuilder().version().app("B\x1B]0;x\a", 0).map_type(0).app("A", 0).map_type(0).bytes(), 1,
       "reordered: application \"B\\x1B]0;x\\x07\""},
  };
  Scratch s;
  for (const Case& c : cases) {
    s.Write("db.dat", c.file);
    const Result r = s.Run("check db.dat");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.said), std::string::npos) << c.what << ": no " << c.said << " in\n" << all;
    for (const char ch : all) {
      // char may be signed, and then a byte such as 82h would be negative and fail the comparison
      // with 20h. Newlines pass because they end the messages' own lines, and bytes from 80h up
      // pass as well.
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F))
          << c.what << ": byte " << static_cast<int>(b) << " in\n"
          << all;
    }
  }
}

// The damaged line is deleted while loading and the rest is kept, so the file counts as readable
// but different, which is status 1 and not 2.
TEST(AppdbCheck, ThreeHundredFileListsItsRepairedLines) {
  Scratch s;
  // Run takes the command line as one string, so the path is quoted in case the source directory
  // has a blank in its name.
  const Result r = s.Run("check " + testing_ws::ShellQuote(std::string(APPMGR_SOURCE_DIR) +
                                                           "/fuzz/corpus/db_loader/v300.dat"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("version 3.00: written as version 4.01"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("report: Of these, 1 application was repaired."), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("report: The following corrupted database line was deleted."),
            std::string::npos)
      << r.out;
}

TEST(AppdbDump, TextsAreOneCharacterPerByte) {
  Scratch s;
  // The name is six bytes: A, 01h, 7Fh, 82h, a quote and a backslash. JSON itself demands an
  // escape only for 01h, the quote and the backslash; DEL is escaped too, while 82h comes out as
  // the UTF-8 bytes C3 A9.
  s.Write("db.dat", DbBuilder().version().app("A\x01\x7F\x82\"\\", 0).map_type(0).bytes());
  const Result r = s.Run("dump db.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  // 82h is e-acute in code page 437; quote and backslash are escaped.
  EXPECT_NE(r.out.find("\"name\": \"A\\u0001\\u007F\xC3\xA9\\\"\\\\\""), std::string::npos)
      << r.out;
}

TEST(AppdbLoad, RefusesJsonThatBreaksTheFormWithThePathOfTheBadMember) {
  struct Case {
    const char* json;
    const char* path;  // what the message starts with, after the file's name
  } cases[] = {
      {"[]", "/: "},
      {"{\"applications\": [{}]}", "/applications/0: "},
      {"{\"applications\": [{\"name\": 5}]}", "/applications/0/name: "},
      {"{\"applications\": [{\"name\": \"a\", \"colour\": 1}]}", "/applications/0"},
      {"{\"applications\": [{\"name\": \"a\", \"volumes\": [{\"flags\": 70000}]}]}",
       "/applications/0/volumes/0/flags: "},
      {"{\"applications\": [{\"name\": \"a\", \"volumes\": [{\"flags\": 1}]}]}",
       "/applications/0/volumes/0: a volume of flags 1 needs \"name\""},
      {"{\"applications\": [{\"name\": \"a\", \"volumes\": [{\"flags\": 2, \"name\": \"x\", "
       "\"id\": 1}]}]}",
       "/applications/0/volumes/0/name: not stored"},
      {"{\"applications\": [{\"name\": \"a\", \"map_type\": 1, \"volumes\": []}]}",
       "/applications/0/volumes: not stored for map_type 1"},
      {"{\"applications\": [{\"name\": \"a\", \"volumes\": [], \"entry_count\": 2}]}",
       "/applications/0/entry_count: must be the number of volumes"},
      {"{\"applications\": [{\"name\": \"a\", \"dos_script\": \"\", \"win_command\": \"\"}]}",
       "/applications/0: "},
      {"{\"applications\": [{\"name\": \"\\u0100\"}]}",
       "/applications/0/name: U+0100 is no character of code page 437"},
      {"{\"applications\": [{\"name\": \"\\u263A\"}]}", "/applications/0/name: U+263A"},
      {"{\"applications\": [{\"name\": \"a\\u0000\"}]}", "/applications/0/name: a text cannot"},
      {"{\"applications\": [{\"name\": \"a\", \"kept\": [{\"type\": 5, \"data\": \"00\"}]}]}",
       "/applications/0/kept/0/type: "},
      {"{\"applications\": [{\"name\": \"a\", \"kept\": [{\"type\": 12, \"data\": \"0\"}]}]}",
       "/applications/0/kept/0/data: "},
      {"{\"applications\": [", "not JSON"},
      // A number past every range is refused as bad JSON, never a crash.
      {"{\"applications\": [{\"name\": \"a\", \"entry_count\": 4444445E444}]}", "not JSON"},
  };
  Scratch s;
  // The output file already holds a good database, which a refused load must leave as it was. So
  // load has to finish checking the JSON before it touches its output.
  const std::string before = Bytes(DbBuilder().version().app("Kept", 0).map_type(0).bytes());
  for (const Case& c : cases) {
    s.Write("in.json", c.json);
    // Written anew for each case, so that one load that wrongly changes the file does not make the
    // following cases fail as well.
    s.Write("db.dat", before);
    const Result r = s.Run("load in.json -o db.dat");
    EXPECT_EQ(r.status, 2) << c.json;
    // The message names the JSON file first and then the path. Some table entries stop at the path
    // and leave the wording after it open.
    EXPECT_NE(r.err.find(std::string("in.json: ") + c.path), std::string::npos) << c.json << "\n"
                                                                                << r.err;
    EXPECT_EQ(s.Read("db.dat"), before) << "a refused load leaves the file: " << c.json;
  }
}

TEST(AppdbLoad, ReadsEveryTextRuleBackAndOrdersByName) {
  Scratch s;
  // Covers what load fills in. "b" comes first in the JSON but second in the file, a missing
  // map_type becomes 0, and the counts come from the lists: one pair gives 1, no volumes give 0.
  // The empty note still becomes a record, and C3 A9 turns back into the single byte 82h.
  s.Write("in.json",
          "{\"applications\": [{\"name\": \"b\\u0001\\u007f\xC3\xA9\", \"dos_script\": \"x\\ny\"},"
          " {\"name\": \"A\", \"map_type\": 1, \"pairs\": [{\"volume\": \"SYS\", \"server\": "
          "\"FS\"}], \"note\": \"\"}]}");
  // The first "-" reads standard input, which Run takes from the scratch file named in its second
  // argument; the one after -o sends the database to standard output.
  const Result r = s.Run("load - -o -", "in.json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Bytes(DbBuilder()
                             .version()
                             .app("A", 1)
                             .map_type(1)
                             .pair("SYS", "FS")
                             .note("")
                             .app("b\x01\x7F\x82", 0)
                             .map_type(0)
                             .dos_script("x\ny")
                             .bytes()));
}

TEST(AppdbExport, IsByteForByteWhatAppadminExports) {
  for (const auto& [what, bytes] : WrittenDatabases()) {
    // A new run for each database gives appadmin an empty drive C:, so no OUT.TXT is left over
    // from the one before.
    testing_ws::ProgramRun run;
    run.WriteFile("APPLFILE.DAT", bytes);
    // The keys go through appadmin's menus to its export, type the file name and leave the
    // program. A change to those menus breaks this string, and the screen in the failure message
    // shows where the keys led.
    const testing_ws::RunResult admin =
        run.Run("appadmin", {}, "f{Enter}e{Enter}OUT.TXT{Enter}{Esc}q{Enter}");
    ASSERT_EQ(admin.status, 0) << what << "\n" << admin.screen;
    Scratch s;
    s.Write("db.dat", bytes);
    const Result r = s.Run("export db.dat -o out.txt");
    ASSERT_EQ(r.status, 0) << what << r.err;
    // appadmin wrote to drive C: of its run and appdb to the scratch directory, so the two files
    // are read through different objects.
    EXPECT_EQ(s.Read("out.txt"), Bytes(run.ReadFile("OUT.TXT"))) << what;
    // Without -o the same bytes must go to standard output, with nothing added.
    EXPECT_EQ(s.Run("export db.dat").out, s.Read("out.txt")) << what << ": standard output";
  }
}

TEST(AppdbConvert, EveryOlderVersionBecomesAFileCheckAccepts) {
  // The report goes to standard error, apart from the converted database. The 3.00 and 3.01 cases
  // pin several lines in a row, line breaks included, so the order of the messages counts too.
  struct Case {
    const char* file;
    const char* report;  // a piece of standard error
  } cases[] = {
      {"v200.dat", "version 2.00 converted to 4.01, 1 application"},
      {"v300.dat",
       "Of these, 1 application was repaired.\nIn the application, Repair\n"
       "The following corrupted database line was deleted.\n"},
      {"v301.dat",
       "version 3.01 converted to 4.01, 1 application\nDatabase v301.dat 3.01 -> "
       "4.01 update\n1 applications were updated.\n"},
      {"v400.dat", "version 4.00 converted to 4.01"},
      {"v400fixed.dat", "version 4.00 converted to 4.01"},
  };
  Scratch s;
  for (const Case& c : cases) {
    // The copy keeps its own name because the update message quotes it, as in "Database v301.dat".
    s.Write(c.file,
            appdb_test::ReadAll(fs::path(APPMGR_SOURCE_DIR) / "fuzz/corpus/db_loader" / c.file));
    const Result r = s.Run(std::string("convert ") + c.file + " -o new.dat");
    EXPECT_EQ(r.status, 0) << c.file << r.err;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << c.file << "\n" << r.err;
    // Status 0 is stricter than being readable: the converted file must already be laid out as the
    // writer does it, with no difference left to report.
    EXPECT_EQ(s.Run("check new.dat").status, 0) << c.file;
  }
  // The 3.00 case above requires a repair message, so this makes sure that the repair does not
  // spread to the next version.
  const Result v301 = s.Run("convert v301.dat -o new.dat");
  EXPECT_EQ(v301.err.find("repaired"), std::string::npos) << "3.01 lines are kept as they are";
}

TEST(AppdbCommandLine, HelpVersionUsageAndStandardStreams) {
  Scratch s;
  // out and err are pieces to look for, and an empty piece is found in any text. An empty string
  // in the table thus leaves that stream unchecked; it does not demand that the stream be empty.
  struct Case {
    const char* words;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {"--help", 0, "Usage: appdb COMMAND", ""},
      {"check --help", 0, "Usage: appdb check FILE", ""},
      {"list --help", 0, "Usage: appdb list FILE [--json]", ""},
      {"dump --help", 0, "Usage: appdb dump FILE [-o OUT]", ""},
      {"load --help", 0, "Usage: appdb load JSON -o FILE", ""},
      {"export --help", 0, "Usage: appdb export FILE [-o OUT]", ""},
      {"convert --help", 0, "Usage: appdb convert OLD -o NEW", ""},
      {"offered --help", 0, "Usage: appdb offered FILE --workstation DESC", ""},
      {"preview --help", 0, "Usage: appdb preview FILE NAME --workstation DESC", ""},
      {"--version", 0, "appdb " APPMGR_VERSION "\n", ""},
      {"", 2, "", "no command given"},
      {"frobnicate x", 2, "", "unknown command \"frobnicate\""},
      {"check", 2, "", "check takes 1 operand"},
      {"check a b", 2, "", "check takes 1 operand"},
      {"check a --json", 2, "", "check takes no --json"},
      {"load a.json", 2, "", "no output file given"},
      {"list --bogus x", 2, "", "--bogus"},
  };
  // The words are passed on as one command line, so the case with empty words runs appdb with no
  // arguments at all.
  for (const Case& c : cases) {
    const Result r = s.Run(c.words);
    EXPECT_EQ(r.status, c.status) << c.words << "\n" << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.words << "\n" << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.words << "\n" << r.err;
  }
  // "-" reads standard input and writes standard output.
  s.Write("db.dat", DbBuilder().version().app("A", 1).map_type(0).volume_by_id(0x1A2B3C).bytes());
  // The columns are separated by tabs, and the id 1A2B3Ch is printed in lower-case hex digits.
  const Result list = s.Run("list -", "db.dat");
  EXPECT_EQ(list.out, "A\tCD by ID\tID 1a2b3c\n");
  EXPECT_EQ(s.Run("list - --json", "db.dat").out,
            "[\n  {\"name\": \"A\", \"kind\": \"CD by ID\", \"volumes\": [\"ID 1a2b3c\"]}\n]\n");
  // The dump is saved as a file only to feed the next command; both commands see nothing but their
  // standard streams. The database has a single application in the writer's layout, so the bytes
  // must come back unchanged.
  s.Write("dump.json", s.Run("dump -", "db.dat").out);
  EXPECT_EQ(s.Run("load - -o -", "dump.json").out, s.Read("db.dat"));
}

TEST(AppdbDemo, TheCommittedDatabaseIsTheLoadOfItsJson) {
  Scratch s;
  const fs::path demo = fs::path(APPMGR_SOURCE_DIR) / "examples/demo";
  // The result goes to standard output, so the test compares against the committed file without
  // overwriting it.
  const Result r =
      s.Run("load " + testing_ws::ShellQuote((demo / "applications.json").string()) + " -o -");
  ASSERT_EQ(r.status, 0) << r.err;
  // A mismatch means that the JSON and the database have drifted apart, or that load now writes
  // something else; the message gives the command that brings them back together.
  EXPECT_EQ(r.out, appdb_test::ReadAll(demo / "c/APPLFILE.DAT"))
      << "examples/demo/c/APPLFILE.DAT must be remade with: appdb load "
         "examples/demo/applications.json -o examples/demo/c/APPLFILE.DAT";
}

}  // namespace
