// What a terminal can show, chosen once at start from its terminfo entry,
// the locale's character set and NO_COLOR.
//
// Colours: 16-colour terminals (and more) get the PC's bright foreground
// colours as SGR 90-97; on 8-colour ones a bright foreground is its dim
// colour in bold; terminals without colours, and any terminal while
// NO_COLOR is set and not empty, get the monochrome rendering, as a
// monochrome display shows the same screen. Characters: UTF-8 locales get
// every code page 437 glyph; other locales get line drawing through the
// terminal's alternate character set where it has one, Latin-1 bytes where
// the locale is ISO-8859-1, and plain ASCII look-alikes for the rest, so
// that no byte goes out that the terminal's character set cannot take.
#pragma once

#include <string>

namespace pc {

enum class ColourDepth { kNone, kEight, kSixteen };
enum class Charset { kUtf8, kLatin1, kAscii };

struct TerminalCaps {
  // False when the terminal cannot place the cursor (no terminfo entry,
  // `dumb`, a hard-copy terminal): the screen cannot be shown on it.
  bool usable = true;
  // Why not, when it is not: a line for people, under 70 columns, naming
  // the terminal type.
  std::string why_unusable;
  ColourDepth colours = ColourDepth::kSixteen;
  Charset charset = Charset::kUtf8;
  bool bold = true, underline = true, reverse = true, blink = true;

  // The alternate character set: the terminal's acsc pairs (a VT100 ACS
  // letter, then what to send for it) and its switch strings; empty
  // when it has none. Used only when the charset is not UTF-8.
  std::string acs_pairs;
  std::string enable_acs, enter_acs, exit_acs;

  // Cursor moves besides CUP: the relative ECMA-48 moves with a count,
  // Backspace (BS, ECMA-48's own move one column back, used only inside a
  // row) and shorter forms some terminals have: HPA (CSI n G) and VPA
  // (CSI n d).
  bool relative_moves = true;
  bool moves_to_column = false;
  bool moves_to_row = false;
  bool backspace_left = true;
};

// The capabilities of terminal type term (TERM) in a locale whose
// character set is codeset (as nl_langinfo(CODESET) names it). A term
// with no entry is not usable.
TerminalCaps ChooseTerminalCaps(const std::string& term, const std::string& codeset, bool no_color);

// The character set of the locale the environment asks for (LC_ALL,
// LC_CTYPE, LANG), "ANSI_X3.4-1968" for the C locale.
std::string LocaleCodeset();

// The capabilities of the terminal this process runs on: TERM, the
// locale and NO_COLOR from the environment.
TerminalCaps TerminalCapsFromEnvironment();

}  // namespace pc
