// Laying out and drawing a running menu: the window's rectangle, the bar
// positions of the items, the single-line frame, the title in the top
// border and the items with their check marks, key texts and separators.
//
// The menu window is opened without a kit border: the frame is part of
// its contents, so that separators can join it with tee characters.
#include <algorithm>
#include <cstring>

#include "winkit/menus.h"
#include "winkit/screen.h"
#include "winkit/window.h"

namespace winkit {

namespace {

// Turns a menu record into a window filled with drawn cells. LayoutMenu has to run first: it
// computes the rectangle and, for a bar, stores the item positions that DrawMenuItem reads later.
// OpenMenuWindow then opens the window, records its number in the menu, through which the drawing
// functions find the contents, and paints frame and title. Items come last, all together or singly
// when the highlight moves.
constexpr int kCheckMark = 0xAF;

int16_t I16(int v) { return static_cast<int16_t>(v); }
int Length(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }
bool IsBar(const MenuRecord& menu) { return (menu.flags & MENU_BAR) != 0; }
// Cells the frame takes on two opposite sides together; half of it is the offset of the first
// inner cell.
int Border(const MenuRecord& menu) { return (menu.flags & MENU_NO_BORDER) != 0 ? 0 : 2; }

// Writes one cell of the menu window's contents and shows it.
void Put(const MenuRecord& menu, int row, int col, int ch, int attr) {
  WinRecord& w = WinTable[menu.win];
  if (row < 0 || row >= w.virt_rows || col < 0 || col >= w.virt_cols) return;
  ReadyRows(w, row, row + 1);
  w.contents[row * w.virt_cols + col] = MakeCell(ch, attr);
  ShowCell(menu.win, row, col);
}

// The cast keeps characters above 127 from becoming negative cell codes. A null text is fine only
// with a count of 0, which is what Length gives for it.
void PutText(const MenuRecord& menu, int row, int col, const char* text, int count, int attr) {
  for (int i = 0; i < count; ++i) Put(menu, row, col + i, static_cast<uint8_t>(text[i]), attr);
}

void DrawFrame(const MenuRecord& menu) {
  const WinRecord& w = WinTable[menu.win];
  const int16_t* box = WinBoxStyle[1];
  const int last_row = w.virt_rows - 1;
  const int last_col = w.virt_cols - 1;
  const int attr = menu.attr_border;
  for (int c = 1; c < last_col; ++c) {
    Put(menu, 0, c, box[BOX_HORIZ], attr);
    Put(menu, last_row, c, box[BOX_HORIZ], attr);
  }
  for (int r = 1; r < last_row; ++r) {
    Put(menu, r, 0, box[BOX_VERT], attr);
    Put(menu, r, last_col, box[BOX_VERT], attr);
  }
  Put(menu, 0, 0, box[BOX_TOP_LEFT], attr);
  Put(menu, 0, last_col, box[BOX_TOP_RIGHT], attr);
  Put(menu, last_row, 0, box[BOX_BOTTOM_LEFT], attr);
  Put(menu, last_row, last_col, box[BOX_BOTTOM_RIGHT], attr);
}

// Overwrites part of the top border, so DrawFrame has to come first. Left wins over right and
// right over centre when several flags are set. In a window 20 wide a title of 6 starts at column
// 1, 13 or 7 respectively; one that fills the space between the corners or exceeds it is cut to
// fit.
void DrawTitle(const MenuRecord& menu) {
  const unsigned where = menu.flags & (MENU_TITLE_LEFT | MENU_TITLE_RIGHT | MENU_TITLE_CENTRE);
  if (menu.title == nullptr || where == 0) return;
  const int width = WinTable[menu.win].virt_cols;
  int length = Length(menu.title);
  int col = 1;
  if (length >= width - 2) {
    length = std::max(0, width - 2);
  } else if ((where & MENU_TITLE_LEFT) != 0) {
    col = 1;
  } else if ((where & MENU_TITLE_RIGHT) != 0) {
    col = width - length - 1;
  } else {
    col = (width - length - 2) / 2 + 1;
  }
  PutText(menu, 0, col, menu.title, length, menu.attr_border);
}

}  // namespace

bool LayoutMenu(MenuRecord& menu, MenuLayout& layout) {
  const int b = Border(menu);
  layout.b = b;
  layout.top = menu.row;
  if (!IsBar(menu)) {
    const int keys = menu.longest_key_text > 0 ? menu.longest_key_text + 1 : 0;
    // The offset of the last column, not a count, hence the - 1. Labels of 10, key texts of 5, no
    // check column and a frame give 6 + 10 + 0 + 2 - 1 = 17, that is columns 0 to 17.
    int w = keys + menu.longest_label + menu.has_check_items + b - 1;
    if (menu.width == -1 || menu.width < w) {
      const bool titled =
          (menu.flags & (MENU_TITLE_LEFT | MENU_TITLE_RIGHT | MENU_TITLE_CENTRE)) != 0;
      if (b != 0 && titled) w = std::max(w, Length(menu.title));
    } else {
      w = menu.width - 1;
    }
    int col = menu.col;
    if (col + w >= kScreenCols) col -= kScreenCols - w;
    // The bottom row is one less than this sum, so a menu may reach the last screen row but not
    // pass it.
    if (menu.row + menu.item_count + b >= kScreenRows + 1) {
      KitErrno = KIT_MENU_TOO_BIG;
      return false;
    }
    menu.inner_width = I16(w);
    layout.left = col;
    layout.right = col + w;
    layout.bottom = menu.row + menu.item_count + b - 1;
    return true;
  }

  const int last_usable =
      (menu.width == -1 || menu.width > kScreenCols) ? kScreenCols - 1 : menu.width - 1;
  const int first_col = b / 2;
  int row = b / 2;
  int col = first_col;
  int rows_used = 1;
  int longest_end = first_col;
  for (MenuItem* item = menu.first; item != nullptr; item = item->next) {
    if ((item->flags & ITEM_HIDDEN) != 0) continue;
    const int length = (item->flags & ITEM_SEPARATOR) != 0 ? 1 : Length(item->label);
    // An item at the start of a row stays there even when it is too wide; moving it down would
    // only leave an empty row.
    if (col > first_col && col + length - 1 > last_usable - b) {
      ++row;
      ++rows_used;
      col = first_col;
    }
    // Row in the high byte, column in the low byte, both counted inside the window. With a frame,
    // the labels File and Edit get 257 (row 1, column 1) and 263 (row 1, column 7), since two
    // blanks follow each item.
    item->position = I16(row * 256 + col);
    longest_end = std::max(longest_end, col + length - 1);
    col += length + 2;
  }
  menu.inner_width = I16(menu.width == -1 ? longest_end + b / 2 : menu.width - 1);
  layout.left = menu.col;
  layout.right = menu.col + menu.inner_width;
  layout.bottom = b != 0 ? menu.row + rows_used + 1 : menu.row + rows_used - 1;
  return true;
}

bool OpenMenuWindow(MenuRecord& menu, const MenuLayout& layout) {
  const int16_t win = WinOpen(layout.top, layout.left, layout.bottom, layout.right, menu.title,
                              WIN_FIXED, 0, 0, -1, ' ');
  if (win < 0) return false;
  WinRecord& w = WinTable[win];
  menu.win = win;
  menu.window = &w;
  w.attr_blank = menu.attr_normal;
  w.attr_text = menu.attr_normal;
  ReadyRows(w, 0, w.virt_rows);
  std::fill(w.contents, CellAt(w, w.virt_rows), MakeCell(' ', menu.attr_normal));
  if (layout.b != 0) {
    DrawFrame(menu);
    DrawTitle(menu);
  }
  return true;
}

void DrawMenuItem(MenuRecord& menu, const MenuItem& item, bool highlighted) {
  if ((item.flags & ITEM_HIDDEN) != 0) return;
  const WinRecord& w = WinTable[menu.win];
  const int edge = Border(menu) / 2;
  // The inactive colour wins even when the item is highlighted.
  const int attr = (item.flags & ITEM_INACTIVE) != 0 ? menu.attr_inactive
                   : highlighted                     ? menu.attr_highlighted
                                                     : menu.attr_normal;
  const int16_t* box = WinBoxStyle[1];

  if (IsBar(menu)) {
    const int row = item.position >> 8;
    const int col = item.position & 0xFF;
    if ((item.flags & ITEM_SEPARATOR) != 0) {
      Put(menu, row, col, box[BOX_VERT], menu.attr_border);
      // Three rows mean a single item row inside the frame; only then does the separator touch
      // both borders and get tees.
      if (edge != 0 && w.virt_rows == 3) {
        Put(menu, 0, col, box[BOX_TOP_TEE], menu.attr_border);
        Put(menu, 2, col, box[BOX_BOTTOM_TEE], menu.attr_border);
      }
      return;
    }
    PutText(menu, row, col, item.label, Length(item.label), attr);
    return;
  }

  const int row = item.index - 1 + edge;
  const int last_col = w.virt_cols - 1;
  if ((item.flags & ITEM_SEPARATOR) != 0) {
    // The line runs across the side borders too, and the tees then replace its two ends.
    for (int c = 0; c <= last_col; ++c) Put(menu, row, c, box[BOX_HORIZ], menu.attr_border);
    if (edge != 0) {
      Put(menu, row, 0, box[BOX_LEFT_TEE], menu.attr_border);
      Put(menu, row, last_col, box[BOX_RIGHT_TEE], menu.attr_border);
    }
    return;
  }
  // Clearing the row in the item's colour makes the highlight span the full inner width, not just
  // the texts.
  for (int c = edge; c <= last_col - edge; ++c) Put(menu, row, c, ' ', attr);
  int col = edge;
  if (menu.has_check_items != 0) {
    // For a check item the submenu pointer leads to the int16_t that holds its state, so it is
    // followed only when ITEM_CHECK is set.
    const auto* value = static_cast<const int16_t*>(item.submenu);
    const bool on = (item.flags & ITEM_CHECK) != 0 && value != nullptr && *value != 0;
    Put(menu, row, col, on ? kCheckMark : ' ', attr);
    ++col;
  }
  PutText(menu, row, col, item.label, Length(item.label), attr);
  if (item.key_text != nullptr) {
    // Key texts are right-aligned, and end is the column after their last cell. With a frame, no
    // check column, labels of 10 and key texts of up to 5, end is 1 + 10 + 1 + 5 = 17, so F10
    // starts at 14.
    const int end = col + menu.longest_label + 1 + menu.longest_key_text;
    const int length = Length(item.key_text);
    PutText(menu, row, end - length, item.key_text, length, attr);
  }
}

void DrawMenuItems(MenuRecord& menu) {
  for (MenuItem* item = menu.first; item != nullptr; item = item->next) {
    DrawMenuItem(menu, *item, item == menu.current);
  }
}

}  // namespace winkit
