// Whole runs of appadmin with the Volumes window on described workstations:
// the panel, the small panel without a network, the keys in the panel,
// entries placed into ADD and saved, and the bindings around the script
// editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/appadmin_run.h"
#include "tests/support/db_builder.h"
#include "tests/support/description_builder.h"
#include "tests/support/program_run.h"

namespace {

using admin_run::cells;
using admin_run::hex;
using admin_run::kAdd;
using admin_run::kQuit;
using admin_run::pad;
using testing_db::DbBuilder;
using testing_ws::ProgramRun;
using testing_ws::RunResult;

// Two Tavix servers and two NetWare file servers.
const std::string kNetwork =
    testing_ws::DescriptionBuilder()
        .interpreter({"COMSPEC=C:\\COMMAND.COM", "TAVIXSERVERS=2"})
        .tavix(4)
        .tavix_server("TAVIX1",
                      {testing_ws::kEncyc94, testing_ws::kPhoneA, testing_ws::kEmptyDrive})
        .tavix_server("TAVIX2",
                      {testing_ws::kMedline, {"ATLAS_OF_THE_WHOLE_WORLD_AND_SEA", 0x0A1B2C}})
        .mscdex({"F", "G", "H", "I"})
        .netware()
        .netware_server(testing_ws::FsMain())
        .netware_server(testing_ws::FsDocs())
        .toml();

// The panel's inner columns of a screen row.
std::string panel_row(const RunResult& r, int row) { return cells(r, row, 56, 23); }

// A Windows application's ending in ADD: blank note, W, path, no options.
const std::string kWindowsEnd = "{Enter}w{Enter}C:\\X.EXE{Enter}{Enter}";

std::vector<uint8_t> windows_tail(DbBuilder b) {
  return b.win_command(pad("C:\\X.EXE", 50) + "\n" + pad("", 50) + "\n").note(pad("", 50)).bytes();
}

TEST(AppadminVolumes, PanelListsBothKindsOfServers) {
  ProgramRun run(kNetwork);
  const RunResult r = run.Run("appadmin", {}, "{F1}");
  const std::vector<std::string> rows = {
      " Tavix: TAVIX1",
      "    0 (00e94a) ENCYC_94",
      "    1 (0001a1) PHONE_A",
      " Tavix: TAVIX2",
      "    0 (3e0001) MEDLINE",
      "    1 (0a1b2c) ATLAS_OF",
      " NetWare: FS_MAIN",
      "    SYS",
      "    APPS",
      " NetWare: FS_DOCS",
      "    DATA",
      "",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(panel_row(r, 4 + static_cast<int>(i)), pad(rows[i], 23)) << i << "\n" << r.screen;
  }
  EXPECT_EQ(cells(r, 3, 55, 25), "######## Volumes ########");
  EXPECT_EQ(cells(r, 24, 54, 26), "   TAB to change windows  ") << r.screen;
  // The dialog (here the menu bar) keeps the keyboard.
  EXPECT_EQ(cells(r, 24, 0, 40), pad("              Database Management Tools", 40));
}

TEST(AppadminVolumes, NoNetworkPanelTwiceAndQuitSavesTheChange) {
  ProgramRun run;
  const RunResult open = run.Run("appadmin", {}, "{F1}");
  EXPECT_EQ(panel_row(open, 5), pad("       NO NETWORK", 23)) << open.screen;
  EXPECT_EQ(panel_row(open, 6), pad("       CONNECTION", 23));
  EXPECT_EQ(cells(open, 8, 55, 25), std::string(25, '#'));
  EXPECT_EQ(cells(open, 24, 54, 26), "F1 to close Volume window ");

  // A change, then the small panel opened and closed twice: the program
  // goes on and Quit saves the change.
  const RunResult r = run.Run(
      "appadmin", {}, kAdd + "Win{Enter}0{Enter}" + kWindowsEnd + "{F1}{Tab}{F1}{F1}{F1}" + kQuit);
  EXPECT_EQ(r.status, 0) << r.out << r.screen;
  EXPECT_EQ(r.out.find("TERMINAL ERROR"), std::string::npos) << r.out;
  EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")),
            hex(windows_tail(DbBuilder().version().app(pad("Win", 32), 0).map_type(0))));
}

TEST(AppadminVolumes, KeysInThePanel) {
  struct Case {
    const char* what;
    const char* keys;
    int marker_row;     // screen row of the marker; -1: the view is scrolled right
    std::string atlas;  // the ATLAS line as it shows
  } cases[] = {
      {"TAB starts on the first entry", "{F1}{Tab}", 5, "    1 (0a1b2c) ATLAS_OF"},
      {"Down, End, Up", "{F1}{Tab}{Down}{End}{Up}", 12, "    1 (0a1b2c) ATLAS_OF"},
      {"Right twice stops at column 42", "{F1}{Tab}{Right}{Right}", -1,
       pad("_WHOLE_WORLD_AND_SEA", 23)},
      {"Right three times as well", "{F1}{Tab}{Right}{Right}{Right}", -1,
       pad("_WHOLE_WORLD_AND_SEA", 23)},
      {"Left goes back to the marker", "{F1}{Tab}{Right}{Right}{Left}", 5,
       "    1 (0a1b2c) ATLAS_OF"},
  };
  ProgramRun run(kNetwork);
  for (const Case& c : cases) {
    const RunResult r = run.Run("appadmin", {}, c.keys);
    // The volume lines (the others are headings).
    for (const int row : {5, 6, 8, 9, 11, 12, 14}) {
      if (c.marker_row == -1) break;
      const bool marked = row == c.marker_row;
      EXPECT_EQ(cells(r, row, 57, 1), marked ? "#" : " ") << c.what << " row " << row << "\n"
                                                          << r.screen;
    }
    EXPECT_EQ(panel_row(r, 9), c.atlas) << c.what << "\n" << r.screen;
  }
}

TEST(AppadminVolumes, F1InsideThePanelClosesIt) {
  ProgramRun run(kNetwork);
  const RunResult inside = run.Run("appadmin", {}, "{F1}{Tab}{Down}");
  EXPECT_EQ(cells(inside, 6, 57, 1), "#") << inside.screen;
  const RunResult r = run.Run("appadmin", {}, "{F1}{Tab}{Down}{F1}");
  EXPECT_EQ(cells(r, 4, 55, 25), std::string(25, ' ')) << r.screen;
  EXPECT_EQ(cells(r, 24, 54, 26), " F1 to open Volume window ");
  // The menu bar has the keyboard again: a letter moves its highlight.
  const RunResult next = run.Run("appadmin", {}, "{F1}{Tab}{Down}{F1}d");
  EXPECT_EQ(cells(next, 24, 0, 54), pad("       Delete an application from the Database", 54))
      << next.screen;
}

TEST(AppadminVolumes, RefusedNetWareLineForAVolumeName) {
  ProgramRun run(kNetwork);
  const RunResult r =
      run.Run("appadmin", {}, kAdd + "A{Enter}1{Enter}c{Enter}{Enter}{F1}{Tab}{End}{Enter}");
  EXPECT_EQ(cells(r, 16, 27, 21), pad("   Invalid Entry", 21)) << r.screen;
  EXPECT_EQ(cells(r, 17, 27, 21), pad("   not Tavix Vol", 21)) << r.screen;
}

// Entries placed into ADD, saved by Quit.
TEST(AppadminVolumes, PlacedEntriesAreSaved) {
  struct Case {
    const char* what;
    std::string keys;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"a NetWare volume name as the application name",
       "{F1}" + kAdd + "{Tab}{End}{Enter}0{Enter}" + kWindowsEnd,
       windows_tail(DbBuilder().version().app("DATA", 0).map_type(0))},
      {"a volume ID as six lower-case digits",
       kAdd + "Ids{Enter}1{Enter}c{Enter}i{Enter}{F1}{Tab}{Down}{Enter}x" + kWindowsEnd,
       windows_tail(DbBuilder().version().app(pad("Ids", 32), 1).map_type(0).volume_by_id(0x1A1))},
      {"a server and position",
       kAdd + "Pos{Enter}1{Enter}c{Enter}p{Enter}{F1}{Tab}{Down*3}{Enter}x" + kWindowsEnd,
       windows_tail(DbBuilder()
                        .version()
                        .app(pad("Pos", 32), 1)
                        .map_type(0)
                        .volume_by_position(pad("TAVIX2", 16), 1))},
      {"a NetWare pair", kAdd + "Net{Enter}1{Enter}{Enter}{F1}{Tab}{Down*4}{Enter}x" + kWindowsEnd,
       windows_tail(DbBuilder()
                        .version()
                        .app(pad("Net", 32), 1)
                        .map_type(1)
                        .pair(pad("SYS", 15), pad("FS_MAIN", 47)))},
  };
  for (const Case& c : cases) {
    ProgramRun run(kNetwork);
    const RunResult r = run.Run("appadmin", {}, c.keys + kQuit);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.screen;
    EXPECT_EQ(hex(run.ReadFile("APPLFILE.DAT")), hex(c.expected)) << c.what;
  }
}

// The script editor takes F1 and TAB away while it runs and gives both
// back: after it, F1 closes and opens the panel and TAB enters it.
TEST(AppadminVolumes, BindingsComeBackAfterTheScriptEditor) {
  ProgramRun run(kNetwork);
  const std::string add = "{F1}" + kAdd + "Dos{Enter}0{Enter}{Enter}{Enter}echo{F4}{Enter}";
  const RunResult closed = run.Run("appadmin", {}, add + "{F1}");
  EXPECT_EQ(cells(closed, 24, 54, 26), " F1 to open Volume window ") << closed.screen;
  const RunResult entered = run.Run("appadmin", {}, add + "{F1}{F1}{Tab}{Down}");
  EXPECT_EQ(cells(entered, 6, 57, 1), "#") << entered.screen;
  EXPECT_EQ(cells(entered, 24, 54, 26), "   TAB to change windows  ");
}

}  // namespace
