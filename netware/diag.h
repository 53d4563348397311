// The NetWare diagnostic service as a client sees it: the configuration
// request over IPX to a server's socket 0456h, then an SPX connection to
// the server's SPX diagnostic socket over which the known-server pages are
// asked for.
//
// The diagnostic connection's four listen control blocks, their headers and
// buffers, and every other block these calls hand to IPX, live in one
// static block of conventional memory per workstation: IPX owns the
// listens from the moment they are posted until they complete or the
// socket is closed.
#pragma once

#include <cstdint>

// Results.
inline constexpr int16_t DIAG_NO_CONFIGURATION = 0xFE;  // DiagBegin
inline constexpr int16_t DIAG_CONNECT_FAILED = 0xFD;
inline constexpr int16_t DIAG_CONNECT_REFUSED = 0xFC;
inline constexpr int16_t DIAG_NO_STATUS = 0xFA;  // DiagSend, DiagEnd
inline constexpr int16_t DIAG_SEND_FAILED = 0xF9;
inline constexpr int16_t DIAG_RECEIVE_FAILED = 0xF8;
inline constexpr int16_t DIAG_DISCONNECT_FAILED = 0xFB;

// How long the answer to the configuration request is waited for, and how
// long DiagReceive waits for a packet, in clock ticks.
inline constexpr uint16_t DIAG_CONFIGURATION_TICKS = 72;
inline constexpr uint16_t DIAG_RECEIVE_TICKS = 182;

inline constexpr uint16_t DIAG_COMPONENT_LIST_SIZE = 54;
inline constexpr uint8_t DIAG_FILE_SERVER_COMPONENT = 6;

// Asks the server at address (12 bytes: network, node, socket) for its
// configuration: 0, 1 when the socket could not be opened, or the send's or
// the listen's completion code (a listen that got no answer in time gives
// its in-use value). On success the address's socket becomes the server's
// SPX diagnostic socket and components gets the 54-byte component list
// (a count byte, then the component IDs).
int16_t DiagConfigRequest(uint8_t* address, uint8_t* components);
// Opens the diagnostic connection: 0, FEh (no configuration answer), FDh
// (the connect call failed) or FCh (the server did not accept).
int16_t DiagBegin(uint8_t* address, uint8_t* components, uint16_t* connection);
// One sequenced packet: 0, FAh (no such connection), F9h (the send failed).
int16_t DiagSend(uint16_t connection, const uint8_t* data, uint16_t length);
// The next packet of the connection, its data split into two parts: 0, or
// F8h when it failed or none came within DIAG_RECEIVE_TICKS.
int16_t DiagReceive(uint16_t connection, uint8_t* first, uint16_t first_length, uint8_t* second,
                    uint16_t second_length);
// Ends the connection and closes its socket: 0, FAh (no such connection;
// when the server ended the one DiagBegin opened, its socket is closed
// all the same), FBh.
int16_t DiagEnd(uint16_t connection);
// One page of the servers the server knows, from entry start on: header
// gets the 5-byte reply header, page the 502 bytes after it (entry count
// low byte first, then 10 entries of 50 bytes).
int16_t DiagKnownServers(uint16_t connection, uint8_t component, uint16_t start, uint8_t* header,
                         uint8_t* page);
