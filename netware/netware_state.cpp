/*
 * Defines the state the NetWare layer shares and joins it with the function that frees its heap
 * blocks.
 */
#include "netware/netware_state.h"

#include <cstdlib>

#include "platform/program_state.h"

NetwareState netware_state;

namespace {

void release(NetwareState& state) {
  std::free(state.FileServerTable);
  std::free(state.master_env.bytes);
}

const pc::ProgramState<NetwareState> joined{"netware", netware_state, release};

}  // namespace
