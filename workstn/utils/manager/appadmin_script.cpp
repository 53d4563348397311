// The load script of a DOS application, edited in the kit's editor, and
// the confirmation that takes it into the record.
#include <cstdlib>
#include <cstring>

#include "database/app_list.h"
#include "winkit/editor.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

constexpr int kScriptSize = 1000;
constexpr uint8_t kSoftBreakMark = 0x8D;
// Window flags of the editor's own window: fixed, control characters,
// cursor, shown, no border; and the kit's usual default again.
constexpr int16_t kEditorWindowFlags = WIN_SHOWN | WIN_CURSOR | WIN_CONTROL | WIN_FIXED;
constexpr int16_t kUsualDefaultFlags = WIN_BORDER | WIN_SHOWN | WIN_CURSOR;

// The Volumes window's keys are the editor's while it runs.
void unbind_panel_keys() {
  if (KeyUndefine(KEY_F1) != 0) TerminalError("Can not define F1");
  if (tab_bound == 1 && KeyUndefine(KEY_TAB) != 0) TerminalError("Can not define TAB");
}

void bind_panel_keys() {
  if (KeyDefine(KEY_F1, toggle_volumes_window, 0) != 0) TerminalError("Can not define F1");
  if (tab_bound == 1 && KeyDefine(KEY_TAB, switch_focus, 0) != 0) {
    TerminalError("Can not define TAB");
  }
}

// The name as the confirmation shows it: at most the 32 characters a name
// field holds, so that a longer name from a file stays on its row.
void show_name(const char* name) {
  char shown[33];
  std::memset(shown, 0, sizeof shown);
  std::strncpy(shown, name != nullptr ? name : "", sizeof shown - 1);
  PutsAt(1, 3, shown, AttrDefault);
}

}  // namespace

int16_t load_script_text(const char* script, uint8_t* text, int capacity) {
  const int limit = capacity - 2;
  int length = 0;
  bool after_mark = false;
  for (const char* p = script; p != nullptr && *p != '\0'; ++p) {
    const auto c = static_cast<uint8_t>(*p);
    if (c == EDIT_HARD_SPACE) continue;  // neither stored nor ending a mark
    const bool marked = after_mark;
    after_mark = false;
    if (c == '\t') {
      for (int k = 0; k < 4 && length < limit; ++k) text[length++] = ' ';
    } else if (c == '\r') {
      // dropped
    } else if (c == kSoftBreakMark) {
      after_mark = true;
    } else if (c == '\n' && marked) {
      if (length > 0 && text[length - 1] == ' ') {
        text[length - 1] = EDIT_SOFT_END;
      } else if (length < limit) {
        text[length++] = EDIT_SOFT_END;
      }
    } else if (length < limit) {
      text[length++] = c;
    }
  }
  text[length] = EDIT_END_BYTE;
  return static_cast<int16_t>(length);
}

int16_t edit_load_script(app_record* r) {
  const int16_t command = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 2,
                                      "Unable to open commandWin2.  Aborting");
  WinPutsAtAttr(command, 0, 2, "           F4 to end edit session          ", kKeyHelpAttr);
  unbind_panel_keys();

  // Without the Volumes window the editor's window would be the first one
  // above the dialog; an empty window keeps the same order either way.
  int16_t false_win = 0;
  if (volumes_win == 0) {
    false_win = open_or_die(13, 0, 14, 1, nullptr, WIN_FIXED, 0, 0, -1,
                            "Unable to open falseWin.  Aborting");
  }
  const int16_t frame = open_or_die(15, 0, 22, 79, " APPLICATION LOAD SCRIPT: ",
                                    WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_STYLE_SINGLE |
                                        WIN_CONTROL | WIN_FIXED | WIN_EXPLODE,
                                    0, 0, 2, "Unable to open xWin.  Aborting");
  WinDefaultFlags = kEditorWindowFlags;
  EditRecord* editor = EditOpen(16, 1, 21, 78, kScriptSize);
  WinDefaultFlags = kUsualDefaultFlags;
  if (editor == nullptr) TerminalError("Unable to open the load script editor.  Aborting");
  editor->keys[EDIT_KEY_EXIT] = KEY_F4;
  // The editor starts in overwrite mode; Ins as its first key turns
  // insert mode on.
  KeyPush(KEY_INS);
  if (entry_mode != ENTRY_ADD) {
    editor->length = load_script_text(r->script, editor->text, editor->capacity);
    editor->needs_reformat = 1;
  }
  EditRun(editor);
  if (false_win != 0) WinClose(false_win);

  const int16_t update =
      open_or_die(14, 26, 19, 66, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0,
                  1, "Unable to open show update window.  Aborting");
  show_name(r->name);
  PutsAt(2, 3, entry_mode == ENTRY_ADD ? "will be added   - OK?" : "will be updated - OK?",
         AttrDefault);
  char answer[2] = "Y";
  const int16_t key = read_field(update, 2, 26, answer, "X", check_n_or_y,
                                 " Enter N or Y  (ESC to abort)", AttrDefault);

  // The text up to the editor's end byte: a Ctrl-Z inside a loaded script
  // has become that end, and what followed it is gone.
  auto* taken = static_cast<char*>(alloc_or_die(kScriptSize, 1));
  const void* end = std::memchr(editor->text, EDIT_END_BYTE, static_cast<size_t>(kScriptSize - 1));
  const size_t length = end != nullptr
                            ? static_cast<size_t>(static_cast<const uint8_t*>(end) - editor->text)
                            : static_cast<size_t>(kScriptSize - 1);
  std::memcpy(taken, editor->text, length);
  EditClose(editor);
  WinClose(frame);
  bind_panel_keys();
  WinClose(update);
  WinClose(command);

  if (key == KEY_ESC || answer[0] != 'Y') {
    std::free(taken);
    return 1;
  }
  std::free(r->script);
  r->script = taken;
  return 0;
}

}  // namespace appadmin
