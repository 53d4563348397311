// The BIOS clock: the tick count at 0040:006C (18.2 ticks a second since
// midnight, from the host's local time), the timer interrupt 08h that
// keeps it, int 1Ah (tick count, real-time clock time and date) and the
// memory size of int 12h.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace pc {

// The local date and time of the host, as the PC's clock shows it.
struct ClockReading {
  int year = 1992, month = 1, day = 1, weekday = 0;  // weekday 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
ClockReading ReadClock();

// Ticks since midnight for a reading (0 to 1573039).
uint32_t TicksOf(const ClockReading& c);

// Brings 0040:006C up to the host's clock (setting the midnight flag at
// 0040:0070 when the day changed).
void UpdateTickCount(Memory& mem);

// Installs int 08h (the tick), int 12h and int 1Ah.
void InstallClock(Machine& m);

}  // namespace pc
