// The status line.
#include "winkit/status.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/program_state.h"
#include "winkit/window.h"

namespace winkit {

// Shows one text at a time at a fixed place in a chosen window and keeps the length it wrote, so
// that the next call can blank just the tail a shorter text would leave behind. Nothing is
// written, and the kept length does not change, while the handle is 0 or names no open window.
int16_t status_window = 0;
int16_t status_row = 0;
int16_t status_col = 0;
int16_t status_length = 0;

namespace {

void ResetStatus() {
  status_window = 0;
  status_row = 0;
  status_col = 0;
  status_length = 0;
}

// Each file of the kit joins the program's state with its own reset.
const pc::ProgramStateReset joined{"winkit", ResetStatus};

}  // namespace

void StatusText(const char* text, int attr) {
  if (status_window == 0) return;
  const WinRecord* w = OpenWindow(status_window);
  if (w == nullptr) return;
  const int room = std::max(0, w->virt_cols - status_col);
  const int length = text == nullptr ? 0 : std::min(static_cast<int>(std::strlen(text)), room);
  // Old length 20, new length 12 and ample room give 8 blanks; a new text at least as long gives
  // none.
  const int blanks = std::max(0, std::min(static_cast<int>(status_length), room) - length);
  if (length > 0) {
    const std::string shown(text, static_cast<size_t>(length));
    WinPutsAtAttr(status_window, status_row, status_col, shown.c_str(), attr);
  }
  if (blanks > 0) {
    const std::string spaces(static_cast<size_t>(blanks), ' ');
    WinPutsAtAttr(status_window, status_row, status_col + length, spaces.c_str(), w->attr_blank);
  }
  status_length = static_cast<int16_t>(length);
}

}  // namespace winkit

int16_t SetStatusWindow(int win) {
  const int16_t previous = winkit::status_window;
  winkit::status_window = static_cast<int16_t>(win);
  return previous;
}
