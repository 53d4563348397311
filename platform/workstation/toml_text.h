// A check of TOML text made before it is handed to the TOML library.
#pragma once

#include <string_view>

namespace pc {

// The line (from 1) of the first byte from 80h up that stands outside every
// string and comment of text, or 0 when there is none. TOML allows
// characters beyond ASCII only inside strings and comments, so such a
// byte always makes the text wrong; the library reaches code it holds for
// unreachable on some of them (U+02D6 where a key may start), so they are
// refused before it sees them. A byte-order mark at the start is allowed.
int NonAsciiOutsideStrings(std::string_view text);

// The message for such a byte, without file and line.
inline constexpr const char* kNonAsciiOutsideStrings =
    "a character beyond ASCII outside a string or comment";

}  // namespace pc
