// The message box.
#include "winkit/msgbox.h"

#include <algorithm>
#include <cstring>

#include "winkit/keys.h"
#include "winkit/window.h"

namespace {

// Sizes a four-row box to its longest text, shifts it up or left when it would pass the screen's
// edge, and holds the program in a key loop until Esc.
constexpr const char* kPressEsc = "Press ESC to continue";

}  // namespace

int16_t MessageBox(const char* title, const char* message) {
  const int title_length = title != nullptr ? static_cast<int>(std::strlen(title)) : 0;
  const int message_length = message != nullptr ? static_cast<int>(std::strlen(message)) : 0;
  // 21 is the length of kPressEsc, so the prompt fits even when title and message are shorter.
  const int text_width = std::max({title_length, message_length, 21});

  int top = winkit::cursor_row;
  int bottom = top + 3;
  if (bottom > winkit::kScreenRows - 1) {
    top -= bottom - (winkit::kScreenRows - 1);
    bottom = winkit::kScreenRows - 1;
  }
  int left = winkit::cursor_col;
  int right = left + text_width + 3;
  if (right > winkit::kScreenCols - 1) {
    left -= right - (winkit::kScreenCols - 1);
    right = winkit::kScreenCols - 1;
  }

  const int16_t win = WinOpen(top, left, bottom, right, title, WIN_BORDER, 0, 0, 9, ' ');
  if (win < 0) return -1;
  WinRecord& w = WinTable[win];
  constexpr int kRed = ClrBack * ClrRed;
  w.attr_blank = kRed;
  w.attr_border = kRed + ClrBrown + ClrBright;
  w.attr_title = w.attr_border;
  w.attr_text = kRed + ClrWhite + ClrBright;
  winkit::ReadyRows(w, 0, w.virt_rows);
  // The colours were changed after WinOpen, so the cells are refilled before any text goes in.
  std::fill(w.contents, winkit::CellAt(w, w.virt_rows), winkit::MakeCell(w.fill, w.attr_blank));

  const int width = right - left;
  // Centres within the frame: a 10-character message in the narrowest box (width 24) starts at
  // column (22 - 10) / 2 + 1 = 7.
  if (message != nullptr) WinPutsAt(win, 0, (width - 2 - message_length) / 2 + 1, message);
  WinPutsAt(win, 1, (width - 23) / 2 + 1, kPressEsc);
  WinShow(win);
  do {
    Beep();
  } while (KeyGet() != KEY_ESC);
  WinClose(win);
  return 0;
}
