// Whole runs of appadmin that edit applications of a prepared database
// and compare the saved file byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/appadmin_run.h"
#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"

namespace {

using admin_run::attribute;
using admin_run::cells;
using admin_run::hex;
using admin_run::kEdit;
using admin_run::kQuit;
using admin_run::pad;
using testing_db::DbBuilder;
using testing_ws::ProgramRun;

// Keys of a pass that changes nothing after the name: note, then the load
// script confirmed as it was.
const std::string kKeepDosRest = "{Enter}{F4}{Enter}";

// One whole run: before is put on the drive as APPLFILE.DAT, keys go between kEdit and kQuit, and
// after is what the file must hold when the program has ended. The keys have to bring the program
// back to the menu bar themselves, since kQuit is just the letter q and Enter and would be taken
// as text in an open field.
struct EditCase {
  std::string what;
  std::vector<uint8_t> before;
  std::string keys;  // inside EDIT, ending with Esc in the pick list
  std::vector<uint8_t> after;
};

// Appends an application with no volumes, map type 0 and a one-letter script, and hands back the
// same builder so that further calls can be chained; the reference is valid only as long as b
// lives. The default note is shorter than the 50 cells of the note field, so a saved edit shows as
// added blanks while an application that was not edited keeps its single n.
DbBuilder& simple(DbBuilder& b, const std::string& name, const std::string& note = "n") {
  return b.app(name, 0).map_type(0).dos_script("x").note(note);
}

// The bytes are returned by value, so the local builder may go out of scope here.
std::vector<uint8_t> one_simple(const std::string& name, const std::string& note) {
  DbBuilder b;
  b.version();
  return simple(b, name, note).bytes();
}

// Applications without volumes: a pass goes from the name straight to the note, then to the script
// or the two Windows lines. Even where the keys change nothing, the note comes back at exactly 50
// characters, so the expected file differs from the input and a pass that was silently dropped
// would fail.
TEST(AppadminEdit, SavedExactly) {
  const std::string n50 = pad("n", 50);
  const std::string long_name = "An application name of forty chars!!!!!!";
  // The name field is 32 wide, as the padding of Zulu below shows. At 40 characters this name
  // cannot fit, and the assertion stops the test if an edit of the literal changes that length.
  ASSERT_EQ(long_name.size(), 40u);
  // The first case shows the usual keys: Enter picks the application, Enter leaves the name, then
  // kKeepDosRest passes the note, ends the script with F4 and accepts the question; Esc leaves the
  // pick list. Typing in the name field replaces what stands there, so wORD covers Word, yet Word
  // is what gets stored.
  std::vector<EditCase> cases = {
      {"an unchanged name stays exactly as stored, without blanks", one_simple("Word", "n"),
       "{Enter}{Enter}" + kKeepDosRest + "{Esc}", one_simple("Word", n50)},
      {"a change of letter case only keeps the old name", one_simple("Word", "n"),
       "{Enter}wORD{Enter}" + kKeepDosRest + "{Esc}", one_simple("Word", n50)},
      {"a name longer than the field, left alone, is kept whole", one_simple(long_name, "n"),
       "{Enter}{Enter}" + kKeepDosRest + "{Esc}", one_simple(long_name, n50)},
      {"a renamed application moves to its place in name order",
       [] {
         // Alpha is the first row, so Enter picks it. Zulu overtypes the first four of its five
         // letters, giving Zulua, and Del removes the last a.
         DbBuilder b;
         b.version();
         simple(b, "Alpha");
         return simple(b, "Beta").bytes();
       }(),
       "{Enter}Zulu{Del}{Enter}" + kKeepDosRest + "{Esc}",
       [&] {
         // Beta was not edited and keeps its bare name and note. The retyped name is stored padded
         // to the 32 cells of its field, unlike a name left alone, and now stands after Beta.
         DbBuilder b;
         b.version();
         simple(b, "Beta");
         return simple(b, pad("Zulu", 32), n50).bytes();
       }()},
      {"the pick list resumes on the row chosen last",
       [] {
         // Down moves to B, and the second pass has no Down of its own. If the list started again
         // at the top, the second note would be stored in A.
         DbBuilder b;
         b.version();
         simple(b, "A");
         simple(b, "B");
         return simple(b, "C").bytes();
       }(),
       "{Down}{Enter}{Enter}first{Enter}{F4}{Enter}"
       "{Enter}{Enter}second{Enter}{F4}{Enter}{Esc}",
       [&] {
         // Both passes wrote to B: the six letters of "second" cover the five of "first", and the
         // rest of the field is blank. A and C keep their one-character notes.
         DbBuilder b;
         b.version();
         simple(b, "A");
         simple(b, "B", pad("second", 50));
         return simple(b, "C").bytes();
       }()},
      {"a note longer than its field is cut to it; kept records come back byte for byte",
       DbBuilder()
           .version()
           .app("K", 0)
           .map_type(0)
           .dos_script("x")
           .note(std::string(60, 'q'))
           .record(12, {0, 1, 0, 0, 2})
           .record(200, {})
           .record(1, {0, 0})
           .bytes(),
       "{Enter}{Enter}" + kKeepDosRest + "{Esc}",
       DbBuilder()
           .version()
           .app("K", 0)
           .map_type(0)
           .dos_script("x")
           .note(std::string(50, 'q'))
           .record(12, {0, 1, 0, 0, 2})
           .record(200, {})
           .record(1, {0, 0})
           .bytes()},
      {"a script: TAB as four blanks, 8Dh LF a soft break eating its blank, cut at Ctrl-Z",
       DbBuilder()
           .version()
           .app("S", 0)
           .map_type(0)
           .dos_script("\tcopy a b \x8d\nmore\r\nlast\x1a gone")
           .note("n")
           .bytes(),
       "{Enter}{Enter}" + kKeepDosRest + "{Esc}",
       DbBuilder()
           .version()
           .app("S", 0)
           .map_type(0)
           .dos_script("    copy a b more\nlast")
           .note(n50)
           .bytes()},
      {"the editor starts inserting, and F1 is an ordinary key in it", one_simple("Ins", "n"),
       "{Enter}{Enter}{Enter}A{F1}{F4}{Enter}{Esc}",
       [&] {
         // The three Enters pick the application and pass the name and the note. A then goes in
         // front of x instead of replacing it, and F1 leaves a semicolon, character 3Bh, a number
         // that is also the scan code of F1.
         DbBuilder b;
         b.version();
         return b.app("Ins", 0).map_type(0).dos_script("A;x").note(n50).bytes();
       }()},
      {"a Windows program: both lines read back by position, a short text as far as it goes",
       DbBuilder()
           .version()
           .app("W", 0)
           .map_type(0)
           .win_command(pad("C:\\APP.EXE", 50) + "\n" + pad("/a /b", 50) + "\n")
           .note("n")
           .app("Y", 0)
           .map_type(0)
           .win_command("Y.EXE\n/q")
           .note("n")
           .bytes(),
       "{Enter}{Enter}{Enter}{Enter}{Enter}"
       "{Down}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}",
       DbBuilder()
           .version()
           .app("W", 0)
           .map_type(0)
           .win_command(pad("C:\\APP.EXE", 50) + "\n" + pad("/a /b", 50) + "\n")
           .note(n50)
           .app("Y", 0)
           .map_type(0)
           .win_command(pad("Y.EXE", 50) + "\n" + pad("/q", 50) + "\n")
           .note(n50)
           .bytes()},
  };
  for (const EditCase& c : cases) {
    // Each case has a ProgramRun of its own, so a file saved by one case cannot be the input of
    // the next.
    ProgramRun run;
    run.WriteFile("APPLFILE.DAT", c.before);
    // Quit writes the changed list, so the file is read after the run has ended. Status 0 also
    // shows that the keys fitted the program's questions: the startup tests expect status 65 from
    // a run whose keys end while a list is still open.
    const auto r = run.Run("appadmin", {}, kEdit + c.keys + kQuit);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err << r.screen;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(c.after)) << c.what;
  }
}

// Applications with volumes, which add questions between the name and the note. With map type 0
// the kind is asked once and then each volume; with map type 1 there is no kind, and the volume
// and server of a pair follow the name at once.
TEST(AppadminEdit, VolumesSavedExactly) {
  const std::string n50 = pad("n", 50);
  // Starts a fresh builder and returns it by value, so each case can chain its volumes onto a
  // temporary. The count is not derived from those volumes: a case must pass the number of volume
  // calls it chains.
  const auto cd = [](const std::string& name, uint16_t count) {
    DbBuilder b;
    b.version().app(name, count).map_type(0);
    return b;
  };
  // The kind holds for the whole application. In the case with three entries the first is by name,
  // so Enter at the kind makes all three names: V1 is offered and keeps its extra values 1 and 9,
  // while the ID 55h and the entry without a form are typed anew as V2 and V3. IDs are typed in
  // hex, so abc is stored as 0xabc. The Esc case runs four passes, stopped at the note, the kind,
  // the volume and the confirmation.
  std::vector<EditCase> cases = {
      {"volume names confirmed come back padded to the field",
       cd("Cd", 2).volume_by_name("VOL1").volume_by_name("VOL2").dos_script("x").note("n").bytes(),
       "{Enter}{Enter}{Enter}{Enter}{Enter}" + kKeepDosRest + "{Esc}",
       cd("Cd", 2)
           .volume_by_name(pad("VOL1", 32))
           .volume_by_name(pad("VOL2", 32))
           .dos_script("x")
           .note(n50)
           .bytes()},
      {"IDs with more than four digits are offered whole and stored again",
       cd("Id", 2).volume_by_id(0x12345).volume_by_id(0x1a2b3c4d).dos_script("x").note("n").bytes(),
       "{Enter}{Enter}{Enter}{Enter}{Enter}" + kKeepDosRest + "{Esc}",
       cd("Id", 2)
           .volume_by_id(0x12345)
           .volume_by_id(0x1a2b3c4d)
           .dos_script("x")
           .note(n50)
           .bytes()},
      {"kind N changed to I: the field starts blank",
       cd("Cd", 1).volume_by_name("VOL1").dos_script("x").note("n").bytes(),
       "{Enter}{Enter}i{Enter}abc{Enter}" + kKeepDosRest + "{Esc}",
       cd("Cd", 1).volume_by_id(0xabc).dos_script("x").note(n50).bytes()},
      {"kind I changed to P: server and position start blank",
       cd("Cd", 1).volume_by_id(0x77).dos_script("x").note("n").bytes(),
       "{Enter}{Enter}p{Enter}SRV{Enter}7{Enter}" + kKeepDosRest + "{Esc}",
       cd("Cd", 1).volume_by_position(pad("SRV", 16), 7).dos_script("x").note(n50).bytes()},
      {"by position: server and two-digit position offered and kept",
       cd("Cd", 1).volume_by_position("SRV1", 3).dos_script("x").note("n").bytes(),
       "{Enter}{Enter}{Enter}{Enter}{Enter}" + kKeepDosRest + "{Esc}",
       cd("Cd", 1).volume_by_position(pad("SRV1", 16), 3).dos_script("x").note(n50).bytes()},
      {"entries of another kind than the first, or of none, start blank; reserved kept",
       cd("Mix", 3)
           .volume_by_name("V1", 1, 9)
           .volume_by_id(0x55)
           .volume_no_form(0)
           .dos_script("x")
           .note("n")
           .bytes(),
       "{Enter}{Enter}{Enter}{Enter}V2{Enter}V3{Enter}" + kKeepDosRest + "{Esc}",
       cd("Mix", 3)
           .volume_by_name(pad("V1", 32), 1, 9)
           .volume_by_name(pad("V2", 32))
           .volume_by_name(pad("V3", 32))
           .dos_script("x")
           .note(n50)
           .bytes()},
      {"NetWare pairs confirmed come back padded",
       DbBuilder()
           .version()
           .app("Nw", 1)
           .map_type(1)
           .pair("SYS", "FS_MAIN")
           .dos_script("x")
           .note("n")
           .bytes(),
       "{Enter}{Enter}{Enter}{Enter}" + kKeepDosRest + "{Esc}",
       DbBuilder()
           .version()
           .app("Nw", 1)
           .map_type(1)
           .pair(pad("SYS", 15), pad("FS_MAIN", 47))
           .dos_script("x")
           .note(n50)
           .bytes()},
      {"Esc anywhere in a pass leaves the application untouched",
       cd("Cd", 1).volume_by_name("VOL1").dos_script("x").note("n").bytes(),
       "{Enter}New{Enter}i{Enter}abc{Enter}{Esc}"
       "{Enter}{Enter}{Esc}"
       "{Enter}{Enter}{Enter}{Esc}"
       "{Enter}{Enter}{Enter}{Enter}{Enter}{F4}n{Enter}{Esc}",
       cd("Cd", 1).volume_by_name("VOL1").dos_script("x").note("n").bytes()},
  };
  // In the Esc case before and after are the same bytes. VOL1 still without padding shows that
  // none of the four passes was stored, not even the one that had typed a new name and ID.
  for (const EditCase& c : cases) {
    ProgramRun run;
    run.WriteFile("APPLFILE.DAT", c.before);
    const auto r = run.Run("appadmin", {}, kEdit + c.keys + kQuit);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err << r.screen;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(c.after)) << c.what;
  }
}

// Every way out of a pass leaves only the pick list of the next pass on
// the screen, and the application as it was.
TEST(AppadminEdit, EveryWayOutLeavesThePickList) {
  // One application for each set of questions: a volume by position, a NetWare pair and a Windows
  // command. They stand in name order, so from Cd one Down reaches Nw and End reaches Win. The
  // texts are shorter than their fields, so a save after an aborted pass would show as padding.
  const std::vector<uint8_t> db = DbBuilder()
                                      .version()
                                      .app("Cd", 1)
                                      .map_type(0)
                                      .volume_by_position("SRV", 1)
                                      .dos_script("x")
                                      .note("n")
                                      .app("Nw", 1)
                                      .map_type(1)
                                      .pair("SYS", "FS")
                                      .dos_script("x")
                                      .note("n")
                                      .app("Win", 0)
                                      .map_type(0)
                                      .win_command("A.EXE\n\n")
                                      .note("n")
                                      .bytes();
  // The pick list resumes on the row chosen last, so a script that went to Nw or Win ends with Up
  // or Home. Without that key the list would stand on another row than in the reference screen.
  struct Case {
    std::string what;
    std::string keys;  // from the pick list to the next pass's pick list
  } cases[] = {
      {"Esc in the name", "{Enter}{Esc}"},
      {"Esc at the kind", "{Enter}{Enter}{Esc}"},
      {"Esc at the position", "{Enter}{Enter}{Enter}{Esc}"},
      {"Esc at the first key after a kind change", "{Enter}{Enter}n{Enter}{Esc}"},
      {"Esc in the note", "{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}"},
      {"Esc at the confirmation", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{F4}{Esc}"},
      {"N at the confirmation", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{F4}n{Enter}"},
      {"Esc at a NetWare volume", "{Down}{Enter}{Enter}{Esc}{Up}"},
      {"Esc at a NetWare server", "{Down}{Enter}{Enter}{Enter}{Esc}{Up}"},
      {"Esc in the path", "{End}{Enter}{Enter}{Enter}{Esc}{Home}"},
      {"Esc in the options", "{End}{Enter}{Enter}{Enter}{Enter}{Esc}{Home}"},
  };
  // One drive serves all these cases, since none of them may change the file. The bytes are
  // compared after each case, so the first failure names the one that changed it.
  ProgramRun run;
  run.WriteFile("APPLFILE.DAT", db);
  // The reference is the screen of a run whose keys end as soon as EDIT has opened its list.
  const std::string reference = run.Run("appadmin", {}, kEdit).screen;
  for (const Case& c : cases) {
    // Each case is run twice. This run stops in the next pick list so that the screen can be
    // compared, and its status is not checked. The second adds Esc and Quit, which gives the
    // program its chance to save.
    const auto waiting = run.Run("appadmin", {}, kEdit + c.keys);
    EXPECT_EQ(waiting.screen, reference) << c.what;
    const auto quit = run.Run("appadmin", {}, kEdit + c.keys + "{Esc}" + kQuit);
    EXPECT_EQ(quit.status, 0) << c.what << "\n" << quit.err;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(db)) << c.what;
  }
  // An empty list: Enter in the pick list ends EDIT at once.
  ProgramRun empty;
  const auto r = empty.Run("appadmin", {}, kEdit + "{Enter}" + kQuit);
  EXPECT_EQ(r.status, 0) << r.err;
  // The list did not change, so Quit has no reason to make the file.
  EXPECT_FALSE(empty.Exists("APPLFILE.DAT"));
}

// What an edit pass shows: screens taken where the keys run out.
TEST(AppadminEdit, Screens) {
  ProgramRun run;
  run.WriteFile("APPLFILE.DAT", DbBuilder()
                                    .version()
                                    .app("Id", 2)
                                    .map_type(0)
                                    .volume_by_id(0x12345)
                                    .volume_by_id(0x1a2b3c4d)
                                    .dos_script("x")
                                    .note("n")
                                    .bytes());
  // The Volume Names window starts on screen row 7; volume k is on its
  // contents row k + 4, the field from screen column 20.
  const auto ids = run.Run("appadmin", {}, kEdit + "{Enter}{Enter}{Enter}{Enter}");
  // The label takes 17 cells from column 3, which puts the field at 3 + 17 = 20.
  EXPECT_EQ(cells(ids, 13, 3, 17), "VOLUME 1 ID:     ") << ids.screen;
  // The five digits of 12345 are offered with a leading zero, as six; the eight of 1a2b3c4d stay
  // as they are. Padding to 32 also checks that the rest of the field is blank.
  EXPECT_EQ(cells(ids, 13, 20, 32), pad("012345", 32)) << ids.screen;
  EXPECT_EQ(cells(ids, 14, 20, 32), pad("1a2b3c4d", 32)) << ids.screen;
  // The fixed count, in red on black, at row 3 column 22 of the window.
  EXPECT_EQ(cells(ids, 6, 4, 20), "NUMBER OF VOLUMES: 2") << ids.screen;
  // The text begins in column 4 and has 20 characters, so its last one, the digit 2, is in column
  // 4 + 19 = 23.
  EXPECT_EQ(attribute(ids, 6, 23), "04") << ids.attributes;

  const auto list = run.Run("appadmin", {}, kEdit);
  EXPECT_EQ(cells(list, 24, 1, 43), "Up,Down arrow  Page Up,Down  Home  End  ESC") << list.screen;
  // In a text mode attribute the first hex digit is the background and the second the letter, so
  // 1E is yellow on blue.
  EXPECT_EQ(attribute(list, 24, 1), "1E");
  EXPECT_EQ(cells(list, 3, 6, 2), "Id") << list.screen;

  // The kind changed, yet it is still an update.
  const auto kind_changed =
      run.Run("appadmin", {}, kEdit + "{Enter}{Enter}n{Enter}V1{Enter}V2{Enter}{Enter}{F4}");
  // No Enter follows F4, so the question is still on the screen. V1 and V2 are typed because the
  // stored IDs are not offered under the new kind.
  EXPECT_NE(kind_changed.screen.find("will be updated - OK?"), std::string::npos)
      << kind_changed.screen;
}

}  // namespace
