// The loading rule that turns a stored load script into the editor's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstn/utils/manager/appadmin_dialogs.h"

namespace {

// What load_script_text stores, without its end byte, checking that the
// end byte follows.
std::string loaded(const std::string& script, int capacity = 1000) {
  // The 0xEE fill differs from the end byte 0x1A, so the check at text[n] passes only if the call
  // wrote that byte.
  std::vector<uint8_t> text(static_cast<size_t>(capacity) + 1, 0xEE);
  const int16_t n = appadmin::load_script_text(script.c_str(), text.data(), capacity);
  EXPECT_EQ(text[static_cast<size_t>(n)], 0x1A) << script;
  // Built by length, so a Ctrl-Z inside the text is kept.
  return std::string(text.begin(), text.begin() + n);
}

TEST(AdminScriptLoading, Rules) {
  struct Case {
    const char* what;
    // Literals are split where a letter from a to f follows a hex escape, which would otherwise
    // swallow it as another digit.
    std::string script;
    std::string text;
  } cases[] = {
      {"plain lines", "cd \\app\nrun", "cd \\app\nrun"},
      {"TAB as four blanks", "\tx", "    x"},
      {"A0h and CR dropped",
       "a\xa0"
       "b\r\nc",
       "ab\nc"},
      {"8Dh LF as a soft break", "one\x8d\ntwo", "one\x8atwo"},
      {"the soft break takes the blank's place", "one \x8d\ntwo", "one\x8atwo"},
      {"only one blank goes", "one  \x8d\ntwo", "one \x8atwo"},
      {"A0h between keeps the mark", "one\x8d\xa0\ntwo", "one\x8atwo"},
      {"CR between ends the mark", "one\x8d\r\ntwo", "one\ntwo"},
      {"any other character ends the mark", "one\x8dx\ntwo", "onex\ntwo"},
      {"a lone 8Dh is dropped", "a\x8d", "a"},
      {"two marks are one", "a\x8d\x8d\nb",
       "a\x8a"
       "b"},
      {"LF without a mark stays hard", "a \nb", "a \nb"},
      {"stored soft breaks stay",
       "a\x8a"
       "b",
       "a\x8a"
       "b"},
      {"Ctrl-Z is stored; the editor ends there",
       "a\x1a"
       "b",
       "a\x1a"
       "b"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(loaded(c.script), c.text) << c.what;
}

TEST(AdminScriptLoading, NeverMoreThanTheEditorHolds) {
  // A 10-byte buffer holds 8 characters before its end byte.
  struct Case {
    const char* what;
    std::string script;
    // With room for eight, the TAB after 012345 yields two of its four blanks and x is lost. In
    // 0123456 plus a blank the soft break overwrites the eighth character, so it fits; 01234567
    // has no blank to give up.
    std::string text;
  } cases[] = {
      {"cut at eight", "0123456789", "01234567"},
      {"a TAB stops at the limit", "012345\tx", "012345  "},
      {"a soft break at the limit replaces the blank", "0123456 \x8d\nx", "0123456\x8a"},
      {"a soft break past the limit is dropped", "01234567\x8d\nx", "01234567"},
  };
  for (const Case& c : cases) EXPECT_EQ(loaded(c.script, 10), c.text) << c.what;

  const std::string long_script(1500, 'a');
  // The default capacity of 1000 leaves 998 characters, the same two bytes less as 10 giving 8.
  EXPECT_EQ(loaded(long_script).size(), 998u);
}

TEST(AdminScriptLoading, NoScriptGivesAnEmptyText) {
  // None of the starting values is 0x1A, so the end byte must come from the call even when the
  // script is null.
  uint8_t text[4] = {1, 2, 3, 4};
  EXPECT_EQ(appadmin::load_script_text(nullptr, text, 4), 0);
  EXPECT_EQ(text[0], 0x1A);
}

}  // namespace
