// Export: the readable text of the in-memory list byte for byte (text
// mode, so every line ends in CR LF), and the dialog around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/manager/appadmin_dialog_fixture.h"
#include "workstn/utils/manager/appadmin_file.h"

namespace {

using admin_test::AdminBench;
using namespace appadmin;

// Expected texts are this line plus the case's own text, so an empty database exports exactly this
// one line.
const std::string kVersion = "4.01 APPLICATION DATABASE VERSION\r\n";

// Fills s with blanks up to n characters. s must not be longer than n, because the unsigned
// subtraction would wrap to a huge count.
std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

class ExportTest : public AdminBench {
 protected:
  ExportTest() : AdminBench(admin_test::kNoNetwork) {}

  // Reads the file as raw bytes, so the CR before each LF stays visible to the comparisons.
  std::string Exported() {
    const std::vector<uint8_t> bytes = ws_.ReadFile("OUT.TXT");
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(ExportTest, EachKindOfApplication) {
  // The makers are lambdas without captures, which convert to plain function pointers. A record is
  // therefore built when its case runs, after the previous list has been freed.
  struct Case {
    const char* what;
    app_record* (*make)();
    std::string text;  // after the version line
  } cases[] = {
      {"empty database", [] { return static_cast<app_record*>(nullptr); }, ""},
      {"DOS by name",
       [] {
         // The script's two line feeds come out as CR LF, and one further CR LF closes the script
         // section, hence the double line end after "encyc".
         app_record* a = testing_db::make_cd_app("Encyclopedia", {{VOL_BY_NAME, "ENCYC_94"}});
         testing_db::set_script(a, "cd \\encyc\nencyc\n");
         testing_db::set_note(a, "by name");
         return a;
       },
       "\r\nappl name : \tEncyclopedia\r\nDOS application\r\nmap type : \tCLINK\r\n"
       "num vol : \t1\r\nvol 0\tvol name : \tENCYC_94\r\nappl note : \tby name\r\n"
       "application script : \r\ncd \\encyc\r\nencyc\r\n\r\n"},
      {"by position: two lines a volume",
       [] {
         // The second server name keeps its lower-case letters. The position line starts with a
         // tab and does not repeat the volume number.
         app_record* a = testing_db::make_cd_app(
             "Phone", {{VOL_BY_POSITION, "TAVIX1", 0, 1}, {VOL_BY_POSITION, "tavix1", 0, 12}});
         testing_db::set_script(a, "phone\n");
         return a;
       },
       "\r\nappl name : \tPhone\r\nDOS application\r\nmap type : \tCLINK\r\nnum vol : \t2\r\n"
       "vol 0\tserver name : \tTAVIX1\r\n\tposition : \t1\r\n"
       "vol 1\tserver name : \ttavix1\r\n\tposition : \t12\r\n"
       "application script : \r\nphone\r\n\r\n"},
      {"by ID, at least six lower-case digits; the lowest flag decides",
       [] {
         // 0x1A1 is filled up to 0001a1, while 0x12345678 keeps its eight digits. The last entry
         // has both the ID and the position flag and is written as an ID, 000abc. With no note or
         // script set, neither section appears.
         return testing_db::make_cd_app("Ids", {{VOL_BY_ID, "", 0x3E0001},
                                                {VOL_BY_ID, "", 0x1A1},
                                                {VOL_BY_ID, "", 0x12345678},
                                                {VOL_BY_ID | VOL_BY_POSITION, "", 0xABC}});
       },
       "\r\nappl name : \tIds\r\nDOS application\r\nmap type : \tCLINK\r\nnum vol : \t4\r\n"
       "vol 0\tvol id : \t3e0001\r\nvol 1\tvol id : \t0001a1\r\nvol 2\tvol id : \t12345678\r\n"
       "vol 3\tvol id : \t000abc\r\n"},
      {"NetWare pairs",
       [] {
         app_record* a =
             testing_db::make_netware_app("Writer", {{"APPS", "FS_MAIN"}, {"DATA", "FS_DOCS"}});
         testing_db::set_script(a, "wp\n");
         // An empty note still gets its "appl note" line, whereas a record without a note has no
         // such line.
         testing_db::set_note(a, "");
         return a;
       },
       "\r\nappl name : \tWriter\r\nDOS application\r\nmap type : \tNETWARE\r\nnum vol : \t2\r\n"
       "vol 0\tvol name : \tAPPS\r\nvol 0\tserver name : \tFS_MAIN\r\n"
       "vol 1\tvol name : \tDATA\r\nvol 1\tserver name : \tFS_DOCS\r\n"
       "appl note : \t\r\napplication script : \r\nwp\r\n\r\n"},
      {"Windows: path, options and an empty line",
       [] {
         app_record* a = testing_db::make_app("Calc");
         // The final argument 1 makes this a WINDOWS application in the export. The script's first
         // line goes under the path heading and the second under the options heading, each with
         // its blanks up to 50 columns.
         testing_db::set_script(a, pad("C:\\WIN\\CALC.EXE", 50) + "\n" + pad("/s", 50) + "\n", 1);
         return a;
       },
       "\r\nappl name : \tCalc\r\nWINDOWS application\r\nmap type : \tCLINK\r\nnum vol : \t0\r\n"
       "EXECUTABLE PATH AND FILENAME:\r\n" +
           pad("C:\\WIN\\CALC.EXE", 50) + "\r\nCOMMAND LINE OPTIONS:\r\n" + pad("/s", 50) +
           "\r\n\r\n"},
      {"a typed name keeps its blanks; no script, no note",
       [] { return testing_db::make_app(pad("Atlas", 32)); },
       "\r\nappl name : \t" + pad("Atlas", 32) +
           "\r\nDOS application\r\nmap type : \tCLINK\r\nnum vol : \t0\r\n"},
      {"soft line breaks as they are",
       [] {
         app_record* a = testing_db::make_app("Soft");
         // The byte 0x8D stays in front of the line end, and just the line feed after it is
         // expanded: "one\x8D\n" becomes "one\x8D\r\n".
         testing_db::set_script(a, "one\x8D\ntwo\n");
         return a;
       },
       "\r\nappl name : \tSoft\r\nDOS application\r\nmap type : \tCLINK\r\nnum vol : \t0\r\n"
       "application script : \r\none\x8D\r\ntwo\r\n\r\n"},
  };
  for (const Case& c : cases) {
    // Emptying the list first means each file holds one application at most. The maker that
    // returns null inserts nothing and so leaves the database empty.
    testing_db::free_whole_list();
    if (app_record* a = c.make()) insert_app(a);
    ASSERT_EQ(export_to("OUT.TXT"), 0) << c.what;
    EXPECT_EQ(Exported(), kVersion + c.text) << c.what;
  }
}

TEST_F(ExportTest, ApplicationsInListOrderWithUnsavedChanges) {
  // Inserted as Census, Atlas but expected as Atlas, Census: the export follows the list, which
  // insert_app keeps in name order.
  Apps({"Census", "Atlas"});
  database_modified = 1;
  ASSERT_EQ(export_to("OUT.TXT"), 0);
  const std::string block = "\r\nDOS application\r\nmap type : \tCLINK\r\nnum vol : \t0\r\n";
  EXPECT_EQ(Exported(),
            kVersion + "\r\nappl name : \tAtlas" + block + "\r\nappl name : \tCensus" + block);
  EXPECT_FALSE(ws_.Exists("APPLFILE.DAT")) << "the export saves nothing";
}

TEST_F(ExportTest, DialogCutsTheNameAndReplacesAnExistingFile) {
  Apps({"Atlas"});
  // The 500 bytes are longer than the export, so a file that was overwritten without being
  // truncated would end in leftover z's.
  ws_.WriteFile("OUT.TXT", std::string(500, 'z'));
  // The screen is captured before " junk" arrives, which is why the field shows just the name. The
  // name is then cut at the blank, and the file list checked below proves that no second file was
  // made.
  Keys({"OUT.TXT", " junk{Enter}"});
  export_database();
  ASSERT_EQ(screens_.size(), 1u);
  const kit_test::Screen& s = screens_[0];
  EXPECT_NE(s.Text(10, 0, 79).find(" Select Output File "), std::string::npos) << s;
  EXPECT_EQ(s.Text(12, 1, 19), " OUTPUT FILE NAME: ") << s;
  EXPECT_EQ(s.Text(13, 1, 9), " OUT.TXT ");
  EXPECT_EQ(s.Attr(13, 2), 0x30);
  EXPECT_EQ(s.Text(24, 0, 40), " Type the output filename  (ESC to abort)");
  EXPECT_EQ(Exported(), kVersion +
                            "\r\nappl name : \tAtlas\r\nDOS application\r\nmap type : \tCLINK\r\n"
                            "num vol : \t0\r\n");
  EXPECT_EQ(ws_.ListFiles(), (std::vector<std::string>{"OUT.TXT"}));
  EXPECT_EQ(ExtraWindows(), 0);
}

TEST_F(ExportTest, EscWritesNothing) {
  // The name is complete when Esc comes, so typing alone must not create the file.
  Keys({"OUT.TXT{Esc}"});
  export_database();
  EXPECT_FALSE(ws_.Exists("OUT.TXT"));
  EXPECT_EQ(ExtraWindows(), 0);
}

// A file that cannot be created is reported; the program and its list go
// on.
TEST_F(ExportTest, FileThatCannotBeCreatedIsReported) {
  Apps({"Atlas"});
  database_modified = 1;
  // NODIR does not exist on the drive, so the file cannot be created. The capture falls while the
  // notice waits for a key, and the x then closes it.
  Keys({"NODIR\\OUT.TXT{Enter}", "x"});
  export_database();
  ASSERT_EQ(screens_.size(), 1u);
  const kit_test::Screen& s = screens_[0];
  EXPECT_EQ(s.Text(15, 1, 30), " Unable to open the text file.") << s;
  EXPECT_EQ(s.Text(16, 1, 14), " NODIR\\OUT.TXT");
  EXPECT_EQ(testing_db::list_names(), (std::vector<std::string>{"Atlas"}));
  EXPECT_EQ(database_modified, 1);
  EXPECT_EQ(ExtraWindows(), 0);
  // Called directly, the export returns 1 for the failure, where the successful cases get 0.
  EXPECT_EQ(export_to("NODIR\\OUT.TXT"), 1);
}

}  // namespace
