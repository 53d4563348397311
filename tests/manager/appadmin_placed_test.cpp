// Entries placed into ADD's fields from the Volumes window, driven by a
// stand-in for the window bound to TAB: what is stored, where it is shown,
// and when " Hit any key" is asked. EDIT never takes a placed entry.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_state.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"
#include "workstn/utils/manager/appadmin_colours.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::Screen;
using namespace appadmin;

struct Placement {
  std::string text;
  std::string server;
  int16_t drive;
};

std::deque<Placement> placements;
std::vector<Screen> screens;    // one per TAB, before its entry is placed
std::vector<uint16_t> targets;  // pick_target at each TAB
std::string script;             // of an application without volumes

// Plays the Volumes window: each TAB during a first-key wait places the
// next entry, as ENTER in the window would.
int16_t fake_panel(int16_t key, KeyBinding* /*binding*/) {
  screens.push_back(CaptureScreen());
  targets.push_back(pick_target);
  if (awaiting_first_key == 1 && !placements.empty()) {
    const Placement p = placements.front();
    placements.pop_front();
    std::strncpy(pick_text, p.text.c_str(), sizeof pick_text - 1);
    std::strncpy(pick_server, p.server.c_str(), sizeof pick_server - 1);
    pick_drive = p.drive;
    pick_placed = 1;
  }
  return key;
}

std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// Runs one operation with the keys, and returns the list's first record
// as text, or "none".
std::string run_admin(void (*operation)(), const std::string& keys) {
  std::string result = "none";
  screens.clear();
  targets.clear();
  kit_test::RunKit(
      [&] {
        pc::ResetProgramState();
        ScreenInit(0);
        write_admin_schemes(1);
        std::strcpy(database_display_name, "TEST.DAT");
        KeySetFilter(KeyDispatch);
        KeyDefine(KEY_F1, toggle_volumes_window, 0);
        KeyDefine(KEY_TAB, fake_panel, 0);
        BeepMode(0);
        operation();
        if (app_list != nullptr) {
          const app_record* a = app_list;
          result = "[" + std::string(a->name) + "]";
          if (a->entry_count == 0) script = a->script != nullptr ? a->script : "(none)";
          for (int i = 0; i < a->entry_count; ++i) {
            if (a->map_type == 1) {
              result += " [" + std::string(a->pairs[i].volume) + "|" + a->pairs[i].server + "]";
            } else if (a->volumes[i].ref_flags == VOL_BY_ID) {
              result += " id " + std::to_string(a->volumes[i].ref_value.id);
            } else {
              result += " [" + std::string(a->volumes[i].ref_value.text) + "] " +
                        std::to_string(a->volumes[i].ref_flags) + "/" +
                        std::to_string(a->volumes[i].position);
            }
          }
        }
        testing_db::free_whole_list();
      },
      keys);
  return result;
}

const std::string kRest = "{Enter}{Enter}e{F4}{Enter}";  // note, DOS, script, confirmation

TEST(AdminPlaced, NameAndVolumesByName) {
  placements = {{"PlacedName", "", 0}, {"ENCYC_94", "TAVIX1", 0}, {"PHONE_A", "TAVIX1", 1}};
  // " Hit any key" follows only the last volume: one x for two volumes.
  const std::string got =
      run_admin(add_application, "{Tab}2{Enter}c{Enter}{Enter}{Tab}{Tab}x" + kRest);
  EXPECT_EQ(got, "[PlacedName] [" + pad("ENCYC_94", 32) + "] 1/0 [" + pad("PHONE_A", 32) + "] 1/0");
  EXPECT_EQ(targets, (std::vector<uint16_t>{PICK_APP_NAME, PICK_VOLUME, PICK_VOLUME}));
  ASSERT_EQ(screens.size(), 3u);
  // At the second volume's TAB: the placed name at the name field, in
  // 06h, without blanks; the first volume one column right of its field.
  const Screen& s = screens[2];
  EXPECT_EQ(s.Text(4, 10, 21), "PlacedName  ") << s;
  EXPECT_EQ(s.Attr(4, 10), 0x06);
  EXPECT_EQ(s.Text(13, 3, 28), "VOLUME 1 NAME:    ENCYC_94") << s;
  EXPECT_EQ(s.Attr(13, 21), 0x06);
  EXPECT_EQ(s.Attr(13, 20), 0x0E) << s;  // the field's own first cell stays empty
}

TEST(AdminPlaced, VolumeByIdIsReadFromItsDigits) {
  placements = {{"00e94a", "TAVIX1", 0}};
  const std::string got =
      run_admin(add_application, "Ids{Enter}1{Enter}c{Enter}i{Enter}{Tab}x" + kRest);
  EXPECT_EQ(got, "[" + pad("Ids", 32) + "] id " + std::to_string(0xe94a));
}

TEST(AdminPlaced, ByPositionAsksHitAnyKeyForEach) {
  placements = {{"", "TAVIX1", 2}, {"", "TAVIX2", 0}};
  const std::string got =
      run_admin(add_application, "Pos{Enter}2{Enter}c{Enter}p{Enter}{Tab}x{Tab}x" + kRest);
  EXPECT_EQ(got, "[" + pad("Pos", 32) + "] [" + pad("TAVIX1", 16) + "] 4/2 [" + pad("TAVIX2", 16) +
                     "] 4/0");
  EXPECT_EQ(targets, (std::vector<uint16_t>{PICK_POSITION_SERVER, PICK_POSITION_SERVER}));
}

TEST(AdminPlaced, NetWareVolumeIsCutToFifteen) {
  placements = {{"A_VERY_LONG_VOLUME_NAME", "FS_MAIN", -1}};
  const std::string got = run_admin(add_application, "Net{Enter}1{Enter}m{Enter}{Tab}x" + kRest);
  EXPECT_EQ(got, "[" + pad("Net", 32) + "] [A_VERY_LONG_VOL|" + pad("FS_MAIN", 47) + "]");
  EXPECT_EQ(targets, (std::vector<uint16_t>{PICK_NETWARE_PAIR}));
}

TEST(AdminPlaced, EscAtHitAnyKeyAbandonsTheAdd) {
  placements = {{"ONE", "TAVIX1", 0}};
  EXPECT_EQ(run_admin(add_application, "Cd{Enter}1{Enter}c{Enter}{Enter}{Tab}{Esc}"), "none");
}

// The load script editor gets F1 and TAB as ordinary keys; afterwards F1
// is the Volumes window's again, and TAB the focus switch's while the
// window is open.
KeyBoundFn f1_after = nullptr;
KeyBoundFn tab_after = nullptr;
int16_t default_flags_after = 0;

KeyBoundFn bound_to(int16_t key) {
  for (const KeyBinding* b = winkit::key_bindings; b != nullptr; b = b->next) {
    if (b->key == key) return b->function;
  }
  return nullptr;
}

void add_with_tab_bound() {
  tab_bound = 1;
  add_application();
  f1_after = bound_to(KEY_F1);
  tab_after = bound_to(KEY_TAB);
  default_flags_after = WinDefaultFlags;
}

TEST(AdminPlaced, EditorTakesF1AndTabAndGivesThemBack) {
  placements.clear();
  const std::string got =
      run_admin(add_with_tab_bound, "Ed{Enter}0{Enter}{Enter}{Enter}a{Tab}b{F1}{F4}{Enter}");
  EXPECT_EQ(got, "[" + pad("Ed", 32) + "]");
  EXPECT_EQ(script, "a    b;");
  EXPECT_TRUE(targets.empty());  // no TAB reached the Volumes window
  EXPECT_EQ(f1_after, &toggle_volumes_window);
  EXPECT_EQ(tab_after, &switch_focus);
  EXPECT_EQ(default_flags_after, 14);
}

void edit_one() {
  app_record* a = testing_db::make_cd_app("Cd", {{VOL_BY_NAME, "VOL1"}});
  testing_db::set_script(a, "x");
  insert_app(a);
  edit_applications();
}

TEST(AdminPlaced, EditTypesEvenWhenAnEntryWasPlaced) {
  placements = {{"00e94a", "TAVIX1", 0}};
  const std::string got =
      run_admin(edit_one, "{Enter}{Enter}i{Enter}{Tab}abc{Enter}{Enter}{F4}{Enter}{Esc}");
  EXPECT_EQ(got, "[Cd] id " + std::to_string(0xabc));
}

}  // namespace
