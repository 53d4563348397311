#include "platform/cpu/engine.h"

#include <array>
#include <cstdio>

#include "platform/bios/keyboard.h"
#include "platform/bios/rom.h"
#include "platform/console.h"
#include "platform/cpu/session.h"
#include "platform/cpu/unicorn_library.h"

namespace pc::cpu {

namespace {

// Past the last address real-mode code can reach (FFFF:FFFF is 10FFEFh):
// the emulator never stops there by itself.
constexpr uint64_t kNowhere = 0x110000;

constexpr std::array<int, 14> kRegisterIds = {
    UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX,   UC_X86_REG_SI,
    UC_X86_REG_DI, UC_X86_REG_BP, UC_X86_REG_SP, UC_X86_REG_DS,   UC_X86_REG_ES,
    UC_X86_REG_SS, UC_X86_REG_CS, UC_X86_REG_IP, UC_X86_REG_FLAGS};

uint32_t Linear(uint16_t seg, uint16_t off) { return PhysicalMake(seg, off); }

// What is left of the bound SetX86SliceBudget set; bounded says whether
// there is one.
struct SliceBudget {
  bool bounded = false;
  uint64_t left = 0;
};
SliceBudget& Budget() {
  static SliceBudget budget;
  return budget;
}

// Takes one slice; false once none is left.
bool TakeSlice() {
  SliceBudget& b = Budget();
  if (!b.bounded) return true;
  if (b.left == 0) return false;
  --b.left;
  return true;
}

// Whether a key read served for the program gave it the end key: BIOS
// 00h/10h, or DOS 01h, 07h, 08h and 06h with DL=FFh.
bool ReadTheEndKey(uint8_t vector, uint16_t ax_before, const Regs& r) {
  const auto function = static_cast<uint8_t>(ax_before >> 8);
  if ((r.ax & 0xFF) != kEndProgramKey) return false;
  if (vector == 0x16) return function == 0x00 || function == 0x10;
  if (vector != 0x21) return false;
  if (function == 0x06) return !r.zero;
  return function == 0x01 || function == 0x07 || function == 0x08;
}

}  // namespace

Engine::Engine(Session& session, Machine& machine) : session_(&session), machine_(&machine) {
  uc_api_ = Unicorn(open_error_);
  if (uc_api_ == nullptr) return;
  if (uc_err e = uc_api_->open(UC_ARCH_X86, UC_MODE_16, &uc_); e != UC_ERR_OK) {
    open_error_ = uc_api_->strerror(e);
    uc_ = nullptr;
    return;
  }
  uint8_t* memory = machine.memory().Raw(0);
  // The first megabyte, and the 64 KiB past it wrapped onto its start.
  uc_err e = uc_api_->mem_map_ptr(uc_, 0, kMemorySize, UC_PROT_ALL, memory);
  if (e == UC_ERR_OK) e = uc_api_->mem_map_ptr(uc_, kMemorySize, 0x10000, UC_PROT_ALL, memory);
  uc_hook hook = 0;
  if (e == UC_ERR_OK) {
    e = uc_api_->hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&Engine::OnInterrupt),
                          this, 1, 0);
  }
  if (e == UC_ERR_OK) {
    e = uc_api_->hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&Engine::OnIn), this, 1,
                          0, UC_X86_INS_IN);
  }
  if (e == UC_ERR_OK) {
    e = uc_api_->hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&Engine::OnOut), this,
                          1, 0, UC_X86_INS_OUT);
  }
  if (e != UC_ERR_OK) {
    open_error_ = uc_api_->strerror(e);
    uc_api_->close(uc_);
    uc_ = nullptr;
  }
}

Engine::~Engine() {
  if (uc_ != nullptr) uc_api_->close(uc_);
}

void Engine::Forget(uint32_t linear, uint32_t size) {
  if (uc_ != nullptr && size > 0)
    uc_api_->ctl(uc_, UC_CTL_WRITE(UC_CTL_TB_REMOVE_CACHE, 2), uint64_t{linear},
                 uint64_t{linear} + size);
}

void Engine::Interrupt() {
  if (uc_ != nullptr) uc_api_->emu_stop(uc_);
}

X86Registers Engine::ReadRegisters() {
  X86Registers x;
  std::array<uint16_t*, 14> slots = {&x.ax, &x.bx, &x.cx, &x.dx, &x.si, &x.di, &x.bp,
                                     &x.sp, &x.ds, &x.es, &x.ss, &x.cs, &x.ip, &x.flags};
  std::array<uint64_t, 14> values{};
  std::array<void*, 14> pointers{};
  for (size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
  uc_api_->reg_read_batch(uc_, const_cast<int*>(kRegisterIds.data()), pointers.data(),
                          static_cast<int>(kRegisterIds.size()));
  for (size_t i = 0; i < slots.size(); ++i) *slots[i] = static_cast<uint16_t>(values[i]);
  return x;
}

void Engine::WriteRegisters(const X86Registers& x) {
  std::array<uint64_t, 14> values = {x.ax, x.bx, x.cx, x.dx, x.si, x.di, x.bp,
                                     x.sp, x.ds, x.es, x.ss, x.cs, x.ip, x.flags};
  std::array<void*, 14> pointers{};
  for (size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
  uc_api_->reg_write_batch(uc_, const_cast<int*>(kRegisterIds.data()), pointers.data(),
                           static_cast<int>(kRegisterIds.size()));
}

X86Outcome Engine::Run(const X86Registers& start) {
  end_requested_ = false;
  break_requested_ = false;
  ended_by_key_ = false;
  failure_ = nullptr;
  WriteRegisters(start);
  X86Outcome outcome;
  for (;;) {
    if (!TakeSlice()) {
      outcome.ended_from_keyboard = true;
      return outcome;
    }
    const X86Registers at = ReadRegisters();
    const uc_err e = uc_api_->emu_start(uc_, Linear(at.cs, at.ip), kNowhere, 0, 0);
    if (failure_) std::rethrow_exception(failure_);
    if (end_requested_) return outcome;
    if (e != UC_ERR_OK) {
      const X86Registers x = ReadRegisters();
      char where[64];
      std::snprintf(where, sizeof where, " at %04X:%04X", x.cs, x.ip);
      outcome.fault = std::string(uc_api_->strerror(e)) + where;
      return outcome;
    }
    BetweenSlices();
    if (ended_by_key_) {
      outcome.ended_from_keyboard = true;
      return outcome;
    }
  }
}

void Engine::BetweenSlices() {
  if (Console* c = CurrentConsole()) {
    c->Flush();
    // Keys typed while the program computes go into the BIOS buffer, as
    // the keyboard interrupt would put them; the end key ends it.
    uint8_t byte = 0;
    while (c->TakeKeyByteNow(byte)) {
      if (byte == kEndProgramKey) {
        ended_by_key_ = true;
        return;
      }
      uint16_t word = KeyWordOf(byte);
      if (byte == 0 && c->TakeKeyByteNow(byte)) word = static_cast<uint16_t>(byte << 8);
      KeyboardBufferPut(machine_->memory(), word);
      // Ctrl-Break (the word 0000h) also calls int 1Bh at once.
      if (word == 0) break_key_ = true;
    }
  }
  X86Registers x = ReadRegisters();
  if (break_key_) {
    break_key_ = false;
    Deliver(0x1B, x);
    WriteRegisters(x);
    return;
  }
  if (session_->TickPending() && (x.flags & kInterruptFlag) != 0) {
    session_->TakeTick();
    Deliver(0x08, x);
    WriteRegisters(x);
    return;
  }
  // A program that halted waits for the next interrupt.
  if (machine_->memory().Read8(Linear(x.cs, static_cast<uint16_t>(x.ip - 1))) == 0xF4 &&
      !session_->TickPending()) {
    session_->WaitTick();
  }
}

void Engine::OnInterrupt(uc_engine*, uint32_t intno, void* self) {
  auto* e = static_cast<Engine*>(self);
  try {
    e->Interrupted(static_cast<uint8_t>(intno));
  } catch (...) {
    // Nothing may unwind through the emulator: the failure is carried
    // out of the run and raised again there.
    e->failure_ = std::current_exception();
    e->uc_api_->emu_stop(e->uc_);
  }
}

void Engine::Interrupted(uint8_t vector) {
  X86Registers x = ReadRegisters();
  Memory& mem = machine_->memory();
  const uint32_t here = Linear(x.cs, x.ip);
  if (here == rom::StubCallEnd(vector)) {
    Serve(vector, x, true);
    return;
  }
  const RealPtr entry = RealMake(x.cs, static_cast<uint16_t>(x.ip - 2));
  if (vector == kFarEntryVector && machine_->HasFarEntry(entry)) {
    ServeFarEntry(entry, x);
    return;
  }
  const bool instruction = (mem.Read8(here - 2) == 0xCD && mem.Read8(here - 1) == vector) ||
                           (vector == 3 && mem.Read8(here - 1) == 0xCC) ||
                           (vector == 4 && mem.Read8(here - 1) == 0xCE);
  // An INT whose vector still points at its stub is served at once, as if
  // the stub had run; the timer's stub does more than call its handler.
  if (instruction && vector != 0x08 && ReadVector(mem, vector) == rom::StubAddress(vector)) {
    Serve(vector, x, false);
    return;
  }
  Deliver(vector, x);
  WriteRegisters(x);
}

void Engine::Deliver(uint8_t vector, X86Registers& x) {
  Memory& mem = machine_->memory();
  x.sp = static_cast<uint16_t>(x.sp - 2);
  mem.RealWrite16(x.ss, x.sp, x.flags);
  x.sp = static_cast<uint16_t>(x.sp - 2);
  mem.RealWrite16(x.ss, x.sp, x.cs);
  x.sp = static_cast<uint16_t>(x.sp - 2);
  mem.RealWrite16(x.ss, x.sp, x.ip);
  x.flags = static_cast<uint16_t>(x.flags & ~(kInterruptFlag | kTrapFlag));
  const RealPtr target = ReadVector(mem, vector);
  x.cs = RealSegment(target);
  x.ip = RealOffset(target);
}

void Engine::Serve(uint8_t vector, X86Registers x, bool stacked) {
  Memory& mem = machine_->memory();
  const uint16_t flags_at = static_cast<uint16_t>(x.sp + 4);
  const uint16_t flags = stacked ? mem.RealRead16(x.ss, flags_at) : x.flags;
  Regs r;
  r.ax = x.ax, r.bx = x.bx, r.cx = x.cx, r.dx = x.dx;
  r.si = x.si, r.di = x.di, r.bp = x.bp, r.ds = x.ds, r.es = x.es;
  r.carry = (flags & kCarryFlag) != 0;
  r.zero = (flags & kZeroFlag) != 0;

  caller_ = x;
  if (stacked) {
    // The caller is the code that issued the INT, not the stub.
    caller_.ip = mem.RealRead16(x.ss, x.sp);
    caller_.cs = mem.RealRead16(x.ss, static_cast<uint16_t>(x.sp + 2));
    caller_.flags = flags;
    caller_.sp = static_cast<uint16_t>(x.sp + 6);
  }
  break_requested_ = false;
  served_depth_ = machine_->interrupt_depth();
  serving_ = true;
  struct Unserve {
    bool* flag;
    ~Unserve() { *flag = false; }
  } unserve{&serving_};
  machine_->Interrupt(vector, r);
  serving_ = false;

  if (end_requested_) {
    uc_api_->emu_stop(uc_);
    return;
  }
  if (ReadTheEndKey(vector, x.ax, r)) {
    // A program waiting for a key is ended by the end key as one that
    // computes is: the key never reaches it.
    ended_by_key_ = true;
    uc_api_->emu_stop(uc_);
    return;
  }
  if (vector == 0x21 && r.ah() == 0x3F && !r.carry) {
    // What a read put into memory may be code the program runs next.
    Forget(Linear(x.ds, x.dx), r.ax);
  }
  if (break_requested_) {
    // The call is undone: back to the INT with the registers it had, and
    // INT 23h in its place.
    X86Registers back = caller_;
    back.ip = static_cast<uint16_t>(back.ip - 2);
    Deliver(0x23, back);
    WriteRegisters(back);
    return;
  }
  uint16_t out_flags = static_cast<uint16_t>(flags & ~(kCarryFlag | kZeroFlag));
  if (r.carry) out_flags |= kCarryFlag;
  if (r.zero) out_flags |= kZeroFlag;
  x.ax = r.ax, x.bx = r.bx, x.cx = r.cx, x.dx = r.dx;
  x.si = r.si, x.di = r.di, x.bp = r.bp, x.ds = r.ds, x.es = r.es;
  if (stacked) {
    mem.RealWrite16(x.ss, flags_at, out_flags);
  } else {
    x.flags = out_flags;
  }
  WriteRegisters(x);
}

void Engine::ServeFarEntry(RealPtr entry, X86Registers x) {
  Regs r;
  r.ax = x.ax, r.bx = x.bx, r.cx = x.cx, r.dx = x.dx;
  r.si = x.si, r.di = x.di, r.bp = x.bp, r.ds = x.ds, r.es = x.es;
  r.carry = (x.flags & kCarryFlag) != 0;
  r.zero = (x.flags & kZeroFlag) != 0;
  caller_ = x;
  // A far entry is no interrupt: its handler counts as one level in.
  served_depth_ = machine_->interrupt_depth() - 1;
  serving_ = true;
  struct Unserve {
    bool* flag;
    ~Unserve() { *flag = false; }
  } unserve{&serving_};
  machine_->CallFar(entry, r);
  serving_ = false;
  if (end_requested_) {
    uc_api_->emu_stop(uc_);
    return;
  }
  x.ax = r.ax, x.bx = r.bx, x.cx = r.cx, x.dx = r.dx;
  x.si = r.si, x.di = r.di, x.bp = r.bp, x.ds = r.ds, x.es = r.es;
  x.flags = static_cast<uint16_t>((x.flags & ~(kCarryFlag | kZeroFlag)) |
                                  (r.carry ? kCarryFlag : 0) | (r.zero ? kZeroFlag : 0));
  WriteRegisters(x);
}

uint32_t Engine::OnIn(uc_engine*, uint32_t port, int size, void* self) {
  auto* e = static_cast<Engine*>(self);
  uint32_t value = 0;
  for (uint32_t i = 0; i < static_cast<uint32_t>(size); ++i) {
    value |= static_cast<uint32_t>(e->machine_->PortRead(static_cast<uint16_t>(port + i)))
             << (8 * i);
  }
  return value;
}

void Engine::OnOut(uc_engine*, uint32_t port, int size, uint32_t value, void* self) {
  auto* e = static_cast<Engine*>(self);
  for (uint32_t i = 0; i < static_cast<uint32_t>(size); ++i) {
    e->machine_->PortWrite(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
  }
}

}  // namespace pc::cpu

namespace pc {

void SetX86SliceBudget(uint64_t slices) { cpu::Budget() = cpu::SliceBudget{slices != 0, slices}; }

}  // namespace pc
