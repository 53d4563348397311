// Conventional memory as a DOS program sees it: PSPs, memory control
// blocks, environment blocks, the transfer buffer and the static area.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dos/conventional.h"
#include "platform/dos/structures.h"
#include "platform/workstation/state.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using dostest::DosTest;
namespace fs = std::filesystem;

class DosMemory : public DosTest {
 protected:
  uint16_t Psp() {
    pc::Regs r;
    r.ax = 0x6200;
    return Call(r).bx;
  }
  uint16_t W(uint16_t seg, uint16_t off) { return Mem().RealRead16(seg, off); }
  uint8_t B(uint16_t seg, uint16_t off) { return Mem().RealRead8(seg, off); }
  // The bytes of a block: 16 times the paragraph count at offset 3 of its MCB.
  size_t BlockSize(uint16_t seg) { return 16u * W(static_cast<uint16_t>(seg - 1), 3); }
  std::string Bytes(uint16_t seg, uint16_t off, size_t n) {
    std::string s(n, '\0');
    Mem().ReadBlock(pc::PhysicalMake(seg, off), s.data(), n);
    return s;
  }
};

TEST_F(DosMemory, TheProgramFindsItsParentAndBothEnvironments) {
  ws_.reset();
  pc::BootConfig config;
  config.description_text = dostest::StandardDescription();
  config.base_dir = dir_.path().string();
  config.use_state = false;
  config.console.headless = true;
  config.program_path = "C:\\APPMENU.EXE";
  config.args = {"/B", "/T:C:\\TEMP"};
  std::string error;
  ws_ = pc::Workstation::TryBoot(config, error);
  ASSERT_NE(ws_, nullptr) << error;

  const uint16_t psp = Psp();
  EXPECT_EQ(W(psp, 0x00), 0x20CD);
  EXPECT_EQ(Bytes(psp, 0x50, 3), "\xCD\x21\xCB");
  // The command tail as DOS keeps it: length, text, CR.
  EXPECT_EQ(B(psp, 0x80), 14);
  EXPECT_EQ(Bytes(psp, 0x81, 15), " /B /T:C:\\TEMP\r");

  // The parent is the command interpreter, which is its own parent.
  const uint16_t parent = W(psp, 0x16);
  EXPECT_NE(parent, psp);
  EXPECT_EQ(W(parent, 0x16), parent);

  // The interpreter's environment: the description's variables in its
  // block of environment_size bytes.
  const uint16_t master = W(parent, 0x2C);
  EXPECT_EQ(BlockSize(master), 256u);
  const std::string block_vars = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\DOS" +
                                 '\0' + "menufile=old" + '\0' + '\0';
  EXPECT_EQ(Bytes(master, 0, block_vars.size()), block_vars);

  // The program's own environment: a copy, then the word 1 and its path.
  const uint16_t own = W(psp, 0x2C);
  EXPECT_NE(own, master);
  const std::string own_expected =
      block_vars + std::string("\x01\x00", 2) + "C:\\APPMENU.EXE" + '\0';
  EXPECT_EQ(Bytes(own, 0, own_expected.size()), own_expected);
  EXPECT_GE(BlockSize(own), own_expected.size());
  EXPECT_EQ(W(static_cast<uint16_t>(own - 1), 1), psp) << "owned by the program";

  // The program's argv[0] is its DOS path.
  ASSERT_EQ(ws_->argc(), 3);
  EXPECT_STREQ(ws_->argv()[0], "C:\\APPMENU.EXE");
  EXPECT_STREQ(ws_->argv()[2], "/T:C:\\TEMP");
}

TEST_F(DosMemory, MemoryControlBlocksChainToTheEndOfConventionalMemory) {
  Boot();
  const uint16_t psp = Psp();
  const uint16_t parent = W(psp, 0x16);
  std::vector<uint16_t> blocks;
  uint16_t mcb = pc::dos::kFirstMcb;
  for (int guard = 0; guard < 32; ++guard) {
    const uint8_t type = B(mcb, 0);
    ASSERT_TRUE(type == 'M' || type == 'Z') << std::hex << mcb;
    blocks.push_back(static_cast<uint16_t>(mcb + 1));
    const uint16_t next = static_cast<uint16_t>(mcb + 1 + W(mcb, 3));
    if (type == 'Z') {
      EXPECT_EQ(next, 0xA000);
      break;
    }
    mcb = next;
  }
  ASSERT_FALSE(blocks.empty());
  // Every block the program can name is one of the chain.
  for (uint16_t seg : {psp, parent, W(psp, 0x2C), W(parent, 0x2C),
                       pc::RealSegment(pc::TransferBuffer().address)}) {
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), seg), blocks.end()) << std::hex << seg;
  }
  EXPECT_EQ(blocks.back(), psp) << "the program's block is the last";
  EXPECT_EQ(W(static_cast<uint16_t>(psp - 1), 1), psp);
  EXPECT_EQ(Bytes(static_cast<uint16_t>(psp - 1), 8, 5), std::string("TEST\0", 5));
  EXPECT_GE(pc::TransferBuffer().size, 4096);
  EXPECT_EQ(pc::RealOffset(pc::TransferBuffer().address), 0);
}

TEST_F(DosMemory, DosTwoGivesNoProgramPathBehindTheEnvironment) {
  Boot(
      "[dos]\nversion = \"2.11\"\n[drives]\nC = \"root/c\"\n"
      "[interpreter]\nenvironment = ['A=1']\n");
  pc::Regs v;
  v.ax = 0x3000;
  v = Call(v);
  EXPECT_EQ(v.al(), 2);
  EXPECT_EQ(v.ah(), 11);
  const uint16_t own = W(Psp(), 0x2C);
  EXPECT_EQ(Bytes(own, 0, 6), std::string("A=1\0\0\0", 6));
  EXPECT_EQ(BlockSize(own), 16u);
}

TEST_F(DosMemory, StaticAllocationsAreZeroedParagraphsThatDoNotOverlap) {
  Boot();
  const pc::RealPtr a = pc::AllocStatic(3);
  const pc::RealPtr b = pc::AllocStatic(40);
  EXPECT_EQ(pc::RealOffset(a), 0);
  EXPECT_EQ(pc::RealOffset(b), 0);
  EXPECT_GE(pc::RealSegment(b), pc::RealSegment(a) + 1);
  Mem().Fill(pc::RealToPhysical(b), 0xEE, 40);
  const pc::RealPtr c = pc::AllocStatic(16);
  EXPECT_GE(pc::RealSegment(c), pc::RealSegment(b) + 3);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Mem().Read8(pc::RealToPhysical(c) + i), 0);
  // Below the interpreter and the program, apart from the transfer buffer.
  EXPECT_LT(pc::RealSegment(c), pc::RealSegment(pc::TransferBuffer().address));
}

// The interpreter's environment changed in place, as the menu program
// does it, is what the next run sees, byte for byte.
TEST_F(DosMemory, TheInterpretersEnvironmentPersistsFromRunToRun) {
  const std::string desc = dostest::StandardDescription();
  const std::string state_path = (dir_.path() / "ws.state.toml").string();
  auto boot = [&] {
    ws_.reset();
    pc::BootConfig config;
    config.description_text = desc;
    config.base_dir = dir_.path().string();
    config.state_path = state_path;
    config.console.headless = true;
    std::string error;
    ws_ = pc::Workstation::TryBoot(config, error);
    ASSERT_NE(ws_, nullptr) << error;
  };
  boot();
  const uint16_t master = W(W(Psp(), 0x16), 0x2C);
  // Rewrite the block: menufile keeps its lower-case name with a new
  // value, and a new variable with a byte above 7Fh.
  const std::string block = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\DOS" + '\0' +
                            "menufile=C:\\FNA12345" + '\0' + "DRVLETTER=\x82" + '\0' + '\0';
  Mem().WriteBlock(pc::PhysicalMake(master, 0), block.data(), block.size());
  ws_->Shutdown();
  ASSERT_TRUE(fs::exists(state_path));

  boot();
  const uint16_t again = W(W(Psp(), 0x16), 0x2C);
  EXPECT_EQ(Bytes(again, 0, block.size()), block);
  EXPECT_EQ(BlockSize(again), 256u);
  // And the program's own copy carries it too.
  EXPECT_EQ(Bytes(W(Psp(), 0x2C), 0, block.size()), block);
}

}  // namespace
