// The one reset of program-wide state: every module back to its start-up
// values, programs that run one after another in one process, and the
// state a module keeps per machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "netware/servers.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tests/support/db_builder.h"
#include "tests/support/test_workstation.h"
#include "winkit/kit.h"
#include "workstn/cdlib/cdr_init.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appadmin.h"
#include "workstn/utils/manager/appadmin_state.h"
#include "workstn/utils/manager/appmenu.h"
#include "workstn/utils/manager/appmenu_state.h"

namespace {

// The type itself selects the state. These two have the same layout but start at 0 and 7, so a
// mix-up between them would show in the value read.
struct Counter {
  int value = 0;
};
struct Other {
  int value = 7;
};

// State hands out a reference, so the 3 written through it is there on the next call.
TEST(MachineState, OneTypedStatePerMachineFreshOnANewOne) {
  pc::Machine first;
  first.State<Counter>().value = 3;
  EXPECT_EQ(first.State<Counter>().value, 3) << "the same state on every call";
  EXPECT_EQ(first.State<Other>().value, 7) << "each type has its own, from its initialisers";
  // Both are cast to void* because pointers to unrelated types cannot be compared directly.
  EXPECT_NE(static_cast<void*>(&first.State<Counter>()), static_cast<void*>(&first.State<Other>()));
  // Both machines are alive from here on, which shows that the state belongs to the machine object
  // and not to the one made last.
  pc::Machine second;
  EXPECT_EQ(second.State<Counter>().value, 0) << "a new machine starts afresh";
  EXPECT_EQ(first.State<Counter>().value, 3) << "and leaves the other machine's alone";
}

// Works in three steps: reset, move each variable off its start value, reset again and compare. A
// variable added to a module needs a line in both halves, and the value set must differ from the
// start value or its check proves nothing.
TEST(ProgramState, ResetBringsEveryModuleBackToItsStart) {
  testing_ws::TestWorkstation ws;
  // Clears what earlier tests in the same process may have left, so the two insertions below begin
  // with an empty list.
  pc::ResetProgramState();
  ScreenInit(0);
  // Every module's state away from its start.
  insert_app(testing_db::make_app("One"));
  insert_app(testing_db::make_app("Two"));
  // This one starts at 1, so 0 is the changed value; the same goes for focus_in_dialog and
  // netware_access.
  menu_mode = 0;
  batch_mode = 1;
  escape_disabled = 1;
  database_modified = 1;
  std::strcpy(database_display_name, "X.DAT");
  pick_row = 5;
  pick_top = 2;
  multi_select_mode = 1;
  pick_marks = static_cast<int16_t*>(std::calloc(3, sizeof(int16_t)));
  VolumeCount = 3;
  MinServers = 9;
  std::strcpy(ClinkErrorText, "failed");
  std::strcpy(DriverName, "TAVIX");
  DrvHandle = 5;
  FileServerTable = static_cast<NwFileServerEntry*>(std::calloc(2, sizeof(NwFileServerEntry)));
  appmenu::settings.database_path = "OTHER.DAT";
  appmenu::settings.netware_access = 0;
  appmenu::current_application = app_list;
  appmenu::tavix_reachable = 1;
  appadmin::entry_mode = appadmin::ENTRY_EDIT;
  std::strcpy(appadmin::pick_text, "VOLUME");
  appadmin::focus_in_dialog = 0;
  appadmin::panel_entries = static_cast<appadmin::PanelEntry*>(std::calloc(4, 64));
  appadmin::panel_entry_count = 4;
  appadmin::panel_col = 29;
  std::strcpy(appadmin::current_path, "C:\\OTHER.DAT");
  const int16_t w = WinOpen(2, 2, 10, 40, " w ", WIN_SHOWN, 9, 39, 2, ' ');
  // Without a window really open, the open_count check at the end would pass for the wrong reason.
  ASSERT_GT(w, 0);
  // Set after the last kit call, so nothing between here and the reset can overwrite it.
  KitErrno = 5;

  pc::ResetProgramState();

  EXPECT_EQ(app_list, nullptr);
  EXPECT_EQ(app_count, 0);
  EXPECT_EQ(menu_mode, 1);
  EXPECT_EQ(batch_mode, 0);
  EXPECT_EQ(escape_disabled, 0);
  EXPECT_EQ(database_modified, 0);
  EXPECT_STREQ(database_display_name, "");
  EXPECT_EQ(pick_row, 0);
  EXPECT_EQ(pick_top, 0);
  EXPECT_EQ(multi_select_mode, 0);
  EXPECT_EQ(pick_marks, nullptr);
  EXPECT_EQ(VolumeCount, 0);
  EXPECT_EQ(MinServers, 1);
  EXPECT_STREQ(ClinkErrorText, "");
  EXPECT_STREQ(DriverName, "");
  EXPECT_EQ(DrvHandle, 0);
  EXPECT_EQ(FileServerTable, nullptr);
  // A reset leaves the path empty. The default APPLFILE.DAT appears once init_settings and the
  // parser have run, so a reset does not replace that start-up step.
  EXPECT_EQ(appmenu::settings.database_path, "");
  EXPECT_EQ(appmenu::settings.netware_access, 1);
  EXPECT_EQ(appmenu::current_application, nullptr);
  EXPECT_EQ(appmenu::tavix_reachable, 0);
  EXPECT_EQ(appadmin::entry_mode, appadmin::ENTRY_ADD);
  EXPECT_STREQ(appadmin::pick_text, "");
  EXPECT_EQ(appadmin::focus_in_dialog, 1);
  EXPECT_EQ(appadmin::panel_entries, nullptr);
  EXPECT_EQ(appadmin::panel_entry_count, 0);
  EXPECT_EQ(appadmin::panel_col, 1);
  EXPECT_STREQ(appadmin::current_path, "");
  EXPECT_EQ(winkit::open_count, 0);
  EXPECT_EQ(KitErrno, 0);
}

// menu_mode is put at 0, away from its start value of 1, so finding 0 afterwards shows that
// resetting "winkit" did not touch it. The last reset keeps that 0 from reaching later tests.
TEST(ProgramState, ResetOfOneModuleLeavesTheOthers) {
  pc::ResetProgramState();
  menu_mode = 0;
  KitErrno = 5;
  pc::ResetModuleState("winkit");
  EXPECT_EQ(KitErrno, 0);
  EXPECT_EQ(menu_mode, 0);
  pc::ResetProgramState();
}

// Carries the exit status from wherever the program ends itself up to run_in_process.
struct ProgramEnded {
  int status;
};
// Stands in for process exit. It must not return, since the program's code after an exit call does
// not expect to go on; throwing leaves that code and unwinds its stack while the test process
// lives.
[[noreturn]] void throw_end(int status) { throw ProgramEnded{status}; }

// A program may end by returning from its main function or by calling exit deep inside. Both ways
// give the caller the same kind of status.
int run_in_process(pc::DosMain program, std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // C programs may expect argv[argc] to be null. The count passed below comes from words, so this
  // extra element is not in it: three words give argc 3 and four pointers.
  argv.push_back(nullptr);
  pc::SetProgramExit(throw_end);
  int status = -1;
  try {
    status = program(static_cast<int>(words.size()), argv.data());
  } catch (const ProgramEnded& e) {
    status = e.status;
  }
  pc::SetProgramExit(nullptr);
  return status;
}

// The generated batch files of drive C:, by name.
std::vector<std::string> batch_files(const testing_ws::TestWorkstation& ws) {
  std::vector<std::string> names;
  for (const std::string& n : ws.ListFiles()) {
    std::string upper = n;
    // The cast is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Matches "FN", six more characters and ".BAT", as in FNA12345.BAT: 8 + 4 = 12 characters. The
    // length test comes first because substr(8) throws on a name shorter than 8.
    if (upper.size() == 12 && upper.rfind("FN", 0) == 0 && upper.substr(8) == ".BAT") {
      names.push_back(n);
    }
  }
  return names;
}

// Two general scripts; the second is chosen on each run. A list loaded
// twice over, menus defined twice or settings carried over would choose,
// end or write differently on the second run.
TEST(ProgramState, AppmenuRunsTwiceInOneProcessAsItRunsOnce) {
  const std::vector<uint8_t> db = testing_db::DbBuilder()
                                      .version()
                                      .app("Alpha", 0)
                                      .dos_script("alpha\r\n")
                                      .app("Beta", 0)
                                      .dos_script("beta\r\n")
                                      .bytes();
  // The test makes no reset of its own between the passes. Each pass builds a new workstation, so
  // the file count below does not include the batch file of the pass before.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The keys are laid in before the program starts: down from Alpha to Beta, then choose it.
    testing_ws::TestWorkstation ws("", "{Down}{Enter}");
    ws.WriteFile("APPLFILE.DAT", db);
    EXPECT_EQ(run_in_process(appmenu::appmenu_main, {"C:\\APPMENU.EXE", "/S", "/T:C:\\"}), 0);
    const std::vector<std::string> made = batch_files(ws);
    // Fatal on failure because made[0] is read next.
    ASSERT_EQ(made.size(), 1u) << ::testing::PrintToString(ws.ListFiles());
    const std::vector<uint8_t> text = ws.ReadFile(made[0]);
    EXPECT_NE(std::string(text.begin(), text.end()).find("beta"), std::string::npos);
    EXPECT_EQ(std::string(text.begin(), text.end()).find("alpha"), std::string::npos);
  }
}

// Quit at once, twice: a second start that inherited the first one's
// menus, list or modified flag would end with a terminal error or write
// the file.
TEST(ProgramState, AppadminRunsTwiceInOneProcessAsItRunsOnce) {
  // Kept for comparison with the file afterwards, so a save that changed even one byte would show.
  const std::vector<uint8_t> db =
      testing_db::DbBuilder().version().app("Alpha", 0).dos_script("alpha\r\n").bytes();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    testing_ws::TestWorkstation ws("", "q{Enter}");
    ws.WriteFile("APPLFILE.DAT", db);
    EXPECT_EQ(run_in_process(appadmin::appadmin_main, {"C:\\APPADMIN.EXE"}), 0);
    EXPECT_EQ(ws.ReadFile("APPLFILE.DAT"), db);
    // The list is still in memory after the program has ended. Loading on top of the first run's
    // list would give 2 on the second pass.
    EXPECT_EQ(app_count, 1);
  }
}

}  // namespace
