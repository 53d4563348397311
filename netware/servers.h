// File server and volume discovery: which NetWare file servers exist, and
// the volumes each one has mounted. The default server's diagnostic
// service names the servers it knows; the workstation attaches to each and
// reads its volume names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "netware/netware_state.h"

inline constexpr int NW_MAX_VOLUMES = 32;

// One file server that has at least one volume.
struct NwFileServerEntry {
  char server_name[48];                   // NUL-terminated, as the default server reports it
  uint16_t volume_count;                  // 0 to 32
  char volume_names[NW_MAX_VOLUMES][16];  // in volume-number order, NUL-terminated
};
static_assert(offsetof(NwFileServerEntry, volume_count) == 48);
static_assert(offsetof(NwFileServerEntry, volume_names) == 50);
static_assert(sizeof(NwFileServerEntry) == 562);

// The table of the last successful FindFileServers, kept for the rest of
// the run; its length is the server count that call reported. Null before
// the first search and after a search that found nothing. It is a member
// of netware_state (netware_state.h).

// Finds the file servers and their volumes while the "Looking For" /
// "File Servers" window is shown. 1 when at least one volume was found,
// with the number of volume names stored and of table entries; 0 otherwise
// (the table must not be used). Every server found is attached and stays
// attached; the preferred connection is left on the last server handled.
// appmenu (menu_mode 1) reads volume names with NwVolumeByNumber, appadmin
// with NwVolumeName.
int16_t FindFileServers(uint16_t* volume_total, uint16_t* server_count);

// The default server's address (12 bytes: network, node, socket) from its
// NET_ADDRESS property: 1, or 0 when there is no default server or no
// property.
int16_t DefaultServerAddress(uint8_t* address);
