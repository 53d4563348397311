// The programs running at one moment: a stack of engines (a program that
// starts a program gets the next one) and the timer that interrupts them.
// Private to platform/cpu.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cpu/engine.h"

namespace pc::cpu {

class Session {
 public:
  explicit Session(Machine& machine);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The engine for the next program and its removal when that ends.
  Engine* Push(std::string& error);
  void Pop();
  // The innermost running engine; null when none.
  Engine* Innermost();

  // Set by the timer 18.2 times a second; the run loop takes it.
  bool TakeTick() { return tick_.exchange(false); }
  bool TickPending() const { return tick_.load(); }
  // Waits until the next tick (a program that halted).
  void WaitTick();

 private:
  void Ticker();

  Machine* machine_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<Engine>> engines_;
  size_t depth_ = 0;
  std::atomic<bool> tick_{false};
  bool quit_ = false;
  std::thread ticker_;
};

}  // namespace pc::cpu
