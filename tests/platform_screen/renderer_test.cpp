// The renderer's bytes, run through a model terminal: after every frame
// the terminal shows exactly video memory, colours and cursor included,
// and only cells that changed are written.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "platform/terminal/cp437.h"
#include "platform/terminal/renderer.h"
#include "tests/platform_screen/sgr_screen.h"

namespace {

using screen_test::Describe;
using screen_test::ExpectedColour;
using screen_test::ExpectedMono;
using screen_test::Rendition;
using screen_test::SgrScreen;

using Cells = std::array<uint8_t, 4000>;

// Fails with the first cell where the model terminal differs from cells.
void ExpectShows(const SgrScreen& t, const Cells& cells, bool mono, const std::string& where) {
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t ch = cells[static_cast<size_t>((row * 80 + col) * 2)];
      const uint8_t attr = cells[static_cast<size_t>((row * 80 + col) * 2 + 1)];
      bool invisible = false;
      const Rendition want = mono ? ExpectedMono(attr, &invisible) : ExpectedColour(attr);
      const char32_t want_ch = invisible ? U' ' : pc::kCp437ToUnicode[ch];
      const auto& got = t.At(row, col);
      if (got.ch != want_ch || !(got.r == want)) {
        ADD_FAILURE() << where << ": cell " << row << "," << col << " char " << std::hex << int{ch}
                      << " attr " << int{attr} << std::dec << " shows U+" << std::hex
                      << static_cast<uint32_t>(got.ch) << std::dec << " " << Describe(got.r)
                      << ", wanted U+" << std::hex << static_cast<uint32_t>(want_ch) << std::dec
                      << " " << Describe(want);
        return;
      }
    }
  }
}

// Random screen changes of the kinds a window kit makes: single cells,
// runs of text in one attribute, filled rectangles, cursor moves.
void Change(std::mt19937& rng, Cells* cells, pc::CursorState* cursor) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  switch (pick(4)) {
    case 0: {
      const int i = pick(2000);
      (*cells)[static_cast<size_t>(i * 2)] = static_cast<uint8_t>(pick(256));
      (*cells)[static_cast<size_t>(i * 2 + 1)] = static_cast<uint8_t>(pick(256));
      break;
    }
    case 1: {
      const int row = pick(25), col = pick(80), len = 1 + pick(30);
      const auto attr = static_cast<uint8_t>(pick(256));
      for (int c = col; c < std::min(80, col + len); ++c) {
        (*cells)[static_cast<size_t>((row * 80 + c) * 2)] = static_cast<uint8_t>(0x20 + pick(0xE0));
        (*cells)[static_cast<size_t>((row * 80 + c) * 2 + 1)] = attr;
      }
      break;
    }
    case 2: {
      const int top = pick(25), left = pick(80);
      const int bottom = std::min(24, top + pick(8)), right = std::min(79, left + pick(30));
      const auto ch = static_cast<uint8_t>(0xB0 + pick(0x30));
      const auto attr = static_cast<uint8_t>(pick(128));
      for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
          (*cells)[static_cast<size_t>((r * 80 + c) * 2)] = ch;
          (*cells)[static_cast<size_t>((r * 80 + c) * 2 + 1)] = attr;
        }
      }
      break;
    }
    default:
      if (pick(4) == 0) {
        *cursor = {25, 81, false};  // parked
      } else {
        *cursor = {pick(25), pick(80), true};
      }
      break;
  }
}

// Every cell written is a changed cell or one of at most 3 unchanged cells
// between two changed cells of a row (rewriting those is cheaper than a
// cursor move).
void ExpectOnlyChangesWritten(const SgrScreen& t, const Cells& before, const Cells& after,
                              const std::string& where) {
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      if (!t.Written(row, col)) continue;
      auto changed = [&](int c) {
        const size_t i = static_cast<size_t>((row * 80 + c) * 2);
        return before[i] != after[i] || before[i + 1] != after[i + 1];
      };
      if (changed(col)) continue;
      bool bridged = false;
      for (int l = col - 1; l >= std::max(0, col - 3) && !bridged; --l) {
        for (int r = col + 1; r <= std::min(79, l + 4) && !bridged; ++r) {
          bridged = changed(l) && changed(r);
        }
      }
      EXPECT_TRUE(bridged) << where << ": unchanged cell " << row << "," << col << " written";
    }
  }
}

void RunRandomFrames(bool mono, unsigned seed, const pc::TerminalCaps& caps = {}) {
  std::mt19937 rng(seed);
  Cells cells;
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  pc::CursorState cursor{0, 0, true};
  pc::Renderer renderer(caps);
  SgrScreen terminal;
  for (int frame = 0; frame < 200; ++frame) {
    const Cells before = cells;
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < changes; ++k) Change(rng, &cells, &cursor);
    std::string out;
    renderer.Render({cells.data(), cursor, mono}, &out);
    terminal.ClearWritten();
    terminal.Feed(out);
    const std::string where = "seed " + std::to_string(seed) + " frame " + std::to_string(frame);
    ExpectShows(terminal, cells, mono, where);
    if (frame > 0) ExpectOnlyChangesWritten(terminal, before, cells, where);
    EXPECT_EQ(terminal.unknown_sequences(), 0) << where;
    EXPECT_EQ(terminal.cursor_shown(), cursor.shown) << where;
    if (cursor.shown) {
      EXPECT_EQ(terminal.row(), cursor.row) << where;
      EXPECT_EQ(terminal.col(), cursor.col) << where;
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(Renderer, RandomColourFramesShowVideoMemory) {
  for (unsigned seed : {1u, 2u, 3u}) RunRandomFrames(false, seed);
}

TEST(Renderer, RandomMonochromeFramesShowVideoMemory) {
  for (unsigned seed : {4u, 5u}) RunRandomFrames(true, seed);
}

TEST(Renderer, RandomFramesWithTheShorterMovesOfXterm) {
  // HPA, VPA and Backspace where the terminal has them.
  pc::TerminalCaps caps;
  caps.moves_to_column = caps.moves_to_row = caps.backspace_left = true;
  for (unsigned seed : {6u, 7u}) RunRandomFrames(false, seed, caps);
}

TEST(Renderer, RandomFramesWithOnlyCupAndCountedMoves) {
  pc::TerminalCaps caps;
  caps.backspace_left = false;
  for (unsigned seed : {8u, 9u}) RunRandomFrames(false, seed, caps);
}

TEST(Renderer, CursorMovesAreTheShortestTheTerminalHas) {
  // A blank frame, then one where a cell or two change and perhaps the
  // cursor is shown: the bytes are a CUP to the first cell, its character,
  // the moves the caps allow and what the cells and the cursor need.
  pc::TerminalCaps plain;  // ECMA-48: CUP, counted moves, Backspace
  pc::TerminalCaps no_backspace;
  no_backspace.backspace_left = false;
  pc::TerminalCaps short_moves;  // HPA and VPA too, as an xterm entry has them
  short_moves.moves_to_column = short_moves.moves_to_row = true;
  struct Case {
    const char* what;
    const pc::TerminalCaps& caps;
    int row1, col1;
    int row2, col2;  // -1: one cell only
    pc::CursorState cursor;
    const char* bytes;
  } cases[] = {
      {"down one, back one", plain, 3, 14, 4, 14, {25, 81, false}, "\x1b[4;15Hx\x1b[B\by"},
      {"down one, back one without BS",
       no_backspace,
       3,
       14,
       4,
       14,
       {25, 81, false},
       "\x1b[4;15Hx\x1b[B\x1b[Dy"},
      {"down one, back two", plain, 3, 10, 4, 9, {25, 81, false}, "\x1b[4;11Hx\x1b[B\b\by"},
      {"down one, back seven",
       plain,
       13,
       40,
       14,
       34,
       {25, 81, false},
       "\x1b[14;41Hx\x1b[B\x1b[7Dy"},
      {"far away", plain, 3, 49, 20, 5, {25, 81, false}, "\x1b[4;50Hx\x1b[21;6Hy"},
      {"cursor back 45 by count",
       plain,
       3,
       49,
       -1,
       -1,
       {3, 5, true},
       "\x1b[4;50Hx\x1b[45D\x1b[?25h"},
      {"cursor back 45 to a column",
       short_moves,
       3,
       49,
       -1,
       -1,
       {3, 5, true},
       "\x1b[4;50Hx\x1b[6G\x1b[?25h"},
      {"cursor up 17 to a row",
       short_moves,
       20,
       10,
       -1,
       -1,
       {3, 11, true},
       "\x1b[21;11Hx\x1b[4d\x1b[?25h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cells cells;
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    pc::Renderer renderer(c.caps);
    std::string out;
    renderer.Render({cells.data(), {25, 81, false}, false}, &out);
    SgrScreen terminal;
    terminal.Feed(out);
    cells[static_cast<size_t>((c.row1 * 80 + c.col1) * 2)] = 'x';
    if (c.row2 >= 0) cells[static_cast<size_t>((c.row2 * 80 + c.col2) * 2)] = 'y';
    out.clear();
    renderer.Render({cells.data(), c.cursor, false}, &out);
    EXPECT_EQ(out, c.bytes);
    terminal.Feed(out);
    ExpectShows(terminal, cells, false, c.what);
    if (c.cursor.shown) {
      EXPECT_EQ(terminal.row(), c.cursor.row);
      EXPECT_EQ(terminal.col(), c.cursor.col);
    }
  }
}

TEST(Renderer, CellsInTheTerminalsColoursComeFirstWhenThatIsShorter) {
  // Frame 1 leaves the terminal in the note's colours, its cursor after
  // the note. Frame 2 moves a marker (another colour) near the top and
  // changes the note's next character: the note's cell goes first, with no
  // move and no colour change, then the marker's cells in their colour.
  Cells cells;
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x1F;
  }
  auto put = [&](int row, int col, uint8_t ch, uint8_t attr) {
    cells[static_cast<size_t>((row * 80 + col) * 2)] = ch;
    cells[static_cast<size_t>((row * 80 + col) * 2 + 1)] = attr;
  };
  put(3, 14, 0x10, 0x1B);
  pc::Renderer renderer;
  SgrScreen terminal;
  std::string out;
  renderer.Render({cells.data(), {25, 81, false}, false}, &out);
  terminal.Feed(out);
  put(22, 30, '1', 0x70);
  out.clear();
  renderer.Render({cells.data(), {25, 81, false}, false}, &out);
  terminal.Feed(out);
  put(3, 14, ' ', 0x1B);
  put(4, 14, 0x10, 0x1B);
  put(22, 31, '2', 0x70);
  out.clear();
  renderer.Render({cells.data(), {25, 81, false}, false}, &out);
  EXPECT_EQ(out, "2\x1b[4;15H\x1b[96;44m \x1b[B\b\xe2\x96\xba");
  terminal.Feed(out);
  ExpectShows(terminal, cells, false, "marker and note");

  // Where the other order is no shorter, row order is kept: here the
  // cells in the terminal's colours come first in row order anyway.
  put(22, 32, '3', 0x70);
  put(5, 14, 0x10, 0x1B);
  put(4, 14, ' ', 0x1B);
  out.clear();
  renderer.Render({cells.data(), {25, 81, false}, false}, &out);
  EXPECT_EQ(out, "\b \x1b[B\b\xe2\x96\xba\x1b[23;33H\x1b[30;47m3");
  terminal.Feed(out);
  ExpectShows(terminal, cells, false, "the marker again");
}

TEST(Renderer, UnchangedFrameSendsNothing) {
  Cells cells{};
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = static_cast<uint8_t>(i / 2);
    cells[i + 1] = static_cast<uint8_t>(i / 7);
  }
  pc::Renderer renderer;
  std::string out;
  renderer.Render({cells.data(), {10, 20, true}, false}, &out);
  EXPECT_FALSE(out.empty());
  out.clear();
  renderer.Render({cells.data(), {10, 20, true}, false}, &out);
  EXPECT_EQ(out, "");
  // Changing between colour and monochrome redraws everything.
  renderer.Render({cells.data(), {10, 20, true}, true}, &out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

TEST(Renderer, InvalidateRedrawsAfterTheTerminalWasDisturbed) {
  Cells cells{};
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = 'x';
    cells[i + 1] = 0x1F;
  }
  pc::Renderer renderer;
  SgrScreen terminal;
  std::string out;
  renderer.Render({cells.data(), {0, 0, false}, false}, &out);
  terminal.Feed(out);
  terminal.Feed("\x1b[0m\x1b[5;5Hjunk\x1b[31m");  // someone else wrote to the terminal
  renderer.Invalidate();
  out.clear();
  renderer.Render({cells.data(), {0, 0, false}, false}, &out);
  terminal.Feed(out);
  ExpectShows(terminal, cells, false, "after invalidate");
}

TEST(Renderer, LeaveBytesPutTheCursorWhereTheShellPromptBelongs) {
  struct Case {
    pc::CursorState cursor;
    int row, col;
  } cases[] = {
      {{23, 0, true}, 23, 0},
      {{5, 40, false}, 5, 40},   // switched off but on the screen: the prompt goes there
      {{25, 81, false}, 24, 0},  // parked: the line after the last row
  };
  for (const auto& c : cases) {
    SgrScreen terminal;
    terminal.Feed("\x1b[?25l\x1b[1;31m\x1b[3;3H");
    terminal.Feed(pc::Renderer::LeaveBytes(c.cursor));
    EXPECT_TRUE(terminal.cursor_shown());
    EXPECT_EQ(terminal.row(), c.row);
    EXPECT_EQ(terminal.col(), c.col);
    terminal.Feed("$");
    EXPECT_TRUE(terminal.At(c.row, c.col).r == Rendition{}) << "plain attributes";
  }
}

}  // namespace
