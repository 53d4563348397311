// Conventional memory for the system's own use: where requests and replies
// handed to an interrupt are built, and blocks that must outlive one call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace pc {

struct FarBuffer {
  RealPtr address = 0;
  uint16_t size = 0;
};

// The transfer buffer: 65520 bytes at a fixed place in conventional memory
// (offset 0 of its segment), shared by the system's code for the request
// and reply buffers of one call at a time. Its contents are the caller's
// until the next call that uses it; the C runtime has a buffer of its own.
FarBuffer TransferBuffer();

// Zero-filled conventional memory that stays put for the rest of the run,
// paragraph-aligned (offset 0 of its own segment), for blocks that are
// completed later (listen control blocks) and for resident tables (device
// headers, driver and shell tables). Running out of the static area ends
// the program with a message.
RealPtr AllocStatic(size_t bytes);

}  // namespace pc
