// The editor's word wrap, re-wrap and justification, the room they need,
// and the forward search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/winkit/editor_runner.h"

namespace {

using editor_test::RunEditor;
using editor_test::ScreenHas;
using editor_test::Visible;

const char kSoft = '\x8A';
const char kHard = '\xA0';

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Words joined by one blank each, gap k followed by extra[k] hard spaces.
std::string Join(const std::vector<std::string>& words, const std::vector<int>& extra = {}) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) {
      out += ' ';
      if (i - 1 < extra.size()) out += Repeat(kHard, extra[i - 1]);
    }
    out += words[i];
  }
  return out;
}

// Every line of the text holds at most `limit` characters.
bool LinesWithin(const std::string& text, size_t limit) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == kSoft) {
      if (i - start > limit) return false;
      start = i + 1;
    }
  }
  return true;
}

TEST(EditorWrap, TypingAWordPastTheEdgeMovesIt) {
  const editor_test::Result r = RunEditor(Repeat('x', 69) + " ", "{Ctrl-PgDn}wrappedXY");
  EXPECT_EQ(Visible(r.text), Visible(Repeat('x', 69) + kSoft + "wrappedXY"));
  EXPECT_EQ(r.screen.Text(16, 1, 78), Repeat('x', 69) + Repeat(' ', 9)) << r.screen;
  EXPECT_EQ(r.screen.Text(17, 1, 10), "wrappedXY ") << r.screen;
  // The cursor follows the word.
  EXPECT_EQ(r.screen.cursor_row, 17);
  EXPECT_EQ(r.screen.cursor_col, 10);
}

TEST(EditorWrap, InsertingAtTheStartOfAWrappedParagraph) {
  const std::string word = Repeat('a', 10);
  const std::vector<std::string> seven(7, word);
  // Re-wrapped at start: seven words (76 columns), a soft end, "bbbbb".
  const std::string initial = Join(seven) + " bbbbb";
  const editor_test::Result r = RunEditor(initial, "{Ins}cc ");
  std::vector<std::string> first = {"cc"};
  first.insert(first.end(), 6, word);
  EXPECT_EQ(Visible(r.text), Visible(Join(first) + kSoft + word + " bbbbb"));
  EXPECT_TRUE(LinesWithin(r.text, 77));
}

TEST(EditorWrap, LinesWithoutBlanksAndTheRoomThatSoftEndsNeed) {
  struct Case {
    int length;  // of one line of "a" with no blank
    std::string expected;
    bool message;
  };
  const Case cases[] = {
      {100, Repeat('a', 77) + kSoft + Repeat('a', 23), false},
      {200, Repeat('a', 77) + kSoft + Repeat('a', 77) + kSoft + Repeat('a', 46), false},
      // A loaded full buffer: no soft end fits; nothing is written past it.
      {998, Repeat('a', 998), true},
      {997, Repeat('a', 77) + kSoft + Repeat('a', 920), true},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor(Repeat('a', c.length), c.message ? "{Esc}" : "");
    SCOPED_TRACE(c.length);
    EXPECT_TRUE(r.text == c.expected) << r.text.size();
    bool shown = false;
    for (const kit_test::Screen& s : r.seen) shown = shown || ScreenHas(s, "Edit buffer is full");
    EXPECT_EQ(shown, c.message);
  }
}

TEST(EditorWrap, Justification) {
  const std::vector<std::string> ten = {"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee",
                                        "fffff", "ggggg", "hhhhh", "iiiii", "jjjjjj"};
  ASSERT_EQ(Join(ten).size(), 60u);
  const std::string tail = Repeat('k', 20);
  const std::vector<std::string> four = {Repeat('p', 20), Repeat('q', 20), Repeat('r', 15),
                                         Repeat('s', 12)};
  ASSERT_EQ(Join(four).size(), 70u);
  std::vector<std::string> with_q = ten;
  with_q[0] = "Q" + with_q[0];
  struct Case {
    std::string initial;
    const char* keys;
    std::string expected;
  };
  const Case cases[] = {
      // 60 columns in a 78-column window: 17 hard spaces over 9 gaps, the
      // first 8 gaps one more. The last line ends hard and is left alone.
      {Join(ten) + " " + tail + "\nnext", "{F7}{F10}",
       Join(ten, {2, 2, 2, 2, 2, 2, 2, 2, 1}) + kSoft + tail + "\nnext"},
      // 7 missing columns over 3 gaps.
      {Join(four) + " " + Repeat('t', 10), "{F7}{F10}",
       Join(four, {3, 2, 2}) + kSoft + Repeat('t', 10)},
      // Without justification a re-wrap adds nothing; re-wrapping with it
      // off removes the hard spaces again.
      {Join(ten) + " " + tail, "{F10}", Join(ten) + kSoft + tail},
      {Join(ten) + " " + tail, "{F7}{F10}{F7}{Ctrl-PgUp}{F10}", Join(ten) + kSoft + tail},
      // The cursor goes after the paragraph.
      {Join(ten) + " " + tail + "\nnext", "{F7}{F10}{Ins}#",
       Join(ten, {2, 2, 2, 2, 2, 2, 2, 2, 1}) + kSoft + tail + "\n#next"},
      // Typing into a justified line re-wraps and justifies it first.
      {Join(ten) + " " + tail, "{F7}{F10}{Ctrl-PgUp}{Ins}Q",
       "Q" + Join(ten, {2, 2, 2, 2, 2, 2, 2, 2, 1}) + kSoft + tail},
      {Join(ten) + " " + tail, "{F7}{F10}{Ctrl-PgUp}{Ins}QR",
       Join(with_q, {2, 2, 2, 2, 2, 2, 2, 1, 1}).insert(1, "R") + kSoft + tail},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor(c.initial, c.keys);
    EXPECT_EQ(Visible(r.text), Visible(c.expected)) << Visible(c.initial) << ", keys " << c.keys;
  }

  // Hard spaces show as blanks.
  const editor_test::Result r = RunEditor(Join(ten) + " " + tail, "{F7}{F10}");
  std::string shown = Join(ten, {2, 2, 2, 2, 2, 2, 2, 2, 1});
  for (char& ch : shown) {
    if (ch == kHard) ch = ' ';
  }
  EXPECT_EQ(r.screen.Text(16, 1, 78), shown + " ") << r.screen;
}

TEST(EditorWrap, JustificationNeedsRoom) {
  // A justifiable paragraph and filler up to 995 characters: three free.
  std::string text = Repeat('m', 60) + " " + Repeat('k', 20) + "\n";
  text.replace(10, 1, " ");
  while (text.size() + 71 <= 995) text += Repeat('f', 70) + "\n";
  text += Repeat('f', static_cast<int>(995 - text.size()));
  ASSERT_EQ(text.size(), 995u);
  const editor_test::Result r = RunEditor(text, "{F7}{F10}{Esc}");
  std::string expected = text;
  expected[60] = kSoft;
  EXPECT_TRUE(r.text == expected) << Visible(r.text.substr(0, 90));
  bool shown = false;
  for (const kit_test::Screen& s : r.seen) shown = shown || ScreenHas(s, "Edit buffer is full");
  EXPECT_TRUE(shown);
}

TEST(EditorSearch, FromTheCursorOnwards) {
  const std::string text = "alpha beta gamma beta Beta";
  struct Case {
    const char* keys;
    int cursor;
    int beeps;
  };
  const Case cases[] = {
      // A target that starts at the cursor is found at once.
      {"{Alt-S}alpha{Enter}", 0, 0},
      {"{Alt-S}beta{Enter}", 6, 0},
      {"{Alt-S}beta{Enter}{Alt-S}{Enter}", 6, 0},
      {"{Alt-S}beta{Enter}{Right}{Alt-S}{Enter}", 17, 0},
      // Case matters.
      {"{Alt-S}Beta{Enter}", 22, 0},
      {"{Alt-S}zeta{Enter}", 0, 1},
      {"{Right}{Alt-S}alpha{Enter}", 1, 1},
      {"{Alt-S}beta{Esc}", 0, 0},
      // The first key typed clears the old target.
      {"{Alt-S}gamma{Enter}{Ctrl-PgUp}{Alt-S}beta{Enter}", 6, 0},
  };
  for (const Case& c : cases) {
    const editor_test::Result r = RunEditor(text, c.keys);
    EXPECT_EQ(r.cursor, c.cursor) << c.keys;
    EXPECT_EQ(r.beeps, c.beeps) << c.keys;
    EXPECT_EQ(r.text, text);
  }
}

TEST(EditorSearch, PromptAndTheCursorKeepsItsRow) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\n";
  const editor_test::Result r = RunEditor(text, "{Down}{Down}{Alt-S}line 15{Enter}");
  EXPECT_EQ(r.cursor, static_cast<int>(text.find("line 15")));
  EXPECT_EQ(r.screen.cursor_row, 16 + 2);
  EXPECT_EQ(r.screen.cursor_col, 1);
  EXPECT_EQ(r.screen.Text(18, 1, 7), "line 15") << r.screen;
  EXPECT_EQ(r.screen.Text(16, 1, 7), "line 13") << r.screen;
  // While the target is typed the prompt covers the editor's bottom row.
  bool prompt = false;
  for (const kit_test::Screen& s : r.seen) {
    prompt = prompt || (s.Text(21, 1, 8) == "Target: " && s.Text(21, 9, 15) == "line 15");
  }
  EXPECT_TRUE(prompt);
  EXPECT_EQ(r.screen.Text(21, 1, 7), "line 18") << r.screen;
}

}  // namespace
