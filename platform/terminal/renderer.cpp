/*
 * Encodes a character and attribute frame as escape sequences by comparing it with the last frame
 * encoded. Render chooses between a full redraw and a diff, WriteChanged walks the cells, and for
 * a cell to be sent MoveTo places the cursor and PutCell writes style, character set and glyph.
 * They share a record of the terminal's state (row_, col_, style_, acs_, cursor_shown_), which has
 * to change in step with the bytes appended because later sequences are worked out from it. That
 * record also lets Render encode a diff twice, rewinding in between, and keep the shorter result.
 */
#include "platform/terminal/renderer.h"

#include <cstring>

#include "platform/terminal/glyph_choice.h"

namespace pc {

namespace {

constexpr size_t kRowBytes = kScreenColumns * 2;

// PC colour bits are blue 1, green 2, red 4; ANSI numbers red 1, blue 4.
constexpr int8_t AnsiColour(int pc) {
  // Swaps bits 0 and 2 and keeps bit 1: PC 6 (red and green) becomes 3, and PC 1 becomes 4.
  return static_cast<int8_t>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2));
}

// Takes positions from 0 and writes them from 1, leaving out parameters that default to 1: (4, 0)
// gives ESC [5H. MoveTo predicts this length in cup_length, so the two must change together.
std::string Cup(int row, int col) {
  if (row == 0 && col == 0) return "\x1b[H";
  std::string s = "\x1b[" + std::to_string(row + 1);
  if (col != 0) s += ";" + std::to_string(col + 1);
  return s + "H";
}

// A missing count means 1, so one step takes 3 bytes and two steps take 4. WriteChanged needs just
// the size, as the price of jumping a gap.
std::string Relative(int n, char final_byte) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  return s + final_byte;
}

}  // namespace

Renderer::Renderer(const TerminalCaps& caps) : caps_(caps) {
  for (int c = 0; c < 256; ++c) {
    bool acs = false;
    const std::string bytes = GlyphFor(static_cast<uint8_t>(c), caps_, &acs);
    Glyph& g = glyphs_[static_cast<size_t>(c)];
    // Glyph has room for three bytes; anything longer is cut so the copy below stays inside the
    // array.
    g.length = static_cast<uint8_t>(bytes.size() < sizeof g.bytes ? bytes.size() : sizeof g.bytes);
    for (size_t i = 0; i < g.length; ++i) g.bytes[i] = bytes[i];
    g.acs = acs;
  }
}

// Maps an attribute to what this terminal can show. *ch is overwritten just for the invisible
// monochrome case, so callers pass a copy of the character and look up the glyph afterwards.
Renderer::Style Renderer::StyleOf(uint8_t attr, bool monochrome, uint8_t* ch) const {
  Style s = Style{};
  if (caps_.colours == ColourDepth::kNone) monochrome = true;
  s.blink = caps_.blink && (attr & 0x80) != 0;
  if (!monochrome) {
    const bool bright = (attr & 8) != 0;
    s.fg = AnsiColour(attr & 7);
    if (bright && caps_.colours == ColourDepth::kSixteen) {
      // Attribute 0Ch has colour bits 4, which become ANSI 1 and here 9; SetStyle then writes 91.
      s.fg = static_cast<int8_t>(s.fg + 8);
    } else if (bright) {
      s.bold = caps_.bold;
    }
    // Bit 7 is already spent on blinking, so a background stays within 0-7.
    s.bg = AnsiColour((attr >> 4) & 7);
    return s;
  }
  const int fg = attr & 7;
  const int bg = (attr >> 4) & 7;
  s.bold = (attr & 8) != 0;
  if (fg == 0 && bg == 0) {  // invisible
    *ch = ' ';
    // Drops the bold and blink set above, so 08h and 80h give the same plain blank as 00h.
    s = Style{};
  } else if (fg == 0 && bg == 7) {
    s.reverse = caps_.reverse;
  } else if (fg == 1 && bg == 0) {
    s.underline = caps_.underline;
  }
  s.bold = s.bold && caps_.bold;
  return s;
}

// Writes one SGR holding just the differences between style_ and the wanted style.
void Renderer::SetStyle(const Style& want, std::string* out) {
  if (style_known_ && want == style_) return;
  std::string params;
  auto add = [&](int p) {
    if (!params.empty()) params += ';';
    params += std::to_string(p);
  };
  // With the state unknown there is nothing to compare with, so parameter 0 resets everything and
  // the rest is a difference from the defaults: light grey on black becomes 0;37;40.
  if (!style_known_) {
    add(0);
    style_ = Style{};
    style_known_ = true;
  }
  if (want.bold != style_.bold) add(want.bold ? 1 : 22);
  if (want.underline != style_.underline) add(want.underline ? 4 : 24);
  if (want.reverse != style_.reverse) add(want.reverse ? 7 : 27);
  if (want.blink != style_.blink) add(want.blink ? 5 : 25);
  // The default -1 gives 39, 0-7 give 30-37 and 8-15 give 90-97.
  if (want.fg != style_.fg) add(want.fg < 0 ? 39 : want.fg < 8 ? 30 + want.fg : 90 + want.fg - 8);
  if (want.bg != style_.bg) add(want.bg < 0 ? 49 : 40 + want.bg);
  style_ = want;
  if (params.empty()) return;
  // Render reads this count to decide whether a second ordering is worth trying.
  ++style_changes_;
  *out += "\x1b[";
  *out += params;
  *out += 'm';
}

namespace {

constexpr int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// One way of moving up or down, or sideways on a row, and its bytes.
enum class Step : uint8_t { kNone, kRelative, kAbsolute, kReturn, kBackspace };

struct Move {
  Step step = Step::kNone;
  int length = 0;
};

void AppendNumber(std::string* out, int n) {
  if (n >= 100) out->push_back(static_cast<char>('0' + n / 100));
  if (n >= 10) out->push_back(static_cast<char>('0' + n / 10 % 10));
  out->push_back(static_cast<char>('0' + n % 10));
}

// CSI, the count (left out when it is 1 and may be), the final byte.
void AppendCsi(std::string* out, int n, bool omit_one, char final_byte) {
  *out += "\x1b[";
  // Absolute moves pass omit_one as false because MoveTo has counted a digit for them even when
  // the number is 1.
  if (!(omit_one && n == 1)) AppendNumber(out, n);
  out->push_back(final_byte);
}

}  // namespace

// From row 5, column 10 to column 12 of the same row, CUP needs 7 bytes (ESC [6;13H) and the
// relative move 4 (ESC [2C), so the latter is written.
void Renderer::MoveTo(int row, int col, std::string* out) {
  if (row == row_ && col == col_) return;
  // CUP is always there; every pair of a way up or down and a way sideways
  // that the terminal has is weighed against it by length, and only the
  // shortest is written.
  const int cup_length =
      (row == 0 && col == 0) ? 3 : 3 + Digits(row + 1) + (col != 0 ? 1 + Digits(col + 1) : 0);
  Move best_v, best_h;
  bool use_cup = true;
  // Relative steps need a known starting point; after Invalidate or a write in the last column CUP
  // is the one choice left.
  if (row_ >= 0 && col_ >= 0) {
    Move vs[2];
    int nv = 0;
    if (row == row_) {
      vs[nv++] = {Step::kNone, 0};
    } else {
      const int n = row > row_ ? row - row_ : row_ - row;
      if (caps_.relative_moves) vs[nv++] = {Step::kRelative, 3 + (n == 1 ? 0 : Digits(n))};
      if (caps_.moves_to_row) vs[nv++] = {Step::kAbsolute, 3 + Digits(row + 1)};
    }
    Move hs[4];
    int nh = 0;
    if (col == col_) {
      hs[nh++] = {Step::kNone, 0};
    } else {
      const int n = col > col_ ? col - col_ : col_ - col;
      if (col == 0) hs[nh++] = {Step::kReturn, 1};
      if (caps_.relative_moves) hs[nh++] = {Step::kRelative, 3 + (n == 1 ? 0 : Digits(n))};
      // Up to three backspaces beat a counted move; four would merely equal the 4 bytes of ESC
      // [4D.
      if (caps_.backspace_left && col < col_ && n <= 3) hs[nh++] = {Step::kBackspace, n};
      if (caps_.moves_to_column) hs[nh++] = {Step::kAbsolute, 3 + Digits(col + 1)};
    }
    int best = cup_length;
    for (int v = 0; v < nv; ++v) {
      for (int h = 0; h < nh; ++h) {
        // Strictly shorter, so a tie keeps the single CUP: from (5, 10) to (6, 0), a move down
        // plus a carriage return costs 4 bytes, as does ESC [7H.
        if (vs[v].length + hs[h].length < best) {
          best = vs[v].length + hs[h].length;
          best_v = vs[v];
          best_h = hs[h];
          use_cup = false;
        }
      }
    }
  }
  if (use_cup) {
    *out += Cup(row, col);
  } else {
    if (best_v.step == Step::kRelative) {
      AppendCsi(out, row > row_ ? row - row_ : row_ - row, true, row > row_ ? 'B' : 'A');
    } else if (best_v.step == Step::kAbsolute) {
      AppendCsi(out, row + 1, false, 'd');
    }
    switch (best_h.step) {
      case Step::kReturn:
        out->push_back('\r');
        break;
      case Step::kRelative:
        AppendCsi(out, col > col_ ? col - col_ : col_ - col, true, col > col_ ? 'C' : 'D');
        break;
      case Step::kBackspace:
        out->append(static_cast<size_t>(col_ - col), '\b');
        break;
      case Step::kAbsolute:
        AppendCsi(out, col + 1, false, 'G');
        break;
      case Step::kNone:
        break;
    }
  }
  row_ = row;
  col_ = col;
}

// Expects the cursor to be on the cell already. The glyph is looked up after StyleOf, which may
// have turned the character into a blank.
void Renderer::PutCell(const uint8_t* cell, bool monochrome, std::string* out) {
  uint8_t ch = cell[0];
  const Style s = StyleOf(cell[1], monochrome, &ch);
  SetStyle(s, out);
  const Glyph& g = glyphs_[ch];
  // An unknown acs_ of -1 matches neither state, so the first cell sends a switch string, which is
  // empty when the terminal has no alternate set.
  if (static_cast<int>(g.acs) != acs_) {
    *out += g.acs ? caps_.enter_acs : caps_.exit_acs;
    acs_ = g.acs ? 1 : 0;
  }
  out->append(g.bytes, g.length);
  // After the last column the cursor's place depends on the terminal's
  // width and wrap state, so it is taken as unknown.
  if (++col_ >= kScreenColumns) row_ = col_ = -1;
}

void Renderer::WriteChanged(const ScreenFrame& frame, int rows, bool full, Cells which,
                            const Style& style, std::string* out) {
  for (int row = 0; row < rows; ++row) {
    const uint8_t* now = frame.cells + static_cast<size_t>(row) * kRowBytes;
    const uint8_t* was = last_.data() + static_cast<size_t>(row) * kRowBytes;
    if (!full && std::memcmp(now, was, kRowBytes) == 0) continue;
    for (int col = 0; col < kScreenColumns; ++col) {
      const uint8_t* cell = now + col * 2;
      if (!full && cell[0] == was[col * 2] && cell[1] == was[col * 2 + 1]) continue;
      if (which != Cells::kAll) {
        uint8_t ch = cell[0];
        const bool in_style = StyleOf(cell[1], frame.monochrome, &ch) == style;
        // The kInStyle and kNotInStyle passes split the changed cells between them, so running
        // both writes each changed cell once.
        if (in_style != (which == Cells::kInStyle)) continue;
      }
      // A short run of cells in the current style that the terminal shows
      // already is cheaper to write again than to move over.
      if (row == row_ && col_ >= 0 && col > col_ && col - col_ <= 3) {
        bool cheap = true;
        size_t bytes = 0;
        for (int k = col_; k < col && cheap; ++k) {
          uint8_t ch = now[k * 2];
          // Style and character set must both match the current ones, or the rewrite would cost
          // switch sequences that bytes doesn't count.
          cheap = StyleOf(now[k * 2 + 1], frame.monochrome, &ch) == style_ &&
                  static_cast<int>(glyphs_[ch].acs) == acs_;
          bytes += glyphs_[ch].length;
        }
        // Two ASCII cells cost 2 bytes against 4 for the move and are rewritten; two 3-byte glyphs
        // cost 6 and are jumped. After a rewrite col_ equals col, and MoveTo returns at once.
        if (cheap && bytes <= Relative(col - col_, 'C').size()) {
          for (int k = col_; k < col; ++k) PutCell(now + k * 2, frame.monochrome, out);
        }
      }
      MoveTo(row, col, out);
      PutCell(cell, frame.monochrome, out);
    }
  }
}

void Renderer::PlaceFrameCursor(const ScreenFrame& frame, std::string* out) {
  if (!frame.cursor.shown) return;
  MoveTo(frame.cursor.row, frame.cursor.col, out);
  // Unknown (-1) counts as not shown, so the sequence is sent then too.
  if (cursor_shown_ != 1) {
    *out += "\x1b[?25h";
    cursor_shown_ = 1;
  }
}

void Renderer::Render(const ScreenFrame& frame, std::string* out) {
  // The same attribute bytes look different in the other mode, which a comparison with last_ would
  // miss.
  if (frame.monochrome != last_monochrome_) valid_ = false;
  const bool full = !valid_;
  if (full) {
    *out += "\x1b[0m\x1b[H\x1b[2J";
    // Matches the sequence just sent: plain style, cursor home. Both must be recorded before
    // WriteChanged relies on them.
    style_ = Style{};
    style_known_ = true;
    row_ = col_ = 0;
    if (!caps_.enter_acs.empty()) {
      *out += caps_.enable_acs;
      *out += caps_.exit_acs;
      acs_ = 0;
    }
  }
  const bool shown = frame.cursor.shown;
  // Hiding comes before the cells are written; showing waits until PlaceFrameCursor has moved the
  // cursor to its final place.
  if (!shown && cursor_shown_ != 0) {
    *out += "\x1b[?25l";
    cursor_shown_ = 0;
  }
  const int rows = frame.rows < kScreenRows ? frame.rows : kScreenRows;
  // The changed cells in row order. Where the terminal's colours are known
  // and that order changes them, the frame is also written with the cells
  // in the terminal's current colours first (a moved marker and a new note
  // then take one colour change, not two), and the shorter bytes are sent.
  const Terminal start = terminal();
  // out may already hold the caller's bytes, so the first attempt is measured, and if need be
  // removed, from here.
  const size_t start_size = out->size();
  style_changes_ = 0;
  WriteChanged(frame, rows, full, Cells::kAll, start.style, out);
  PlaceFrameCursor(frame, out);
  if (!full && start.style_known && style_changes_ > 0) {
    const Terminal after_rows = terminal();
    // The second attempt must start from the state the terminal is really in, not the one the
    // first attempt would leave.
    set_terminal(start);
    std::string& current_first = scratch_;
    current_first.clear();
    WriteChanged(frame, rows, false, Cells::kInStyle, start.style, &current_first);
    WriteChanged(frame, rows, false, Cells::kNotInStyle, start.style, &current_first);
    PlaceFrameCursor(frame, &current_first);
    // On success the record already describes the second attempt; otherwise it goes back to the
    // state after the first. A tie keeps row order.
    if (current_first.size() < out->size() - start_size) {
      out->resize(start_size);
      *out += current_first;
    } else {
      set_terminal(after_rows);
    }
  }
  // Has to follow both attempts, since WriteChanged compares against last_.
  std::memcpy(last_.data(), frame.cells, static_cast<size_t>(rows) * kRowBytes);
  last_monochrome_ = frame.monochrome;
  valid_ = true;
}

std::string Renderer::LeaveBytes(const CursorState& cursor, int view_rows) {
  std::string s = "\x1b[0m";
  if (cursor.row >= 0 && cursor.row < view_rows && cursor.col < kScreenColumns) {
    s += Cup(cursor.row, cursor.col);
  } else {
    // A cursor outside the view goes to the last row and then one line down, which scrolls a
    // terminal that is exactly view_rows high.
    s += Cup(view_rows - 1, 0) + "\r\n";
  }
  return s + "\x1b[?25h";
}

}  // namespace pc
