#include "workstn/utils/manager/appmenu_colours.h"

#include <cstddef>

#include "winkit/screen.h"

namespace appmenu {

namespace {

// A foreground on a background colour.
constexpr int16_t on(int16_t background, int16_t foreground) {
  return static_cast<int16_t>(ClrBack * background + foreground);
}

constexpr int16_t kBright = ClrBright;

// Border, blank, text, field at rest, field edited, title.
constexpr SchemeRow kSchemes[SCHEME_COUNT] = {
    {ClrBrown, ClrBrown + kBright, ClrBrown + kBright, ClrBrown, ClrRed + kBright,
     ClrWhite + kBright},
    {on(ClrWhite, ClrBlack), on(ClrBlue, ClrBrown + kBright), on(ClrBlue, ClrBrown + kBright),
     on(ClrBlue, ClrWhite + kBright), on(ClrWhite, ClrBlack), on(ClrWhite, ClrBlack)},
    {on(ClrBlue, ClrCyan + kBright), on(ClrBlue, ClrCyan + kBright), on(ClrBlue, ClrCyan + kBright),
     on(ClrBlue, ClrWhite + kBright), on(ClrWhite, ClrBlack), on(ClrBlue, ClrWhite + kBright)},
    {on(ClrRed, ClrWhite + kBright), on(ClrWhite, ClrRed), on(ClrWhite, ClrBlack),
     on(ClrWhite, ClrBlack), ClrWhite + kBright, on(ClrRed, ClrBrown + kBright)},
    {on(ClrCyan, ClrBlack), on(ClrCyan, ClrBlue), on(ClrCyan, ClrBlue), on(ClrCyan, ClrBlack),
     ClrWhite + kBright, on(ClrCyan, ClrBlue)},
    {on(ClrRed, ClrRed + kBright), on(ClrRed, ClrWhite + kBright), on(ClrRed, ClrWhite + kBright),
     on(ClrRed, ClrBrown + kBright), ClrBrown + kBright, on(ClrRed, ClrWhite + kBright)},
    {on(ClrBrown, ClrRed), on(ClrBrown, ClrBrown + kBright), on(ClrBrown, ClrBrown + kBright),
     on(ClrBrown, ClrWhite + kBright), ClrGreen + kBright, on(ClrBrown, ClrBrown + kBright)},
    {on(ClrBrown, ClrBrown + kBright), on(ClrGreen, ClrBlack), on(ClrGreen, ClrBlack),
     on(ClrGreen, ClrWhite + kBright), ClrBrown + kBright, on(ClrBrown, ClrBlack)},
    {on(ClrWhite, ClrBrown + kBright), on(ClrMagenta, ClrWhite + kBright),
     on(ClrMagenta, ClrWhite + kBright), on(ClrMagenta, ClrBrown + kBright), ClrBrown + kBright,
     on(ClrWhite, ClrMagenta)},
    {on(ClrCyan, ClrWhite + kBright), on(ClrBlue, ClrWhite), on(ClrBlue, ClrWhite),
     on(ClrBlue, ClrWhite + kBright), ClrWhite, on(ClrCyan, ClrWhite + kBright)},
};

}  // namespace

void write_colour_schemes() {
  for (int i = 0; i < SCHEME_COUNT; ++i) SchemeTable[static_cast<size_t>(i)] = kSchemes[i];
}

}  // namespace appmenu
