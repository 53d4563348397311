// Terminal input bytes -> PC key codes.
//
// A pure parser: it is fed bytes and told how much time passed, and never
// reads a clock or a file itself. Escape sequences of xterm, the Linux
// console, screen/tmux and rxvt are first brought to one form (a key and
// its modifiers) and then mapped to PC codes; a lone Esc is told from the
// start of a sequence by the time that passes after it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// One string a terminal sends for a key (from its terminfo entry).
struct KeySequence {
  std::string bytes;
  uint16_t key = 0;
};
using KeySequenceTable = std::vector<KeySequence>;

class KeyDecoder {
 public:
  static constexpr unsigned kDefaultEscTimeoutMs = 50;

  // table: the terminal's own key strings, tried before the general forms.
  explicit KeyDecoder(KeySequenceTable table = {}, unsigned esc_timeout_ms = kDefaultEscTimeoutMs);

  // Bytes that have just arrived.
  void Feed(std::string_view bytes);
  // Time that passed without new bytes.
  void Elapse(unsigned ms);
  // No byte will ever come again: what is held is decoded as if timed out.
  void Finish();

  // Takes the next decoded key.
  bool Next(uint16_t* key);
  bool HasKey() const { return !keys_.empty(); }
  // True while an incomplete sequence is held back.
  bool Holding() const { return !held_.empty(); }
  // How long to wait for more bytes before the held ones are taken as
  // they are; -1 when nothing is held.
  int MsUntilTimeout() const;

 private:
  void Run(bool force);

  KeySequenceTable table_;
  unsigned timeout_ms_;
  unsigned idle_ms_ = 0;
  std::string held_;
  std::deque<uint16_t> keys_;
};

}  // namespace pc
