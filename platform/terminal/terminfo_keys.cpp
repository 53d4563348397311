/*
 * Turns a terminal type's terminfo entry into the byte strings its keys send, each paired with a
 * PC key code. A fixed table says which capabilities to ask for. TerminfoKeys loads the entry
 * through the library's global cur_term, looks up each name, copies the usable strings, and then
 * puts the caller's cur_term back and frees the entry.
 */
#include "platform/terminal/terminfo_keys.h"

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <array>

#include "platform/terminal/keys.h"

// term.h defines macros named like capabilities (lines, columns, ...);
// none are used here, but they must not leak further.
#undef lines
#undef columns

namespace pc {

namespace {

using key::Extended;

// The size must match the rows: a 53rd row would not compile, while a missing one would leave a
// null name for tigetstr. Several names may share a key, as khome and kHOM do.
constexpr std::array<KeyCapability, 52> kCapabilities = {{
    {"kcuu1", key::kUp},
    {"kcud1", key::kDown},
    {"kcub1", key::kLeft},
    {"kcuf1", key::kRight},
    {"khome", key::kHome},
    {"kend", key::kEnd},
    {"kpp", key::kPgUp},
    {"knp", key::kPgDn},
    {"kich1", key::kIns},
    {"kdch1", key::kDel},
    {"kf1", key::Function(1)},
    {"kf2", key::Function(2)},
    {"kf3", key::Function(3)},
    {"kf4", key::Function(4)},
    {"kf5", key::Function(5)},
    {"kf6", key::Function(6)},
    {"kf7", key::Function(7)},
    {"kf8", key::Function(8)},
    {"kf9", key::Function(9)},
    {"kf10", key::Function(10)},
    {"kf11", key::kF11},
    {"kf12", key::kF12},
    {"kbs", key::kBackspace},
    {"kcbt", key::kShiftTab},
    {"kent", key::kEnter},
    // Shift: the PC gives the same codes as without it.
    {"kHOM", key::kHome},
    {"kEND", key::kEnd},
    {"kPRV", key::kPgUp},
    {"kNXT", key::kPgDn},
    {"kLFT", key::kLeft},
    {"kRIT", key::kRight},
    {"kIC", key::kIns},
    {"kDC", key::kDel},
    // Ctrl (xterm's modifier 5).
    {"kHOM5", key::kCtrlHome},
    {"kEND5", key::kCtrlEnd},
    {"kPRV5", key::kCtrlPgUp},
    {"kNXT5", key::kCtrlPgDn},
    {"kLFT5", key::kCtrlLeft},
    {"kRIT5", key::kCtrlRight},
    {"kUP5", Extended(0x8D)},
    {"kDN5", Extended(0x91)},
    {"kIC5", Extended(0x92)},
    {"kDC5", Extended(0x93)},
    // Alt (modifier 3).
    {"kHOM3", Extended(0x97)},
    {"kEND3", Extended(0x9F)},
    {"kPRV3", Extended(0x99)},
    {"kNXT3", Extended(0xA1)},
    {"kUP3", Extended(0x98)},
    {"kDN3", Extended(0xA0)},
    {"kLFT3", Extended(0x9B)},
    {"kRIT3", Extended(0x9D)},
    {"kDC3", Extended(0xA3)},
}};

}  // namespace

std::span<const KeyCapability> KnownKeyCapabilities() { return kCapabilities; }

KeySequenceTable TerminfoKeys(const std::string& term_name) {
  KeySequenceTable table;
  if (term_name.empty()) return table;
  // setupterm wants a descriptor to ask for the window size; /dev/null
  // keeps it from touching the real terminal.
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int err = 0;
  TERMINAL* previous = cur_term;
  // With a non-null err, setupterm returns its failure instead of printing a message and ending
  // the process.
  if (setupterm(term_name.c_str(), fd >= 0 ? fd : 1, &err) != 0) {
    if (fd >= 0) ::close(fd);
    return table;
  }
  for (const KeyCapability& cap : kCapabilities) {
    char* s = tigetstr(const_cast<char*>(cap.name));
    // Null means the entry lacks the capability, -1 that the name is no string capability.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
    std::string bytes(s);
    if (bytes.empty()) continue;
    const auto first = static_cast<unsigned char>(bytes[0]);
    // A lone 0x41 is skipped as a typed A, but 0x08 and 0x7F pass, so Backspace can be learned.
    if (bytes.size() == 1 && first >= 0x20 && first < 0x7F) continue;
    table.push_back({std::move(bytes), cap.key});
  }
  // cur_term must point elsewhere before our entry is freed; the table holds its own copies.
  TERMINAL* ours = cur_term;
  set_curterm(previous);
  del_curterm(ours);
  if (fd >= 0) ::close(fd);
  return table;
}

}  // namespace pc
