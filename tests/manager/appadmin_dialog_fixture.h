// A bench for appadmin's DELETE, LIST, Volumes window and File menu code,
// run in-process on a described workstation: the program's screen set-up
// (schemes, help line, Volume Status window, the F1 binding), keys fed as
// bytes with pauses at which the screen is captured, and the program's
// end turned into an exception.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "platform/program.h"
#include "platform/program_state.h"
#include "platform/terminal/key_script.h"
#include "tests/support/app_maker.h"
#include "tests/support/description_builder.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_workstation.h"
#include "winkit/kit.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appadmin_colours.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_options.h"
#include "workstn/utils/manager/appadmin_state.h"
#include "workstn/utils/manager/appadmin_volwin.h"

namespace admin_test {

struct ProgramEnded {
  int status;
};
[[noreturn]] inline void throw_end(int status) { throw ProgramEnded{status}; }

// Two Tavix servers (drive 3 of TAVIX1 empty, one volume of TAVIX2 without
// a name, one with a 32-character name) and two NetWare file servers.
inline const std::string kNetwork =
    testing_ws::DescriptionBuilder()
        .interpreter({"COMSPEC=C:\\COMMAND.COM", "TAVIXSERVERS=2"})
        .tavix(4)
        .tavix_server("TAVIX1", {testing_ws::kEncyc94, testing_ws::kPhoneA, testing_ws::kPhoneB,
                                 testing_ws::kEmptyDrive})
        .tavix_server(
            "TAVIX2",
            {testing_ws::kMedline, {"ATLAS_OF_THE_WHOLE_WORLD_AND_SEA", 0x0A1B2C}, {"", 0x5555}})
        .mscdex({"F", "G", "H", "I"})
        .netware()
        .netware_server(testing_ws::FsMain())
        .netware_server(testing_ws::FsDocs())
        .toml();

// A workstation with neither Tavix servers nor NetWare.
inline const char* kNoNetwork = "";

// Key script text as console bytes (an extended key is 0 and its scan
// code); between two parts the keyboard once reports no key, which is
// where the screen is captured.
inline std::vector<int> key_bytes(const std::vector<std::string>& parts) {
  std::vector<int> bytes;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) bytes.push_back(-1);
    std::vector<uint16_t> keys;
    std::string error;
    EXPECT_TRUE(pc::ParseKeyScript(parts[i], &keys, &error)) << error;
    for (const uint16_t k : keys) {
      if (k >= 0x100) {
        bytes.push_back(0);
        bytes.push_back(k & 0xFF);
      } else {
        bytes.push_back(k);
      }
    }
  }
  return bytes;
}

inline std::vector<kit_test::Screen>* captured = nullptr;
inline void capture_screen() {
  if (captured != nullptr) captured->push_back(kit_test::CaptureScreen());
}

class AdminBench : public ::testing::Test {
 protected:
  explicit AdminBench(const std::string& network = kNetwork) : ws_(network) {}

  void SetUp() override {
    pc::ResetProgramState();
    ScreenInit(0);
    menu_mode = 0;
    appadmin::write_admin_schemes(1);
    appadmin::set_current_path("APPLFILE.DAT");
    KeySetFilter(KeyDispatch);
    ASSERT_EQ(KeyDefine(KEY_F1, appadmin::toggle_volumes_window, 0), 0);
    SetMoveKey(0);
    const int16_t status = WinOpenAuto(24, 0, 24, 53, "status", WIN_SHOWN, 1, 0);
    SetStatusWindow(status);
    appadmin::volume_status_win = WinOpen(24, 54, 24, 79, nullptr, WIN_SHOWN, 0, 0, 3, ' ');
    WinPutsAtAttr(appadmin::volume_status_win, 0, 0, appadmin::kStatusClosed,
                  appadmin::kStatusAttr);
    BeepMode(0);
    base_windows_ = winkit::open_count;
    screens_.clear();
    captured = &screens_;
    KeySetIdle(capture_screen);
    pc::SetProgramExit(throw_end);
  }

  void TearDown() override {
    pc::SetProgramExit(nullptr);
    captured = nullptr;
    // The volumes panel's table is the program's to release; the next
    // program's start would only forget it.
    std::free(static_cast<ClinkVolume*>(VolumeTable));
    VolumeTable = nullptr;
    pc::ResetProgramState();
  }

  // The keys the code under test will read; the screen is captured at
  // every boundary between two parts.
  void Keys(const std::vector<std::string>& parts) {
    kit_test::KeyboardFromBytes(key_bytes(parts));
  }

  // Applications in the list, in name order.
  static void Apps(const std::vector<std::string>& names) {
    for (const std::string& n : names) insert_app(testing_db::make_app(n));
  }

  kit_test::Screen Now() const { return kit_test::CaptureScreen(); }

  // The number of windows open beyond the bench's own two.
  int ExtraWindows() const { return winkit::open_count - base_windows_; }

  testing_ws::TestWorkstation ws_;
  std::vector<kit_test::Screen> screens_;
  int base_windows_ = 0;
};

}  // namespace admin_test
