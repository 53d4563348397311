// Whole appmenu runs on a described workstation with Tavix servers, MSCDEX
// and NetWare: what is offered, what the chosen application gets (units,
// mappings, the batch file, the interpreter's variables) and how each run
// ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/db_builder.h"
#include "tests/support/description_builder.h"
#include "tests/support/program_run.h"

namespace {

using testing_db::DbBuilder;
using testing_ws::ProgramRun;
using testing_ws::RunResult;

// Two Tavix servers (drive 3 of TAVIX1 empty), four units on F to I, and
// two NetWare file servers of which FS_MAIN is attached.
std::string network(const std::string& mscdex = "tavix_drives = [\"F\", \"G\", \"H\", \"I\"]",
                    int environment_size = 512) {
  using namespace testing_ws;
  return DescriptionBuilder()
      .interpreter({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\;C:\\DOS", "TAVIXSERVERS=2"},
                   environment_size)
      .tavix(4)
      .tavix_server("TAVIX1", {kEncyc94, kPhoneA, kPhoneB, kEmptyDrive})
      .tavix_server("TAVIX2", {kMedline, {"ATLAS", 0x0A1B2C}})
      .mscdex_lines(mscdex)
      .netware()
      .netware_server(FsMain(true))
      .netware_server(FsDocs(true))
      .toml();
}

// The demo applications of every kind (names sort in this order).
std::vector<uint8_t> database() {
  return DbBuilder()
      .version()
      .app("Atlas", 1)
      .map_type(0)
      .volume_by_id(0x0A1B2C)
      .dos_script("atlas\n")
      .note("by ID")
      .app("Census", 1)
      .map_type(0)
      .volume_by_name("CENSUS_80")
      .dos_script("census\n")
      .app("Disk Check", 0)
      .map_type(0)
      .dos_script("chkdsk\n")
      .note("general")
      .app("Encyclopedia", 1)
      .map_type(0)
      .volume_by_name("ENCYC_94   ")
      .dos_script("encyc\n")
      .app("Phone", 2)
      .map_type(0)
      .volume_by_position("tavix1", 1)
      .volume_by_position("TAVIX1", 2)
      .dos_script("phone\n")
      .app("Spreadsheet", 1)
      .map_type(1)
      .pair("APPS", "FS_MAIN")
      .dos_script("calc\n")
      .app("Writer", 3)
      .map_type(1)
      .pair("APPS", "FS_MAIN")
      .pair("DATA", "FS_DOCS")
      .pair("SYS", "FS_MAIN")
      .dos_script("wp\n")
      .bytes();
}

class LaunchTest : public ::testing::Test {
 protected:
  void Make(const std::string& extra = network()) {
    run_ = std::make_unique<ProgramRun>(extra);
    for (const char* d : {"fs_main_sys", "fs_main_apps", "fs_docs_data"}) {
      std::filesystem::create_directories(run_->root_dir() + "/" + d);
    }
    run_->WriteFile("APPLFILE.DAT", database());
  }

  RunResult Menu(const std::vector<std::string>& args, const std::string& keys) {
    return run_->Run("appmenu", args, keys);
  }

  // The interpreter's variables after the run, as the shell would see them.
  std::string Env(const std::string& name) {
    const RunResult r = run_->Tool({"env", name});
    if (r.status != 0) return "";
    const size_t eq = r.out.find('=');
    std::string v = r.out.substr(eq + 1);
    while (!v.empty() && (v.back() == '\n' || v.back() == '\'')) v.pop_back();
    if (!v.empty() && v.front() == '\'') v.erase(0, 1);
    return v;
  }

  std::string Show() { return run_->Tool({"show"}).out; }

  // The batch file menufile names, as text.
  std::string Batch() {
    const std::string menufile = Env("menufile");
    if (menufile.empty()) return "";
    const RunResult host = run_->Tool({"hostpath", "C:" + menufile + ".BAT"});
    std::string path = host.out;
    while (!path.empty() && path.back() == '\n') path.pop_back();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<ProgramRun> run_;
};

TEST_F(LaunchTest, EachKindOfApplication) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string keys;  // moves to the application, then Enter
    std::string script;
    std::string drive_letter;
    std::string units;  // a line `workstation show` must print
  } cases[] = {
      {"general script", {"/S"}, "{Down}{Enter}", "chkdsk\r\n", "", ""},
      {"CD by ID", {}, "{Enter}", "atlas\r\n", "F", "unit 0: server 1 (TAVIX2) drive 1: ATLAS"},
      {"CD by name with trailing blanks",
       {},
       "{Down}{Enter}",
       "encyc\r\n",
       "F",
       "unit 0: server 0 (TAVIX1) drive 0: ENCYC_94"},
      {"CD by position",
       {},
       "{Down}{Down}{Enter}",
       "phone\r\n",
       "F",
       "unit 1: server 0 (TAVIX1) drive 2: PHONE_B"},
  };
  for (const auto& c : cases) {
    Make();
    const RunResult r = Menu(c.args, c.keys);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out << r.err << r.screen;
    EXPECT_EQ(Batch(), c.script) << c.what;
    EXPECT_EQ(Env("drvLetter"), c.drive_letter) << c.what;
    if (!c.units.empty()) {
      EXPECT_NE(Show().find(c.units), std::string::npos) << c.what << "\n" << Show();
    }
  }
}

TEST_F(LaunchTest, TheListHoldsOnlyWhatCanStart) {
  Make();
  // No keys: the program ends where it waits for the first one, with the
  // pick list on the screen.
  const RunResult r = Menu({}, "");
  EXPECT_EQ(r.status, 65) << r.err;
  // Census's disc is in no server; Disk Check needs /S.
  for (const char* shown : {"Atlas", "Encyclopedia", "Phone", "Spreadsheet", "Writer"}) {
    EXPECT_NE(r.screen.find(shown), std::string::npos) << shown << "\n" << r.screen;
  }
  for (const char* hidden : {"Census", "Disk Check"}) {
    EXPECT_EQ(r.screen.find(hidden), std::string::npos) << hidden << "\n" << r.screen;
  }
}

TEST_F(LaunchTest, NetWareDrivesAndTheirRestoreLines) {
  Make();
  const RunResult r = Menu({"/D:M"}, "{End}{Enter}");  // Writer: three pairs
  EXPECT_EQ(r.status, 0) << r.out << r.err << r.screen;
  const std::string batch = Batch();
  EXPECT_EQ(batch.substr(0, 4), "wp\r\n") << batch;
  size_t m = batch.find("map del M:"), n = batch.find("map del N:"), o = batch.find("map del O:");
  EXPECT_NE(m, std::string::npos) << batch;
  EXPECT_LT(m, n) << batch;
  EXPECT_LT(n, o) << batch;
  // M, N and O had no mapping before: the batch file deletes the new ones
  // and maps nothing back.
  EXPECT_EQ(batch.find("map M:="), std::string::npos) << batch;
  EXPECT_EQ(Env("drvLetter"), "M");
  EXPECT_NE(Show().find("drive M: connection 1 APPS:"), std::string::npos) << Show();
}

// A drive that was mapped before the launch gets that mapping back from
// the batch file.
TEST_F(LaunchTest, APreviousMappingIsRestored) {
  Make();
  ASSERT_EQ(Menu({"/D:M"}, "{End}{Up}{Enter}").status, 0);  // Spreadsheet: M to FS_MAIN APPS
  ASSERT_EQ(Menu({"/D:M"}, "{End}{Enter}").status, 0);      // Writer: M, N, O
  const std::string batch = Batch();
  EXPECT_NE(batch.find("\r\nECHO OFF\r\nmap del M:\r\nmap M:=FS_MAIN/APPS:"), std::string::npos)
      << batch;
  EXPECT_EQ(batch.find("map N:="), std::string::npos) << batch;
}

TEST_F(LaunchTest, EndingsAndTheirStatuses) {
  struct Case {
    const char* what;
    std::string extra;  // description; empty: the usual one
    std::vector<std::string> args;
    std::string keys;
    int status;
    std::string out_has;
  } cases[] = {
      {"Escape without batch mode", "", {}, "{Esc}", 0, ""},
      {"Escape in batch mode", "", {"/B"}, "{Esc}", 2, ""},
      {"Escape disabled", "", {"/C"}, "{Esc}{Enter}", 0, ""},
      {"nothing reachable",
       "",
       {"/N", "/O"},
       "",
       4,
       "\n\n\nNo accessible applications in the database.\n\n"},
      {"nothing reachable but general scripts", "", {"/N", "/O", "/S"}, "{Enter}", 0, ""},
      {"no CD ROM extensions in batch mode, Escape",
       network("present = false"),
       {"/B"},
       "{Esc}",
       2,
       ""},
      {"environment too small",
       network("tavix_drives = [\"F\", \"G\", \"H\", \"I\"]", 64),
       {},
       "{Enter}",
       4,
       ""},
  };
  for (const auto& c : cases) {
    Make(c.extra.empty() ? network() : c.extra);
    const RunResult r = Menu(c.args, c.keys);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err << r.screen;
    if (!c.out_has.empty()) {
      EXPECT_NE(r.out.find(c.out_has), std::string::npos) << c.what << r.out;
    }
  }
}

// The drives after Z are the NetWare shell's drives 26 to 31: Writer's
// three pairs from Y: go to Y:, Z: and the drive after Z ("[").
TEST_F(LaunchTest, DriveLettersGoOnPastZ) {
  Make();
  const RunResult r = Menu({"/D:Y"}, "{End}{Enter}");
  EXPECT_EQ(r.status, 0) << r.out << r.err << r.screen;
  const std::string batch = Batch();
  EXPECT_NE(batch.find("map del Y:\r\nECHO OFF\r\nmap del Z:\r\nECHO OFF\r\nmap del [:"),
            std::string::npos)
      << batch;
  const std::string show = Show();
  EXPECT_NE(show.find("drive Z: connection 2 DATA:"), std::string::npos) << show;
  EXPECT_NE(show.find("drive [: connection 1 SYS:"), std::string::npos) << show;
}

// Under /C a mount that fails writes no batch file; the menufile an
// earlier run left is taken out of the interpreter's environment, so that
// the caller's CALL %menufile% cannot start that run's application again.
// Without /C the run ends with status 4 and the caller's IF ERRORLEVEL
// stops it.
TEST_F(LaunchTest, AFailedMountLeavesNoMenufileBehind) {
  Make();
  // Drive 7 of TAVIX1 does not exist: the server is reachable, so the
  // application is offered, and its mount fails.
  run_->WriteFile("APPLFILE.DAT", DbBuilder()
                                      .version()
                                      .app("Broken", 1)
                                      .map_type(0)
                                      .volume_by_position("TAVIX1", 7)
                                      .dos_script("broken\n")
                                      .app("Encyclopedia", 1)
                                      .map_type(0)
                                      .volume_by_name("ENCYC_94")
                                      .dos_script("encyc\n")
                                      .bytes());
  ASSERT_EQ(Menu({}, "{Down}{Enter}").status, 0);
  const std::string earlier = Env("menufile");
  ASSERT_NE(earlier, "");
  RunResult r = Menu({}, "{Enter}x");
  EXPECT_EQ(r.status, 4) << r.screen;
  EXPECT_EQ(Env("menufile"), earlier) << "without /C the status tells the caller";
  r = Menu({"/C"}, "{Enter}x");
  EXPECT_EQ(r.status, 0) << r.out << r.err << r.screen;
  EXPECT_EQ(Env("menufile"), "");
  const RunResult env = run_->Tool({"env"});
  EXPECT_EQ(env.out.find("MENUFILE"), std::string::npos) << env.out;
  EXPECT_NE(env.out.find("TAVIXSERVERS='2'"), std::string::npos) << "the rest stays\n" << env.out;
}

TEST_F(LaunchTest, KeepingDiscsWithX) {
  Make();
  ASSERT_EQ(Menu({}, "{Down}{Down}{Enter}").status, 0);  // Phone: units 0 and 1
  ASSERT_EQ(Menu({"/X"}, "{Enter}").status, 0);          // Atlas on unit 0; unit 1 stays
  EXPECT_NE(Show().find("unit 1: server 0 (TAVIX1) drive 2"), std::string::npos) << Show();
  ASSERT_EQ(Menu({}, "{Enter}").status, 0);  // without /X the rest is dismounted
  EXPECT_NE(Show().find("unit 1: unassigned"), std::string::npos) << Show();
}

}  // namespace
