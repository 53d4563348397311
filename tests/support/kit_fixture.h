// Runs text window kit code on a headless workstation with a list of keys
// and hands back what the screen showed: characters, attributes and the
// hardware cursor, with a readable text form for failure messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kit_test {

enum class Display { kColour, kMonochrome, kEgaColour, kEgaMonochrome };

struct Screen {
  std::array<uint8_t, 25 * 80> chars{};
  std::array<uint8_t, 25 * 80> attrs{};
  int cursor_row = 0;
  int cursor_col = 0;

  uint8_t Char(int row, int col) const { return chars[static_cast<size_t>(row * 80 + col)]; }
  uint8_t Attr(int row, int col) const { return attrs[static_cast<size_t>(row * 80 + col)]; }
  // Columns left to right of one row as UTF-8 (the glyphs of code page
  // 437, so frames read as box drawing).
  std::string Text(int row, int left = 0, int right = 79) const;
  // The attributes of the same cells, two hex digits each, blank-separated.
  std::string Attrs(int row, int left = 0, int right = 79) const;
  // The rectangle's text, one line per row joined by "\n".
  std::string Block(int top, int left, int bottom, int right) const;
  // All 25 rows, a ruler, the attribute grid and the cursor.
  std::string ToString() const;

  bool operator==(const Screen& other) const = default;
};

// gtest prints a Screen with these (also after << in a failure message).
void PrintTo(const Screen& screen, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const Screen& screen);

// What the screen shows right now (inside RunKit).
Screen CaptureScreen();

// Inside RunKit: from now on every character written through DOS display
// output (int 21h function 02h) is appended to *out instead of reaching the
// screen, so that a test can see the kit's beeps.
void RecordDisplayOutput(std::string* out);

// Inside RunKit: from now on DOS console input (07h, 0Bh) gives these
// bytes; an entry of -1 makes one keyboard-status poll answer "no key".
// Reading past the end fails the test and gives Esc.
void KeyboardFromBytes(std::vector<int> bytes);

// Boots a headless workstation of the given display type whose keyboard
// gives `keys` (key-script notation: plain characters, {Enter}, {F2},
// {Down*5} ...), puts the kit back to its starting state, runs body and
// returns the final screen. The body must not read more keys than the
// script holds: running out of scripted keys ends the process.
Screen RunKit(const std::function<void()>& body, const std::string& keys = "",
              Display display = Display::kColour);

}  // namespace kit_test
