// The application note, the DOS-or-Windows question and the Windows
// program's path and options: steps of ADD and EDIT.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/app_list.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

constexpr int kLineWidth = 50;
// The Windows command text: the path field, a newline, the options field,
// a newline.
constexpr size_t kCommandSize = 111;

// One line of a command text as a 50-character field: up to its newline,
// the end of the text or 50 characters. Returns where the next line starts:
// after the newline, or, by position, after the 51st character of a line
// that fills its field. A text written by this program has its newlines at
// exactly those positions; a shorter one is read without running past its
// end and without taking a newline into a field.
const char* command_line(const char* line, char* field) {
  int n = 0;
  while (n < kLineWidth && line[n] != '\0' && line[n] != '\n') ++n;
  std::memcpy(field, line, static_cast<size_t>(n));
  fill_field(field + n, kLineWidth - n, nullptr);
  return line[n] != '\0' ? line + n + 1 : line + n;
}

}  // namespace

int16_t ask_note(app_record* r, int16_t win) {
  WinPutsAtAttr(win, 7, 3, "APPLICATION NOTE:", kLabelAttr);
  char field[kLineWidth + 1];
  fill_field(field, kLineWidth, entry_mode != ENTRY_ADD ? r->note : nullptr);
  if (read_field(win, 8, 1, field, kPicture50, nullptr,
                 " Enter an application note.  (ESC to abort)", AttrDefault) == KEY_ESC) {
    return 1;
  }
  std::free(r->note);
  r->note = new_text(field, kLineWidth + 1);
  return 0;
}

int16_t ask_dos_or_windows() {
  const int16_t w =
      open_or_die(8, 0, 12, 53, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0, 0,
                  "Unable to open operating system query window.  Aborting");
  PutsAt(1, 3, "Is this a DOS or Windows application? (D/W): ", kLabelAttr);
  char answer[2] = "D";
  const int16_t key =
      read_field(w, 1, 49, answer, "X", check_d_or_w, " Enter D or W  (ESC to abort)", AttrDefault);
  WinClose(w);
  if (key == KEY_ESC) return -1;
  return answer[0] == 'D' || answer[0] == 'd' ? 1 : 0;
}

int16_t ask_path_and_options(app_record* r, int16_t win) {
  char path[kLineWidth + 1];
  char options[kLineWidth + 1];
  const char* command = entry_mode != ENTRY_ADD && r->script != nullptr ? r->script : "";
  command_line(command_line(command, path), options);

  WinPutsAtAttr(win, 7, 3, "EXECUTABLE PATH AND FILENAME:", kLabelAttr);
  if (read_field(win, 8, 1, path, kPicture50, nullptr,
                 " Enter full path and filename.  (ESC to abort)", AttrDefault) == KEY_ESC) {
    return 1;
  }
  WinPutsAtAttr(win, 9, 3, "COMMAND LINE OPTIONS:", kLabelAttr);
  if (read_field(win, 10, 1, options, kPicture50, nullptr,
                 " Enter any command line options.  (ESC to abort)", AttrDefault) == KEY_ESC) {
    return 1;
  }
  auto* text = static_cast<char*>(alloc_or_die(kCommandSize, 1));
  std::snprintf(text, kCommandSize, "%s\n%s\n", path, options);
  std::free(r->script);
  r->script = text;
  return 0;
}

}  // namespace appadmin
