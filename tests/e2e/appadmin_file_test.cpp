// Whole runs of appadmin through DELETE, LIST and the File menu: the files
// each run leaves on the drive, byte for byte, and the screens that show
// which database is current.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/appadmin_run.h"
#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"

namespace {

using admin_run::cells;
using admin_run::hex;
using admin_run::kEdit;
using admin_run::kQuit;
using admin_run::pad;
using testing_db::DbBuilder;
using testing_ws::ProgramRun;
using testing_ws::RunResult;

// The File pull-down's items by their first letter, from the menu bar.
const std::string kFile = "f{Enter}";
// These strings are joined at program start in the order they are written here, so kFile has to
// stay above them.
const std::string kSelect = kFile + "s{Enter}";
const std::string kMerge = kFile + "m{Enter}";
const std::string kCopy = kFile + "c{Enter}";
const std::string kExport = kFile + "e{Enter}";
// DELETE is on the menu bar itself, so kFile does not go before it; an open pull-down must first
// be left with kBack.
const std::string kDelete = "d{Enter}";
// Esc leaves the pull-down for the menu bar.
const std::string kBack = "{Esc}";

// Applications as the writer lays them out.
DbBuilder& simple(DbBuilder& b, const std::string& name) {
  // The script holds the application's own name, so a script stored under the wrong name would
  // show in the bytes. Two databases that both list Census hold identical records for it.
  return b.app(name, 0).map_type(0).dos_script(name + "\n").note("n");
}

// The records stand in the order of names, and nothing is sorted here. An expected database must
// therefore list the names in the order in which the program saves them.
std::vector<uint8_t> database(const std::vector<std::string>& names) {
  DbBuilder b;
  b.version();
  for (const std::string& n : names) simple(b, n);
  return b.bytes();
}

// Copies byte for byte, so the CR LF pairs of an export remain part of the comparison.
std::string text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(AppadminDelete, LastApplicationAndAnswerN) {
  // A file as the writer would never make it (no map-type record): a save
  // shows.
  const std::vector<uint8_t> odd = DbBuilder().version().app("Only", 0).note("n").bytes();
  // In both cases the first Enter after kDelete picks the only application. The next Enter takes
  // the offered answer and deletes it, while n refuses. Either way the list opens again and Esc
  // leaves it.
  struct Case {
    const char* what;
    std::string keys;
    std::vector<uint8_t> after;
  } cases[] = {
      {"the last application: the next pass is empty", kDelete + "{Enter}{Enter}{Esc}",
       DbBuilder().version().bytes()},
      {"N keeps it and the file is not written", kDelete + "{Enter}n{Enter}{Esc}", odd},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.WriteFile("APPLFILE.DAT", odd);
    const RunResult r = run.Run("appadmin", {}, c.keys + kQuit);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.screen;
    // After the deletion the file remains, with just its version record. After N the map-type
    // record is still missing, which it would not be after a save.
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(c.after)) << c.what;
  }
}

TEST(AppadminDelete, DeleteEditAndCopyOnAnEmptyList) {
  ProgramRun run;
  // One Enter ends DELETE and one ends EDIT when the list is empty, so the next item's letter
  // reaches the menu bar.
  const RunResult r = run.Run("appadmin", {},
                              kDelete + "{Enter}" + kEdit + "{Enter}" + kCopy +
                                  "NEW.DAT{Enter}{Enter}{Esc}" + kBack + kQuit);
  EXPECT_EQ(r.status, 0) << r.out << r.screen;
  // A copy of an empty list is still a database: the version record alone.
  EXPECT_EQ(hex(run.ReadFile("NEW.DAT")), hex(DbBuilder().version().bytes()));
  // Copying to another name does not count as a change of the current list, so Quit does not
  // create APPLFILE.DAT.
  EXPECT_FALSE(run.Exists("APPLFILE.DAT"));
}

TEST(AppadminExport, ByteForByte) {
  // One application for each form of the export. Phone has no note record and its export has no
  // note line, whereas the blank note of Calc is written out with its 50 blanks.
  DbBuilder kinds;
  kinds.version()
      .app("Calc", 0)
      .map_type(0)
      .win_command(pad("C:\\WIN\\CALC.EXE", 50) + "\n" + pad("/s", 50) + "\n")
      .note(pad("", 50))
      .app("Encyclopedia", 1)
      .map_type(0)
      .volume_by_name("ENCYC_94")
      .dos_script("cd \\encyc\nencyc")
      .note("by name")
      .app("Phone", 2)
      .map_type(0)
      .volume_by_position("TAVIX1", 1)
      .volume_by_position("TAVIX1", 2)
      .dos_script("phone");
  struct Case {
    const char* what;
    std::vector<uint8_t> database;  // empty: no file
    // Stored texts break lines with LF, the export with CR LF. Volumes are numbered from 0,
    // positions are shown as stored: the second volume of Phone is vol 1 at position 2.
    std::string exported;
  } cases[] = {
      {"empty database", {}, "4.01 APPLICATION DATABASE VERSION\r\n"},
      {"Windows, DOS by name, by position", kinds.bytes(),
       "4.01 APPLICATION DATABASE VERSION\r\n"
       "\r\nappl name : \tCalc\r\nWINDOWS application\r\nmap type : \tCLINK\r\nnum vol : \t0\r\n"
       "appl note : \t" +
           pad("", 50) +
           "\r\n"
           "EXECUTABLE PATH AND FILENAME:\r\n" +
           pad("C:\\WIN\\CALC.EXE", 50) + "\r\nCOMMAND LINE OPTIONS:\r\n" + pad("/s", 50) +
           "\r\n\r\n"
           "\r\nappl name : \tEncyclopedia\r\nDOS application\r\nmap type : \tCLINK\r\n"
           "num vol : \t1\r\nvol 0\tvol name : \tENCYC_94\r\nappl note : \tby name\r\n"
           "application script : \r\ncd \\encyc\r\nencyc\r\n"
           "\r\nappl name : \tPhone\r\nDOS application\r\nmap type : \tCLINK\r\nnum vol : \t2\r\n"
           "vol 0\tserver name : \tTAVIX1\r\n\tposition : \t1\r\n"
           "vol 1\tserver name : \tTAVIX1\r\n\tposition : \t2\r\n"
           "application script : \r\nphone\r\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    // An empty vector means no file at all, not a file of length zero. The last check of the loop
    // then expects that exporting has not made one.
    if (!c.database.empty()) run.WriteFile("APPLFILE.DAT", c.database);
    const RunResult r = run.Run("appadmin", {}, kExport + "OUT.TXT{Enter}" + kBack + kQuit);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.screen;
    EXPECT_EQ(text(run.ReadFile("OUT.TXT")), c.exported) << c.what;
    EXPECT_EQ(run.Exists("APPLFILE.DAT"), !c.database.empty()) << c.what;
  }
}

// An export file that cannot be created is reported; the unsaved change
// is still saved by Quit.
TEST(AppadminExport, FileThatCannotBeCreated) {
  // Both runs use this drive. The first ends at the message without reaching Quit, so its new
  // application is not saved and the second starts without a file again.
  ProgramRun run;
  // Name Win, 0 volumes, a blank note, w for a Windows program, path P, blank options. After the
  // options the application is taken without a further question.
  const std::string add = "a{Enter}Win{Enter}0{Enter}{Enter}w{Enter}P{Enter}{Enter}";
  const RunResult shown = run.Run("appadmin", {}, add + kExport + "NODIR\\OUT.TXT{Enter}");
  EXPECT_NE(shown.screen.find("Unable to open the text file."), std::string::npos) << shown.screen;
  const RunResult r =
      run.Run("appadmin", {}, add + kExport + "NODIR\\OUT.TXT{Enter}x" + kBack + kQuit);
  EXPECT_EQ(r.status, 0) << r.out << r.screen;
  EXPECT_EQ(r.out.find("TERMINAL ERROR"), std::string::npos) << r.out;
  // Fields that were filled in on the screen are stored at full width, even when left blank: 32
  // for the name, 50 for the note and for each command line.
  EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")),
            hex(DbBuilder()
                    .version()
                    .app(pad("Win", 32), 0)
                    .map_type(0)
                    .win_command(pad("P", 50) + "\n" + pad("", 50) + "\n")
                    .note(pad("", 50))
                    .bytes()));
}

TEST(AppadminMerge, CurrentDatabaseWithAnother) {
  ProgramRun run;
  run.WriteFile("APPLFILE.DAT", database({"Atlas", "Census"}));
  run.WriteFile("OTHER.DAT", database({"Census", "Writer"}));
  // The bare Enter accepts the name offered for the first database, the current one. OTHER.DAT is
  // the second and NEW.DAT the result, which is then the current file, so Quit writes there and
  // not to APPLFILE.DAT.
  const RunResult r =
      run.Run("appadmin", {}, kMerge + "{Enter}OTHER.DAT{Enter}NEW.DAT{Enter}" + kBack + kQuit);
  EXPECT_EQ(r.status, 0) << r.screen;
  // Quit wrote the merged list to the new name; duplicate names appear
  // twice.
  EXPECT_EQ(hex(run.ReadFile("NEW.DAT")), hex(database({"Atlas", "Census", "Census", "Writer"})));
  EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(database({"Atlas", "Census"})));
  EXPECT_EQ(hex(run.ReadFile("OTHER.DAT")), hex(database({"Census", "Writer"})));
}

// Another DATABASE 1, then a stop: Quit must not write that database's
// applications into the current file.
TEST(AppadminMerge, StoppedMergeLeavesTheCurrentFileItsOwn) {
  ProgramRun run;
  run.WriteFile("APPLFILE.DAT", database({"Atlas"}));
  run.WriteFile("OTHER.DAT", database({"Writer"}));
  run.WriteFile("THIRD.DAT", database({"Zebra"}));
  // The added application makes the list differ from its file, so the merge begins with a change
  // that is not yet saved.
  const std::string add = "a{Enter}Win{Enter}0{Enter}{Enter}w{Enter}P{Enter}{Enter}";
  {
    // The same run up to the box, on a drive of its own (the merge saves
    // the changed list before it asks).
    ProgramRun preview;
    preview.WriteFile("APPLFILE.DAT", database({"Atlas"}));
    preview.WriteFile("OTHER.DAT", database({"Writer"}));
    // The three blanks bring OTHER.DAT to 12 characters, the length of APPLFILE.DAT, so that
    // nothing of an offered current name remains behind the typed one.
    const RunResult box = preview.Run(
        "appadmin", {}, add + kMerge + "OTHER.DAT   {Enter}NONE.DAT{Enter}NEW.DAT{Enter}");
    EXPECT_EQ(cells(box, 17, 1, 39), " does not exist - aborting - Hit a key.") << box.screen;
  }
  // The x closes the message of the first merge. The pull-down is still open, so the second merge
  // starts with m alone instead of kMerge. It names THIRD.DAT, which exists, as the result too,
  // and n refuses that.
  const RunResult r = run.Run(
      "appadmin", {},
      add + kMerge + "OTHER.DAT   {Enter}NONE.DAT{Enter}NEW.DAT{Enter}x" +
          "m{Enter}OTHER.DAT   {Enter}THIRD.DAT{Enter}THIRD.DAT{Enter}n{Enter}" + kBack + kQuit);
  EXPECT_EQ(r.status, 0) << r.screen;
  DbBuilder expected;
  expected.version();
  // Win was added before the merges and belongs to this file. Writer was read as DATABASE 1 in
  // both merges and must not appear.
  simple(expected, "Atlas")
      .app(pad("Win", 32), 0)
      .map_type(0)
      .win_command(pad("P", 50) + "\n" + pad("", 50) + "\n")
      .note(pad("", 50));
  EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(expected.bytes()));
  EXPECT_EQ(hex(run.ReadFile("OTHER.DAT")), hex(database({"Writer"})));
  EXPECT_EQ(hex(run.ReadFile("THIRD.DAT")), hex(database({"Zebra"})));
  EXPECT_FALSE(run.Exists("NEW.DAT"));
}

TEST(AppadminCopy, ToTheCurrentNameAndToANewName) {
  // Each application starts marked, and a blank switches the mark of the highlighted row: a blank
  // at once drops Atlas, Down and a blank drop Census. The name applfile.dat in small letters
  // counts as the current one, so there the deselected application leaves the current file itself.
  struct Case {
    const char* what;
    std::string keys;
    std::vector<uint8_t> current;  // APPLFILE.DAT afterwards
    std::vector<uint8_t> copy;     // NEW.DAT afterwards, empty: none
  } cases[] = {
      {"current name: the deselected application goes",
       kCopy + "applfile.dat{Enter} {Enter}{Esc}" + kBack,
       database({"Census"}),
       {}},
      {"new name, every mark left", kCopy + "NEW.DAT{Enter}{Enter}{Esc}" + kBack,
       database({"Atlas", "Census"}), database({"Atlas", "Census"})},
      {"a name with a blank is cut at the blank",
       kCopy + "NEW.DAT extra{Enter}{Down} {Enter}{Esc}" + kBack, database({"Atlas", "Census"}),
       database({"Atlas"})},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.WriteFile("APPLFILE.DAT", database({"Atlas", "Census"}));
    const RunResult r = run.Run("appadmin", {}, c.keys + kQuit);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.screen;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(c.current)) << c.what;
    // Checked both ways: NEW.DAT must be absent when copy is empty, and its bytes are read just
    // when a copy is expected.
    EXPECT_EQ(run.Exists("NEW.DAT"), !c.copy.empty()) << c.what;
    if (!c.copy.empty()) {
      EXPECT_EQ(hex(run.ReadFile("NEW.DAT")), hex(c.copy)) << c.what;
    }
    EXPECT_FALSE(run.Exists("NEW.DAT extra")) << c.what;
  }
}

TEST(AppadminSelect, AnotherDatabaseBecomesCurrent) {
  ProgramRun run;
  run.WriteFile("APPLFILE.DAT", database({"Atlas"}));
  run.WriteFile("OTHER.DAT", database({"Census", "Writer"}));
  // The name ends at its first blank, so junk is dropped. The l opens LIST and the keys end there,
  // which leaves its screen to be read; the run does not reach Quit, so no status is checked.
  const RunResult r =
      run.Run("appadmin", {}, kSelect + "OTHER.DAT junk{Enter}" + kBack + "l{Enter}");
  EXPECT_NE(r.screen.find(" OTHER.DAT - List of Applications "), std::string::npos) << r.screen;
  // The first application stands on row 3. Atlas would be there if the list of the former database
  // were still loaded.
  EXPECT_EQ(cells(r, 3, 6, 6), "Census") << r.screen;
  EXPECT_EQ(cells(r, 4, 6, 6), "Writer");
  // The help line has the first 54 cells of the bottom row; the cells to the right of them are
  // left out of the comparison.
  EXPECT_EQ(cells(r, 24, 0, 54), pad(" Up,Down arrow  Page Up,Down  Home  End  ESC", 54));
}

}  // namespace
