// appmenu's ten colour schemes, written over the kit's after ScreenInit.
#pragma once

namespace appmenu {

void write_colour_schemes();

}  // namespace appmenu
