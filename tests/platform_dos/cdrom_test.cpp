// CD-ROM drives as DOS drives: each MSCDEX letter of a Tavix unit shows the
// disc the unit reaches at that moment (a host directory, an ISO 9660 image
// the test makes, or an empty disc), read-only, not ready without a disc;
// other CD-ROM drivers' letters show the discs the description gives them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/structures.h"
#include "platform/tavix/tavix.h"
#include "platform/workstation/description.h"
#include "tests/platform_dos/dos_fixture.h"
#include "tests/support/shell.h"

namespace {

using dostest::DosTest;
using dostest::WriteHost;
namespace fs = std::filesystem;
using pc::dos::FindLayout;

// Units 0 to 3 get F: to I:; the server's drives hold a disc of host files,
// an image, a disc with neither (empty), and nothing.
std::string CdDescription(const std::string& extra = "") {
  return R"([drives]
C = "root/c"

[tavix]
units = 4

[[tavix.server]]
name = "TAVIX1"
drives = [
  { volume = "ENCYC_94", id = 0x00E94A, files = "discs/encyc94" },
  { id = 0x1A2B3C, image = "discs/atlas.iso" },
  { volume = "BLANK_DISC_2000", id = 5 },
  {},
]

[mscdex]
tavix_drives = ["F", "G", "H", "I"]
other = [ { device = "LOCALCD", drives = ["E", "J"], files = ["discs/local", ""], volume = ["LOCAL", ""] } ]
)" + extra;
}

class CdDrives : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    const fs::path discs = dir_.path() / "discs";
    WriteHost(discs / "encyc94/README.TXT", "Encyclopedia 1994");
    WriteHost(discs / "encyc94/Encyc/Intro.txt", "A is for aardvark.\r\n");
    WriteHost(discs / "local/SETUP.EXE", "MZ");
    WriteHost(dir_.path() / "atlas/INDEX.TXT", "index of maps");
    WriteHost(dir_.path() / "atlas/MAPS/WORLD.TXT", std::string(5000, 'w') + "END");
    // The test makes its image with Debian's xorriso; the volume name comes
    // from the image.
    const std::string made = testing_ws::ShellOutput(
        "xorriso -as mkisofs -quiet -V ATLAS_95 -o " +
        testing_ws::ShellQuote((discs / "atlas.iso").string()) + " " +
        testing_ws::ShellQuote((dir_.path() / "atlas").string()) + " 2>&1 && echo made");
    ASSERT_NE(made.find("made"), std::string::npos) << made;
    Boot(CdDescription());
  }

  pc::tavix::Driver& Driver() { return *pc::tavix::DriverOf(ws_->machine()); }

  // Points a unit at a drive of the server, as the programs write the unit
  // table; drive -1 leaves the unit unassigned.
  void Assign(uint16_t unit, int drive) {
    pc::tavix::Unit u;
    if (drive >= 0) {
      u.server = 0;
      u.drive = static_cast<uint16_t>(drive);
      u.id = 0;
    }
    Driver().WriteUnit(unit, u);
  }

  // Every name a search finds, or "!error".
  std::vector<std::string> Find(const std::string& pattern, uint16_t attributes) {
    pc::Regs r = CallWithName(0x4E00, pattern, attributes);
    if (r.carry) return {"!" + std::to_string(r.ax)};
    std::vector<std::string> names;
    const pc::RealPtr dta = ws_->dos().dta();
    for (;;) {
      pc::dos::FindView v(Mem(), dta);
      std::string name = Mem().ReadString(pc::RealToPhysical(dta + FindLayout::Name::kOffset), 13);
      if (v.Get<FindLayout::Attributes>() & pc::dos::kAttrReadOnly) name += " (r)";
      names.push_back(name);
      pc::Regs next;
      next.ax = 0x4F00;
      if (Call(next).carry) return names;
    }
  }

  std::string ReadAll(const std::string& name) {
    const pc::Regs o = CallWithName(0x3D00, name);
    if (o.carry) return "!" + std::to_string(o.ax);
    std::string s = ReadHandle(o.ax, 60000);
    pc::Regs c;
    c.ax = 0x3E00;
    c.bx = o.ax;
    Call(c);
    return s;
  }

  std::string Cwd(uint8_t dl) {
    const pc::RealPtr buf = pc::TransferBuffer().address + 0x200;
    pc::Regs r;
    r.ax = 0x4700;
    r.dx = dl;
    r.ds = pc::RealSegment(buf);
    r.si = pc::RealOffset(buf);
    r = Call(r);
    return r.carry ? "!" + std::to_string(r.ax) : Mem().ReadString(pc::RealToPhysical(buf), 64);
  }

  using Names = std::vector<std::string>;
};

TEST_F(CdDrives, FindFirstShowsTheDiscOfEachUnit) {
  Assign(0, 0);
  Assign(1, 1);
  Assign(2, 2);
  Assign(3, 3);
  struct Case {
    const char* pattern;
    uint16_t attributes;
    Names expected;
  };
  const Case cases[] = {
      {"F:\\*.*", 0x10, {"ENCYC", "README.TXT (r)"}},
      {"F:*.TXT", 0, {"README.TXT (r)"}},
      {"F:\\ENCYC\\*.*", 0, {"INTRO.TXT (r)"}},
      {"F:\\*.*", 0x08, {"ENCYC_94"}},  // the volume label is the volume name
      {"F:\\*.*", 0x18, {"ENCYC_94", "ENCYC", "README.TXT (r)"}},
      {"G:\\*.*", 0x10, {"INDEX.TXT (r)", "MAPS"}},  // the image's files
      {"G:\\MAPS\\W*.*", 0, {"WORLD.TXT (r)"}},
      {"G:\\*.*", 0x08, {"ATLAS_95"}},  // named by the image
      {"H:\\*.*", 0x10, {"!2"}},        // an empty disc
      {"H:\\*.*", 0x08, {"BLANK_DI.SC_"}},
      {"I:\\*.*", 0, {"!21"}},            // no disc in the server's drive: not ready
      {"E:\\*.*", 0, {"SETUP.EXE (r)"}},  // another driver's drive
      {"E:\\*.*", 0x08, {"LOCAL"}},
      {"J:\\*.*", 0x18, {"!2"}},  // its second drive: an empty disc without a name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.pattern, c.attributes), c.expected) << c.pattern;
  }
}

TEST_F(CdDrives, FilesAreReadThroughTheDriveLetter) {
  Assign(0, 0);
  Assign(1, 1);
  EXPECT_EQ(ReadAll("F:\\ENCYC\\INTRO.TXT"), "A is for aardvark.\r\n");
  EXPECT_EQ(ReadAll("f:/readme.txt"), "Encyclopedia 1994");
  EXPECT_EQ(ReadAll("G:\\INDEX.TXT"), "index of maps");
  EXPECT_EQ(ReadAll("G:\\MAPS\\WORLD.TXT"), std::string(5000, 'w') + "END");
  EXPECT_EQ(ReadAll("G:\\MAPS\\NONE.TXT"), "!2");
  EXPECT_EQ(ReadAll("G:\\NODIR\\WORLD.TXT"), "!3");
  EXPECT_EQ(ReadAll("E:\\SETUP.EXE"), "MZ");

  // Seeking inside a file of the image, and reading past its end.
  const pc::Regs o = CallWithName(0x3D00, "G:\\MAPS\\WORLD.TXT");
  ASSERT_FALSE(o.carry);
  pc::Regs seek;
  seek.ax = 0x4202;  // from the end
  seek.bx = o.ax;
  seek.cx = 0xFFFF;
  seek.dx = static_cast<uint16_t>(-5);
  seek = Call(seek);
  ASSERT_FALSE(seek.carry);
  EXPECT_EQ(seek.ax, 4998);
  EXPECT_EQ(ReadHandle(o.ax, 100), "wwEND");
  EXPECT_EQ(ReadHandle(o.ax, 100), "");

  // The current directory of a CD drive, and the drive made current.
  ASSERT_FALSE(CallWithName(0x3B00, "G:\\MAPS").carry);
  EXPECT_EQ(Cwd(7), "MAPS");
  EXPECT_EQ(ReadAll("G:WORLD.TXT").size(), 5003u);
}

TEST_F(CdDrives, ACutImageGivesWhatIsThereAndThenTheEnd) {
  // Cut the image 100 bytes into WORLD.TXT's data.
  const fs::path image = dir_.path() / "discs/atlas.iso";
  const std::string bytes = dostest::ReadHost(image);
  const size_t at = bytes.find(std::string(5000, 'w'));
  ASSERT_NE(at, std::string::npos);
  fs::resize_file(image, at + 100);
  Assign(1, 1);
  const pc::Regs o = CallWithName(0x3D00, "G:\\MAPS\\WORLD.TXT");
  ASSERT_FALSE(o.carry);
  std::string got;
  for (int i = 0; i < 10; ++i) {
    const std::string part = ReadHandle(o.ax, 64);
    ASSERT_EQ(part.find('!'), std::string::npos) << part;
    if (part.empty()) break;
    got += part;
  }
  EXPECT_EQ(got, std::string(100, 'w'));
  EXPECT_EQ(ReadHandle(o.ax, 64), "");
}

TEST_F(CdDrives, DiscsAreReadOnly) {
  Assign(0, 0);
  Assign(1, 1);
  Assign(2, 2);
  for (const char* drive : {"F:", "G:", "H:", "E:"}) {
    const std::string d = drive;
    const std::string existing = d == "F:"   ? "F:\\README.TXT"
                                 : d == "G:" ? "G:\\INDEX.TXT"
                                 : d == "E:" ? "E:\\SETUP.EXE"
                                             : "";
    SCOPED_TRACE(d);
    EXPECT_EQ(CallWithName(0x3C00, d + "\\NEW.TXT").ax, 5);  // create
    EXPECT_EQ(CallWithName(0x5B00, d + "\\NEW.TXT").ax, 5);  // create new
    if (existing.empty()) continue;
    for (uint16_t mode : {uint16_t{0x3D01}, uint16_t{0x3D02}, uint16_t{0x3D12}}) {
      const pc::Regs r = CallWithName(mode, existing);
      EXPECT_TRUE(r.carry);
      EXPECT_EQ(r.ax, 5) << std::hex << mode;
    }
    EXPECT_EQ(CallWithName(0x3C00, existing).ax, 5);  // truncate
    EXPECT_EQ(CallWithName(0x4100, existing).ax, 5);  // delete
    EXPECT_EQ(CallWithName(0x4301, existing, 0).ax, 5);
    const pc::Regs attributes = CallWithName(0x4300, existing);
    EXPECT_FALSE(attributes.carry);
    EXPECT_EQ(attributes.cx & 0x01, 0x01);  // read-only
    pc::Regs ren;
    const pc::RealPtr from = Put(existing);
    const pc::RealPtr to = Put(d + "\\OTHER.TXT", 0x9000);
    ren.ax = 0x5600;
    ren.ds = pc::RealSegment(from);
    ren.dx = pc::RealOffset(from);
    ren.es = pc::RealSegment(to);
    ren.di = pc::RealOffset(to);
    EXPECT_EQ(Call(ren).ax, 5);
    // A handle opened for reading cannot write.
    const pc::Regs o = CallWithName(0x3D00, existing);
    ASSERT_FALSE(o.carry);
    EXPECT_EQ(WriteHandle(o.ax, "x").ax, 5);
  }
  // Writing a file that is not there is still "file not found" to open.
  EXPECT_EQ(CallWithName(0x3D01, "F:\\NONE.TXT").ax, 2);
  // Nothing reached the host.
  EXPECT_FALSE(fs::exists(dir_.path() / "discs/encyc94/NEW.TXT"));
  EXPECT_TRUE(fs::exists(dir_.path() / "discs/encyc94/README.TXT"));
  // Free space: the disc's size, none free.
  pc::Regs space;
  space.ax = 0x3600;
  space.dx = 7;  // G:
  space = Call(space);
  EXPECT_EQ(space.bx, 0);
  EXPECT_EQ(static_cast<uint64_t>(space.ax) * space.cx * space.dx,
            fs::file_size(dir_.path() / "discs/atlas.iso") / 512 * 512);
}

TEST_F(CdDrives, AUnitWithoutADiscIsNotReady) {
  // Unit 0 unassigned, unit 3 at an empty server drive, and unit 1 on a
  // server that stops answering.
  Assign(3, 3);
  Assign(1, 1);
  Driver().SetServerAnswers(0, false);
  for (const char* drive : {"F:", "I:", "G:"}) {
    const std::string d = drive;
    SCOPED_TRACE(d);
    struct Call21 {
      uint16_t ax;
      std::string name;
      uint16_t cx;
    };
    const Call21 calls[] = {
        {0x3D00, d + "\\README.TXT", 0}, {0x3C00, d + "\\NEW.TXT", 0},
        {0x4100, d + "\\README.TXT", 0}, {0x4300, d + "\\README.TXT", 0},
        {0x3B00, d + "\\ENCYC", 0},      {0x3B00, d + "\\", 0},
        {0x4E00, d + "\\*.*", 0x3F},
    };
    for (const Call21& c : calls) {
      const pc::Regs r = CallWithName(c.ax, c.name, c.cx);
      EXPECT_TRUE(r.carry) << std::hex << c.ax << " " << c.name;
      EXPECT_EQ(r.ax, 0x15) << std::hex << c.ax << " " << c.name;
    }
    pc::Regs space;
    space.ax = 0x3600;
    space.dx = static_cast<uint16_t>(d[0] - 'A' + 1);
    EXPECT_EQ(Call(space).ax, 0xFFFF);
  }
  // No critical-error prompt: nothing was written to the screen.
  std::string screen;
  for (uint32_t i = 0; i < 80 * 25; ++i) {
    const auto c = static_cast<char>(Mem().Read8(0xB8000 + 2 * i));
    screen.push_back(c == '\0' ? ' ' : c);
  }
  EXPECT_EQ(screen.find_first_not_of(' '), std::string::npos) << screen;
}

TEST_F(CdDrives, AMountShowsAtOnceAndADiscChangeGoesBackToTheRoot) {
  EXPECT_EQ(Find("F:\\*.*", 0), Names{"!21"});
  Assign(0, 0);
  EXPECT_EQ(Find("F:\\*.*", 0x08), Names{"ENCYC_94"});
  ASSERT_FALSE(CallWithName(0x3B00, "F:\\ENCYC").carry);
  EXPECT_EQ(Cwd(6), "ENCYC");
  EXPECT_EQ(ReadAll("F:INTRO.TXT"), "A is for aardvark.\r\n");
  // Another disc in the same unit: its files, from its root.
  Assign(0, 1);
  EXPECT_EQ(Cwd(6), "");
  EXPECT_EQ(Find("F:*.*", 0x18), (Names{"ATLAS_95", "INDEX.TXT (r)", "MAPS"}));
  // The disc taken out of the server's drive.
  Driver().SetDisc(0, 1, std::nullopt);
  EXPECT_EQ(ReadAll("F:\\INDEX.TXT"), "!21");
}

TEST_F(CdDrives, HostpathNamesFilesOnCdDrivesAsTheStateLeftThem) {
  const fs::path file = dir_.path() / "ws.toml";
  WriteHost(file, CdDescription());
  {
    ws_.reset();
    pc::BootConfig config;
    config.description_path = file.string();
    config.console.headless = true;
    std::string error;
    ws_ = pc::Workstation::TryBoot(config, error);
    ASSERT_NE(ws_, nullptr) << error;
    Assign(0, 0);
    Assign(1, 1);
    ws_.reset();  // the state keeps the units
  }
  const fs::path state = dir_.path() / "ws.state.toml";
  ASSERT_TRUE(fs::exists(state));
  const std::string before = dostest::ReadHost(state);
  const auto hostpath = [&](const std::string& dos_path) {
    return testing_ws::ShellOutput(std::string(APPMGR_BUILD_DIR) + "/tools/workstation --file " +
                                   testing_ws::ShellQuote(file.string()) + " hostpath " +
                                   testing_ws::ShellQuote(dos_path) + " 2>&1; echo \"status $?\"");
  };
  const std::string discs = fs::canonical(dir_.path() / "discs").string();
  EXPECT_EQ(hostpath("F:\\ENCYC\\INTRO.TXT"), discs + "/encyc94/Encyc/Intro.txt\nstatus 0\n");
  EXPECT_EQ(hostpath("G:\\MAPS\\WORLD.TXT"),
            (dir_.path() / "discs/atlas.iso").string() + ":/MAPS/WORLD.TXT\nstatus 0\n");
  EXPECT_EQ(hostpath("E:SETUP.EXE"), discs + "/local/SETUP.EXE\nstatus 0\n");
  EXPECT_EQ(hostpath("H:\\README.TXT"),
            "workstation: H:\\README.TXT is not a file on this workstation\nstatus 1\n");
  EXPECT_EQ(hostpath("G:\\NONE.TXT"),
            "workstation: G:\\NONE.TXT is not a file on this workstation\nstatus 1\n");
  EXPECT_EQ(hostpath("F:\\NONE.TXT"),
            "workstation: F:\\NONE.TXT is not a file on this workstation\nstatus 1\n");
  EXPECT_EQ(dostest::ReadHost(state), before) << "hostpath leaves the state as it was";
}

class CdDescriptions : public DosTest {
 protected:
  // The problem a description gives, or "" when it boots.
  std::string Problem(const std::string& text) {
    pc::RegisterDeviceSections();
    pc::Description d;
    const auto p = pc::ParseDescription(text, "ws.toml", dir_.path().string(), d);
    return p ? p->ToString() : "";
  }
};

TEST_F(CdDescriptions, BadDiscsAndLettersAreRefusedWithTheFileAndLine) {
  WriteHost(dir_.path() / "discs/not.iso", std::string(70000, 'x'));
  fs::create_directories(dir_.path() / "discs/e");
  const std::string server = "[tavix]\n[[tavix.server]]\nname = \"T\"\n";
  struct Case {
    std::string text;
    std::string problem;
  };
  const Case cases[] = {
      {server + "drives = [ { files = \"discs/none\" } ]\n",
       "ws.toml:4: the disc's files \"" + (dir_.path() / "discs/none").string() +
           "\" are not a host directory"},
      {server + "drives = [ { image = \"discs/not.iso\" } ]\n",
       "ws.toml:4: the image \"" + (dir_.path() / "discs/not.iso").string() +
           "\" is not an ISO 9660 image"},
      {server + "drives = [ { image = \"discs/e\" } ]\n", "ws.toml:4: the image \"" +
                                                              (dir_.path() / "discs/e").string() +
                                                              "\" does not exist or is not a file"},
      {server + "drives = [ { files = \"discs/e\", image = \"discs/not.iso\" } ]\n",
       "ws.toml:4: the image \"" + (dir_.path() / "discs/not.iso").string() +
           "\" is not an ISO 9660 image"},
      {"[mscdex]\nother = [ { device = \"X\", drives = [\"E\", \"F\"], files = [\"discs/e\"] } ]\n",
       "ws.toml:2: files must have one entry per drive letter (2)"},
      {"[mscdex]\nother = [ { device = \"X\", drives = [\"E\"], files = [1] } ]\n",
       "ws.toml:2: files entries must be strings"},
      {"[drives]\nC = \".\"\nF = \".\"\n[mscdex]\ntavix_drives = [\"E\",\n  \"F\"]\n",
       "ws.toml:6: drive F: is a hard drive of [drives] and a CD-ROM drive of [mscdex]"},
      {"[mscdex]\ntavix_drives = [\"F\", \"G\"]\n[netware]\nlocal_drives = 6\n",
       "ws.toml:4: local_drives = 6 leaves out drive G:, a CD-ROM drive of [mscdex]; it must "
       "be at least 7"},
      {"[drives]\nC = \".\"\nH = \".\"\n[netware]\nlocal_drives = 5\n",
       "ws.toml:5: local_drives = 5 leaves out drive H:, a hard drive; it must be at least 8"},
      {"[netware]\nlocal_drives = 3\n[mscdex]\ntavix_drives = [\"C\"]\n",
       "ws.toml:4: drive C: is a hard drive of [drives] and a CD-ROM drive of [mscdex]"},
      {"[mscdex]\ntavix_drives = [\"F\", \"G\"]\n[netware]\nlocal_drives = 7\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Problem(c.text), c.problem) << c.text;
}

TEST_F(CdDescriptions, LocalDrivesCoverTheHardDrivesAndTheCdromLetters) {
  struct Case {
    std::string text;
    int local_drives;  // what DBh reports
  };
  fs::create_directories(dir_.path() / "g");
  const Case cases[] = {
      {"[netware]\n", 5},  // C: alone: A: to E:, as DOS's default
      {"[mscdex]\ntavix_drives = [\"F\", \"G\", \"H\"]\n[netware]\n", 8},
      {"[drives]\nC = \".\"\nG = \"g\"\n[mscdex]\ntavix_drives = [\"F\"]\n[netware]\n", 7},
      {"[mscdex]\npresent = false\ntavix_drives = [\"M\"]\n[netware]\n", 5},
      {"[mscdex]\nother = [ { device = \"X\", drives = [\"K\"] } ]\n[netware]\n", 11},
  };
  for (const Case& c : cases) {
    Boot(c.text);
    pc::Regs r;
    r.ax = 0xDB00;
    EXPECT_EQ(Call(r).al(), c.local_drives) << c.text;
  }
}

}  // namespace
