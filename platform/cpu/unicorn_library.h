// The CPU emulator library, loaded when the first emulated CPU is made
// rather than when the process starts: a program that never runs x86 code
// never maps, relocates or binds it. Private to platform/cpu.
#pragma once

#include <unicorn/unicorn.h>

#include <string>

namespace pc::cpu {

// The emulator's entry points that the engine calls.
struct UnicornCalls {
  decltype(&uc_open) open;
  decltype(&uc_close) close;
  decltype(&uc_strerror) strerror;
  decltype(&uc_mem_map_ptr) mem_map_ptr;
  decltype(&uc_hook_add) hook_add;
  decltype(&uc_ctl) ctl;
  decltype(&uc_emu_start) emu_start;
  decltype(&uc_emu_stop) emu_stop;
  decltype(&uc_reg_read_batch) reg_read_batch;
  decltype(&uc_reg_write_batch) reg_write_batch;
};

// The library's calls, loaded on the first use and kept to the end of the
// process; null when it cannot be loaded, with the reason in error.
const UnicornCalls* Unicorn(std::string& error);

}  // namespace pc::cpu
