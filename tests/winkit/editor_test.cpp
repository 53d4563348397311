// The text editor: movement and editing commands, Enter, Backspace and
// Del, typed characters, the insert flag of its own, the full buffer,
// block copy, cut and paste, and the display.
#include <gtest/gtest.h>

#include <string>

#include "tests/winkit/editor_runner.h"

namespace {

using editor_test::RunEditor;
using editor_test::ScreenHas;
using editor_test::Visible;

std::string TenLines() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "l" + std::to_string(i) + (i < 9 ? "\n" : "");
  return text;
}

TEST(Editor, CommandsOnTheText) {
  struct Case {
    std::string initial;
    const char* keys;
    std::string expected;
  };
  const std::string ten = TenLines();
  const auto at_line = [&ten](int line) {
    std::string t = ten;
    t.insert(t.find("l" + std::to_string(line)), "#");
    return t;
  };
  const Case cases[] = {
      // Movement, shown by typing "#" in insert mode where the cursor ends.
      {"hello\nworld", "{Ins}{Down}#", "hello\n#world"},
      {"hello\nworld", "{Ins}{End}#", "hello#\nworld"},
      {"hello\nworld", "{Ins}{Ctrl-PgDn}#", "hello\nworld#"},
      {"hello\nworld", "{Ins}{Ctrl-PgDn}{Ctrl-PgUp}#", "#hello\nworld"},
      {"abcdef\nxy", "{Ins}{Down}{End}{Up}#", "ab#cdef\nxy"},
      {"abcdef\nxy", "{Ins}{End}{Down}#", "abcdef\nxy#"},
      {"ab\ncd", "{Ins}{Down}{Left}#", "ab#\ncd"},
      {"ab\ncd", "{Ins}{Right}{Right}{Right}#", "ab\n#cd"},
      {"ab", "{Ins}{Left}{Up}#", "#ab"},
      {"ab", "{Ins}{Ctrl-PgDn}{Right}{Down}#", "ab#"},
      {"one two  three", "{Ins}{Ctrl-F}{Ctrl-F}#", "one two  #three"},
      {"one\ntwo", "{Ins}{Ctrl-F}#", "one\n#two"},
      {"one two three", "{Ins}{Ctrl-PgDn}{Ctrl-A}#", "one two #three"},
      {"one two three", "{Ins}{Ctrl-PgDn}{Ctrl-A}{Ctrl-A}#", "one #two three"},
      {"abc", "{Ins}{End}{Home}#", "#abc"},
      {ten, "{Ins}{Ctrl-End}#", at_line(5)},
      {ten, "{Ins}{Ctrl-End}{Ctrl-Home}#", at_line(0)},
      {ten, "{Ins}{PgDn}#", at_line(5)},
      {ten, "{Ins}{PgDn}{PgDn}#", at_line(9)},
      {ten, "{Ins}{PgDn}{PgDn}{PgUp}#", at_line(4)},
      // Scrolling keeps the cursor on its line while the line is shown.
      {ten, "{Ins}{Ctrl-Z}#", at_line(1)},
      {ten, "{Ins}{Ctrl-Z}{Ctrl-W}#", at_line(1)},
      {ten, "{Ins}{Ctrl-W}#", at_line(0)},
      {ten, "{Ins}{Ctrl-Z}{Ctrl-Z}{Ctrl-End}{Ctrl-W}{Ctrl-W}#", at_line(5)},
      // Delete line takes the line end with it.
      {"one\ntwo\nthree", "{Down}{Ctrl-Y}", "one\nthree"},
      {"one\ntwo", "{Down}{Ctrl-Y}", "one\n"},
      // Enter: a line end in insert mode, the next line in overwrite mode.
      {"abcd", "{Ins}{Right}{Right}{Enter}", "ab\ncd"},
      {"ab\ncd", "{Enter}x", "ab\nxd"},
      {"ab", "{Enter}x", "xb"},
      // Backspace: one left, then as Del.
      {"ab", "{Backspace}", "ab"},
      {"abc", "{Right}{Right}{Backspace}", "ac"},
      {"hello\nworld", "{Down}{Backspace}", "hello world"},
      {"\nworld", "{Down}{Backspace}", "world"},
      // Del joins lines with a blank away from column 0, else removes the
      // line end.
      {"hello\nworld", "{End}{Del}", "hello world"},
      {"\nworld", "{Del}", "world"},
      {"ab", "{Ctrl-PgDn}{Del}", "ab"},
      {"abc", "{Del}", "bc"},
      // Tab: four blanks in insert mode, four moves right in overwrite mode.
      {"ab", "{Ins}{Tab}", "    ab"},
      {"abcdef", "{Tab}x", "abcdxf"},
      // Overwrite inside a line, insertion on a line end.
      {"abc", "xy", "xyc"},
      {"ab\ncd", "{End}xy", "abxy\ncd"},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor(c.initial, c.keys);
    EXPECT_EQ(Visible(r.text), Visible(c.expected))
        << "text " << Visible(c.initial) << ", keys " << c.keys;
  }
}

TEST(Editor, InsertFlagIsTheEditorsOwn) {
  struct Case {
    bool fields_insert;
    bool push_ins;
    const char* expected;
  };
  const Case cases[] = {
      {true, false, "xbc"},
      {false, false, "xbc"},
      {true, true, "xabc"},
      {false, true, "xabc"},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor("abc", "x", [&c](EditRecord* ed) {
      EXPECT_EQ(ed->insert_mode, 0);
      winkit::field_insert = c.fields_insert ? 1 : 0;
      if (c.push_ins) KeyPush(KEY_INS);
    });
    EXPECT_EQ(r.text, c.expected) << "fields insert " << c.fields_insert << ", pushed Ins "
                                  << c.push_ins;
  }
}

TEST(Editor, KeysThatAreNotCommandsAreText) {
  struct Case {
    const char* keys;
    std::string expected;
    int beeps;
  };
  const Case cases[] = {
      {"{F1}", ";", 0},       // F1's low byte, 3Bh
      {"{Esc}", "\x1B", 0},   // Esc is text when F4 ends the editor
      {"{Ctrl-J}", "\n", 0},  // a hard line end
      {"a{#282}b", "ab", 1},  // a low byte of 1Ah would be a second end
      {"{Alt-Q}", std::string(1, static_cast<char>(0x10)), 0},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor("", c.keys);
    EXPECT_EQ(Visible(r.text), Visible(c.expected)) << c.keys;
    EXPECT_EQ(r.beeps, c.beeps) << c.keys;
  }
}

// 13 lines of 70 characters and one of 74: 997 characters.
std::string AlmostFull() {
  std::string text;
  for (int i = 0; i < 13; ++i) text += std::string(70, static_cast<char>('a' + i)) + "\n";
  text += std::string(74, 'z');
  return text;
}

TEST(Editor, TheNineHundredAndNinetyNinthCharacterIsRefused) {
  const std::string full = AlmostFull();
  ASSERT_EQ(full.size(), 997u);
  struct Case {
    const char* keys;
    std::string expected;
    bool message;
  };
  const Case cases[] = {
      {"{Ctrl-PgDn}12{Esc}", full + "1", true},
      {"{Ctrl-PgDn}1", full + "1", false},
      // Overwriting inside a line needs no room.
      {"{Ctrl-PgDn}1{Ctrl-PgUp}xy", "xy" + full.substr(2) + "1", false},
      {"{Ctrl-PgDn}1{Ctrl-PgUp}{Ins}x{Esc}", full + "1", true},
      {"{Ctrl-PgDn}1{Ins}{Enter}{Esc}", full + "1", true},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor(full, c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(r.text.size(), c.expected.size());
    EXPECT_TRUE(r.text == c.expected) << Visible(r.text.substr(0, 10)) << "...";
    bool shown = false;
    for (const kit_test::Screen& s : r.seen) {
      shown = shown || (ScreenHas(s, "Edit buffer is full") && ScreenHas(s, "ERROR"));
    }
    EXPECT_EQ(shown, c.message);
  }
}

TEST(Editor, BlockCopyCutAndPaste) {
  struct Case {
    std::string initial;
    const char* keys;
    std::string expected;
  };
  const Case cases[] = {
      // Copy takes both ends of the block.
      {"abcdef", "{Alt-M}{Right}{Right}{Alt-C}{Ctrl-PgDn}{Alt-P}", "abcdefabc"},
      // The block may be marked backwards.
      {"abcdef", "{End}{Left}{Alt-M}{Left}{Alt-C}{Home}{Alt-P}", "efabcdef"},
      // Cut removes it and leaves the cursor at its start.
      {"abcdef", "{Right}{Alt-M}{Right}{Alt-X}{Ins}#", "a#def"},
      {"abcdef", "{Right}{Alt-M}{Right}{Alt-X}{Ctrl-PgDn}{Alt-P}{Alt-P}", "adefbcbc"},
      // Over a line end; the end byte is never taken.
      {"ab\ncd", "{Right}{Alt-M}{Down}{Alt-C}{Ctrl-PgUp}{Alt-P}", "b\ncdab\ncd"},
      {"ab", "{Right}{Alt-M}{Ctrl-PgDn}{Alt-C}{Home}{Alt-P}", "bab"},
      // Esc ends marking without copying; paste with no scrap does nothing.
      {"abc", "{Alt-M}{Right}{Esc}{Alt-P}", "abc"},
      // Other keys are not text while a block is being marked.
      {"abc", "{Alt-M}xy{Esc}", "abc"},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor(c.initial, c.keys);
    EXPECT_EQ(Visible(r.text), Visible(c.expected)) << Visible(c.initial) << ", " << c.keys;
  }
}

TEST(Editor, MarkedBlockIsShownInTheFieldEditedAttribute) {
  const editor_test::Result r = RunEditor("abcdef", "{Right}{Alt-M}{Right}{Right}{Esc}");
  // seen: Right, Alt-M, Right, Right, Esc, F4. At the Esc the block is
  // b-d (columns 1-3 of the window, screen columns 2-4).
  ASSERT_EQ(r.seen.size(), 6u);
  const kit_test::Screen& marking = r.seen[4];
  // The editor window is handle 2, so scheme 2: text 74h, field edited 4Fh.
  const std::string edited = "4F";
  EXPECT_EQ(marking.Text(16, 1, 6), "abcdef") << marking;
  EXPECT_EQ(marking.Attrs(16, 1, 5), "74 " + edited + " " + edited + " " + edited + " 74")
      << marking;
  EXPECT_EQ(r.screen.Attrs(16, 2, 4), "74 74 74") << r.screen;
}

TEST(Editor, ScrapTooBigForTheBuffer) {
  const std::string full = AlmostFull();
  const editor_test::Result r = RunEditor(
      full, "{Alt-M}{Right}{Right}{Alt-C}{Alt-P}{Esc}{Ctrl-PgDn}{Alt-M}{Left}{Alt-C}{Alt-P}");
  EXPECT_EQ(r.text, full + "z");
  bool shown = false;
  for (const kit_test::Screen& s : r.seen) {
    shown = shown || ScreenHas(s, "Edit buffer too full to insert scrap");
  }
  EXPECT_TRUE(shown);
}

TEST(Editor, DisplayMaskAndLineEnds) {
  struct Case {
    std::string text;
    const char* keys;
    std::string row0;  // screen row 16, columns 1-6
    std::string row1;
  };
  // E9h is shown through the mask 7Fh as "i", with 8-bit display as the
  // code page 437 glyph; line ends are blanks, or 14h and 1Dh while shown.
  const Case cases[] = {
      {"a\xE9 b\nc", "", "ai b  ", "c     "},
      {"a\xE9 b\nc", "{F9}", "aΘ b  ", "c     "},
      {"a\xE9 b\nc", "{F9}{F9}", "ai b  ", "c     "},
      {"a\xE9 b\nc", "{F8}", "ai b¶ ", "c     "},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor(c.text, c.keys);
    EXPECT_EQ(r.screen.Text(16, 1, 6), c.row0) << c.keys << r.screen;
    EXPECT_EQ(r.screen.Text(17, 1, 6), c.row1) << c.keys << r.screen;
    EXPECT_EQ(r.text, c.text);
  }
  // A full line that ends softly: its line end sits in the window's last
  // column.
  const std::string wrapped = std::string(77, 'x') +
                              "\x8A"
                              "cd";
  for (const bool shown : {false, true}) {
    const editor_test::Result r = RunEditor(wrapped, shown ? "{F8}" : "");
    EXPECT_EQ(r.screen.Text(16, 76, 78), shown ? "xx↔" : "xx ") << r.screen;
    EXPECT_EQ(r.screen.Text(17, 1, 3), "cd ") << r.screen;
    EXPECT_EQ(r.text, wrapped);
  }
}

int characters_typed = 0;
int16_t RefuseX(EditRecord* ed) { return ed->last_key == 'x' ? 1 : 0; }
int16_t CountCharacter(EditRecord*) {
  ++characters_typed;
  return 0;
}

TEST(Editor, Hooks) {
  characters_typed = 0;
  const editor_test::Result r = RunEditor("", "{Ins}axb{Left}c", [](EditRecord*) {
    EditHookAfterCommand = RefuseX;
    EditHookAfterChar = CountCharacter;
  });
  // "x" is skipped after the command step; Left is a command, not text.
  EXPECT_EQ(r.text, "acb");
  EXPECT_EQ(characters_typed, 3);
}

TEST(Editor, CloseRefusesWhatIsNotAnEditor) {
  kit_test::RunKit([] {
    ScreenInit(0);
    EditRecord* ed = EditOpen(16, 1, 21, 78, 100);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->insert_mode, 0);
    EXPECT_EQ(ed->display_mask, 0x7F);
    EXPECT_EQ(ed->needs_reformat, 1);
    EXPECT_EQ(ed->keys[EDIT_KEY_EXIT], KEY_ESC);
    ed->check = 0;
    EXPECT_EQ(EditClose(ed), -1);
    EXPECT_EQ(KitErrno, KIT_NOT_AN_EDITOR);
    ed->check = EDITOR_CHECK;
    EXPECT_EQ(EditClose(ed), 0);
    EXPECT_EQ(winkit::open_count, 0);
    // A rectangle that is not a window.
    EXPECT_EQ(EditOpen(20, 1, 30, 78, 100), nullptr);
  });
}

}  // namespace
