// DOS character functions 03h-05h: the auxiliary device and the printer,
// as the description's [devices] keep them.
#include <gtest/gtest.h>

#include "tests/platform_dos/dos_fixture.h"

namespace {

class CharacterIo : public dostest::DosTest {
 protected:
  void Out(uint8_t function, const std::string& text) {
    for (char c : text) {
      pc::Regs r;
      r.ax = static_cast<uint16_t>(function << 8);
      r.dx = static_cast<uint8_t>(c);
      r = Call(r);
      EXPECT_FALSE(r.carry);
    }
  }
};

TEST_F(CharacterIo, PrinterAndAuxiliaryOutputReachTheirFiles) {
  Boot(dostest::StandardDescription() + "[devices]\nPRN = \"printer.txt\"\nAUX = \"aux.txt\"\n");
  Out(0x05, "print\r\n");
  Out(0x04, "aux");
  EXPECT_EQ(dostest::ReadHost(dir_.path() / "printer.txt"), "print\r\n");
  EXPECT_EQ(dostest::ReadHost(dir_.path() / "aux.txt"), "aux");
}

TEST_F(CharacterIo, AuxiliaryInputWithNothingToReadGivesCtrlZ) {
  Boot();
  pc::Regs r;
  r.ax = 0x0300;
  r = Call(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.al(), 0x1A);
  // Without a file the printer takes the bytes and drops them.
  Out(0x05, "x");
}

}  // namespace
