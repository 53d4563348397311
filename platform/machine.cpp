#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

namespace {
Machine* g_current = nullptr;
}  // namespace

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
  port_readers_[port] = std::move(reader);
}

void Machine::SetPortWriter(uint16_t port, PortWriter writer) {
  port_writers_[port] = std::move(writer);
}

uint8_t Machine::PortRead(uint16_t port) {
  auto it = port_readers_.find(port);
  return it == port_readers_.end() ? 0xFF : it->second();
}

void Machine::PortWrite(uint16_t port, uint8_t value) {
  auto it = port_writers_.find(port);
  if (it != port_writers_.end()) it->second(value);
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

Machine& CurrentMachine() {
  if (g_current == nullptr) {
    std::fprintf(stderr, "workstation: no machine is running\n");
    std::abort();
  }
  return *g_current;
}

bool HasCurrentMachine() { return g_current != nullptr; }

MachineScope::MachineScope(Machine& m) : previous_(g_current) { g_current = &m; }
MachineScope::~MachineScope() { g_current = previous_; }

}  // namespace pc
