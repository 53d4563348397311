/*
 * A background thread wakes on a fixed beat, sets one tick flag and interrupts the innermost
 * engine, while programs that start others push and pop engines on a stack. One mutex guards the
 * stack, its depth and the quit flag; the condition variable serves both the thread's sleep and a
 * halted program's wait.
 */
#include "platform/cpu/session.h"

#include <chrono>

namespace pc::cpu {

namespace {
// The PC's timer runs at 1193182 / 65536 Hz.
constexpr auto kTickPeriod = std::chrono::microseconds(54925);
}  // namespace

Session::Session(Machine& machine) : machine_(&machine) {
  ticker_ = std::thread([this] { Ticker(); });
}

Session::~Session() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  ticker_.join();
}

Engine* Session::Push(std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Pop leaves an engine in the vector for reuse, so a new one is made only when programs nest
  // deeper than before.
  if (depth_ == engines_.size()) {
    auto e = std::make_unique<Engine>(*this, *machine_);
    if (!e->ok()) {
      error = e->open_error();
      return nullptr;
    }
    engines_.push_back(std::move(e));
  } else {
    // An engine used before holds translations of the last program's code.
    engines_[depth_]->Forget(0, kMemorySize + 0x10000);
  }
  return engines_[depth_++].get();
}

void Session::Pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (depth_ > 0) --depth_;
}

Engine* Session::Innermost() {
  std::lock_guard<std::mutex> lock(mutex_);
  return depth_ == 0 ? nullptr : engines_[depth_ - 1].get();
}

void Session::WaitTick() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, kTickPeriod, [this] { return quit_ || tick_.load(); });
}

void Session::Ticker() {
  std::unique_lock<std::mutex> lock(mutex_);
  auto next = std::chrono::steady_clock::now() + kTickPeriod;
  while (!quit_) {
    if (wake_.wait_until(lock, next, [this] { return quit_; })) break;
    // Counted from the last deadline, not from now, so a late wake does not slow the clock.
    next += kTickPeriod;
    tick_.store(true);
    if (depth_ > 0) engines_[depth_ - 1]->Interrupt();
    wake_.notify_all();
  }
}

}  // namespace pc::cpu
