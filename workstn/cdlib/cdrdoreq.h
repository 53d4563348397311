// Sending one request packet to the Tavix driver, and the packets and
// request header that live in conventional memory for it.
#pragma once

#include <cstdint>

#include "platform/memory.h"

// Request codes.
constexpr uint16_t DRV_QUERY_VOLUME = 0x0C;
constexpr uint16_t DRV_QUERY_SERVER = 0xC0;
constexpr uint16_t DRV_START = 0xC1;
constexpr uint16_t DRV_GET_CONFIG = 0xC4;
constexpr uint16_t DRV_GET_UNIT_COUNT = 0xC5;

// Offsets in a request packet.
namespace drv_packet {
constexpr uint16_t kCode = 0;
constexpr uint16_t kStatus = 2;
constexpr uint16_t kVersion = 4;       // 2, set once at start
constexpr uint16_t kServer = 6;        // 0Ch: server index; C0h reply: server entry from here
constexpr uint16_t kDrive = 8;         // 0Ch: drive number
constexpr uint16_t kReply = 10;        // 0Ch: far reply buffer; C4h: far config block
constexpr uint16_t kReplyLength = 14;  // 0Ch: 39; C5h: unit count
constexpr uint16_t kQueryServer = 23;  // C0h: server index
constexpr uint16_t kFlags = 27;        // bit 0: the caller's request flag
constexpr uint16_t kSize = 29;
}  // namespace drv_packet

// Offsets in the 17-byte DOS request header.
namespace drv_header {
constexpr uint16_t kLength = 0;   // 17
constexpr uint16_t kUnit = 1;     // 0
constexpr uint16_t kCommand = 2;  // C8h
constexpr uint16_t kStatus = 3;
constexpr uint16_t kPacket = 13;  // far address of the packet being sent
constexpr uint16_t kSize = 17;
}  // namespace drv_header

// The request header, the 5-byte IOCTL control block and the two packets,
// each in conventional memory for the rest of the run.
pc::RealPtr DrvHeader();
pc::RealPtr DrvControlBlock();
pc::RealPtr DrvPacket();      // requests 0Ch, C0h, C1h
pc::RealPtr DrvInfoPacket();  // requests C4h, C5h

// Sends the packet and returns its status word as the driver left it; a
// request the driver never saw reports what the packet held before.
uint16_t DrvRequest(pc::RealPtr packet);
