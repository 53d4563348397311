#include "workstn/utils/manager/appadmin_colours.h"

#include <cstddef>

#include "winkit/screen.h"
#include "workstn/utils/manager/colour_schemes.h"

namespace appadmin {

namespace {

using manager_colours::bright;
using manager_colours::on;

// Schemes that have a red background; a monochrome display shows scheme 2
// in their place.
constexpr int kRedSchemes[] = {3, 5};

}  // namespace

void write_admin_schemes(int colour) {
  manager_colours::write_schemes();
  if (colour != 0) return;
  for (const int i : kRedSchemes) {
    SchemeTable[static_cast<size_t>(i)] = manager_colours::kSchemes[2];
  }
}

MenuColours bar_colours(int colour) {
  if (colour != 0) {
    return {on(ClrBlue, bright(ClrCyan)), on(ClrWhite, ClrBlue), on(ClrBlue, ClrCyan),
            on(ClrBlue, ClrWhite)};
  }
  return {on(ClrBlue, ClrBlack), on(ClrBlue, bright(ClrWhite)), on(ClrBlue, ClrCyan),
          on(ClrBlue, ClrBlack)};
}

}  // namespace appadmin
