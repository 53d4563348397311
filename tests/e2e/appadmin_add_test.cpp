// Whole runs of appadmin that add applications of every kind with the
// keyboard, quit, and compare the database file byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/appadmin_run.h"
#include "tests/support/db_builder.h"
#include "tests/support/program_run.h"

namespace {

using admin_run::cells;
using admin_run::hex;
using admin_run::kAdd;
using admin_run::kQuit;
using admin_run::pad;
using testing_db::DbBuilder;
using testing_ws::ProgramRun;

// One run of the ADD dialogue and the complete file it has to produce, version record included.
struct AddCase {
  std::string what;
  std::string keys;  // from the menu bar to the end of the ADD
  std::vector<uint8_t> expected;
};

TEST(AppadminAdd, EveryKindIsSavedExactly) {
  // Enter on an untouched note field still saves a note record, filled out to the field's full
  // width of 50.
  const std::string blank_note = pad("", 50);
  // The questions come in the order name, number of volumes, map type, reference kind, volumes,
  // note, DOS or Windows, then the script and its confirmation. An empty answer takes the default
  // where there is one: after "c{Enter}" a bare {Enter} picks volumes by name, and the
  // "{Enter}{Enter}" after the last volume leaves the note blank and picks DOS. {F4} ends the
  // script and the last {Enter} confirms it. Text is saved padded to its field's width, so the
  // expected values go through pad(), while a DOS script is saved as typed.
  const AddCase cases[] = {
      {"no volumes: no map type asked; F1 changes nothing",
       "{F1}" + kAdd + "{F1}Word{Enter}0{Enter}My note{Enter}{Enter}echo hi{F4}{Enter}",
       DbBuilder()
           .version()
           .app(pad("Word", 32), 0)
           .map_type(0)
           .dos_script("echo hi")
           .note(pad("My note", 50))
           .bytes()},
      {"CD volumes by name, a two-line script",
       kAdd + "Cdapp{Enter}3{Enter}c{Enter}{Enter}VOL1{Enter}VOL2{Enter}VOL3{Enter}{Enter}{Enter}"
              "echo a{Enter}echo b{F4}{Enter}",
       DbBuilder()
           .version()
           .app(pad("Cdapp", 32), 3)
           .map_type(0)
           .volume_by_name(pad("VOL1", 32))
           .volume_by_name(pad("VOL2", 32))
           .volume_by_name(pad("VOL3", 32))
           .dos_script("echo a\necho b")
           .note(blank_note)
           .bytes()},
      {"CD volumes by ID: eight digits kept, upper case read, zz is 0",
       kAdd + "Ids{Enter}3{Enter}c{Enter}i{Enter}1a2b3c4d{Enter}FF{Enter}zz{Enter}{Enter}{Enter}"
              "x{F4}{Enter}",
       DbBuilder()
           .version()
           .app(pad("Ids", 32), 3)
           .map_type(0)
           .volume_by_id(0x1a2b3c4d)
           .volume_by_id(0xff)
           .volume_by_id(0)
           .dos_script("x")
           .note(blank_note)
           .bytes()},
      {"CD volumes by server and position",
       kAdd + "Pos{Enter}3{Enter}c{Enter}p{Enter}SRV1{Enter}3{Enter}SRV2{Enter}12{Enter}"
              "SRV3{Enter}0{Enter}{Enter}{Enter}x{F4}{Enter}",
       DbBuilder()
           .version()
           .app(pad("Pos", 32), 3)
           .map_type(0)
           .volume_by_position(pad("SRV1", 16), 3)
           .volume_by_position(pad("SRV2", 16), 12)
           .volume_by_position(pad("SRV3", 16), 0)
           .dos_script("x")
           .note(blank_note)
           .bytes()},
      {"NetWare pairs with a lower-case m",
       kAdd + "Net{Enter}2{Enter}m{Enter}SYS{Enter}FS_MAIN{Enter}DATA{Enter}FS_DOCS{Enter}"
              "{Enter}{Enter}x{F4}{Enter}",
       DbBuilder()
           .version()
           .app(pad("Net", 32), 2)
           .map_type(1)
           .pair(pad("SYS", 15), pad("FS_MAIN", 47))
           .pair(pad("DATA", 15), pad("FS_DOCS", 47))
           .dos_script("x")
           .note(blank_note)
           .bytes()},
      {"Windows program: path and options, inserted without a question",
       kAdd + "Win{Enter}0{Enter}{Enter}w{Enter}C:\\WIN\\APP.EXE{Enter}/x{Enter}",
       DbBuilder()
           .version()
           .app(pad("Win", 32), 0)
           .map_type(0)
           .win_command(pad("C:\\WIN\\APP.EXE", 50) + "\n" + pad("/x", 50) + "\n")
           .note(blank_note)
           .bytes()},
  };
  for (const AddCase& c : cases) {
    // A new ProgramRun for each case, since each expected file holds one application and a
    // database left by an earlier case would add to it.
    ProgramRun run;
    const auto r = run.Run("appadmin", {}, c.keys + kQuit);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err << r.screen;
    // Asserted before the file is read, so that a run that saved nothing reports its last screen.
    // A failure here ends the test, and the remaining cases are not run.
    ASSERT_TRUE(run.Exists("APPLFILE.DAT")) << c.what << "\n" << r.screen;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(c.expected)) << c.what;
  }
}

// Nine volumes fill rows 5 to 13 of the Volume Names window (screen rows
// 13 to 21) and are all saved.
TEST(AppadminAdd, NineVolumes) {
  std::string volumes;
  DbBuilder expected;
  expected.version().app(pad("Nine", 32), 9).map_type(0);
  for (int k = 1; k <= 9; ++k) {
    volumes += "V" + std::to_string(k) + "{Enter}";
    expected.volume_by_name(pad("V" + std::to_string(k), 32));
  }
  expected.dos_script("x").note(pad("", 50));
  const std::string start = kAdd + "Nine{Enter}9{Enter}c{Enter}{Enter}";
  ProgramRun run;
  // "{Enter}" is 7 characters, so cutting 7 off the end leaves V9 typed but not yet accepted. The
  // window is then still open with all nine names in it.
  const auto at_last = run.Run("appadmin", {}, start + volumes.substr(0, volumes.size() - 7));
  for (int k = 1; k <= 9; ++k) {
    // The label and name together are 19 characters, as in "VOLUME 1 NAME:   V1", and k = 1 to 9
    // gives screen rows 13 to 21.
    EXPECT_EQ(cells(at_last, 12 + k, 3, 19),
              "VOLUME " + std::to_string(k) + " NAME:   V" + std::to_string(k))
        << at_last.screen;
  }
  // The first run stopped without Quit and so saved nothing. This one types everything again from
  // the start, and the file has to hold the application once.
  const auto r = run.Run("appadmin", {}, start + volumes + "{Enter}{Enter}x{F4}{Enter}" + kQuit);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(expected.bytes()));
}

// A refused answer keeps its field open until an accepted one is typed.
TEST(AppadminAdd, RefusedAnswersKeepTheFieldOpen) {
  ProgramRun run;
  // Each refused answer is followed by an accepted one for the same field: a space then R for the
  // name, an emptied field then 1 for the number, x then c for the map type, q then i for the
  // reference kind, nothing then 5 for the ID, z then d for DOS or Windows, and k then y at the
  // confirmation. The single {Enter} after the ID is the blank note. If a refused answer were
  // taken, the later keys would land in the wrong fields and the saved bytes would differ.
  const auto r = run.Run("appadmin", {},
                         kAdd +
                             "{Space}{Enter}R{Enter}{Del}{Enter}1{Enter}x{Enter}c{Enter}"
                             "q{Enter}i{Enter}{Enter}5{Enter}{Enter}z{Enter}d{Enter}"
                             "x{F4}k{Enter}y{Enter}" +
                             kQuit);
  EXPECT_EQ(r.status, 0) << r.err << r.screen;
  EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(DbBuilder()
                                                       .version()
                                                       .app(pad("R", 32), 1)
                                                       .map_type(0)
                                                       .volume_by_id(5)
                                                       .dos_script("x")
                                                       .note(pad("", 50))
                                                       .bytes()));
}

// Two applications added in one run land in name order, whatever the
// order they were typed in; letter case does not count.
TEST(AppadminAdd, ApplicationsGoInNameOrder) {
  ProgramRun run;
  // The answers after the name are the same for each application: no volumes, a blank note, DOS,
  // the script "x" and the confirmation. The name is thus the one thing that can decide the order.
  const std::string tail = "0{Enter}{Enter}{Enter}x{F4}{Enter}";
  const auto r = run.Run("appadmin", {},
                         kAdd + "zeta{Enter}" + tail + kAdd + "Alpha{Enter}" + tail + kAdd +
                             "beta{Enter}" + tail + kQuit);
  ASSERT_EQ(r.status, 0) << r.err << r.screen;
  const std::string note = pad("", 50);
  // Appends to the builder it is given, so the order of the calls below is the order expected in
  // the file.
  const auto app = [&](DbBuilder& b, const std::string& name) {
    b.app(pad(name, 32), 0).map_type(0).dos_script("x").note(note);
  };
  DbBuilder expected;
  expected.version();
  app(expected, "Alpha");
  app(expected, "beta");
  app(expected, "zeta");
  EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(expected.bytes()));
}

// Every way out of ADD leaves nothing behind: no record (Quit then has
// nothing to write) and no window (the screen is the menu bar's again).
TEST(AppadminAdd, EveryWayOutLeavesNothing) {
  // The cases follow the dialogue from field to field. Esc as a field's first key and Esc after
  // typing are tried separately for several fields, and some cases leave after a volume has been
  // accepted, when the application is already partly filled. The Windows branch asks for no
  // confirmation, so its options field is the last place to leave it.
  struct Case {
    std::string what;
    std::string keys;
  } cases[] = {
      {"Esc at the name's first key", kAdd + "{Esc}"},
      {"Esc in the name", kAdd + "Word{Esc}"},
      {"Esc at the number of volumes", kAdd + "Word{Enter}{Esc}"},
      {"Esc at the map type", kAdd + "Word{Enter}2{Enter}{Esc}"},
      {"Esc at the reference kind", kAdd + "Word{Enter}2{Enter}c{Enter}{Esc}"},
      {"Esc at a volume's first key", kAdd + "Word{Enter}2{Enter}c{Enter}{Enter}V1{Enter}{Esc}"},
      {"Esc in a volume name", kAdd + "Word{Enter}2{Enter}c{Enter}{Enter}V1{Enter}V2{Esc}"},
      {"Esc at a position's first key", kAdd + "Word{Enter}1{Enter}c{Enter}p{Enter}{Esc}"},
      {"Esc in a position", kAdd + "Word{Enter}1{Enter}c{Enter}p{Enter}S{Enter}1{Esc}"},
      {"Esc at a NetWare volume", kAdd + "Word{Enter}1{Enter}m{Enter}{Esc}"},
      {"Esc at a NetWare server", kAdd + "Word{Enter}1{Enter}m{Enter}SYS{Enter}{Esc}"},
      {"Esc in the note", kAdd + "Word{Enter}0{Enter}{Esc}"},
      {"Esc at DOS or Windows", kAdd + "Word{Enter}0{Enter}{Enter}{Esc}"},
      {"Esc at the confirmation", kAdd + "Word{Enter}0{Enter}{Enter}{Enter}x{F4}{Esc}"},
      {"N at the confirmation", kAdd + "Word{Enter}0{Enter}{Enter}{Enter}x{F4}n{Enter}"},
      {"Esc in the path", kAdd + "Word{Enter}0{Enter}{Enter}w{Enter}{Esc}"},
      {"Esc in the options", kAdd + "Word{Enter}0{Enter}{Enter}w{Enter}P{Enter}{Esc}"},
  };
  ProgramRun reference_run;
  // The menu bar with ADD highlighted and nothing else, as every case
  // leaves it.
  const std::string reference = reference_run.Run("appadmin", {}, "a").screen;
  for (const Case& c : cases) {
    ProgramRun run;
    // The keys are run twice. This run stops without Quit, so its screen shows what the abandoned
    // ADD left behind, and comparing the whole screen also catches a window that stayed open.
    const auto waiting = run.Run("appadmin", {}, c.keys);
    EXPECT_EQ(waiting.screen, reference) << c.what;
    // The second run repeats the keys and quits, because the database is saved at Quit: a record
    // left in the list would show up as a file.
    const auto quit = run.Run("appadmin", {}, c.keys + kQuit);
    EXPECT_EQ(quit.status, 0) << c.what << "\n" << quit.err;
    EXPECT_FALSE(run.Exists("APPLFILE.DAT")) << c.what;
  }
}

}  // namespace
