// Runs the text editor as the admin program sets it up for load scripts
// (window rows 16-21, columns 1-78, capacity 1000, F4 to end) with a text
// placed in its buffer and a list of keys, and hands back the text, the
// screen and what was beeped.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace editor_test {

struct Result {
  std::string text;  // up to the end byte
  int cursor = -1;
  kit_test::Screen screen;             // when EditRun returned
  std::vector<kit_test::Screen> seen;  // as each key was read
  int beeps = 0;
};

inline std::vector<kit_test::Screen>* snapshots = nullptr;

inline int16_t Snapshot(int16_t key) {
  if (snapshots != nullptr) snapshots->push_back(kit_test::CaptureScreen());
  return key;
}

// The text goes straight into the buffer, ended by 1Ah, as the admin
// program puts a stored script there. keys gets "{F4}" added.
inline Result RunEditor(const std::string& initial, const std::string& keys,
                        const std::function<void(EditRecord*)>& setup = {}) {
  Result r;
  std::string output;
  snapshots = &r.seen;
  kit_test::RunKit(
      [&] {
        ScreenInit(0);
        const int16_t frame = WinOpen(
            15, 0, 22, 79, " APPLICATION LOAD SCRIPT: ",
            WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_STYLE_SINGLE | WIN_CONTROL | WIN_FIXED, 0, 0,
            2, ' ');
        WinDefaultFlags = 4236;
        EditRecord* ed = EditOpen(16, 1, 21, 78, 1000);
        WinDefaultFlags = 14;
        ASSERT_NE(ed, nullptr);
        ed->keys[EDIT_KEY_EXIT] = KEY_F4;
        std::memcpy(ed->text, initial.data(), initial.size());
        ed->text[initial.size()] = EDIT_END_BYTE;
        if (setup) setup(ed);
        kit_test::RecordDisplayOutput(&output);
        KeySetFilter(Snapshot);
        EditRun(ed);
        KeySetFilter(nullptr);
        r.screen = kit_test::CaptureScreen();
        r.text.assign(reinterpret_cast<const char*>(ed->text), static_cast<size_t>(ed->length));
        r.cursor = ed->cursor_offset;
        EXPECT_EQ(ed->text[ed->length], EDIT_END_BYTE);
        EXPECT_EQ(ed->end, ed->text + ed->length);
        EXPECT_EQ(ed->cursor, ed->text + ed->cursor_offset);
        EXPECT_EQ(EditClose(ed), 0);
        WinClose(frame);
      },
      keys + "{F4}");
  snapshots = nullptr;
  r.beeps = static_cast<int>(std::count(output.begin(), output.end(), '\a'));
  return r;
}

// Shows control bytes of an editor text readably in failure messages.
inline std::string Visible(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b == 0x0A) {
      out += "<LF>";
    } else if (b == 0x8A) {
      out += "<SOFT>";
    } else if (b == 0xA0) {
      out += "_";
    } else if (b < 32 || b >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Whether some row of the screen holds text.
inline bool ScreenHas(const kit_test::Screen& s, const std::string& text) {
  for (int row = 0; row < 25; ++row) {
    if (s.Text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace editor_test
