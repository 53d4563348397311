// Opening the resident Tavix driver and reading its configuration.
#pragma once

#include <cstdint>

#include "platform/memory.h"

// Driver access's program-wide state (see platform/program_state.h).
struct DrvState {
  int16_t DrvHandle = 0;              // the DOS handle of the opened driver
  const char* driver_name = nullptr;  // as given to DrvSetName
};
extern DrvState drv_state;
inline int16_t& DrvHandle = drv_state.DrvHandle;

// Remembers the device name that DrvOpen opens; the text must stay valid
// while the driver is used. Until it is called the name is "QVXHSDVR".
void DrvSetName(const char* name);

// Opens the driver, checks that it answers the probe, prepares the request
// header and reads the unit count. 0 when ready, 1 on failure.
int16_t DrvOpen(uint16_t* unit_count);

// The far address of the driver's configuration block (request C4h); the
// status is not examined.
pc::RealPtr DrvGetConfig();

// The number of units (request C5h) into unit_count; always 0, even when
// the request fails (unit_count then holds what the packet held).
int16_t DrvGetUnitCount(uint16_t* unit_count);
