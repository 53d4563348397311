// Whole 80x25 screens of the main views, characters and attributes, held
// against pictures kept beside this file (screens/*.txt). A picture shows
// the 25 rows of text, then the same rows with one letter per cell naming
// its attribute, then the legend of those letters.
//
// With APPMGR_UPDATE_GOLDEN=1 in the environment a test writes the picture
// it saw instead of comparing; review the difference before keeping it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
std::string network() {
  using namespace testing_ws;
  return DescriptionBuilder()
      .interpreter({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\;C:\\DOS", "TAVIXSERVERS=2"})
      .tavix(4)
      .tavix_server("TAVIX1", {kEncyc94, kPhoneA, kPhoneB, kEmptyDrive})
      .tavix_server("TAVIX2", {kMedline, {"ATLAS_OF_THE_WHOLE_WORLD_AND_SEA", 0x0A1B2C}})
      .mscdex({"F", "G", "H", "I"})
      .netware()
      .netware_server(FsMain(true))
      .netware_server(FsDocs(true))
      .toml();
}

// Applications of every kind (names sort in this order).
std::vector<uint8_t> database() {
  return DbBuilder()
      .version()
      .app("Atlas", 1)
      .map_type(0)
      .volume_by_id(0x0A1B2C)
      .dos_script("atlas\n")
      .note("The whole world, by ID")
      .app("Disk Check", 0)
      .map_type(0)
      .dos_script("chkdsk\n")
      .note("general")
      .app("Encyclopedia", 1)
      .map_type(0)
      .volume_by_name("ENCYC_94")
      .dos_script("encyc\n")
      .app("Phone", 2)
      .map_type(0)
      .volume_by_position("TAVIX1", 1)
      .volume_by_position("TAVIX1", 2)
      .dos_script("phone\n")
      .app("Spreadsheet", 1)
      .map_type(1)
      .pair("APPS", "FS_MAIN")
      .dos_script("calc\n")
      .app("Writer", 2)
      .map_type(1)
      .pair("APPS", "FS_MAIN")
      .pair("DATA", "FS_DOCS")
      .dos_script("wp\n")
      .bytes();
}

// A version 3.00 file of one application whose first two script lines
// fill their 51-byte fields without a NUL: the loader deletes them.
std::vector<uint8_t> database_300() {
  std::vector<uint8_t> file(34, 0);
  const std::string version = "3.00";
  std::copy(version.begin(), version.end(), file.begin());
  std::vector<uint8_t> r(512, 0);
  const auto put = [&r](size_t at, const std::string& s) {
    std::copy(s.begin(), s.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(0, "Old Catalogue");
  put(33, "0");
  put(36, "N");
  put(42, std::string(51, 'a'));
  put(42 + 51, std::string(51, 'b'));
  put(42 + 2 * 51, "catalog");
  r.push_back(0);  // the variable part: no volumes, one unused byte
  file.insert(file.end(), r.begin(), r.end());
  return file;
}

// The picture of a final screen: its rows, a letter per attribute, the
// legend of the letters in order of first appearance.
std::string picture(const RunResult& r) {
  std::istringstream text(r.screen);
  std::istringstream attrs(r.attributes);
  std::string out;
  std::string line;
  int rows = 0;
  while (std::getline(text, line)) {
    out += line + "\n";
    ++rows;
  }
  EXPECT_EQ(rows, 25) << r.screen << r.out << r.err;
  out += "\n";
  std::map<std::string, char> letters;
  std::vector<std::string> order;
  while (std::getline(attrs, line)) {
    std::string row;
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      const std::string a = line.substr(i, 2);
      auto it = letters.find(a);
      if (it == letters.end()) {
        const char next = static_cast<char>('a' + order.size());
        it = letters.emplace(a, next).first;
        order.push_back(a);
      }
      row += it->second;
    }
    out += row + "\n";
  }
  out += "\n";
  for (const std::string& a : order) out += std::string(1, letters[a]) + " " + a + "\n";
  return out;
}

// Compares the run's final screen with the named picture, showing both
// whole when they differ.
void expect_picture(const std::string& name, const RunResult& r) {
  const std::string path =
      std::string(APPMGR_SOURCE_DIR) + "/tests/golden/screens/" + name + ".txt";
  const std::string seen = picture(r);
  const char* update = std::getenv("APPMGR_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << seen;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no picture " << path << "; this run shows:\n" << seen;
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(seen, expected.str()) << "screen " << name << " differs from " << path << "\nseen:\n"
                                  << seen << "\nexpected:\n"
                                  << expected.str();
}

class GoldenScreen : public ::testing::Test {
 protected:
  // A workstation with the network above, its NetWare volume directories
  // and the database of every kind in C:\APPLFILE.DAT.
  ProgramRun& Networked() {
    run_ = std::make_unique<ProgramRun>(network());
    for (const char* d : {"fs_main_sys", "fs_main_apps", "fs_docs_data"}) {
      std::filesystem::create_directories(run_->root_dir() + "/" + d);
    }
    run_->WriteFile("APPLFILE.DAT", database());
    return *run_;
  }

  std::unique_ptr<ProgramRun> run_;
};

TEST_F(GoldenScreen, AppmenuPickList) {
  // With the general script offered, the highlight moved down once onto
  // an application with a note.
  expect_picture("appmenu_pick_list", Networked().Run("appmenu", {"/S"}, "{Down}"));
}

TEST_F(GoldenScreen, AppadminMenuBar) {
  expect_picture("appadmin_menu_bar", Networked().Run("appadmin", {}, ""));
}

TEST_F(GoldenScreen, AppadminAddDialog) {
  // The name typed, the dialog waiting on the next field.
  expect_picture("appadmin_add_dialog", Networked().Run("appadmin", {}, "a{Enter}Viewer{Enter}"));
}

TEST_F(GoldenScreen, AppadminVolumesPanel) {
  // The panel opened over the menu bar, TAB moving the keyboard into it.
  expect_picture("appadmin_volumes_panel", Networked().Run("appadmin", {}, "{F1}{Tab}{Down}"));
}

TEST_F(GoldenScreen, AppadminConversionReport) {
  ProgramRun run;
  run.WriteFile("OLD.DAT", database_300());
  expect_picture("appadmin_conversion_report", run.Run("appadmin", {"/F:C:\\OLD.DAT"}, ""));
}

}  // namespace
