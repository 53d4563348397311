// What ends or interrupts a DOS program: Ctrl-C with and without a
// handler of its own, the refusal to stay resident, functions the
// workstation lacks, graphics modes, and the end key for a hung program.
#include <gtest/gtest.h>

#include <deque>

#include "platform/bios/rom.h"
#include "platform/console.h"
#include "platform/cpu/x86.h"
#include "platform/dos/memory_blocks.h"
#include "tests/platform_x86/x86_fixture.h"

namespace {

using x86test::X86Test;

TEST_F(X86Test, CtrlCRunsTheProgramsHandlerAndTheCallIsMadeAgain) {
  Install({"BREAK.COM"});
  BootWith("", "a{Ctrl-C}b{Ctrl-C}x");
  Exec("C:\\BREAK.COM", " h");
  EXPECT_EQ(ReturnCode(), 0x0002);
  EXPECT_EQ(Row(0), "^C");
  EXPECT_EQ(Row(1), "^C");
}

TEST_F(X86Test, CtrlBreakInTheKeysIsReadAsCtrlC) {
  // Ctrl-Break leaves the key word 0000h, written {#256} in a key script.
  Install({"BREAK.COM"});
  BootWith("", "a{#256}x");
  Exec("C:\\BREAK.COM", " h");
  EXPECT_EQ(ReturnCode(), 0x0001);
}

TEST_F(X86Test, CtrlCWithoutAHandlerEndsTheProgram) {
  Install({"BREAK.COM"});
  BootWith("", "a{Ctrl-C}x");
  const pc::RealPtr vector = pc::ReadVector(Mem(), 0x23);
  const pc::Regs r = Exec("C:\\BREAK.COM");
  EXPECT_FALSE(r.carry);
  // Ended by Ctrl-C: AH 01h.
  EXPECT_EQ(ReturnCode(), 0x0100);
  EXPECT_EQ(pc::ReadVector(Mem(), 0x23), vector);
}

TEST_F(X86Test, CtrlCReadByTheCommandProcessorIsNotTheProgramsCtrlC) {
  // The program runs PAUSE through COMMAND.COM; the command processor's
  // own key read is the workstation's, not the x86 program's call.
  Install({"SHELL.COM"});
  BootWith("", "{Ctrl-C}");
  Exec("C:\\SHELL.COM");
  EXPECT_EQ(ReturnCode(), 0x0007);
  EXPECT_EQ(out_.find("Press any key"), out_.rfind("Press any key")) << out_;
}

TEST_F(X86Test, TheProgramsOwnCtrlCVectorIsGivenBackAtItsEnd) {
  Install({"BREAK.COM"});
  BootWith("", "x");
  const pc::RealPtr vector = pc::ReadVector(Mem(), 0x23);
  Exec("C:\\BREAK.COM", " h");
  EXPECT_EQ(pc::ReadVector(Mem(), 0x23), vector);
}

TEST_F(X86Test, StayingResidentIsRefusedWithAMessage) {
  Install({"TSR.COM", "RET.COM"});
  BootWith();
  Exec("C:\\RET.COM");  // the host program gives back its memory first
  struct Case {
    const char* tail;
    const char* how;
    uint16_t code;
  };
  const Case cases[] = {{"", "int 21h function 31h", 6}, {" 27", "int 27h", 0}};
  for (const Case& c : cases) {
    const uint16_t free_before = pc::dos::LargestFreeBlock(Mem());
    Exec("C:\\TSR.COM", c.tail);
    EXPECT_EQ(ReturnCode(), c.code) << c.how;
    EXPECT_NE(
        err_.find(std::string("does not keep programs resident (") + c.how + "): TSR was ended"),
        std::string::npos)
        << err_;
    // Nothing of it stays in memory.
    EXPECT_EQ(pc::dos::LargestFreeBlock(Mem()), free_before) << c.how;
  }
}

TEST_F(X86Test, MissingFunctionsAnswerAsDosAndAreListedOnceAtTheEnd) {
  Install({"UNKNOWN.COM"});
  BootWith();
  Exec("C:\\UNKNOWN.COM");
  EXPECT_EQ(ReturnCode(), 0);
  EXPECT_EQ(err_,
            "workstation: C:\\UNKNOWN.COM called DOS functions that the workstation does not "
            "provide (int 21h AH = 6Dh, 6Eh); they returned AL = 0\n");
}

TEST_F(X86Test, GraphicsModeShowsOneLineAndTheTextScreenComesBack) {
  BootWith();
  pc::Regs r;
  r.ax = 0x0013;
  pc::Int86(0x10, r);
  EXPECT_EQ(Row(12).substr(Row(12).find_first_not_of(' ')),
            "The program is in graphics mode 13h, which is not shown here.");
  r.ax = 0x0003;
  pc::Int86(0x10, r);
  EXPECT_EQ(Row(12), "");

  // A program that ends in a graphics mode leaves the text screen back.
  Install({"GFX.COM"});
  Exec("C:\\GFX.COM");
  EXPECT_EQ(ReturnCode(), 0);
  EXPECT_EQ(Mem().RealRead8(0x40, 0x49), 0x03);
  EXPECT_EQ(Mem().Read8(0xA0000), 0x0F);
}

// A console whose keyboard has the end key waiting once the program has
// run a while.
class EndKeyConsole : public pc::Console {
 public:
  uint8_t ReadKeyByte() override { return 0; }
  bool KeyByteReady() override { return false; }
  void Flush() override { ++flushes; }
  void Bell() override {}
  bool StdoutToScreen() const override { return false; }
  void Restore() override {}
  bool TakeKeyByteNow(uint8_t& byte) override {
    if (flushes < 3) return false;
    byte = pc::kEndProgramKey;
    return true;
  }
  int flushes = 0;
};

// A keyboard on which Ctrl-Break is pressed while the program computes.
class BreakKeyConsole : public EndKeyConsole {
 public:
  bool TakeKeyByteNow(uint8_t& byte) override {
    if (flushes < 2 || sent >= 2) return false;
    ++sent;
    byte = 0;
    return true;
  }
  int sent = 0;
};

TEST_F(X86Test, CtrlBreakCallsInt1BAtOnceAndLeavesItsKey) {
  Install({"CBRK.COM"});
  BootWith();
  BreakKeyConsole keys;
  pc::Console* previous = pc::CurrentConsole();
  pc::SetCurrentConsole(&keys);
  const pc::RealPtr vector = pc::ReadVector(Mem(), 0x1B);
  Exec("C:\\CBRK.COM");
  pc::SetCurrentConsole(previous);
  EXPECT_EQ(ReturnCode(), 1);
  EXPECT_EQ(pc::ReadVector(Mem(), 0x1B), vector);
}

TEST_F(X86Test, EndKeyEndsAHungProgram) {
  Install({"HANG.COM"});
  BootWith();
  EndKeyConsole keys;
  pc::Console* previous = pc::CurrentConsole();
  pc::SetCurrentConsole(&keys);
  const pc::Regs r = Exec("C:\\HANG.COM");
  pc::SetCurrentConsole(previous);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(ReturnCode(), 0x0100);
  EXPECT_EQ(Row(0).substr(0, 4), "HUNG");
  // The screen was kept up to date while it ran.
  EXPECT_GE(keys.flushes, 3);
}

}  // namespace

namespace {

// The end key also ends a program that is waiting for a key, and never
// reaches it: KEYS.COM shows what it reads until Esc.
TEST_F(X86Test, EndKeyEndsAProgramWaitingForAKey) {
  Install({"KEYS.COM"});
  BootWith("", "a{Ctrl-\\}b{Esc}");
  const pc::Regs r = Exec("C:\\KEYS.COM");
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(ReturnCode(), 0x0100);
  EXPECT_EQ(Row(0), "a:1E");
}

}  // namespace

namespace {

// A bound on the time x86 code may run ends a program that never stops as
// the end key would, and every later one at once until it is taken away.
TEST_F(X86Test, SliceBudgetEndsAProgramThatNeverStops) {
  Install({"HANG.COM"});
  BootWith();
  pc::SetX86SliceBudget(3);
  Exec("C:\\HANG.COM");
  EXPECT_EQ(ReturnCode(), 0x0100);
  Exec("C:\\HANG.COM");
  EXPECT_EQ(ReturnCode(), 0x0100);
  pc::SetX86SliceBudget(0);
}

}  // namespace
