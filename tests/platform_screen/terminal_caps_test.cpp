// What the renderer may send to a terminal, chosen from real terminfo
// entries, the locale's character set and NO_COLOR; and what frames look
// like under the narrower choices.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/glyph_choice.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_caps.h"

namespace {

using pc::Charset;
using pc::ColourDepth;

// A terminal that cannot show the screen is refused with one line that says
// why, short enough for the narrowest terminal.
TEST(TerminalCaps, AnUnusableTerminalSaysWhy) {
  const struct {
    const char* term;
    const char* why;
  } cases[] = {
      {"dumb", "the terminal type \"dumb\" cannot place the cursor"},
      {"no-such-terminal-type",
       "no terminfo entry for the terminal type \"no-such-terminal-type\""},
      {"", "TERM is not set, so the screen cannot be shown"},
  };
  for (const auto& c : cases) {
    const pc::TerminalCaps caps = pc::ChooseTerminalCaps(c.term, "UTF-8", false);
    EXPECT_FALSE(caps.usable) << c.term;
    EXPECT_EQ(caps.why_unusable, c.why) << c.term;
    // The reason has to fit 80 columns together with the prefix counted here. The longest case,
    // the unknown type, is 63 characters, which makes 76 with the 13 of the prefix.
    EXPECT_LE(std::string("workstation: ").size() + caps.why_unusable.size(), 80u) << c.term;
  }
  // A usable terminal leaves the reason empty.
  EXPECT_EQ(pc::ChooseTerminalCaps("xterm", "UTF-8", false).why_unusable, "");
}

TEST(TerminalCaps, ChosenFromTerminfoEntriesAndLocales) {
  struct Case {
    const char* term;
    const char* codeset;
    bool no_color;
    bool usable;
    ColourDepth colours;
    Charset charset;
    bool acs;          // line drawing through the alternate character set
    bool short_moves;  // HPA and VPA
  } cases[] = {
      {"xterm-256color", "UTF-8", false, true, ColourDepth::kSixteen, Charset::kUtf8, false, true},
      {"xterm-256color", "UTF-8", true, true, ColourDepth::kNone, Charset::kUtf8, false, true},
      {"xterm", "UTF-8", false, true, ColourDepth::kEight, Charset::kUtf8, false, true},
      {"xterm", "ANSI_X3.4-1968", false, true, ColourDepth::kEight, Charset::kAscii, true, true},
      {"linux", "utf8", false, true, ColourDepth::kEight, Charset::kUtf8, false, true},
      {"linux", "ISO-8859-1", false, true, ColourDepth::kEight, Charset::kLatin1, true, true},
      {"vt100", "ANSI_X3.4-1968", false, true, ColourDepth::kNone, Charset::kAscii, true, false},
      {"vt100", "UTF-8", false, true, ColourDepth::kNone, Charset::kUtf8, false, false},
      {"screen", "UTF-8", false, true, ColourDepth::kEight, Charset::kUtf8, false, true},
      {"screen", "ANSI_X3.4-1968", true, true, ColourDepth::kNone, Charset::kAscii, true, true},
      {"dumb", "UTF-8", false, false, ColourDepth::kNone, Charset::kUtf8, false, false},
      {"no-such-terminal-type", "UTF-8", false, false, ColourDepth::kSixteen, Charset::kUtf8, false,
       false},
      {"", "UTF-8", false, false, ColourDepth::kSixteen, Charset::kUtf8, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.codeset + (c.no_color ? " NO_COLOR" : ""));
    const pc::TerminalCaps caps = pc::ChooseTerminalCaps(c.term, c.codeset, c.no_color);
    EXPECT_EQ(caps.usable, c.usable);
    // For an unusable terminal only the usable flag is compared, so the remaining columns of those
    // rows are placeholders that no check reads.
    if (!c.usable) continue;
    EXPECT_EQ(caps.colours, c.colours);
    EXPECT_EQ(caps.charset, c.charset);
    // With a UTF-8 codeset the table expects no pairs even for vt100, whose entry does yield them
    // under an ASCII codeset: the lines then go out as UTF-8 text.
    EXPECT_EQ(!caps.acs_pairs.empty(), c.acs);
    // Both moves must be present for true; an entry offering just one of them counts as false.
    EXPECT_EQ(caps.moves_to_column && caps.moves_to_row, c.short_moves);
    EXPECT_TRUE(caps.relative_moves);
    EXPECT_TRUE(caps.backspace_left);
    EXPECT_TRUE(caps.bold && caps.reverse && caps.underline);
  }
}

// Sets environment variables for the life of the object and puts the old values back in the
// destructor, so one case cannot leak into the next, even when an assertion returns early. List a
// name only once: restoring runs in list order, so for a repeated name the last value put back
// would be the one set by its first entry.
class Environment {
 public:
  Environment(std::vector<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      // Copied into a string before the variable is changed, since setenv or unsetenv may
      // invalidate the pointer from getenv.
      saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
      // A null value means the variable must be absent, which differs from being set to an empty
      // string.
      if (value != nullptr) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }

 private:
  // nullopt marks a variable that was not set before, so the destructor removes it instead of
  // setting it empty. Names are kept as bare pointers and must outlive the object; the callers
  // pass literals.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(TerminalCaps, LocaleCodesetFromTheEnvironment) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    const char* codeset;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, nullptr, "C", "ANSI_X3.4-1968"},
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
      {"C", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},  // LC_ALL wins
      {nullptr, "C.UTF-8", "C", "UTF-8"},
      // Locales that are not installed still name their character set.
      {nullptr, nullptr, "xx_YY.UTF-8", "UTF-8"},
      {nullptr, nullptr, "xx_YY.ISO-8859-1@euro", "ISO-8859-1"},
      {nullptr, nullptr, "xx_YY", "ANSI_X3.4-1968"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") +
                 " " + (c.lang ? c.lang : "-"));
    // Has to be a named object: a temporary would restore the old environment before LocaleCodeset
    // runs on the next line.
    Environment env({{"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}});
    EXPECT_EQ(pc::LocaleCodeset(), c.codeset);
  }
}

// A screen holding every character in a few attributes.
std::array<uint8_t, 4000> AllCharacters() {
  std::array<uint8_t, 4000> cells{};
  // Video memory order: 2000 cells of two bytes, character first, then attribute. Codes repeat
  // every 256 cells while the attribute changes with each of the first three runs, so cell 300
  // holds character 2Ch with attribute 0Fh. Cells from 768 on share 4Ch.
  for (size_t i = 0; i < 2000; ++i) {
    cells[i * 2] = static_cast<uint8_t>(i & 0xFF);
    cells[i * 2 + 1] = static_cast<uint8_t>(i < 256   ? 0x1E
                                            : i < 512 ? 0x0F
                                            : i < 768 ? 0x70
                                                      : 0x4C);
  }
  return cells;
}

std::string FullFrame(const pc::TerminalCaps& caps, bool monochrome = false) {
  const auto cells = AllCharacters();
  // A new renderer for each call has no earlier frame to compare with, so two results can be
  // compared byte for byte.
  pc::Renderer renderer(caps);
  std::string out;
  renderer.Render({cells.data(), {0, 0, true}, monochrome}, &out);
  return out;
}

// Every SGR parameter in bytes.
std::vector<int> SgrParameters(const std::string& bytes) {
  std::vector<int> params;
  // Stepping by 2 moves past the introducer just found, also when the body skips a sequence, so
  // the search always advances.
  for (size_t i = 0; (i = bytes.find("\x1b[", i)) != std::string::npos; i += 2) {
    size_t j = i + 2;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
    // Cursor moves and other sequences end in a different letter and are passed over. Private ones
    // stop at their '?', which is not 'm' either.
    if (j >= bytes.size() || bytes[j] != 'm') continue;
    int value = 0;
    // Runs up to and including the final 'm', which stores the last parameter. ESC[1;33;44m gives
    // 1, 33, 44, and an empty ESC[m gives a single 0.
    for (size_t k = i + 2; k <= j; ++k) {
      if (bytes[k] == ';' || bytes[k] == 'm') {
        params.push_back(value);
        value = 0;
      } else {
        value = value * 10 + (bytes[k] - '0');
      }
    }
  }
  return params;
}

// Covers the plain and bright colours, and also 38, 39, 48 and 49, the extended and default colour
// codes. Renditions such as bold, underline and reverse lie below 30 and pass as no colour.
bool IsColour(int p) { return (p >= 30 && p <= 49) || (p >= 90 && p <= 107); }

TEST(TerminalCaps, Vt100InTheCLocaleSendsNoByteAbove7F) {
  const pc::TerminalCaps caps = pc::ChooseTerminalCaps("vt100", "ANSI_X3.4-1968", false);
  const std::string out = FullFrame(caps);
  // The cast matters where char is signed: a byte such as E9h would be negative there and pass the
  // comparison unnoticed.
  for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "byte in the frame";
  // Lines through the alternate character set (SO ... SI), and no colour.
  EXPECT_NE(out.find('\x0e'), std::string::npos) << "the alternate character set switched on";
  // C1h to C5h are cells 193 to 197, side by side in row 2 with one attribute, so the letters must
  // follow each other with no switching or SGR bytes between them.
  EXPECT_NE(out.find("vwtqn"), std::string::npos) << "C1h-C5h as the lines of ACS v w t q n";
  for (const int p : SgrParameters(out)) EXPECT_FALSE(IsColour(p)) << "SGR " << p;
  bool acs = false;
  EXPECT_EQ(pc::GlyphFor(0xC9, caps, &acs), "l");  // a double corner as a single one
  EXPECT_TRUE(acs);
  EXPECT_EQ(pc::GlyphFor(0x82, caps, &acs), "e");  // é without its accent
  // acs still holds true from the corner above, so this also checks that GlyphFor clears the flag
  // for an ordinary character.
  EXPECT_FALSE(acs);
  EXPECT_EQ(pc::GlyphFor(0x01, caps, &acs), "o");
}

TEST(TerminalCaps, Latin1LocaleSendsLatin1Bytes) {
  const pc::TerminalCaps caps = pc::ChooseTerminalCaps("xterm", "ISO-8859-1", false);
  bool acs = false;
  EXPECT_EQ(pc::GlyphFor(0x82, caps, &acs), "\xe9");  // é
  EXPECT_EQ(pc::GlyphFor(0xC4, caps, &acs), "q");     // ─
  EXPECT_TRUE(acs);
  EXPECT_EQ(pc::GlyphFor(0xE0, caps, &acs), "a");  // α has no Latin-1 byte
}

TEST(TerminalCaps, WithoutAlternateCharacterSetLinesAreAscii) {
  // Built by hand instead of from a terminfo entry, so no alternate character set pairs are filled
  // in.
  pc::TerminalCaps caps;
  caps.charset = Charset::kAscii;
  const std::string out = FullFrame(caps);
  for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  bool acs = false;
  EXPECT_EQ(pc::GlyphFor(0xC4, caps, &acs), "-");
  EXPECT_EQ(pc::GlyphFor(0xBA, caps, &acs), "|");
  EXPECT_EQ(pc::GlyphFor(0xDA, caps, &acs), "+");
  EXPECT_EQ(pc::GlyphFor(0xB1, caps, &acs), "#");
}

TEST(TerminalCaps, NoColorGivesTheMonochromeRendering) {
  const pc::TerminalCaps caps = pc::ChooseTerminalCaps("xterm-256color", "UTF-8", true);
  const std::string out = FullFrame(caps);
  for (const int p : SgrParameters(out)) EXPECT_FALSE(IsColour(p)) << "SGR " << p;
  // The same frame as on a monochrome display.
  pc::TerminalCaps colour = caps;
  // Colour is allowed again here, so the match below holds only if the monochrome flag alone
  // suppresses it, and in exactly the same bytes as NO_COLOR does.
  colour.colours = ColourDepth::kSixteen;
  EXPECT_EQ(out, FullFrame(colour, true));
}

TEST(TerminalCaps, EightColoursShowBrightForegroundsBold) {
  pc::TerminalCaps caps;
  caps.colours = ColourDepth::kEight;
  std::array<uint8_t, 4000> cells{};
  // Blank cells in normal grey on black keep the single 'Y' set below as the only bright cell of
  // the frame.
  for (size_t i = 0; i < 2000; ++i) cells[i * 2] = ' ', cells[i * 2 + 1] = 0x07;
  cells[0] = 'Y';
  cells[1] = 0x1E;  // yellow (bright brown) on blue
  pc::Renderer renderer(caps);
  std::string out;
  renderer.Render({cells.data(), {0, 0, false}, false}, &out);
  const std::vector<int> params = SgrParameters(out);
  // 90 to 107 are the bright colour codes, which an eight-colour terminal must not be sent.
  for (const int p : params) EXPECT_FALSE(p >= 90 && p <= 107) << "SGR " << p;
  // Attribute 1Eh splits into background 1 and foreground 14, which is 8 + 6. The 8 becomes bold
  // (1), PC brown 6 is ANSI yellow (33), and PC blue 1 is ANSI blue 4 (44). The match also fixes
  // the parameter order and requires the letter straight after the sequence.
  EXPECT_NE(out.find("\x1b[1;33;44mY"), std::string::npos);
}

}  // namespace
