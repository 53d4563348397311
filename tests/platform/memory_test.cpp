#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/memory.h"

namespace {

TEST(Memory, FarPointerArithmetic) {
  struct Case {
    uint16_t seg, off;
    uint32_t linear;
  } cases[] = {
      {0x0000, 0x0000, 0x00000}, {0x0040, 0x0087, 0x00487}, {0xB800, 0x0000, 0xB8000},
      {0x1234, 0x5678, 0x179B8}, {0xFFFF, 0x0010, 0x00000},  // wraps at 1 MiB
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::PhysicalMake(c.seg, c.off), c.linear) << std::hex << c.seg << ":" << c.off;
    const pc::RealPtr p = pc::RealMake(c.seg, c.off);
    EXPECT_EQ(pc::RealSegment(p), c.seg);
    EXPECT_EQ(pc::RealOffset(p), c.off);
  }
}

TEST(Memory, LittleEndianAccessAndSegmentWrap) {
  pc::Memory mem;
  mem.RealWrite32(0x2000, 0x0010, 0x11223344);
  EXPECT_EQ(mem.Read8(0x20010), 0x44);
  EXPECT_EQ(mem.Read8(0x20013), 0x11);
  EXPECT_EQ(mem.RealRead16(0x2000, 0x0012), 0x1122);
  // A word at offset FFFFh takes its high byte from offset 0 of the same
  // segment, as a 16-bit index register wraps.
  mem.RealWrite16(0x3000, 0xFFFF, 0xABCD);
  EXPECT_EQ(mem.RealRead8(0x3000, 0xFFFF), 0xCD);
  EXPECT_EQ(mem.RealRead8(0x3000, 0x0000), 0xAB);
}

// Fresh memory reads as zeros; block copies and fills that run past the
// end of the 1 MiB go on at address 0, as the address wraps.
TEST(Memory, BlocksWrapAtTheEndOfTheAddressSpace) {
  pc::Memory mem;
  EXPECT_EQ(mem.Read32(0x00000), 0u);
  EXPECT_EQ(mem.Read32(0x9FFFC), 0u);
  EXPECT_EQ(mem.Read32(0xFFFFC), 0u);

  struct Case {
    uint32_t addr;
    size_t n;
    size_t before_wrap;  // bytes that land at addr, the rest at 0
  } cases[] = {{0xFFFF0, 16, 16}, {0xFFFF0, 20, 16}, {0xFFFFF, 3, 1}, {0x12345, 8, 8}};
  for (const Case& c : cases) {
    const std::string data = std::string("0123456789abcdefghij").substr(0, c.n);
    mem.Fill(0, 0, 16);
    mem.WriteBlock(c.addr, data.data(), c.n);
    EXPECT_EQ(pc::Memory::Contiguous(c.addr, c.n), c.before_wrap);
    for (size_t i = 0; i < c.n; ++i) {
      const uint32_t where = i < c.before_wrap ? c.addr + static_cast<uint32_t>(i)
                                               : static_cast<uint32_t>(i - c.before_wrap);
      EXPECT_EQ(mem.Read8(where), static_cast<uint8_t>(data[i])) << std::hex << c.addr << " " << i;
    }
    std::string back(c.n, '\0');
    mem.ReadBlock(c.addr, back.data(), c.n);
    EXPECT_EQ(back, data);
  }
  mem.Fill(0xFFFFE, 'x', 4);
  EXPECT_EQ(mem.Read16(0xFFFFE), 0x7878);
  EXPECT_EQ(mem.Read16(0x00000), 0x7878);
}

TEST(Machine, InterruptsPortsAndMultiplexChain) {
  pc::Machine m;
  pc::MachineScope scope(m);
  m.SetVector(0x60, [](pc::Regs& r) { r.set_al(static_cast<uint8_t>(r.al() + 1)); });
  m.AddMultiplexHandler([](pc::Regs& r) {
    if (r.ax != 0x1500) return false;
    r.bx = 4;
    return true;
  });
  m.AddMultiplexHandler([](pc::Regs& r) {
    if (r.ax != 0x7A00) return false;
    r.set_al(0xFF);
    return true;
  });
  pc::Regs r;
  r.ax = 0x0041;
  pc::Int86(0x60, r);
  EXPECT_EQ(r.ax, 0x0042);
  r = {};
  r.ax = 0x1500;
  pc::Int86(0x2F, r);
  EXPECT_EQ(r.bx, 4);
  r = {};
  r.ax = 0x1234;  // nobody takes it: AL stays as it was
  pc::Int86(0x2F, r);
  EXPECT_EQ(r.ax, 0x1234);
  EXPECT_EQ(pc::InPort(0x3DA), 0xFF);  // nothing connected
  uint8_t toggle = 0;
  m.SetPortReader(0x3DA, [&toggle] { return toggle ^= 1; });
  EXPECT_NE(pc::InPort(0x3DA), pc::InPort(0x3DA));
}

// Each port answers with its own reader whatever order the ports are read
// in; connecting a port again replaces its reader; a reader may read other
// ports; writes reach only their own port's writer.
TEST(Machine, PortsKeepTheirOwnReadersAndWriters) {
  pc::Machine m;
  pc::MachineScope scope(m);
  int counted = 0;
  m.SetPortReader(0x60, [] { return uint8_t{0x60}; });
  m.SetPortReader(0x64, [] { return uint8_t{0x64}; });
  m.SetPortReader(0x3DA, [&counted] { return static_cast<uint8_t>(++counted); });
  m.SetPortReader(0x3BA, [] { return static_cast<uint8_t>(pc::InPort(0x60) + 1); });
  struct Read {
    uint16_t port;
    uint8_t value;
  } reads[] = {
      {0x3DA, 1},    {0x3DA, 2},    {0x60, 0x60}, {0x3DA, 3}, {0x64, 0x64}, {0x64, 0x64},
      {0x3BA, 0x61}, {0x3BA, 0x61}, {0x60, 0x60}, {0x3DA, 4}, {0x61, 0xFF}, {0x3DA, 5},
  };
  for (const Read& r : reads) {
    EXPECT_EQ(pc::InPort(r.port), r.value) << std::hex << "port " << r.port;
  }
  m.SetPortReader(0x64, [] { return uint8_t{0x1C}; });
  m.SetPortReader(0x3DA, [] { return uint8_t{0x09}; });
  EXPECT_EQ(pc::InPort(0x64), 0x1C);
  EXPECT_EQ(pc::InPort(0x3DA), 0x09);
  EXPECT_EQ(pc::InPort(0x60), 0x60);
  EXPECT_EQ(counted, 5);

  uint8_t a = 0, b = 0;
  m.SetPortWriter(0x20, [&a](uint8_t v) { a = v; });
  m.SetPortWriter(0x21, [&b](uint8_t v) { b = v; });
  pc::OutPort(0x21, 7);
  pc::OutPort(0x22, 9);  // nothing connected
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 7);
  m.SetPortWriter(0x21, [&a](uint8_t v) { a = static_cast<uint8_t>(v + 1); });
  pc::OutPort(0x21, 3);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 7);
}

int g_ticks = 0;
void Tick() { ++g_ticks; }

// An alternating port gives its two values by turns, counted per port,
// calls its tick on every n-th read, and gives way to a reader connected
// later (and takes the place of one connected before).
TEST(Machine, AlternatingPortsGiveTheirValuesByTurns) {
  pc::Machine m;
  pc::MachineScope scope(m);
  g_ticks = 0;
  m.SetPortReader(0x3BA, [] { return uint8_t{0x42}; });
  m.SetAlternatingPort(0x3DA, 0x09, 0x00, 4, Tick);
  m.SetAlternatingPort(0x3BA, 0x01, 0x80, 2, Tick);
  const uint16_t ports[] = {0x3DA, 0x3DA, 0x3BA, 0x3DA, 0x3BA, 0x3DA, 0x3BA, 0x3DA, 0x3DA};
  const uint8_t want[] = {0x09, 0x00, 0x01, 0x09, 0x80, 0x00, 0x01, 0x09, 0x00};
  for (size_t i = 0; i < std::size(ports); ++i) {
    EXPECT_EQ(pc::InPort(ports[i]), want[i]) << "read " << i << " of port " << std::hex << ports[i];
  }
  EXPECT_EQ(g_ticks, 2);  // 0x3DA read 6 times: a tick at the 4th; 0x3BA 3 times: at the 2nd
  m.SetPortReader(0x3DA, [] { return uint8_t{0x77}; });
  EXPECT_EQ(pc::InPort(0x3DA), 0x77);
  EXPECT_EQ(pc::InPort(0x3DA), 0x77);
  EXPECT_EQ(pc::InPort(0x3BA), 0x80);
}

}  // namespace
