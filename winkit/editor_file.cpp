// Putting text into the editor from a program or a file, and writing it
// back to a file. Stored text has CR LF line ends and " " 8Dh LF for a soft
// line end; the buffer has 0Ah and 8Ah.
#include <cstdio>
#include <string>

#include "platform/crt.h"
#include "winkit/editor_ops.h"

namespace winkit::edit {

namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

// Fills the empty buffer from stored text: carriage returns and hard
// spaces dropped, a tab as four blanks, 8Dh followed by line feed as a soft
// line end (with drop_blank, the blank written before it goes too). Stops
// at an end byte. -1 (KitErrno 17) when the buffer filled up.
int16_t Convert(EditRecord& ed, const uint8_t* data, size_t n, bool drop_blank) {
  ed.length = 0;
  ed.cursor_offset = 0;
  ed.top_line = 0;
  ed.needs_reformat = 1;
  ed.end_known = 1;
  const int room = ed.capacity - 2;
  int16_t result = 0;
  const auto put = [&](uint8_t b) {
    if (ed.length >= room) {
      result = -1;
      return;
    }
    ed.text[ed.length] = b;
    ed.length = I16(ed.length + 1);
  };
  for (size_t i = 0; i < n && result == 0; ++i) {
    const uint8_t b = data[i];
    if (b == '\r' || b == EDIT_HARD_SPACE) continue;
    if (b == EDIT_END_BYTE) break;
    if (b == '\t') {
      for (int k = 0; k < 4; ++k) put(' ');
    } else if (b == 0x8D && i + 1 < n && data[i + 1] == '\n') {
      if (drop_blank && ed.length > 0 && ed.text[ed.length - 1] == ' ')
        ed.length = I16(ed.length - 1);
      put(EDIT_SOFT_END);
      ++i;
    } else {
      put(b);
    }
  }
  ed.text[ed.length] = EDIT_END_BYTE;
  if (result != 0) KitErrno = KIT_EDITOR_FULL;
  Locate(ed);
  return result;
}

bool Check(const EditRecord* ed) {
  if (ed != nullptr && ed->check == EDITOR_CHECK) return true;
  KitErrno = KIT_NOT_AN_EDITOR;
  return false;
}

// A one-row window over the editor window's bottom row.
int16_t OpenPromptRow(const EditRecord& ed, unsigned flags) {
  const WinRecord& w = *ed.window;
  const int b = BorderWidth(w);
  const int row = w.bottom - b;
  return WinOpen(row, w.left + b, row, w.right - b, nullptr, flags, 0, 0, -1, ' ');
}

}  // namespace

}  // namespace winkit::edit

using namespace winkit::edit;

int16_t EditSetText(EditRecord* editor, const char* text, int length) {
  if (!Check(editor)) return -1;
  return Convert(*editor, reinterpret_cast<const uint8_t*>(text),
                 length > 0 ? static_cast<size_t>(length) : 0, false);
}

int16_t EditLoad(EditRecord* editor, const char* fileName) {
  if (!Check(editor)) return -1;
  EditRecord& ed = *editor;
  const int16_t prompt = OpenPromptRow(ed, WIN_FIXED | WIN_CURSOR);
  if (prompt < 0) return 1;
  ed.file = crt::fopen(fileName, "rb");
  int16_t result = 0;
  if (ed.file != nullptr) {
    std::string data;
    for (int c = crt::fgetc(ed.file); c >= 0; c = crt::fgetc(ed.file)) {
      data.push_back(static_cast<char>(c));
    }
    crt::fclose(ed.file);
    ed.file = nullptr;
    result = Convert(ed, reinterpret_cast<const uint8_t*>(data.data()), data.size(), true);
  } else {
    char question[160];
    std::snprintf(question, sizeof question, "file '%s' does not exist.  Create?", fileName);
    WinPutsAt(prompt, 0, 0, question);
    WinShow(prompt);
    for (;;) {
      const int16_t key = KeyGet();
      if (key == 'N' || key == 'n') {
        PutsHere(" NO.  Aborting.");
        result = -1;
        break;
      }
      if (key == 'Y' || key == 'y') {
        Convert(ed, nullptr, 0, true);
        break;
      }
    }
  }
  WinClose(prompt);
  WinSelect(ed.win);
  return result;
}

int16_t EditSave(EditRecord* editor, const char* fileName) {
  if (!Check(editor)) return -1;
  EditRecord& ed = *editor;
  ed.file = crt::fopen(fileName, "wb");
  if (ed.file == nullptr) {
    KitErrno = KIT_EDITOR_WRITE_FAILED;
    return -1;
  }
  const int16_t prompt = OpenPromptRow(ed, WIN_FIXED | WIN_SHOWN);
  if (prompt < 0) {
    crt::fclose(ed.file);
    ed.file = nullptr;
    return 1;
  }
  char note[160];
  std::snprintf(note, sizeof note, "Writing file '%s'", fileName);
  WinPutsAt(prompt, 0, 0, note);

  std::string out;
  for (int i = 0; i < ed.length; ++i) {
    const uint8_t b = ed.text[i];
    if (b == EDIT_HARD_END) {
      out += ed.raw_save != 0 ? "\n" : "\r\n";
    } else if (b == EDIT_SOFT_END) {
      out += ed.raw_save != 0 ? "\n" : " \x8D\n";
    } else {
      out += static_cast<char>(b);
    }
  }
  out += static_cast<char>(EDIT_END_BYTE);
  const bool written = crt::fwrite(out.data(), 1, out.size(), ed.file) == out.size();
  const bool closed = crt::fclose(ed.file) == 0;
  ed.file = nullptr;
  WinClose(prompt);
  WinSelect(ed.win);
  if (!written || !closed) {
    KitErrno = KIT_EDITOR_WRITE_FAILED;
    return -1;
  }
  return 0;
}
