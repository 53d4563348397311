// The key-script notation of headless and scripted runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_script.h"

namespace {

// Pins down the key-script notation in both directions: text to key codes with pc::ParseKeyScript,
// and codes back to names with pc::KeyScriptName. Codes below 256 are single characters and
// extended keys are 256 plus the scan code, so {Up} is 256 + 72 = 328. Parse serves the scripts
// that must succeed; the tests of mistakes and of names call the parser directly to look at its
// result and error text.
std::vector<uint16_t> Parse(const std::string& text) {
  std::vector<uint16_t> keys;
  std::string error;
  EXPECT_TRUE(pc::ParseKeyScript(text, &keys, &error)) << text << ": " << error;
  return keys;
}

TEST(KeyScript, NamesAndCharacters) {
  struct Case {
    const char* text;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"ab C", {'a', 'b', ' ', 'C'}},
      {"{Enter}{Esc}{Tab}{Backspace}{BkSp}{Space}", {13, 27, 9, 8, 8, 32}},
      {"{Up}{Down}{Left}{Right}", {328, 336, 331, 333}},
      {"{Home}{End}{PgUp}{PgDn}{Ins}{Del}", {327, 335, 329, 337, 338, 339}},
      {"{PageUp}{PageDown}{Insert}{Delete}", {329, 337, 338, 339}},
      {"{F1}{F2}{F4}{F7}{F10}{F11}{F12}", {315, 316, 318, 321, 324, 389, 390}},
      {"{Ctrl-A}{Ctrl-F}{Ctrl-W}{Ctrl-Y}{Ctrl-Z}{Ctrl-J}", {1, 6, 23, 25, 26, 10}},
      {"{Ctrl-Enter}", {10}},
      {"{Ctrl-Home}{Ctrl-End}{Ctrl-PgUp}{Ctrl-PgDn}", {375, 373, 388, 374}},
      {"{Alt-P}{Alt-S}{Alt-X}{Alt-C}{Alt-M}{alt-x}", {281, 287, 301, 302, 306, 301}},
      {"{Shift-Tab}{Shift-F1}{Alt-F10}{Ctrl-F12}", {271, 340, 369, 394}},
      {"{Down*3}x", {336, 336, 336, 'x'}},
      {"{#315}{#0x13B}", {315, 315}},
      {"{{}", {'{', '}'}},
      {"a\nb\r\n", {'a', 'b'}},
      {"\xc3\xa9\xe2\x95\x94", {0x82, 0xC9}},  // é and ╔ as code page 437
      {"{enter}{ESC}", {13, 27}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.text), c.keys) << c.text;
  }
}

TEST(KeyScript, MistakesAreReportedWithTheirPlace) {
  struct Case {
    const char* text;
    const char* message_part;
  } cases[] = {
      {"ab{Foo}", "offset 2: unknown key name {Foo}"},
      {"{Enter", "no closing brace"},
      {"{Down*0}", "bad repeat count"},
      {"{Down*x}", "bad repeat count"},
      {"{#0}", "unknown key name"},
      {"{Ctrl-1}", "unknown key name {Ctrl-1}"},
      {"\xe2\x82\xac", "no code page 437 form"},
      {"\xff", "not UTF-8"},
  };
  // Only a part of each message is compared. The first case also fixes the offset, 2, because the
  // two characters of "ab" come before the bad name.
  for (const auto& c : cases) {
    std::vector<uint16_t> keys;
    std::string error;
    EXPECT_FALSE(pc::ParseKeyScript(c.text, &keys, &error)) << c.text;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(KeyScript, EveryKeyNameReadsBackAsItsKey) {
  // Zero is left out because {#0} is refused as a key. Names must survive parsing: a bare line
  // feed is skipped in a script and a bare open brace starts a name, so keys 10 and 123 need
  // another spelling.
  for (uint16_t key = 1; key < 0x200; ++key) {
    const std::string name = pc::KeyScriptName(key);
    std::vector<uint16_t> keys;
    std::string error;
    ASSERT_TRUE(pc::ParseKeyScript(name, &keys, &error))
        << key << " named " << name << ": " << error;
    EXPECT_EQ(keys, std::vector<uint16_t>{key}) << key << " named " << name;
  }
  // The round trip would also pass with purely numeric names such as {#328}, so these three check
  // that the readable name is chosen.
  EXPECT_EQ(pc::KeyScriptName(328), "{Up}");
  EXPECT_EQ(pc::KeyScriptName(375), "{Ctrl-Home}");
  EXPECT_EQ(pc::KeyScriptName(301), "{Alt-X}");
}

}  // namespace
