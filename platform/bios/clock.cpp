#include "platform/bios/clock.h"

#include <sys/time.h>

#include <ctime>

#include "platform/bios/video.h"

namespace pc {

namespace {

constexpr uint16_t kTicks = 0x6C;
constexpr uint16_t kMidnight = 0x70;
constexpr uint16_t kMemoryKib = 0x13;

uint8_t Bcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

void Int1A(Machine& m, Regs& r) {
  Memory& mem = m.memory();
  switch (r.ah()) {
    case 0x00: {      // tick count in CX:DX, AL the midnight flag (cleared)
      LetTimePass();  // a program reading the clock is waiting for it
      UpdateTickCount(mem);
      const uint32_t ticks = mem.RealRead32(kBdaSegment, kTicks);
      r.cx = static_cast<uint16_t>(ticks >> 16);
      r.dx = static_cast<uint16_t>(ticks);
      r.set_al(mem.RealRead8(kBdaSegment, kMidnight));
      mem.RealWrite8(kBdaSegment, kMidnight, 0);
      break;
    }
    case 0x02: {  // real-time clock: CH hours, CL minutes, DH seconds (BCD)
      const ClockReading c = ReadClock();
      r.cx = Regs::Join(Bcd(c.hour), Bcd(c.minute));
      r.dx = Regs::Join(Bcd(c.second), 0);
      r.carry = false;
      break;
    }
    case 0x04: {  // date: CH century, CL year, DH month, DL day (BCD)
      const ClockReading c = ReadClock();
      r.cx = Regs::Join(Bcd(c.year / 100), Bcd(c.year % 100));
      r.dx = Regs::Join(Bcd(c.month), Bcd(c.day));
      r.carry = false;
      break;
    }
    case 0x01:  // setting the clock is taken and changes nothing: the
    case 0x03:  // workstation's clock is the host's
    case 0x05:
      r.carry = false;
      break;
    default:
      break;
  }
}

}  // namespace

ClockReading ReadClock() {
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  const time_t now = tv.tv_sec;
  tm local{};
  ::localtime_r(&now, &local);
  ClockReading c;
  c.year = local.tm_year + 1900;
  c.month = local.tm_mon + 1;
  c.day = local.tm_mday;
  c.weekday = local.tm_wday;
  c.hour = local.tm_hour;
  c.minute = local.tm_min;
  c.second = local.tm_sec;
  c.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return c;
}

uint32_t TicksOf(const ClockReading& c) {
  const uint64_t centis =
      ((static_cast<uint64_t>(c.hour) * 60 + static_cast<uint64_t>(c.minute)) * 60 +
       static_cast<uint64_t>(c.second)) *
          100 +
      static_cast<uint64_t>(c.hundredths);
  // 1573040 ticks a day.
  return static_cast<uint32_t>(centis * 1573040 / 8640000);
}

void UpdateTickCount(Memory& mem) {
  const uint32_t now = TicksOf(ReadClock());
  if (now < mem.RealRead32(kBdaSegment, kTicks)) mem.RealWrite8(kBdaSegment, kMidnight, 1);
  mem.RealWrite32(kBdaSegment, kTicks, now);
}

void InstallClock(Machine& m) {
  Memory& mem = m.memory();
  UpdateTickCount(mem);
  mem.RealWrite8(kBdaSegment, kMidnight, 0);
  mem.RealWrite16(kBdaSegment, kMemoryKib, 640);
  m.SetVector(0x08, [&m](Regs&) { UpdateTickCount(m.memory()); });
  m.SetVector(0x12, [&m](Regs& r) { r.ax = m.memory().RealRead16(kBdaSegment, kMemoryKib); });
  m.SetVector(0x1A, [&m](Regs& r) { Int1A(m, r); });
}

}  // namespace pc
