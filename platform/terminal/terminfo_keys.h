// The key strings of a terminal type, read from the terminfo database.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/terminal/key_decoder.h"

namespace pc {

// A terminfo key capability and the PC key it stands for.
struct KeyCapability {
  const char* name;
  uint16_t key;
};

// The capabilities read from a terminal's entry: cursor and editing keys,
// F1-F12, Backspace, back-tab, keypad Enter and the Shift, Ctrl and Alt
// forms that terminfo names (kHOM5 is Ctrl-Home, kNXT3 Alt-PgDn, ...).
std::span<const KeyCapability> KnownKeyCapabilities();

// The strings of term_name's entry for the known capabilities; empty when
// the entry cannot be found. Strings that are plain printable text are
// left out (they would hide typed characters).
KeySequenceTable TerminfoKeys(const std::string& term_name);

}  // namespace pc
