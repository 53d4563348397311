// The NetWare layer's program-wide state: one struct whose member
// initialisers are the values a program starts with, joined to the
// program's state (platform/program_state.h). What the layer keeps per
// machine (the IPX entry point, the diagnostic block) is Machine::State.
#pragma once

#include <cstddef>
#include <cstdint>

struct NwFileServerEntry;

// The master environment as MasterEnvLocate copied it.
struct MasterEnvCopy {
  char* bytes = nullptr;  // from NwMapAllocate
  size_t size = 0;
  uint16_t segment = 0;
};

struct NetwareState {
  // The table of the last successful FindFileServers (servers.h), from
  // std::calloc.
  NwFileServerEntry* FileServerTable = nullptr;
  MasterEnvCopy master_env;
};
extern NetwareState netware_state;

inline NwFileServerEntry*& FileServerTable = netware_state.FileServerTable;
