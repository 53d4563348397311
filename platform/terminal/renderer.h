// Video memory -> terminal bytes.
//
// The renderer keeps a copy of the last frame it sent and what it knows of
// the terminal (cursor position, current colours, cursor shown or hidden),
// and turns a new frame into the shortest bytes it can: only cells that
// changed, no cursor move when the next cell is where the cursor already
// is, no colour change when the colour is already set. Everything is
// ECMA-48: CUP, relative cursor moves and BS, SGR, DECTCEM for the cursor.
//
// Colours: the PC's 16 foreground colours become SGR 30-37 and 90-97 (red
// and blue swap places between the two numberings), the 8 backgrounds
// 40-47, attribute bit 7 blinks (SGR 5), as on a PC with blinking enabled.
// Monochrome displays show attribute 07h normal, 0Fh intense (bold), 01h
// underlined, 70h reverse and 00h as blanks, in the terminal's own colours.
//
// What the terminal has (TerminalCaps) narrows this: 8 colours make a
// bright foreground bold, no colours give every frame the monochrome
// rendering, a locale without UTF-8 gets line drawing through the
// alternate character set or ASCII, and the shorter cursor moves HPA and
// VPA are used where the terminal has them (Backspace unless its entry
// says otherwise).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/bios/video.h"
#include "platform/terminal/terminal_caps.h"

namespace pc {

struct ScreenFrame {
  const uint8_t* cells = nullptr;  // 80 x rows pairs: character, attribute
  CursorState cursor;              // in the frame's own rows
  bool monochrome = false;
  int rows = kScreenRows;  // 25, or 24 for the view of an 80 x 24 terminal
};

class Renderer {
 public:
  // The default capabilities are an ECMA-48 terminal with 16 colours and
  // UTF-8: CUP, the relative moves and Backspace, no HPA or VPA.
  explicit Renderer(const TerminalCaps& caps = TerminalCaps{});

  // Forgets what the terminal shows and what state it is in: the next
  // frame clears the terminal, draws every cell and sets the cursor.
  void Invalidate() {
    valid_ = false;
    style_known_ = false;
    row_ = col_ = -1;
    cursor_shown_ = -1;
    acs_ = -1;
  }

  // Appends to out the bytes that make the terminal show frame.
  void Render(const ScreenFrame& frame, std::string* out);

  // Bytes that leave the terminal ready for the shell after the last
  // frame: plain attributes, the cursor where the BIOS put it (or at the
  // start of the line below the screen when it is parked), shown. cursor
  // is in the rows of the view of view_rows rows that the terminal shows.
  static std::string LeaveBytes(const CursorState& cursor, int view_rows = kScreenRows);
  // Bytes that leave the alternate character set, when it is used.
  const std::string& ExitAcs() const { return caps_.exit_acs; }
  const TerminalCaps& caps() const { return caps_; }

 private:
  struct Style {
    int8_t fg = -1;  // ANSI colour 0-15, -1 the terminal's default
    int8_t bg = -1;  // 0-7, -1 default
    bool bold = false, underline = false, reverse = false, blink = false;
    bool operator==(const Style&) const = default;
  };
  // What one CP437 character becomes: up to 3 bytes, sent with the
  // alternate character set on or off.
  struct Glyph {
    char bytes[3];
    uint8_t length;
    bool acs;
  };
  Style StyleOf(uint8_t attr, bool monochrome, uint8_t* ch) const;

  // What the renderer knows of the terminal's state.
  struct Terminal {
    int row, col;
    Style style;
    bool style_known;
    int acs;
    int cursor_shown;
  };
  Terminal terminal() const { return {row_, col_, style_, style_known_, acs_, cursor_shown_}; }
  void set_terminal(const Terminal& t) {
    row_ = t.row;
    col_ = t.col;
    style_ = t.style;
    style_known_ = t.style_known;
    acs_ = t.acs;
    cursor_shown_ = t.cursor_shown;
  }
  // Which of the changed cells WriteChanged writes: all of them, or those
  // whose style is (or is not) the given one.
  enum class Cells { kAll, kInStyle, kNotInStyle };
  void WriteChanged(const ScreenFrame& frame, int rows, bool full, Cells which, const Style& style,
                    std::string* out);
  void PlaceFrameCursor(const ScreenFrame& frame, std::string* out);

  void MoveTo(int row, int col, std::string* out);
  void SetStyle(const Style& s, std::string* out);
  void PutCell(const uint8_t* cell, bool monochrome, std::string* out);

  TerminalCaps caps_;
  std::array<Glyph, 256> glyphs_{};
  int acs_ = -1;  // -1 unknown, 0 off, 1 on
  std::array<uint8_t, kScreenCells * 2> last_{};
  bool valid_ = false;
  bool last_monochrome_ = false;
  int row_ = -1, col_ = -1;  // terminal cursor; -1 unknown
  Style style_;
  bool style_known_ = false;
  int cursor_shown_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int style_changes_ = 0;  // SGR sequences written since Render began
  std::string scratch_;    // the frame in the other order
};

}  // namespace pc
