// The editor: opening and closing, the editing loop with its command keys
// and the rules for Enter, Backspace, Del and typed characters.
#include "winkit/editor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/program_state.h"
#include "winkit/editor_ops.h"

EditHookFn EditHookBeforeKey = nullptr;
EditHookFn EditHookAfterCommand = nullptr;
EditHookFn EditHookAfterChar = nullptr;

namespace winkit::edit {

namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

void ResetEditor();
const pc::ProgramStateReset joined{"winkit", ResetEditor};

void ResetEditor() {
  EditHookBeforeKey = nullptr;
  EditHookAfterCommand = nullptr;
  EditHookAfterChar = nullptr;
  ResetSearch();
}

void Toggle(int16_t& flag) { flag = flag != 0 ? 0 : 1; }

// Del at the cursor: a line end away from column 0 joins the lines with a
// blank and re-wraps the paragraph; in column 0 it goes; any other
// character goes.
void DeleteHere(EditRecord& ed) {
  const int pos = ed.cursor_offset;
  if (pos >= ed.length) return;
  if (IsLineEnd(ed.text[pos]) && ed.cursor_col != 0) {
    ed.text[pos] = ' ';
    Reflow(ed, ParagraphStart(ed, pos));
  } else {
    Remove(ed, pos, 1);
  }
}

void DeleteLine(EditRecord& ed) {
  const int start = LineStart(ed, ed.cursor_offset);
  const int end = LineEnd(ed, start);
  Remove(ed, start, end - start + (end < ed.length ? 1 : 0));
  ed.cursor_offset = I16(start);
}

// Re-wraps (and justifies) the paragraph of the cursor and puts the
// cursor after its end.
void RewrapParagraph(EditRecord& ed) {
  const int next = Reflow(ed, ParagraphStart(ed, ed.cursor_offset));
  ed.cursor_offset = I16(next < 0 ? ed.length : next);
}

void TypeCharacter(EditRecord& ed, int key) {
  const uint8_t c = static_cast<uint8_t>(key & 0xFF);
  if (c == EDIT_END_BYTE) {
    // The end byte is the end of the text; it is never typed into it.
    Beep();
    return;
  }
  const int start = LineStart(ed, ed.cursor_offset);
  if (LineEnd(ed, start) - start >= ed.width - 1) Reflow(ed, start);
  const int pos = ed.cursor_offset;
  if (pos >= ed.length || IsLineEnd(ed.text[pos]) || ed.insert_mode != 0) {
    InsertByte(ed, pos, c);
  } else {
    ed.text[pos] = c;
    ++ed.cursor_offset;
  }
}

// Runs key as a command; false when it is not one.
bool RunCommand(EditRecord& ed, int key) {
  const auto is = [&ed, key](int slot) { return key == ed.keys[slot]; };
  if (key == KEY_ENTER) {
    if (ed.insert_mode == 0) {
      const int end = LineEnd(ed, ed.cursor_offset);
      if (end < ed.length) ed.cursor_offset = I16(end + 1);
      return true;
    }
    TypeCharacter(ed, EDIT_HARD_END);
    return true;
  }
  if (key == KEY_BACKSPACE) {
    if (ed.cursor_offset > 0) {
      --ed.cursor_offset;
      Locate(ed);
      DeleteHere(ed);
    }
    return true;
  }
  if (key == KEY_DEL) {
    DeleteHere(ed);
    return true;
  }
  if (is(EDIT_KEY_EXIT)) {
    ed.exit_flag = 1;
  } else if (is(EDIT_KEY_INSERT)) {
    Toggle(ed.insert_mode);
  } else if (is(EDIT_KEY_JUSTIFY)) {
    Toggle(ed.justify);
  } else if (is(EDIT_KEY_LINE_ENDS)) {
    Toggle(ed.show_line_ends);
  } else if (is(EDIT_KEY_8BIT)) {
    ed.display_mask = ed.display_mask == 0x7F ? 0xFF : 0x7F;
  } else if (is(EDIT_KEY_REWRAP)) {
    RewrapParagraph(ed);
  } else if (is(EDIT_KEY_DELETE_LINE)) {
    DeleteLine(ed);
  } else if (is(EDIT_KEY_TAB)) {
    const int pushed = ed.insert_mode != 0 ? ' ' : ed.keys[EDIT_KEY_RIGHT];
    for (int i = 0; i < 4; ++i) KeyPush(pushed);
  } else if (is(EDIT_KEY_MARK)) {
    MarkBlock(ed);
  } else if (is(EDIT_KEY_PASTE)) {
    Paste(ed);
  } else if (is(EDIT_KEY_SEARCH)) {
    Search(ed);
  } else if (is(EDIT_KEY_COPY) || is(EDIT_KEY_CUT)) {
    // only while a block is being marked
  } else {
    return Move(ed, key);
  }
  return true;
}

// Text written straight into the buffer by the program: its end is the
// first end byte within the buffer (one is put at the last place when there
// is none). From then on the editor keeps the end itself.
void FindEnd(EditRecord& ed) {
  const int limit = std::max(0, ed.capacity - 2);
  const void* found = std::memchr(ed.text, EDIT_END_BYTE, static_cast<size_t>(limit) + 1);
  const int end =
      found != nullptr ? static_cast<int>(static_cast<const uint8_t*>(found) - ed.text) : limit;
  ed.text[end] = EDIT_END_BYTE;
  ed.length = I16(end);
}

void Show(EditRecord& ed) {
  Locate(ed);
  Redraw(ed);
  PlaceEditCursor(ed);
}

}  // namespace

}  // namespace winkit::edit

using namespace winkit::edit;

EditRecord* EditOpen(int top, int left, int bottom, int right, int capacity) {
  const int16_t win = WinOpenDefault(top, left, bottom, right, nullptr);
  if (win < 0) return nullptr;
  WinRecord& w = WinTable[win];
  const int size = std::clamp(capacity, 2, 32767 - 16);
  auto* ed = new (std::nothrow) EditRecord{};
  auto* text = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 16]();
  auto* line = new (std::nothrow) winkit::Cell[static_cast<size_t>(winkit::InnerCols(w))]();
  if (ed == nullptr || text == nullptr || line == nullptr) {
    delete ed;
    delete[] text;
    delete[] line;
    WinClose(win);
    KitErrno = KIT_OUT_OF_MEMORY;
    return nullptr;
  }
  ed->check = EDITOR_CHECK;
  ed->needs_reformat = 1;
  ed->text = text;
  ed->text[0] = EDIT_END_BYTE;
  ed->capacity = I16(size);
  ed->win = win;
  ed->window = &w;
  ed->display_mask = 0x7F;
  std::copy(EditKeyTable.begin(), EditKeyTable.end(), ed->keys);
  ed->line_buffer = line;
  ed->width = I16(winkit::InnerCols(w));
  ed->height = I16(winkit::InnerRows(w));
  ed->mark_offset = -1;
  Locate(*ed);
  return ed;
}

int16_t EditClose(EditRecord* editor) {
  if (editor == nullptr || editor->check != EDITOR_CHECK) {
    KitErrno = KIT_NOT_AN_EDITOR;
    return -1;
  }
  WinClose(editor->win);
  delete[] editor->text;
  delete[] editor->scrap;
  delete[] editor->line_buffer;
  editor->check = 0;
  delete editor;
  return 0;
}

void EditRun(EditRecord* editor) {
  if (editor == nullptr || editor->check != EDITOR_CHECK) {
    KitErrno = KIT_NOT_AN_EDITOR;
    return;
  }
  EditRecord& ed = *editor;
  if (winkit::OpenWindow(ed.win) == nullptr) return;  // its window was closed
  ed.exit_flag = 0;
  if (ed.needs_reformat != 0) {
    ed.needs_reformat = 0;
    if (ed.end_known == 0) FindEnd(ed);
    ed.end_known = 1;
    ed.cursor_offset = 0;
    ed.top_line = 0;
    ed.full_reported = 0;
    RewrapAll(ed);
    ed.cursor_offset = 0;
  }
  Show(ed);
  while (ed.exit_flag == 0) {
    ed.full_reported = 0;
    if (EditHookBeforeKey != nullptr && EditHookBeforeKey(&ed) != 0) continue;
    const int16_t key = KeyGet();
    ed.last_key = key;
    const bool command = RunCommand(ed, key);
    Locate(ed);
    if (EditHookAfterCommand != nullptr && EditHookAfterCommand(&ed) != 0) {
      Show(ed);
      continue;
    }
    if (!command) {
      TypeCharacter(ed, key);
      Locate(ed);
      if (EditHookAfterChar != nullptr) EditHookAfterChar(&ed);
    }
    Show(ed);
  }
}
