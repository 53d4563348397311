// How one code page 437 character is shown on a terminal whose character
// set may not have it: its UTF-8 form, a Latin-1 byte, a line-drawing
// character of the terminal's alternate character set, or an ASCII
// look-alike.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/terminal_caps.h"

namespace pc {

// The bytes for c; *acs tells whether they must be sent with the
// alternate character set switched on. Outside UTF-8 no byte of 80h or
// above is returned unless the charset is Latin-1.
std::string GlyphFor(uint8_t c, const TerminalCaps& caps, bool* acs);

// The ASCII look-alike of c (a letter without its accent, "+" for a
// corner, "#" for a shade).
char AsciiLookAlike(uint8_t c);

}  // namespace pc
