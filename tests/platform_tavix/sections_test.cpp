// The [tavix] description section and the units kept in the workstation
// state from one program run to the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/machine.h"
#include "platform/tavix/tavix.h"
#include "platform/workstation.h"
#include "platform/workstation/description.h"
#include "platform/workstation/state.h"

namespace {

namespace fs = std::filesystem;

// Checks the driver's configuration at both ends: errors in the description text, and unit
// assignments carried through a state file. The fixture gives each test a temporary directory that
// serves as drive C and holds that file. A run boots from generated text, the test writes unit
// entries straight into emulated memory, and Shutdown comes before the next run or the reading of
// the file. Sections are registered before anything is parsed or booted.
TEST(TavixDescription, ProblemsNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* problem;
  };
  const Case cases[] = {
      {"[tavix]\nunits = 0\n", 2, "units must be a whole number from 1 to 26"},
      {"[tavix]\nunits = \"4\"\n", 2, "units must be a whole number from 1 to 26"},
      {"[tavix]\n\ndevice = \"TOOLONGNAME\"\n", 3, "longer than 8 characters"},
      {"[tavix]\ndevice = \"A.B\"\n", 2, "is not a DOS device name"},
      {"[tavix]\ncolour = 1\n", 2, "unknown key \"colour\" in [tavix]"},
      {"[tavix]\nfaults = [\"melt\"]\n", 2, "a fault is one of"},
      {"[tavix]\n[[tavix.server]]\nname = \"\"\n", 2, "a server needs a name"},
      {"[tavix]\n[[tavix.server]]\nname = \"S\"\ndrives = [ { volume = \"X\", idd = 1 } ]\n", 4,
       "unknown key \"idd\" in a drive"},
      {"[tavix]\n[[tavix.server]]\nname = \"S\"\ndrives = [ { id = -1 } ]\n", 4,
       "id must be a whole number from 0 to 4294967295"},
      {"[tavix]\n[[tavix.server]]\nname = \"S\"\ndrives = [ 3 ]\n", 4, "a drive is a table"},
      {"[tavix]\n[[tavix.server]]\nname = \"S\"\ndrives = [ { volume = "
       "\"123456789012345678901234567890123\" } ]\n",
       4, "longer than 32 characters"},
      {"[tavix]\n[[tavix.server]]\nname = \"A\"\n[[tavix.server]]\nname = \"B\"\nindex = 0\n", 4,
       "two servers have the index 0"},
      {"[tavix]\nconfigured_servers = 1\n[[tavix.server]]\nname = \"A\"\nindex = 1\n", 2,
       "configured_servers (1) leaves out a server with index 1"},
      {"[tavix]\n[[tavix.server]]\nname = \"SEVENTEEN_LETTERS\"\n", 3, "longer than 16 characters"},
  };
  pc::tavix::RegisterSections();
  for (const Case& c : cases) {
    pc::Description d;
    const std::optional<pc::FileProblem> p = pc::ParseDescription(c.text, "ws.toml", "/tmp", d);
    // A value here means failure; an empty optional is a successful parse.
    ASSERT_TRUE(p.has_value()) << c.text;
    EXPECT_EQ(p->line, c.line) << c.text;
    EXPECT_NE(p->problem.find(c.problem), std::string::npos) << c.text << "\ngot: " << p->problem;
  }
}

// Program runs on one workstation whose state lives in a directory of its
// own.
class TavixState : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::tavix::RegisterSections();
    std::string pattern = (fs::temp_directory_path() / "tavix-state-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real directory
    // name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The workstation uses the directory as drive C and for its state, so it goes before the
    // directory does.
    ws_.reset();
    fs::remove_all(dir_);
  }

  // Only the unit count varies between runs. The server has no index key and becomes server 0,
  // with ENCYCLO in drive 0 and ATLAS in drive 1.
  std::string Description(int units) const {
    return "[drives]\nC = \"" + dir_ + "\"\n\n[tavix]\nunits = " + std::to_string(units) +
           "\n\n[[tavix.server]]\nname = \"CDSERV1\"\n"
           "drives = [ { volume = \"ENCYCLO\", id = 0x1234 }, { volume = \"ATLAS\", id = 0x42 } "
           "]\n";
  }
  std::string state_path() const { return dir_ + "/ws.state.toml"; }

  // Boots a run; the error text when it cannot boot.
  std::string Run(int units) {
    // Drops the previous workstation before the next boots; the assignment below would otherwise
    // keep both alive during TryBoot.
    ws_.reset();
    pc::BootConfig config;
    config.description_text = Description(units);
    config.base_dir = dir_;
    config.state_path = state_path();
    config.console.headless = true;
    std::string error;
    ws_ = pc::Workstation::TryBoot(config, error);
    return error;
  }
  pc::tavix::Driver& driver() { return *pc::tavix::DriverOf(ws_->machine()); }
  // Looks the table up in the current driver on every call, so the address stays right after
  // another Run. Entries are 61 bytes apart.
  uint32_t unit(uint16_t u) { return pc::RealToPhysical(driver().unit_table()) + u * 61u; }

  std::string dir_;
  std::unique_ptr<pc::Workstation> ws_;
};

TEST_F(TavixState, UnitsKeepTheirAssignmentsFromOneRunToTheNext) {
  ASSERT_EQ(Run(3), "");
  // The programs assign unit 1 to drive 1 and name it, in place.
  pc::Mem().Write16(unit(1) + 0, 0);
  pc::Mem().Write16(unit(1) + 2, 1);
  pc::Mem().Write32(unit(1) + 4, 0x42);
  pc::Mem().WriteString(unit(1) + 8, "ATLAS");
  // Must precede the next Run, which reads the assignments back from the state file.
  ws_->Shutdown();

  ASSERT_EQ(Run(3), "");
  const pc::tavix::Unit u1 = driver().ReadUnit(1);
  EXPECT_EQ(u1.server, 0);
  EXPECT_EQ(u1.drive, 1);
  EXPECT_EQ(u1.id, 0x42u);
  EXPECT_EQ(u1.name, "ATLAS");
  // The kept server and drive numbers are matched with the description again: server 0, drive 1
  // gives ATLAS.
  ASSERT_TRUE(driver().UnitDisc(1).has_value());
  EXPECT_EQ(driver().UnitDisc(1)->volume, "ATLAS");
  EXPECT_EQ(driver().ReadUnit(0).server, 0xFFFF);
  EXPECT_EQ(driver().ReadUnit(2).id, 0xFFFFFFFFu);

  // A description with fewer units keeps the first ones.
  ws_->Shutdown();
  // Unit 1 is the second of two and survives; unit 2 has no place any more.
  ASSERT_EQ(Run(2), "");
  EXPECT_EQ(driver().ReadUnit(1).name, "ATLAS");
}

TEST_F(TavixState, ToolLinesDescribeTheKeptUnits) {
  ASSERT_EQ(Run(2), "");
  pc::Mem().Write16(unit(0) + 0, 0);
  pc::Mem().Write16(unit(0) + 2, 0);
  pc::Mem().Write32(unit(0) + 4, 0x1234);
  pc::Mem().WriteString(unit(0) + 8, "ENCYCLO");
  ws_->Shutdown();
  // From here no workstation exists, so the lines can come only from the description and the state
  // file.
  ws_.reset();

  pc::Description d;
  ASSERT_FALSE(pc::ParseDescription(Description(2), "ws.toml", dir_, d).has_value());
  pc::State state;
  ASSERT_FALSE(pc::ReadState(state_path(), state).has_value());
  const std::vector<std::string> lines =
      pc::tavix::DescribeUnits(d, state.root["tavix"].as_table());
  // The server count of 1 follows from the one server listed, as the description has no
  // configured_servers key. The ID is printed as eight hexadecimal digits.
  const std::vector<std::string> expected = {
      "Tavix driver TAVIXROM: units 2, configured servers 1",
      "  unit 0: server 0 (CDSERV1) drive 0: ENCYCLO (ID 00001234)",
      "  unit 1: unassigned",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(TavixState, MalformedUnitsInTheStateStopTheBoot) {
  struct Case {
    const char* units;
    const char* problem;
  };
  const Case cases[] = {
      {"units = [ { server = \"x\" } ]", "a unit's server must be a whole number"},
      {"units = [ { drive = 0, colour = 1 } ]", "unknown key \"colour\" in a tavix unit"},
      {"units = 3", "units must be a list of units"},
      {"unit = []", "unknown key \"unit\" in [tavix]"},
  };
  for (const Case& c : cases) {
    {
      // The inner block closes the stream, so the text is on disk before Run reads it. Truncating
      // removes the previous case.
      std::ofstream out(state_path(), std::ios::trunc);
      out << "[environment]\nvariables = []\n\n[tavix]\n" << c.units << "\n";
    }
    const std::string error = Run(2);
    // The units line is the fifth: two lines for [environment], a blank one, then [tavix].
    EXPECT_NE(error.find(state_path() + ":5: "), std::string::npos)
        << c.units << "\ngot: " << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << c.units << "\ngot: " << error;
  }
}

}  // namespace
