// Memory allocation (48h, 49h, 4Ah) over the MCB chain that boot builds:
// DOS's error codes and largest-block answers, and a chain that stays
// whole from the first MCB to A000h.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/conventional.h"
#include "platform/dos/structures.h"
#include "tests/platform_dos/dos_fixture.h"

namespace {

using pc::dos::McbLayout;

class Allocation : public dostest::DosTest {
 protected:
  pc::Regs Mem48(uint16_t paragraphs) {
    pc::Regs r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    return Call(r);
  }
  pc::Regs Mem49(uint16_t segment) {
    pc::Regs r;
    r.ax = 0x4900;
    r.es = segment;
    return Call(r);
  }
  pc::Regs Mem4A(uint16_t segment, uint16_t paragraphs) {
    pc::Regs r;
    r.ax = 0x4A00;
    r.es = segment;
    r.bx = paragraphs;
    return Call(r);
  }
  uint16_t Psp() { return ws_->dos().current_psp(); }

  struct Block {
    uint16_t segment, owner, size;
    char type;
  };
  // The chain from the program's own block on.
  std::vector<Block> Chain() {
    std::vector<Block> out;
    uint16_t mcb = static_cast<uint16_t>(Psp() - 1);
    for (int i = 0; i < 100; ++i) {
      pc::dos::McbView v(Mem(), mcb);
      out.push_back({static_cast<uint16_t>(mcb + 1), v.Get<McbLayout::Owner>(),
                     v.Get<McbLayout::Size>(), static_cast<char>(v.Get<McbLayout::Type>())});
      if (v.Get<McbLayout::Type>() != McbLayout::kMiddle) break;
      mcb = static_cast<uint16_t>(mcb + 1 + v.Get<McbLayout::Size>());
    }
    return out;
  }
  // The whole chain ends with a 'Z' block that reaches A000h.
  void ExpectWholeChain() {
    const std::vector<Block> c = Chain();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.back().type, 'Z');
    EXPECT_EQ(c.back().segment + c.back().size, pc::dos::kMemoryEnd);
  }
};

TEST_F(Allocation, ProgramHoldsAllMemoryUntilItShrinks) {
  Boot();
  pc::Regs r = Mem48(0x100);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::dos::kInsufficientMemory);
  EXPECT_EQ(r.bx, 0);

  r = Mem4A(Psp(), 0x10);
  ASSERT_FALSE(r.carry) << r.ax;
  const uint16_t free_size = static_cast<uint16_t>(pc::dos::kMemoryEnd - Psp() - 0x10 - 1);
  r = Mem48(0xFFFF);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::dos::kInsufficientMemory);
  EXPECT_EQ(r.bx, free_size);
  ExpectWholeChain();
}

TEST_F(Allocation, BlocksAreCutFromTheFirstFitAndJoinedWhenFreed) {
  Boot();
  ASSERT_FALSE(Mem4A(Psp(), 0x10).carry);
  const pc::Regs a = Mem48(0x100);
  const pc::Regs b = Mem48(0x200);
  ASSERT_FALSE(a.carry || b.carry);
  EXPECT_EQ(a.ax, Psp() + 0x11);
  EXPECT_EQ(b.ax, a.ax + 0x101);
  std::vector<Block> c = Chain();
  ASSERT_GE(c.size(), 4u);
  EXPECT_EQ(c[1].owner, Psp());
  EXPECT_EQ(c[1].size, 0x100);
  EXPECT_EQ(c[2].size, 0x200);
  EXPECT_EQ(c[3].owner, McbLayout::kOwnerFree);

  // Freed, the first block is found again by a smaller request.
  ASSERT_FALSE(Mem49(a.ax).carry);
  const pc::Regs again = Mem48(0x80);
  EXPECT_EQ(again.ax, a.ax);
  // Freeing both gives one free block back to the end.
  ASSERT_FALSE(Mem49(again.ax).carry);
  ASSERT_FALSE(Mem49(b.ax).carry);
  const uint16_t whole = static_cast<uint16_t>(pc::dos::kMemoryEnd - Psp() - 0x10 - 1);
  EXPECT_EQ(Mem48(0xFFFF).bx, whole);
  ExpectWholeChain();
}

TEST_F(Allocation, ResizeGrowsIntoFreeNeighboursOrSaysHowFarItCould) {
  Boot();
  ASSERT_FALSE(Mem4A(Psp(), 0x10).carry);
  const uint16_t a = Mem48(0x100).ax;
  const uint16_t b = Mem48(0x100).ax;
  const uint16_t behind = Mem48(0x100).ax;
  EXPECT_EQ(behind, b + 0x101);
  ASSERT_FALSE(Mem49(b).carry);
  // a can grow over b's room (0x100 and b's MCB) but not past c.
  EXPECT_FALSE(Mem4A(a, 0x180).carry);
  pc::Regs r = Mem4A(a, 0x300);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, pc::dos::kInsufficientMemory);
  EXPECT_EQ(r.bx, 0x201);
  EXPECT_FALSE(Mem4A(a, 0x201).carry);
  // Shrinking leaves a free block behind that the next request can take.
  EXPECT_FALSE(Mem4A(a, 0x50).carry);
  EXPECT_EQ(Mem48(0x100).ax, a + 0x51);
  ExpectWholeChain();
}

TEST_F(Allocation, AddressesThatAreNoBlockAreRefused) {
  Boot();
  ASSERT_FALSE(Mem4A(Psp(), 0x10).carry);
  const uint16_t a = Mem48(0x100).ax;
  for (uint16_t bad :
       {static_cast<uint16_t>(a + 1), static_cast<uint16_t>(0x9FFF), static_cast<uint16_t>(0)}) {
    pc::Regs r = Mem49(bad);
    EXPECT_TRUE(r.carry) << bad;
    EXPECT_EQ(r.ax, pc::dos::kInvalidMemoryBlock) << bad;
    r = Mem4A(bad, 0x10);
    EXPECT_TRUE(r.carry) << bad;
    EXPECT_EQ(r.ax, pc::dos::kInvalidMemoryBlock) << bad;
  }
  ExpectWholeChain();
}

}  // namespace
