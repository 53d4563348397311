// Drives, current directories, the DOS version, the console functions and
// the command processor.
#include <gtest/gtest.h>

#include <deque>

#include "platform/console.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
namespace fs = std::filesystem;

class DosDirectories : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    fs::create_directories(C() / "Apps/Word");
    fs::create_directories(D() / "data");
    Boot(
        "[dos]\nversion = \"5.00\"\ncurrent_drive = \"D\"\n"
        "[drives]\nC = { path = \"root/c\", directory = 'apps\\word' }\nD = \"root/d\"\n");
  }

  // Function 47h: the current directory of DL, or "!error".
  std::string Cwd(uint8_t dl) {
    const pc::RealPtr buf = pc::TransferBuffer().address + 0x200;
    pc::Regs r;
    r.ax = 0x4700;
    r.dx = dl;
    r.ds = pc::RealSegment(buf);
    r.si = pc::RealOffset(buf);
    r = Call(r);
    if (r.carry) return "!" + std::to_string(r.ax);
    return Mem().ReadString(pc::RealToPhysical(buf), 64);
  }

  uint8_t CurrentDrive() {
    pc::Regs r;
    r.ax = 0x1900;
    return Call(r).al();
  }
};

TEST_F(DosDirectories, VersionAndCurrentDriveComeFromTheDescription) {
  pc::Regs r;
  r.ax = 0x3000;
  r = Call(r);
  EXPECT_EQ(r.al(), 5);
  EXPECT_EQ(r.ah(), 0);
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(Cwd(0), "");
  EXPECT_EQ(Cwd(3), "APPS\\WORD");
  EXPECT_EQ(Cwd(6), "!15");  // F: does not exist
}

TEST_F(DosDirectories, ChangeDirectoryPerDrive) {
  struct Case {
    const char* path;
    uint16_t error;    // 0 for success
    uint8_t drive_dl;  // whose directory to read back (47h DL)
    const char* after;
  };
  const Case cases[] = {
      {"data", 0, 0, "DATA"},    // relative, on the current drive D:
      {"..\\..\\..", 0, 0, ""},  // up to the root and no further
      {"C:..", 0, 3, "APPS"},    // C:'s own directory, D: stays current
      {"c:/apps/word/", 0, 3, "APPS\\WORD"},
      {"C:\\NOWHERE", 3, 3, "APPS\\WORD"},  // fails, nothing changes
      {"Q:\\", 3, 3, "APPS\\WORD"},
      {"\\DATA", 0, 4, "DATA"},
  };
  for (const Case& c : cases) {
    const pc::Regs r = CallWithName(0x3B00, c.path);
    EXPECT_EQ(r.carry, c.error != 0) << c.path;
    if (c.error != 0) {
      EXPECT_EQ(r.ax, c.error) << c.path;
    }
    EXPECT_EQ(Cwd(c.drive_dl), c.after) << c.path;
    EXPECT_EQ(CurrentDrive(), 3) << c.path;
  }
  // Relative names follow the drive's current directory.
  dostest::WriteHost(C() / "Apps/Word/w.txt", "w");
  EXPECT_FALSE(CallWithName(0x3D00, "C:W.TXT").carry);
  EXPECT_EQ(CallWithName(0x3D00, "W.TXT").ax, pc::dos::kFileNotFound);
}

TEST_F(DosDirectories, SelectDrive) {
  pc::Regs r;
  r.ax = 0x0E00;
  r.dx = 2;
  EXPECT_EQ(Call(r).al(), 26);
  EXPECT_EQ(CurrentDrive(), 2);
  r.dx = 7;  // H: does not exist: the current drive stays
  Call(r);
  EXPECT_EQ(CurrentDrive(), 2);
}

// A console that records what DOS asks of it.
class RecordingConsole : public pc::Console {
 public:
  std::deque<uint8_t> keys;
  int ready_calls = 0;
  bool to_screen = false;
  uint8_t ReadKeyByte() override {
    const uint8_t k = keys.front();
    keys.pop_front();
    return k;
  }
  bool KeyByteReady() override {
    ++ready_calls;
    return !keys.empty();
  }
  void Flush() override {}
  void Bell() override {}
  bool StdoutToScreen() const override { return to_screen; }
  void Restore() override {}
};

class DosConsole : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    Boot();
    previous_ = pc::CurrentConsole();
    pc::SetCurrentConsole(&console_);
  }
  void TearDown() override { pc::SetCurrentConsole(previous_); }

  uint8_t Cell(int row, int col, int plane = 0) {
    return Mem().Read8(
        pc::PhysicalMake(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + plane)));
  }

  RecordingConsole console_;
  pc::Console* previous_ = nullptr;
};

TEST_F(DosConsole, KeysAreReadWithoutEchoAndPolled) {
  console_.keys = {'a', 0, 0x48};
  const uint16_t cursor = Mem().RealRead16(0x0040, 0x0050);
  pc::Regs r;
  r.ax = 0x0B00;
  EXPECT_EQ(Call(r).al(), 0xFF);
  r.ax = 0x0700;
  EXPECT_EQ(Call(r).al(), 'a');
  r.ax = 0x0700;
  EXPECT_EQ(Call(r).al(), 0);
  r.ax = 0x0700;
  EXPECT_EQ(Call(r).al(), 0x48);
  r.ax = 0x0B00;
  EXPECT_EQ(Call(r).al(), 0x00);
  EXPECT_EQ(console_.ready_calls, 2);
  EXPECT_NE(Cell(0, 0), 'a') << "07h does not echo";
  EXPECT_EQ(Mem().RealRead16(0x0040, 0x0050), cursor) << "07h does not echo";
}

TEST_F(DosConsole, StandardOutputOnTheScreenAndClsClearsIt) {
  console_.to_screen = true;
  EXPECT_EQ(WriteHandle(1, "AB\r\nC").ax, 5);
  EXPECT_EQ(Cell(0, 0), 'A');
  EXPECT_EQ(Cell(0, 1), 'B');
  EXPECT_EQ(Cell(1, 0), 'C');
  // Function 02h writes at the cursor.
  pc::Regs r;
  r.ax = 0x0200;
  r.dx = 'D';
  Call(r);
  EXPECT_EQ(Cell(1, 1), 'D');

  // Colour the screen, then run "cls" through the command processor as
  // the C runtime's system() does (EXEC of COMMAND.COM /C).
  for (int i = 0; i < 80 * 25; ++i) {
    Mem().Write8(pc::PhysicalMake(0xB800, static_cast<uint16_t>(i * 2)), 'x');
    Mem().Write8(pc::PhysicalMake(0xB800, static_cast<uint16_t>(i * 2 + 1)), 0x1F);
  }
  EXPECT_EQ(ws_->dos().RunCommand("  CLS  "), 0);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(Cell(row, col), ' ') << row << "," << col;
      ASSERT_EQ(Cell(row, col, 1), 0x07) << row << "," << col;
    }
  }
  EXPECT_EQ(Mem().RealRead16(0x0040, 0x0050), 0) << "cursor home";
}

}  // namespace
