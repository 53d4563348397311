// One emulated CPU over the machine's memory, and the hooks that connect
// its INT, IN and OUT instructions to the machine. Private to platform/cpu.
#pragma once

#include <unicorn/unicorn.h>

#include <exception>
#include <string>

#include "platform/cpu/unicorn_library.h"
#include "platform/cpu/x86.h"

namespace pc::cpu {

class Session;

class Engine {
 public:
  Engine(Session& session, Machine& machine);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool ok() const { return uc_ != nullptr; }
  const std::string& open_error() const { return open_error_; }

  // Runs from start until the program ends, a fault stops it or the end
  // key is pressed.
  X86Outcome Run(const X86Registers& start);

  // Drops every translation of [linear, linear + size).
  void Forget(uint32_t linear, uint32_t size);
  // Asks the running emulation to come back to the run loop (any thread).
  void Interrupt();

  void RequestEnd() { end_requested_ = true; }
  void RequestBreak() { break_requested_ = true; }
  // True while the handler serving x86 code runs, and not a handler that
  // it called in turn (the command processor's own calls, say).
  bool serving() const { return serving_ && machine_->interrupt_depth() == served_depth_ + 1; }
  const X86Registers& caller() const { return caller_; }

 private:
  static void OnInterrupt(uc_engine* uc, uint32_t intno, void* self);
  static uint32_t OnIn(uc_engine* uc, uint32_t port, int size, void* self);
  static void OnOut(uc_engine* uc, uint32_t port, int size, uint32_t value, void* self);

  void Interrupted(uint8_t vector);
  // Serves vector with the host's handler; stacked: the caller's flags are
  // on its stack (the INT reached the ROM stub) rather than live.
  void Serve(uint8_t vector, X86Registers x, bool stacked);
  // Calls the machine's far-call entry at entry (the IPX entry, say).
  void ServeFarEntry(RealPtr entry, X86Registers x);
  // Issues INT vector in the x86 way: flags, CS and IP pushed, IF and TF
  // cleared, CS:IP from the vector table.
  void Deliver(uint8_t vector, X86Registers& x);
  bool HostHandler(uint8_t vector, Regs& r);
  void BetweenSlices();

  X86Registers ReadRegisters();
  void WriteRegisters(const X86Registers& x);

  Session* session_;
  Machine* machine_;
  const UnicornCalls* uc_api_ = nullptr;
  uc_engine* uc_ = nullptr;
  std::string open_error_;
  bool end_requested_ = false;
  bool break_requested_ = false;
  bool serving_ = false;
  int served_depth_ = 0;
  bool ended_by_key_ = false;
  bool break_key_ = false;
  X86Registers caller_;
  std::exception_ptr failure_;
};

}  // namespace pc::cpu
