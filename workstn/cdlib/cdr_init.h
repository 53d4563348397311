// Opening the resident Tavix driver and reading its configuration.
#pragma once

#include <cstdint>

#include "platform/memory.h"

// The DOS handle of the opened driver.
extern int16_t DrvHandle;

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
