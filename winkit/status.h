// The status line: a window (normally one row, no border) that shows the
// help text of the menu item or field in use.
#pragma once

#include <cstdint>

// Names the status window (0 = none: status texts are not shown); returns
// the previous one.
int16_t SetStatusWindow(int win);

namespace winkit {

extern int16_t status_window;
// Where status texts start inside the status window.
extern int16_t status_row;
extern int16_t status_col;
// Length of the status text last written.
extern int16_t status_length;

// Shows text on the status line in attr (AttrDefault: the window's text
// attribute), blanking what is left of the previous, longer text; a null
// text erases the previous one. Texts are cut at the end of the row.
void StatusText(const char* text, int attr);

}  // namespace winkit
