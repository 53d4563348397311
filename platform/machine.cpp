#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pc {

Machine* detail::g_current_machine = nullptr;

Machine::Machine() : memory_(std::make_unique<Memory>()), vectors_(256) {
  // int 2Fh walks the multiplex chain, newest handler first. A call nobody
  // takes leaves AL unchanged (0 for an installation check: not installed).
  SetVector(0x2F, [this](Regs& r) {
    for (auto it = multiplex_.rbegin(); it != multiplex_.rend(); ++it) {
      if ((*it)(r)) return;
    }
  });
}

void Machine::SetVector(uint8_t vector, InterruptHandler handler) {
  vectors_[vector] = std::move(handler);
}

void Machine::Interrupt(uint8_t vector, Regs& r) {
  if (!vectors_[vector]) return;
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(interrupt_depth_);
  vectors_[vector](r);
}

void Machine::AddMultiplexHandler(MultiplexHandler handler) {
  multiplex_.push_back(std::move(handler));
}

void Machine::SetPortReader(uint16_t port, PortReader reader) {
  for (Alternating& a : alternating_) {
    if (a.tick != nullptr && a.port == port) a = Alternating{};
  }
  for (ConnectedReader& r : port_readers_) {
    if (r.port == port) {
      r.reader = std::move(reader);
      return;
    }
  }
  port_readers_.push_back({port, std::move(reader)});
}

void Machine::SetAlternatingPort(uint16_t port, uint8_t odd, uint8_t even, uint32_t tick_every,
                                 void (*tick)()) {
  if (tick == nullptr || tick_every == 0 || (tick_every & (tick_every - 1)) != 0) {
    std::fprintf(stderr, "workstation: port %04X cannot alternate so\n", port);
    std::abort();
  }
  std::erase_if(port_readers_, [port](const ConnectedReader& r) { return r.port == port; });
  Alternating* slot = nullptr;
  for (Alternating& a : alternating_) {
    if (a.tick != nullptr && a.port == port) slot = &a;
  }
  for (Alternating& a : alternating_) {
    if (slot == nullptr && a.tick == nullptr) slot = &a;
  }
  if (slot == nullptr) {
    std::fprintf(stderr, "workstation: more than %d alternating ports\n", kAlternatingPorts);
    std::abort();
  }
  *slot = {port, odd, even, 0, tick_every - 1, tick};
}

void Machine::SetPortWriter(uint16_t port, PortWriter writer) {
  for (ConnectedWriter& w : port_writers_) {
    if (w.port == port) {
      w.writer = std::move(writer);
      return;
    }
  }
  port_writers_.push_back({port, std::move(writer)});
}

uint8_t Machine::PortReadSlow(uint16_t port) {
  for (size_t i = 1; i < port_readers_.size(); ++i) {
    if (port_readers_[i].port == port) {
      const uint8_t value = port_readers_[i].reader();
      // The port read now is likely read again next: it moves to the
      // front (after its reader has returned, so that a reader reading
      // another port is never moved while it runs).
      std::swap(port_readers_[0], port_readers_[i]);
      return value;
    }
  }
  return 0xFF;
}

void Machine::PortWrite(uint16_t port, uint8_t value) {
  for (ConnectedWriter& w : port_writers_) {
    if (w.port == port) {
      w.writer(value);
      return;
    }
  }
}

void Machine::SetFarEntry(RealPtr address, FarEntry entry) {
  far_entries_[address] = std::move(entry);
  // x86 code reaches the entry by a far call: INT kFarEntryVector there
  // calls it (see platform/cpu), RETF goes back.
  const uint32_t at = RealToPhysical(address);
  memory_->Write8(at, 0xCD);
  memory_->Write8(at + 1, kFarEntryVector);
  memory_->Write8(at + 2, 0xCB);
}

void Machine::CallFar(RealPtr address, Regs& r) {
  auto it = far_entries_.find(address);
  if (it == far_entries_.end()) {
    std::fprintf(stderr, "workstation: far call to %04X:%04X, where nothing is resident\n",
                 RealSegment(address), RealOffset(address));
    return;
  }
  it->second(r);
}

void detail::NoMachine() {
  std::fprintf(stderr, "workstation: no machine is running\n");
  std::abort();
}

bool HasCurrentMachine() { return detail::g_current_machine != nullptr; }

MachineScope::MachineScope(Machine& m) : previous_(detail::g_current_machine) {
  detail::g_current_machine = &m;
}
MachineScope::~MachineScope() { detail::g_current_machine = previous_; }

}  // namespace pc
