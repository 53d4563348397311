// The ten colour schemes both programs write over the kit's after
// ScreenInit. Each program's own colours file says where it departs from
// them (appmenu_colours.cpp, appadmin_colours.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "winkit/screen.h"

namespace manager_colours {

// A foreground on a background colour.
constexpr int16_t on(int16_t background, int16_t foreground) {
  return static_cast<int16_t>(ClrBack * background + foreground);
}

constexpr int16_t bright(int16_t colour) { return static_cast<int16_t>(colour + ClrBright); }

// Border, blank, text, field at rest, field edited, title.
inline constexpr SchemeRow kSchemes[SCHEME_COUNT] = {
    {ClrBrown, bright(ClrBrown), bright(ClrBrown), ClrBrown, bright(ClrRed), bright(ClrWhite)},
    {on(ClrWhite, ClrBlack), on(ClrBlue, bright(ClrBrown)), on(ClrBlue, bright(ClrBrown)),
     on(ClrBlue, bright(ClrWhite)), on(ClrWhite, ClrBlack), on(ClrWhite, ClrBlack)},
    {on(ClrBlue, bright(ClrCyan)), on(ClrBlue, bright(ClrCyan)), on(ClrBlue, bright(ClrCyan)),
     on(ClrBlue, bright(ClrWhite)), on(ClrWhite, ClrBlack), on(ClrBlue, bright(ClrWhite))},
    {on(ClrRed, bright(ClrWhite)), on(ClrWhite, ClrRed), on(ClrWhite, ClrBlack),
     on(ClrWhite, ClrBlack), bright(ClrWhite), on(ClrRed, bright(ClrBrown))},
    {on(ClrCyan, ClrBlack), on(ClrCyan, ClrBlue), on(ClrCyan, ClrBlue), on(ClrCyan, ClrBlack),
     bright(ClrWhite), on(ClrCyan, ClrBlue)},
    {on(ClrRed, ClrRed), on(ClrRed, bright(ClrWhite)), on(ClrRed, bright(ClrWhite)),
     on(ClrRed, bright(ClrBrown)), bright(ClrBrown), on(ClrRed, bright(ClrWhite))},
    {on(ClrBrown, ClrRed), on(ClrBrown, bright(ClrBrown)), on(ClrBrown, bright(ClrBrown)),
     on(ClrBrown, bright(ClrWhite)), bright(ClrGreen), on(ClrBrown, bright(ClrBrown))},
    {on(ClrBrown, bright(ClrBrown)), on(ClrGreen, ClrBlack), on(ClrGreen, ClrBlack),
     on(ClrGreen, bright(ClrWhite)), bright(ClrBrown), on(ClrBrown, ClrBlack)},
    {on(ClrWhite, bright(ClrBrown)), on(ClrMagenta, bright(ClrWhite)),
     on(ClrMagenta, bright(ClrWhite)), on(ClrMagenta, bright(ClrBrown)), bright(ClrBrown),
     on(ClrWhite, ClrMagenta)},
    {on(ClrCyan, bright(ClrWhite)), on(ClrBlue, ClrWhite), on(ClrBlue, ClrWhite),
     on(ClrBlue, bright(ClrWhite)), ClrWhite, on(ClrCyan, bright(ClrWhite))},
};

// Writes the ten schemes over SchemeTable.
inline void write_schemes() {
  for (int i = 0; i < SCHEME_COUNT; ++i) SchemeTable[static_cast<size_t>(i)] = kSchemes[i];
}

}  // namespace manager_colours
