// appmenu's menu styles and its bar menu record, made at start-up.
#pragma once

#include "winkit/menus.h"

namespace appmenu {

// Defines the styles "STDHORIZ" (bar, centred title, width 80) and
// "STDVERT" (vertical list, centred title, as wide as needed) and creates
// the bar menu record at the top of the screen in "STDHORIZ". Returns the
// bar menu, or null when a style or the record could not be made.
MenuRecord* create_menus();

}  // namespace appmenu
