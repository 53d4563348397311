// DOS programs loaded by EXEC and run as x86 code: .COM and .EXE images,
// their output, return codes, keys, ticks, files and children.
#include <gtest/gtest.h>

#include "platform/bios/rom.h"
#include "platform/dos/memory_blocks.h"
#include "tests/platform_x86/x86_fixture.h"

namespace {

using x86test::X86Test;

TEST_F(X86Test, ComPrintsThroughDosAndWritesVideoMemory) {
  Install({"HELLO.COM"});
  BootWith();
  const pc::Regs r = Exec("C:\\HELLO.COM");
  ASSERT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(out_, "Hello from a DOS program\n");
  // Row trims blanks at the end of the row but not at its start, so the text is compared from
  // column 20, the same cell whose attribute is read next.
  EXPECT_EQ(Row(10).substr(20), "WRITTEN TO B800");
  EXPECT_EQ(pc::ReadScreen().Attr(10, 20), 0x1E);
  EXPECT_EQ(ReturnCode(), 0x0000);
}

// Segment values stored in an .EXE count from its load address, so the first line of output
// depends on the loader having added the real load segment to them.
TEST_F(X86Test, ExeGetsItsSegmentsRelocatedAndItsOwnStack) {
  Install({"RELOC.EXE"});
  BootWith();
  const pc::Regs r = Exec("C:\\RELOC.EXE");
  ASSERT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(out_, "Relocated data segment\nOwn stack\n");
  EXPECT_EQ(ReturnCode(), 0x0003);
}

TEST_F(X86Test, KeysComeThroughInt16WithTheirScanCodes) {
  Install({"KEYS.COM"});
  BootWith("", "aZ{F1}{Enter}{Esc}");
  const pc::Regs r = Exec("C:\\KEYS.COM");
  ASSERT_FALSE(r.carry) << r.ax;
  // A key is shown as its character and scan code: F1 has no character and gives 00:3B, and Enter
  // appears as a dot with 1C. Esc leaves nothing in the row, which holds four keys, and the return
  // code is 4.
  EXPECT_EQ(Row(0), "a:1E Z:2C 00:3B .:1C");
  EXPECT_EQ(ReturnCode(), 4);
}

TEST_F(X86Test, HookedUserTickIsCalledAndTheVectorGivenBack) {
  Install({"TICKS.COM"});
  BootWith();
  const pc::RealPtr before = pc::ReadVector(Mem(), 0x1C);
  const pc::Regs r = Exec("C:\\TICKS.COM");
  ASSERT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(out_, "Ticks counted\n");
  EXPECT_EQ(ReturnCode(), 5);
  EXPECT_EQ(pc::ReadVector(Mem(), 0x1C), before);
}

TEST_F(X86Test, FilesAreWrittenOnTheHardDriveAndReadFromACdDrive) {
  Install({"FILES.COM"});
  dostest::WriteHost(dir_.path() / "disc/README.TXT", "from the disc in E:\r\n");
  // The directory disc is found relative to base_dir, which BootWith sets to dir_, where the file
  // was just written.
  BootWith(
      "[mscdex]\nother = [{ device = \"LOCALCD\", drives = [\"E\"], files = [\"disc\"], "
      "volume = [\"TESTDISC\"] }]\n");
  const pc::Regs r = Exec("C:\\FILES.COM", " E:\\README.TXT");
  ASSERT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(ReturnCode(), 0) << err_;
  EXPECT_EQ(dostest::ReadHost(C() / "OUT.TXT"), "written by a DOS program\r\n");
  EXPECT_EQ(out_, "from the disc in E:\n");
}

TEST_F(X86Test, WritingOnACdDriveIsRefused) {
  Install({"FILES.COM"});
  dostest::WriteHost(dir_.path() / "disc/README.TXT", "x");
  BootWith(
      "[mscdex]\nother = [{ device = \"LOCALCD\", drives = [\"E\"], files = [\"disc\"], "
      "volume = [\"TESTDISC\"] }]\n");
  pc::Regs r;
  r.ax = 0x0E04;  // E: becomes the current drive: OUT.TXT cannot be made there
  // DL counts drives from 0 for A:, so 4 is E:.
  r.dx = 4;
  pc::Int86(0x21, r);
  Exec("C:\\FILES.COM", " E:\\README.TXT");
  // AH of the return code is compared too: a match needs AH 00h, a normal end, with the DOS error
  // in AL.
  EXPECT_EQ(ReturnCode(), pc::dos::kAccessDenied);
}

TEST_F(X86Test, FileErrorsBecomeTheReturnCode) {
  Install({"FILES.COM"});
  BootWith();
  Exec("C:\\FILES.COM", " D:\\MISSING.TXT");
  EXPECT_EQ(ReturnCode(), pc::dos::kFileNotFound);
}

TEST_F(X86Test, ReturnCodeFromTheCommandLine) {
  Install({"RET.COM"});
  BootWith();
  for (const char* tail : {" 0", " 7", " 255"}) {
    Exec("C:\\RET.COM", tail);
    // stoi skips the blank that opens the tail. 255 is the largest code that fits in AL.
    EXPECT_EQ(ReturnCode(), std::stoi(tail)) << tail;
  }
}

TEST_F(X86Test, ProgramStartsAChildAndReadsItsReturnCode) {
  Install({"PARENT.COM", "RET.COM"});
  BootWith();
  const pc::Regs r = Exec("C:\\PARENT.COM");
  ASSERT_FALSE(r.carry) << r.ax;
  EXPECT_EQ(out_, "child returned 42\n");
  // Parent and child end with different codes, 43 and 42, so a result left over from the child
  // would show here.
  EXPECT_EQ(ReturnCode(), 43);
}

TEST_F(X86Test, EveryBlockOfAProgramIsGivenBackAtItsEnd) {
  Install({"PARENT.COM", "RET.COM"});
  BootWith();
  Exec("C:\\RET.COM", " 1");
  // The figure is taken after a first EXEC, at which the host program gives back its own memory;
  // taken earlier, the two could differ with no block lost.
  const uint16_t largest = pc::dos::LargestFreeBlock(Mem());
  Exec("C:\\PARENT.COM");
  EXPECT_EQ(pc::dos::LargestFreeBlock(Mem()), largest);
}

TEST_F(X86Test, IpxIsReachedThroughItsFarEntry) {
  Install({"IPX.COM"});
  BootWith("[netware]\nnode = \"02608C00002A\"\n");
  Exec("C:\\IPX.COM");
  // 2Ah is the last byte of the node address in the description.
  EXPECT_EQ(ReturnCode(), 0x2A);
}

TEST_F(X86Test, LoadErrorsAreDosErrors) {
  // The length is given because the bytes hold a NUL, at which a plain C string would end. Four
  // bytes have the MZ mark but not a whole header.
  dostest::WriteHost(C() / "SHORT.EXE", std::string("MZ\x10\x00", 4));
  // FF01h is one byte more than a 64 KB segment holds after the 256-byte PSP: 10000h - 100h =
  // FF00h.
  dostest::WriteHost(C() / "BIG.COM", std::string(0xFF01, '\x90'));
  BootWith();
  struct Case {
    const char* program;
    uint16_t error;
  };
  const Case cases[] = {
      {"C:\\NONE.COM", pc::dos::kFileNotFound},
      {"Q:\\NONE.COM", pc::dos::kInvalidDrive},
      {"C:\\SHORT.EXE", pc::dos::kBadFormat},
      {"C:\\BIG.COM", pc::dos::kBadFormat},
  };
  for (const Case& c : cases) {
    const pc::Regs r = Exec(c.program);
    EXPECT_TRUE(r.carry) << c.program;
    EXPECT_EQ(r.ax, c.error) << c.program;
  }
}

}  // namespace
