// The workstation as a DOS program meets it: registers, software
// interrupts, port reads and far calls, over one simulated address space.
//
// Services (DOS, BIOS, drivers, the network shell) register their handlers
// here; the system's code only ever calls Int86, InPort and FarCall and
// reads or writes the address space through Mem().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/memory.h"

namespace pc {

// The register file seen by an interrupt or far call. Byte halves are
// reached through accessors so that no union tricks are needed.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;
  bool zero = false;

  static constexpr uint8_t Lo(uint16_t r) { return static_cast<uint8_t>(r); }
  static constexpr uint8_t Hi(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
  static constexpr uint16_t Join(uint8_t hi, uint8_t lo) {
    return static_cast<uint16_t>((hi << 8) | lo);
  }

  uint8_t al() const { return Lo(ax); }
  uint8_t ah() const { return Hi(ax); }
  uint8_t bl() const { return Lo(bx); }
  uint8_t bh() const { return Hi(bx); }
  uint8_t cl() const { return Lo(cx); }
  uint8_t ch() const { return Hi(cx); }
  uint8_t dl() const { return Lo(dx); }
  uint8_t dh() const { return Hi(dx); }
  void set_al(uint8_t v) { ax = Join(ah(), v); }
  void set_ah(uint8_t v) { ax = Join(v, al()); }
  void set_bl(uint8_t v) { bx = Join(bh(), v); }
  void set_bh(uint8_t v) { bx = Join(v, bl()); }
  void set_cl(uint8_t v) { cx = Join(ch(), v); }
  void set_ch(uint8_t v) { cx = Join(v, cl()); }
  void set_dl(uint8_t v) { dx = Join(dh(), v); }
  void set_dh(uint8_t v) { dx = Join(v, dl()); }
};

using InterruptHandler = std::function<void(Regs&)>;
// A handler in the int 2Fh chain answers true when it took the call.
using MultiplexHandler = std::function<bool(Regs&)>;
using PortReader = std::function<uint8_t()>;
using PortWriter = std::function<void(uint8_t)>;
using FarEntry = std::function<void(Regs&)>;

// The vector whose INT, at a far-call entry point, calls the entry.
inline constexpr uint8_t kFarEntryVector = 0xFE;

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Memory& memory() { return *memory_; }
  const Memory& memory() const { return *memory_; }

  // Software interrupts. A vector with no handler returns with the
  // registers unchanged, as an IRET stub would.
  void SetVector(uint8_t vector, InterruptHandler handler);
  void Interrupt(uint8_t vector, Regs& r);
  // How many interrupt handlers are running now, one inside another.
  int interrupt_depth() const { return interrupt_depth_; }

  // int 2Fh is a chain: handlers are asked newest first until one takes
  // the call.
  void AddMultiplexHandler(MultiplexHandler handler);

  // I/O ports. An unconnected port reads FFh, as an open bus does. A
  // machine has a handful of connected ports, kept in a short flat list,
  // the port read last at its front. A reader may read other ports but
  // must not connect ports itself.
  void SetPortReader(uint16_t port, PortReader reader);
  // A port whose reads alternate between two values, as the retrace bits
  // of a display status register do: the first, third ... read gives odd,
  // the others even, and every tick_every-th read (a power of two) also
  // calls tick. Read in tight loops (a retrace wait reads it twice a
  // cell), it is answered without a call. Up to kAlternatingPorts of them;
  // a reader connected to the port later takes its place.
  static constexpr int kAlternatingPorts = 2;
  void SetAlternatingPort(uint16_t port, uint8_t odd, uint8_t even, uint32_t tick_every,
                          void (*tick)());
  void SetPortWriter(uint16_t port, PortWriter writer);
  uint8_t PortRead(uint16_t port) {
    for (Alternating& a : alternating_) {
      if (a.tick != nullptr && a.port == port) {
        const uint32_t n = ++a.reads;
        if ((n & a.tick_mask) == 0) a.tick();
        return (n & 1) != 0 ? a.odd : a.even;
      }
    }
    if (!port_readers_.empty() && port_readers_.front().port == port) {
      return port_readers_.front().reader();
    }
    return PortReadSlow(port);
  }
  void PortWrite(uint16_t port, uint8_t value);

  // Far-call entry points (for example the IPX entry). Calling an address
  // with no entry is a fault in the caller: it is reported and ignored.
  // The entry's first three bytes of memory become INT kFarEntryVector and
  // RETF, so that x86 code can call it too.
  void SetFarEntry(RealPtr address, FarEntry entry);
  void CallFar(RealPtr address, Regs& r);
  bool HasFarEntry(RealPtr address) const { return far_entries_.count(address) != 0; }

  // A module's own state for this machine (say, the address of a block it
  // placed in conventional memory): one T per machine, value-initialised
  // on first use and fresh on every new machine. Program-wide state that
  // is not tied to the machine lives in program_state.h instead.
  template <class T>
  T& State() {
    std::shared_ptr<void>& held = states_[&kStateKey<T>];
    if (held == nullptr) held = std::make_shared<T>();
    return *static_cast<T*>(held.get());
  }

 private:
  std::unique_ptr<Memory> memory_;
  int interrupt_depth_ = 0;
  std::vector<InterruptHandler> vectors_;
  std::vector<MultiplexHandler> multiplex_;
  struct ConnectedReader {
    uint16_t port;
    PortReader reader;
  };
  struct ConnectedWriter {
    uint16_t port;
    PortWriter writer;
  };
  struct Alternating {
    uint16_t port = 0;
    uint8_t odd = 0, even = 0;
    uint32_t reads = 0;
    uint32_t tick_mask = 0;
    void (*tick)() = nullptr;  // null: the slot is free
  };
  uint8_t PortReadSlow(uint16_t port);
  std::array<Alternating, kAlternatingPorts> alternating_{};
  std::vector<ConnectedReader> port_readers_;
  std::vector<ConnectedWriter> port_writers_;
  std::map<RealPtr, FarEntry> far_entries_;
  // One key per state type: the address of a variable of that type's own.
  template <class T>
  static constexpr char kStateKey = 0;
  std::map<const void*, std::shared_ptr<void>> states_;
};

namespace detail {
extern Machine* g_current_machine;
[[noreturn]] void NoMachine();
}  // namespace detail

// The machine the running program lives on. Tests make their own and
// install it with MachineScope.
inline Machine& CurrentMachine() {
  if (detail::g_current_machine == nullptr) detail::NoMachine();
  return *detail::g_current_machine;
}
bool HasCurrentMachine();

class MachineScope {
 public:
  explicit MachineScope(Machine& m);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

// What the system's code calls.
inline Memory& Mem() { return CurrentMachine().memory(); }
inline void Int86(uint8_t vector, Regs& r) { CurrentMachine().Interrupt(vector, r); }
inline uint8_t InPort(uint16_t port) { return CurrentMachine().PortRead(port); }
inline void OutPort(uint16_t port, uint8_t v) { CurrentMachine().PortWrite(port, v); }
inline void FarCall(RealPtr address, Regs& r) { CurrentMachine().CallFar(address, r); }

}  // namespace pc
