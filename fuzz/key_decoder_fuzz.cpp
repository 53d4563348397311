// Feeds arbitrary terminal input to the key decoder, with time passing
// between pieces: every byte FEh followed by a byte n lets n * 4 ms pass.
// Every key that comes out must be a PC key code, and nothing may stay
// held once the input has ended.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/terminal/key_decoder.h"

namespace {

// A few terminal strings, as a terminfo entry would give them.
pc::KeySequenceTable Table() {
  return {{"\x1bOA", 0x148}, {"\x1b[11~", 0x13B}, {"\x1b[[A", 0x13B}, {"\x7f", 8}};
}

bool IsKeyCode(uint16_t key) { return key >= 1 && key <= 0x1FF; }

void Drain(pc::KeyDecoder& decoder) {
  uint16_t key = 0;
  while (decoder.Next(&key)) {
    if (!IsKeyCode(key)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  pc::KeyDecoder decoder(Table());
  size_t start = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    if (static_cast<uint8_t>(input[i]) != 0xFE || i + 1 == input.size()) continue;
    decoder.Feed(input.substr(start, i - start));
    Drain(decoder);
    const int wait = decoder.MsUntilTimeout();
    if (wait < -1) __builtin_trap();
    decoder.Elapse(static_cast<unsigned>(static_cast<uint8_t>(input[i + 1])) * 4u);
    Drain(decoder);
    start = i + 2;
    ++i;
  }
  if (start < input.size()) decoder.Feed(input.substr(start));
  Drain(decoder);
  decoder.Finish();
  Drain(decoder);
  if (decoder.Holding()) __builtin_trap();
  return 0;
}
