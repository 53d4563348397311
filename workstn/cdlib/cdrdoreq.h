// Sending one request packet to the Tavix driver, and the packets and
// request header that live in conventional memory for it.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "workstn/cdlib/tavix_tables.h"

// Request codes.
constexpr uint16_t DRV_QUERY_VOLUME = 0x0C;
constexpr uint16_t DRV_QUERY_SERVER = 0xC0;
constexpr uint16_t DRV_START = 0xC1;
constexpr uint16_t DRV_GET_CONFIG = 0xC4;
constexpr uint16_t DRV_GET_UNIT_COUNT = 0xC5;

// The request header, the 5-byte IOCTL control block and the two packets,
// each in conventional memory for the rest of the run.
pc::RealPtr DrvHeader();
pc::RealPtr DrvControlBlock();
pc::RealPtr DrvPacket();      // requests 0Ch, C0h, C1h
pc::RealPtr DrvInfoPacket();  // requests C4h, C5h

// Sends the packet and returns its status word as the driver left it; a
// request the driver never saw reports what the packet held before.
uint16_t DrvRequest(pc::RealPtr packet);
