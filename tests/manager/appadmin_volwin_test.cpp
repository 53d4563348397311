// The Volumes window on a described workstation: what the panel lists,
// the small panel without a network, the keys inside the panel, the focus
// moving between dialog and panel, and what ENTER places for each kind of
// waiting field.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netware/servers.h"
#include "platform/tavix/tavix.h"
#include "tests/manager/appadmin_dialog_fixture.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appadmin_dialogs.h"

namespace {

using admin_test::AdminBench;
using namespace appadmin;

// The panel's inner cells on the screen: rows 4 to 21, columns 56 to 78.
constexpr int kInnerTop = 4;
constexpr int kInnerLeft = 56;
constexpr int kInnerRight = 78;

std::string pad(std::string s, size_t width = 23) {
  s.resize(width, ' ');
  return s;
}

bool bound(int key) {
  for (KeyBinding* b = winkit::key_bindings; b != nullptr; b = b->next) {
    if (b->key == key) return true;
  }
  return false;
}

class VolumesWindowTest : public AdminBench {
 protected:
  // A dialog window of the program's kind, current, with its cursor where
  // a field would wait.
  int16_t OpenDialog() {
    const int16_t w =
        WinOpen(2, 0, 15, 53, " Dialog ",
                WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_MARKERS | WIN_EXPLODE, 0, 0, 0, ' ');
    WinSetCursor(w, 1, 9);
    in_dialog = 1;
    return w;
  }
};

TEST_F(VolumesWindowTest, ListsTavixAndNetWareVolumesUnderTheirServers) {
  Keys({"{F1}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  const kit_test::Screen s = Now();
  const std::vector<std::string> rows = {
      " Tavix: TAVIX1",
      "    0 (00e94a) ENCYC_94",
      "    1 (0001a1) PHONE_A",
      "    2 (0001b2) PHONE_B",
      " Tavix: TAVIX2",
      "    0 (3e0001) MEDLINE",
      "    1 (0a1b2c) ATLAS_OF",
      "    2 (005555) ",
      " NetWare: FS_MAIN",
      "    SYS",
      "    APPS",
      " NetWare: FS_DOCS",
      "    DATA",
      "",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(s.Text(kInnerTop + static_cast<int>(i), kInnerLeft, kInnerRight), pad(rows[i]))
        << "panel row " << i << s;
  }
  EXPECT_EQ(s.Text(3, 55, 79), "╔═══════ Volumes ═══════╗");
  EXPECT_EQ(s.Text(24, 54, 78), kStatusVolumes);
  EXPECT_EQ(s.Attr(24, 60), kStatusAttr);

  // The table behind the lines: drive, row, name and ID; Tavix first.
  struct Entry {
    int16_t drive;
    int16_t row;
    const char* name;
    uint32_t id;
  } expected[] = {
      {0, 1, "ENCYC_94", 0xE94A},
      {1, 2, "PHONE_A", 0x1A1},
      {2, 3, "PHONE_B", 0x1B2},
      {0, 5, "MEDLINE", 0x3E0001},
      {1, 6, "ATLAS_OF_THE_WHOLE_WORLD_AND_SEA", 0x0A1B2C},
      {2, 7, "", 0x5555},
      {-1, 9, "SYS", 0},
      {-1, 10, "APPS", 0},
      {-1, 12, "DATA", 0},
  };
  ASSERT_EQ(panel_entry_count, static_cast<int16_t>(std::size(expected)));
  EXPECT_EQ(tavix_entries, 6);
  for (int i = 0; i < panel_entry_count; ++i) {
    const PanelEntry& e = panel_entries[i];
    EXPECT_EQ(e.drive, expected[i].drive) << i;
    EXPECT_EQ(e.row, expected[i].row) << i;
    EXPECT_STREQ(e.name, expected[i].name) << i;
    EXPECT_EQ(e.id, expected[i].id) << i;
  }
  // Volume lines, headings and four more rows; 50 columns for long names.
  const WinRecord& w = WinTable[volumes_win];
  EXPECT_EQ(w.virt_rows, 7 + 3 + 4 + 4);
  EXPECT_EQ(w.virt_cols, 50);
  EXPECT_EQ(netware_scanned, 1);
  EXPECT_EQ(focus_in_dialog, 1);
  EXPECT_EQ(tab_bound, 1);
  EXPECT_TRUE(bound(KEY_TAB));
}

TEST_F(VolumesWindowTest, SecondF1ClosesThePanelAndUnbindsTab) {
  const int16_t dialog = OpenDialog();
  Keys({"{F1}{F1}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  EXPECT_EQ(volumes_win_open, 1);
  EXPECT_EQ(WinCurrent, dialog) << "the dialog keeps the keyboard";
  EXPECT_EQ(KeyGet(), KEY_F1);
  EXPECT_EQ(volumes_win_open, 0);
  EXPECT_EQ(volumes_win, 0);
  EXPECT_EQ(tab_bound, 0);
  EXPECT_FALSE(bound(KEY_TAB));
  EXPECT_EQ(panel_entries, nullptr);
  const kit_test::Screen s = Now();
  EXPECT_EQ(s.Text(24, 54, 78), kStatusClosed);
  EXPECT_EQ(s.Text(4, kInnerLeft, kInnerRight), pad("")) << s;
  EXPECT_EQ(ExtraWindows(), 1);
}

class NoNetworkTest : public AdminBench {
 protected:
  NoNetworkTest() : AdminBench(admin_test::kNoNetwork) {}
};

// Without a TAB binding of its own the small panel could not be closed:
// F1 twice would end in "Can not define TAB".
TEST_F(NoNetworkTest, SmallPanelOpensAndClosesAgainAndAgain) {
  Keys({"{F1}{Tab}{F1}{F1}{F1}"});
  testing::internal::CaptureStdout();  // the driver's open failure line
  EXPECT_EQ(KeyGet(), KEY_F1);
  testing::internal::GetCapturedStdout();
  kit_test::Screen s = Now();
  EXPECT_EQ(s.Text(3, 55, 79), "╔═══════ Volumes ═══════╗");
  EXPECT_EQ(s.Text(5, kInnerLeft, kInnerRight), pad("       NO NETWORK")) << s;
  EXPECT_EQ(s.Text(6, kInnerLeft, kInnerRight), pad("       CONNECTION"));
  EXPECT_EQ(s.Text(8, 55, 79), "╚═══════════════════════╝");
  EXPECT_EQ(s.Text(24, 54, 78), kStatusNoNetwork);
  EXPECT_EQ(tab_bound, 0);

  // TAB reaches the reader unchanged.
  EXPECT_EQ(KeyGet(), KEY_TAB);
  EXPECT_EQ(focus_in_dialog, 1);
  EXPECT_EQ(volumes_win_open, 1);

  for (int round = 0; round < 2; ++round) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(KeyGet(), KEY_F1) << round;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(volumes_win_open, round == 0 ? 0 : 1) << round;
    EXPECT_EQ(bound(KEY_TAB), round == 1) << round;
  }
  EXPECT_EQ(netware_scanned, 0);
}

// Keys inside the panel after F1 and TAB, ended by TAB.
TEST_F(VolumesWindowTest, PanelKeysMoveTheHighlightAndTheColumn) {
  struct Case {
    const char* keys;
    int16_t sel;
    int16_t col;
    int16_t view_col;
  } cases[] = {
      {"", 0, 1, 0},
      {"{Down}{Down}", 2, 1, 0},
      {"{Up}", 0, 1, 0},
      {"{Down}{Up}{Up}", 0, 1, 0},
      {"{End}", 8, 1, 0},
      {"{End}{Down}", 8, 1, 0},
      {"{End}{Home}", 0, 1, 0},
      {"{PgDn}", 8, 1, 0},
      {"{End}{PgUp}", 0, 1, 0},
      {"{Right}", 0, 29, 14},
      {"{Right}{Right}", 0, 42, 27},
      {"{Right}{Right}{Right}", 0, 42, 27},
      {"{Right}{Right}{Left}", 0, 1, 0},
      {"x{Esc}{F2}", 0, 1, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    const int16_t dialog = OpenDialog();
    Keys({std::string("{F1}{Tab}") + c.keys + "{Tab}"});
    EXPECT_EQ(KeyGet(), KEY_F1);
    EXPECT_EQ(KeyGet(), KEY_TAB) << c.keys;
    EXPECT_EQ(panel_sel, c.sel) << c.keys;
    EXPECT_EQ(panel_col, c.col) << c.keys;
    const WinRecord& w = WinTable[volumes_win];
    EXPECT_EQ(w.view_col, c.view_col) << c.keys;
    EXPECT_EQ(focus_in_dialog, 1) << c.keys;
    EXPECT_EQ(WinCurrent, dialog) << c.keys;
    EXPECT_EQ(panel_entered, 1) << c.keys;
    // The marker stands on the highlighted entry only in the marker column.
    const int screen_row = kInnerTop + panel_entries[c.sel].row - w.view_row;
    const kit_test::Screen s = Now();
    for (int i = 0; i < panel_entry_count; ++i) {
      const int row = kInnerTop + panel_entries[i].row - w.view_row;
      if (c.view_col != 0) continue;
      const bool marked = i == c.sel && c.col == 1;
      EXPECT_EQ(s.Char(row, kInnerLeft + 1), marked ? 0x10 : ' ') << c.keys << " entry " << i;
    }
    if (c.view_col == 27) {
      // The end of the long name comes into view.
      EXPECT_EQ(s.Text(kInnerTop + 6, kInnerLeft, kInnerRight), pad("_WHOLE_WORLD_AND_SEA"))
          << c.keys << s;
    }
    EXPECT_GE(screen_row, kInnerTop) << c.keys;
  }
}

// Many NetWare volumes, so that PgDn and PgUp have pages to move over.
class LongPanelTest : public AdminBench {
 protected:
  LongPanelTest() : AdminBench(Network().c_str()) {}
  static const std::string& Network() {
    static const std::string text = [] {
      std::string t = R"(
[netware]
clock = "stepped"

[[netware.server]]
name = "FS_BIG"
address = "00000001:000000000010"
attached = true
)";
      for (int v = 0; v < 30; ++v) {
        t += "\n[[netware.server.volume]]\nnumber = " + std::to_string(v) + "\nname = \"VOL" +
             std::to_string(v) + "\"\n";
      }
      return t;
    }();
    return text;
  }
};

TEST_F(LongPanelTest, PagesMoveNineteenEntriesAndTheViewFollows) {
  struct Case {
    const char* keys;
    int16_t sel;
    int16_t view_row;
  } cases[] = {
      // The view goes down 19 rows, but not past the end of the contents.
      {"{PgDn}", 19, 17},
      {"{PgDn}{PgDn}", 29, 17},
      {"{End}", 29, 13},
      {"{End}{PgUp}", 10, 0},
      {"{End}{Home}", 0, 0},
      // Entry 17 stands on row 18, below the 18 rows in view.
      {"{Down*16}", 16, 0},
      {"{Down*17}", 17, 1},
      {"{Down*18}", 18, 2},
      {"{Down*18}{Up*18}", 0, 1},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Keys({std::string("{F1}{Tab}") + c.keys + "{Tab}"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(KeyGet(), KEY_F1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(KeyGet(), KEY_TAB) << c.keys;
    ASSERT_EQ(panel_entry_count, 30);
    EXPECT_EQ(panel_sel, c.sel) << c.keys;
    const WinRecord& w = WinTable[volumes_win];
    EXPECT_EQ(w.view_row, c.view_row) << c.keys;
    const int row = kInnerTop + panel_entries[c.sel].row - w.view_row;
    const kit_test::Screen s = Now();
    EXPECT_EQ(s.Char(row, kInnerLeft + 1), 0x10) << c.keys << s;
  }
}

TEST_F(VolumesWindowTest, F1InsideThePanelClosesItAndGivesTheDialogTheKeyboard) {
  const int16_t dialog = OpenDialog();
  Keys({"{F1}{Tab}{Down}{F1}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  // The TAB binding runs the panel until F1 has closed it, and returns TAB.
  EXPECT_EQ(KeyGet(), KEY_TAB);
  EXPECT_EQ(volumes_win_open, 0);
  EXPECT_FALSE(bound(KEY_TAB));
  EXPECT_EQ(WinCurrent, dialog);
  int16_t row = -1;
  int16_t col = -1;
  WinGetCursor(dialog, &row, &col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 9);
  EXPECT_EQ(focus_in_dialog, 1);
  EXPECT_EQ(Now().Text(24, 54, 78), kStatusClosed);
}

TEST_F(VolumesWindowTest, FirstKeyWaitShowsTheEnterHelpAndEndsWithTheSwitch) {
  OpenDialog();
  dialog_win = WinCurrent;
  dialog_row = 1;
  dialog_col = 9;
  awaiting_first_key = 1;
  Keys({"{F1}{Tab}", "{Tab}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  EXPECT_EQ(KeyGet(), KEY_TAB);
  ASSERT_EQ(screens_.size(), 1u);
  const kit_test::Screen& inside = screens_[0];
  EXPECT_EQ(inside.Text(24, 0, 42), " ENTER to place entry in the selected field") << inside;
  EXPECT_EQ(inside.Attr(24, 1), 0x1E);
  // The cursor is on the first entry, in the marker column.
  EXPECT_EQ(inside.cursor_row, kInnerTop + 1);
  EXPECT_EQ(inside.cursor_col, kInnerLeft + 1);
  EXPECT_EQ(awaiting_first_key, 0);
  EXPECT_EQ(pick_placed, 0);
  EXPECT_NE(Now().Text(24, 0, 42), inside.Text(24, 0, 42)) << "commandWin7 closed";
  EXPECT_EQ(ExtraWindows(), 2);  // the dialog and the panel
}

TEST_F(VolumesWindowTest, PickListMarkerIsBlankedWhileThePanelHasTheKeyboard) {
  const int16_t list = WinOpen(2, 0, 22, 43, " List ",
                               WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_MARKERS, 0, 0, 1, ' ');
  list_mode = 1;
  pick_row = 2;
  WinPutsAt(list, 2, 1, "\x10");
  WinSetCursor(list, 2, 1);
  Keys({"{F1}{Tab}{Tab}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  EXPECT_EQ(KeyGet(), KEY_TAB);
  EXPECT_EQ(Now().Char(5, 2), ' ');
  EXPECT_EQ(WinCurrent, list);
}

// The reasons and the placed texts for every kind of waiting field.
TEST_F(VolumesWindowTest, EnterPlacesWhatTheWaitingFieldTakes) {
  const testing_db::HeldApp held[] = {
      testing_db::HeldApp(testing_db::make_cd_app("N", {{VOL_BY_NAME, ""}})),
      testing_db::HeldApp(testing_db::make_cd_app("I", {{VOL_BY_ID, "", 0}})),
      testing_db::HeldApp(testing_db::make_app("A"))};
  app_record* by_name = held[0].get();
  app_record* by_id = held[1].get();
  app_record* no_volumes = held[2].get();
  enum Entry : int16_t { ENCYC, PHONE_A, PHONE_B, MEDLINE, ATLAS, NAMELESS, SYS, APPS, DATA };
  struct Case {
    uint16_t target;
    app_record* app;
    int16_t entry;
    const char* refusal;  // null: placed
    const char* text;
    const char* server;
    int16_t drive;
  } cases[] = {
      {PICK_NETWARE_PAIR, by_name, ENCYC, "not NetWare Vol", "", "", -9},
      {PICK_NETWARE_PAIR, by_name, APPS, nullptr, "APPS", "FS_MAIN", -9},
      {PICK_NETWARE_PAIR, by_name, DATA, nullptr, "DATA", "FS_DOCS", -9},
      {PICK_POSITION_SERVER, by_name, SYS, "not Tavix Vol", "", "", -9},
      {PICK_POSITION_SERVER, by_name, ATLAS, nullptr, "", "TAVIX2", 1},
      {PICK_POSITION_SERVER, by_name, PHONE_B, nullptr, "", "TAVIX1", 2},
      {PICK_VOLUME, by_name, MEDLINE, nullptr, "MEDLINE", "", -9},
      {PICK_VOLUME, by_name, APPS, "not Tavix Vol", "", "", -9},
      {PICK_VOLUME, by_name, NAMELESS, "no Volume Name", "", "", -9},
      {PICK_VOLUME, by_id, MEDLINE, nullptr, "3e0001", "", -9},
      {PICK_VOLUME, by_id, PHONE_A, nullptr, "0001a1", "", -9},
      {PICK_VOLUME, by_id, NAMELESS, nullptr, "005555", "", -9},
      {PICK_VOLUME, by_id, SYS, nullptr, "000000", "", -9},
      {PICK_APP_NAME, no_volumes, APPS, nullptr, "APPS", "", -9},
      {PICK_APP_NAME, no_volumes, ATLAS, nullptr, "ATLAS_OF_THE_WHOLE_WORLD_AND_SEA", "", -9},
      {PICK_APP_NAME, by_id, ENCYC, nullptr, "ENCYC_94", "", -9},
      {PICK_APP_NAME, no_volumes, NAMELESS, "no Volume Name", "", "", -9},
  };
  Keys({"{F1}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  for (const Case& c : cases) {
    pick_target = c.target;
    current_app = c.app;
    std::memset(pick_text, 0, sizeof pick_text);
    std::memset(pick_server, 0, sizeof pick_server);
    pick_drive = -9;
    const std::string what =
        std::to_string(c.target) + "/" + c.app->name + "/" + std::to_string(c.entry);
    const char* reason = refusal_reason(c.entry);
    if (c.refusal != nullptr) {
      EXPECT_STREQ(reason, c.refusal) << what;
      continue;
    }
    EXPECT_EQ(reason, nullptr) << what;
    EXPECT_TRUE(place_entry(c.entry)) << what;
    EXPECT_STREQ(pick_text, c.text) << what;
    EXPECT_STREQ(pick_server, c.server) << what;
    EXPECT_EQ(pick_drive, c.drive) << what;
  }
  current_app = nullptr;
}

// A refused entry shows the box, leaves the field empty and the keyboard
// in the panel; F1 at the box only closes the box.
TEST_F(VolumesWindowTest, RefusedEntryShowsTheBoxAndTheKeyboardStaysInThePanel) {
  const testing_db::HeldApp held(testing_db::make_cd_app("N", {{VOL_BY_NAME, ""}}));
  app_record* app = held.get();
  OpenDialog();
  entry_mode = ENTRY_ADD;
  current_app = app;
  pick_target = PICK_VOLUME;
  dialog_win = WinCurrent;
  dialog_row = 1;
  dialog_col = 9;
  awaiting_first_key = 1;
  Keys({"{F1}{Tab}{End}{Enter}", "{F1}{Up}", "{Tab}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  EXPECT_EQ(KeyGet(), KEY_TAB);
  ASSERT_EQ(screens_.size(), 2u);
  const kit_test::Screen& box = screens_[0];
  EXPECT_EQ(box.Text(14, 26, 48), "╔═════════════════════╗") << box;
  EXPECT_EQ(box.Text(16, 27, 47), pad("   Invalid Entry", 21)) << box;
  EXPECT_EQ(box.Text(17, 27, 47), pad("   not Tavix Vol", 21)) << box;
  // F1 closed the box, not the panel; Up then moved the highlight, so
  // the keyboard had stayed in the panel.
  const kit_test::Screen& after = screens_[1];
  EXPECT_NE(after.Text(16, 27, 47), box.Text(16, 27, 47)) << after;
  EXPECT_EQ(after.cursor_row, kInnerTop + panel_entries[7].row) << after;
  EXPECT_EQ(volumes_win_open, 1);
  EXPECT_EQ(panel_sel, 7);
  EXPECT_EQ(pick_placed, 0);
  EXPECT_TRUE(bound(KEY_TAB));
  current_app = nullptr;
}

TEST_F(VolumesWindowTest, PlacedEntryReturnsTheKeyboardToTheWaitingField) {
  const testing_db::HeldApp held(testing_db::make_cd_app("I", {{VOL_BY_ID, "", 0}}));
  app_record* app = held.get();
  const int16_t dialog = OpenDialog();
  entry_mode = ENTRY_ADD;
  current_app = app;
  pick_target = PICK_VOLUME;
  dialog_win = dialog;
  dialog_row = 1;
  dialog_col = 9;
  awaiting_first_key = 1;
  Keys({"{F1}{Tab}{Down*3}{Enter}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  EXPECT_EQ(KeyGet(), KEY_TAB);
  EXPECT_EQ(pick_placed, 1);
  EXPECT_STREQ(pick_text, "3e0001");
  EXPECT_EQ(WinCurrent, dialog);
  EXPECT_EQ(focus_in_dialog, 1);
  // The marker is gone from the placed entry's row.
  EXPECT_EQ(Now().Char(kInnerTop + 5, kInnerLeft + 1), ' ');
  current_app = nullptr;
}

// Placing needs an ADD: in EDIT (and outside a first-key wait) ENTER is
// only a key the panel ignores.
TEST_F(VolumesWindowTest, EnterDoesNothingWhileEditing) {
  const testing_db::HeldApp held(testing_db::make_cd_app("N", {{VOL_BY_NAME, ""}}));
  app_record* app = held.get();
  struct Case {
    int16_t mode;
    int16_t waiting;
  } cases[] = {{ENTRY_EDIT, 1}, {ENTRY_KIND_CHANGED, 1}, {ENTRY_ADD, 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    OpenDialog();
    entry_mode = c.mode;
    current_app = app;
    pick_target = PICK_VOLUME;
    awaiting_first_key = c.waiting;
    dialog_win = WinCurrent;
    Keys({"{F1}{Tab}{Enter}{Down}{Tab}"});
    EXPECT_EQ(KeyGet(), KEY_F1);
    EXPECT_EQ(KeyGet(), KEY_TAB);
    EXPECT_EQ(pick_placed, 0) << c.mode;
    EXPECT_EQ(panel_sel, 1) << c.mode << ": the panel went on after ENTER";
  }
  current_app = nullptr;
}

// Whole ADD dialogs with entries placed from the panel: the application
// name, a volume ID, a by-position server and a NetWare pair, and a
// refused NetWare line before a Tavix volume name is taken.
TEST_F(VolumesWindowTest, AddTakesPlacedEntries) {
  const std::string windows = "{Enter}W{Enter}C:\\X.EXE{Enter}{Enter}";  // note, kind, path
  struct Case {
    const char* what;
    std::string keys;
    std::string name;  // placed: as placed; typed: the field's 32 characters
    uint16_t map_type;
    uint16_t flags;    // of the first volume (map type 0)
    const char* text;  // volume or server text
    uint32_t id;
    uint16_t position;
    const char* pair_server;
  } cases[] = {
      {"a NetWare name for the application name", "{F1}{Tab}{End}{Enter}0{Enter}" + windows, "DATA",
       0, 0, nullptr, 0, 0, nullptr},
      {"an ID", "A{Enter}1{Enter}C{Enter}I{Enter}{F1}{Tab}{Down*3}{Enter}x" + windows, pad("A", 32),
       0, VOL_BY_ID, nullptr, 0x3E0001, 0, nullptr},
      {"a by-position server",
       "A{Enter}1{Enter}C{Enter}P{Enter}{F1}{Tab}{Down*4}{Enter}x" + windows, pad("A", 32), 0,
       VOL_BY_POSITION, "TAVIX2          ", 0, 1, nullptr},
      {"a NetWare pair", "A{Enter}1{Enter}{Enter}{F1}{Tab}{End}{Enter}x" + windows, pad("A", 32), 1,
       0, "DATA           ", 0, 0, "FS_DOCS"},
      {"a volume name after a refused NetWare line",
       "A{Enter}1{Enter}C{Enter}{Enter}{F1}{Tab}{End}{Enter}x{Home}{Enter}x" + windows,
       pad("A", 32), 0, VOL_BY_NAME, "ENCYC_94                        ", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Keys({c.keys});
    add_application();
    ASSERT_EQ(app_count, 1) << c.what;
    const app_record* a = app_list;
    EXPECT_EQ(std::string(a->name), c.name) << c.what;
    EXPECT_EQ(a->map_type, c.map_type) << c.what;
    if (c.map_type == 1) {
      EXPECT_STREQ(a->pairs[0].volume, c.text) << c.what;
      EXPECT_EQ(std::string(a->pairs[0].server), pad(c.pair_server, 47)) << c.what;
    } else if (c.flags != 0) {
      EXPECT_EQ(a->volumes[0].ref_flags, c.flags) << c.what;
      if (c.flags == VOL_BY_ID) {
        EXPECT_EQ(a->volumes[0].ref_value.id, c.id) << c.what;
      } else {
        EXPECT_STREQ(a->volumes[0].ref_value.text, c.text) << c.what;
        EXPECT_EQ(a->volumes[0].position, c.position) << c.what;
      }
    }
    // The panel stays open across the operation.
    EXPECT_EQ(volumes_win_open, 1) << c.what;
    EXPECT_TRUE(bound(KEY_TAB)) << c.what;
    EXPECT_EQ(in_dialog, 0) << c.what;
  }
}

// A disc changed between two openings is what the second one lists; the
// NetWare scan, once it has found volumes, is not run again.
TEST_F(VolumesWindowTest, EveryOpeningQueriesTheTavixServersAgain) {
  Keys({"{F1}{F1}{F1}"});
  EXPECT_EQ(KeyGet(), KEY_F1);
  EXPECT_STREQ(panel_entries[3].name, "MEDLINE");
  // A scan run again would rebuild the table from the network.
  ASSERT_NE(FileServerTable, nullptr);
  std::strcpy(FileServerTable[0].server_name, "KEPT");
  EXPECT_EQ(KeyGet(), KEY_F1);
  pc::tavix::DriverOf(ws_.workstation().machine())
      ->SetDisc(1, 0, pc::tavix::Disc{"LEXICON", 0x4444, false});
  EXPECT_EQ(KeyGet(), KEY_F1);
  ASSERT_EQ(panel_entry_count, 9);
  EXPECT_STREQ(panel_entries[3].name, "LEXICON");
  EXPECT_EQ(panel_entries[3].id, 0x4444u);
  EXPECT_EQ(Now().Text(kInnerTop + 5, kInnerLeft, kInnerRight), pad("    0 (004444) LEXICON"));
  EXPECT_EQ(Now().Text(kInnerTop + 8, kInnerLeft, kInnerRight), pad(" NetWare: KEPT"));
}

}  // namespace
