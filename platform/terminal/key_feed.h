// Where a console's keys come from: a key script, or bytes from a file
// descriptor (the terminal, or standard input when headless) decoded into
// PC key codes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace pc {

class KeyFeed {
 public:
  // The keys of a script, in order.
  explicit KeyFeed(std::vector<uint16_t> script);
  // Keys decoded from the bytes readable on fd.
  KeyFeed(int fd, KeySequenceTable table);

  // While waiting on fd, also wait on wake_fd and call on_wake when it
  // becomes readable (the terminal's resize and continue events).
  void SetWake(int wake_fd, std::function<void()> on_wake);

  // Waits up to wait_ms (-1: as long as it takes) for a wake event only,
  // leaving typed bytes where they are; calls on_wake when one came.
  void WaitForWake(int wait_ms);

  // Waits up to wait_ms (-1: as long as it takes) for the next key. False
  // when none came in that time or when no key will ever come (ended()).
  bool Take(int wait_ms, uint16_t* key);
  // True once the script is used up or the descriptor reached its end.
  bool ended() const { return ended_; }
  bool scripted() const { return scripted_; }
  size_t keys_taken() const { return taken_; }

 private:
  // One wait for bytes of at most wait_ms; feeds the decoder.
  void Pump(int wait_ms);

  bool scripted_;
  std::vector<uint16_t> script_;
  size_t next_ = 0;
  int fd_ = -1;
  KeyDecoder decoder_;
  int wake_fd_ = -1;
  std::function<void()> on_wake_;
  bool eof_ = false;
  bool ended_ = false;
  size_t taken_ = 0;
};

}  // namespace pc
