// What the parts of clnk_lib share inside the library: the flags of the
// current call, the start of a run, the error texts and the packet helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory.h"
#include "workstn/cdlib/clnk_lib.h"

namespace clink {

// The names the library's files read for three members of clink_state.
inline uint16_t& g_initialised = clink_state.initialised;
inline uint8_t& g_mount_flag = clink_state.mount_flag;
inline uint8_t& g_request_flag = clink_state.request_flag;

// What the library keeps for one machine (Machine::State).
struct ClinkMachineState {
  bool seen = false;          // a call of the library has run on this machine
  bool table_stored = false;  // VolumeTable was stored while it was current
  pc::RealPtr reply_buffer = 0;
};

// Every entry of the library calls this first: on a machine it has not
// seen, the library starts from its initial state.
void EnterRun();

// Puts the message in ClinkErrorText and returns code. The quoted text is
// cut so that the whole message, with its end, fits the buffer.
uint16_t Fail(uint16_t code, std::string_view before, std::string_view quoted,
              std::string_view after);

// Bit 0 of the packet's flags word becomes the request flag.
void SetRequestFlag(pc::RealPtr packet);

// Copies a NUL-terminated name field into dst, which is as long as the
// field; the last byte is always NUL.
template <typename Name, typename Layout, size_t N>
void CopyName(char (&dst)[N], const pc::View<Layout>& view) {
  static_assert(N == Name::kLength);
  view.template CopyOut<Name>(dst);
  dst[N - 1] = '\0';
}

// The first word of text (blank-separated), cut to a device name and
// upper-cased, into DriverName. False (DriverName unchanged) when text has
// no word.
bool TakeDriverName(const char* text);

// A server count from a number's text: what atoi gives (0 for none), held
// to 16 bits.
int16_t ServersFrom(const char* text);

// The parameter language: every non-empty piece of every argv[1] to
// argv[argc-1] between "/" characters, in order. f returns false to stop;
// the result is false when f stopped.
template <typename F>
bool ForEachToken(int16_t argc, const char* const* argv, F f) {
  for (int16_t i = 1; i < argc; ++i) {
    if (argv == nullptr || argv[i] == nullptr) continue;
    const std::string_view arg(argv[i]);
    size_t start = 0;
    while (start <= arg.size()) {
      size_t end = arg.find('/', start);
      if (end == std::string_view::npos) end = arg.size();
      if (end > start && !f(std::string(arg.substr(start, end - start)))) return false;
      start = end + 1;
    }
  }
  return true;
}

// The token's first character, upper-cased.
inline char TokenLetter(const std::string& token) {
  const char c = token.empty() ? '\0' : token[0];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace clink
