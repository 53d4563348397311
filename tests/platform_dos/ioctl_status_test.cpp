// IOCTL subfunctions programs ask before they read or write: device
// information set (01h), input and output status (06h, 07h), removable
// and remote drives (08h, 09h).
#include <gtest/gtest.h>

#include "tests/platform_dos/dos_fixture.h"

namespace {

class IoctlStatus : public dostest::DosTest {};

TEST_F(IoctlStatus, AnswersAsDos) {
  Boot();
  struct Case {
    uint16_t ax, bx;
    bool carry;
    uint16_t result;  // AX on error; AL (or AX for 08h) otherwise
  };
  const Case cases[] = {
      {0x4401, 1, false, 0x4401},                   // standard output: taken
      {0x4401, 19, true, pc::dos::kInvalidHandle},  // no such handle
      {0x4407, 1, false, 0xFF},                     // output always ready
      {0x4407, 19, true, pc::dos::kInvalidHandle},
      {0x4408, 3, false, 1},                      // C: is fixed
      {0x4408, 0, false, 1},                      // the current drive, C:
      {0x4408, 1, true, pc::dos::kInvalidDrive},  // no A: here
      {0x4409, 4, false, 0x4409},                 // D: is local
      {0x4409, 26, true, pc::dos::kInvalidDrive},
  };
  for (const Case& c : cases) {
    pc::Regs r;
    r.ax = c.ax;
    r.bx = c.bx;
    r.dx = 0xFFFF;
    r = Call(r);
    EXPECT_EQ(r.carry, c.carry) << std::hex << c.ax << " " << c.bx;
    if (c.carry || c.ax == 0x4408 || c.ax == 0x4401 || c.ax == 0x4409) {
      EXPECT_EQ(r.ax, c.result) << std::hex << c.ax << " " << c.bx;
    } else {
      EXPECT_EQ(r.al(), c.result) << std::hex << c.ax << " " << c.bx;
    }
    if (c.ax == 0x4409 && !c.carry) {
      EXPECT_EQ(r.dx & 0x1000, 0);
    }
  }
}

TEST_F(IoctlStatus, InputStatusOfAFileIsReady) {
  dostest::WriteHost(C() / "A.TXT", "x");
  Boot();
  pc::Regs r = CallWithName(0x3D00, "C:\\A.TXT");
  ASSERT_FALSE(r.carry);
  pc::Regs s;
  s.ax = 0x4406;
  s.bx = r.ax;
  s = Call(s);
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(s.al(), 0xFF);
}

}  // namespace
