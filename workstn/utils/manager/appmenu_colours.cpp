#include "workstn/utils/manager/appmenu_colours.h"

#include <cstddef>

#include "winkit/screen.h"
#include "workstn/utils/manager/colour_schemes.h"

namespace appmenu {

void write_colour_schemes() {
  using manager_colours::bright;
  using manager_colours::on;
  manager_colours::write_schemes();
  // The menu frames scheme 5 in bright red, where appadmin's frame is red
  // on red; appmenu keeps its colours on a monochrome display too.
  SchemeTable[5][0] = on(ClrRed, bright(ClrRed));
}

}  // namespace appmenu
