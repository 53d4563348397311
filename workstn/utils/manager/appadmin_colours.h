// appadmin's colour schemes and the attributes of its menus.
#pragma once

#include <cstdint>

namespace appadmin {

// The four attributes a menu is created with, in MenuCreate's order.
struct MenuColours {
  int16_t normal;
  int16_t highlighted;
  int16_t inactive;
  int16_t border;
};

// Writes the program's ten schemes over SchemeTable (colour != 0), or the
// monochrome set, which uses no red background.
void write_admin_schemes(int colour);

// The menu bar's attributes for a colour or a monochrome display.
MenuColours bar_colours(int colour);

}  // namespace appadmin
