// Terminal input decoding: the key strings of real terminal types from the
// terminfo database, the lone Esc timeout, Alt, UTF-8 and bytes that are
// no key at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo_keys.h"
#include "tests/platform_screen/terminfo_text.h"

namespace {

using screen_test::Visible;

std::vector<uint16_t> DecodeAll(pc::KeyDecoder& d) {
  std::vector<uint16_t> keys;
  uint16_t k = 0;
  while (d.Next(&k)) keys.push_back(k);
  return keys;
}

std::vector<uint16_t> Decode(const std::string& bytes, pc::KeySequenceTable table = {}) {
  pc::KeyDecoder d(std::move(table));
  d.Feed(bytes);
  d.Elapse(1000);
  return DecodeAll(d);
}

// The PC codes each terminfo key capability must give (256 + scan code for
// extended keys).
struct Expected {
  const char* cap;
  uint16_t code;
  bool required;  // every terminal type checked here has it
} const kExpected[] = {
    {"kcuu1", 0x148, true},  {"kcud1", 0x150, true},  {"kcub1", 0x14B, true},
    {"kcuf1", 0x14D, true},  {"khome", 0x147, true},  {"kend", 0x14F, true},
    {"kpp", 0x149, true},    {"knp", 0x151, true},    {"kich1", 0x152, true},
    {"kdch1", 0x153, true},  {"kf1", 0x13B, true},    {"kf2", 0x13C, true},
    {"kf3", 0x13D, true},    {"kf4", 0x13E, true},    {"kf5", 0x13F, true},
    {"kf6", 0x140, true},    {"kf7", 0x141, true},    {"kf8", 0x142, true},
    {"kf9", 0x143, true},    {"kf10", 0x144, true},   {"kf11", 0x185, true},
    {"kf12", 0x186, true},   {"kbs", 8, true},        {"kcbt", 0x10F, false},
    {"kent", 13, false},     {"kHOM5", 0x177, false}, {"kEND5", 0x175, false},
    {"kPRV5", 0x184, false}, {"kNXT5", 0x176, false}, {"kLFT5", 0x173, false},
    {"kRIT5", 0x174, false}, {"kHOM", 0x147, false},  {"kEND", 0x14F, false},
    {"kPRV", 0x149, false},  {"kNXT", 0x151, false},  {"kHOM3", 0x197, false},
    {"kNXT3", 0x1A1, false}, {"kDC5", 0x193, false},
};

TEST(KeyDecoder, TerminfoKeysOfXtermLinuxScreenRxvt) {
  for (const char* term : {"xterm", "linux", "screen", "rxvt", "tmux", "rxvt-unicode"}) {
    SCOPED_TRACE(term);
    const auto caps = screen_test::TerminfoStrings(term);
    ASSERT_FALSE(caps.empty()) << "infocmp knows no " << term;
    const pc::KeySequenceTable table = pc::TerminfoKeys(term);
    ASSERT_FALSE(table.empty()) << "our terminfo reader found nothing for " << term;
    for (const Expected& e : kExpected) {
      auto it = caps.find(e.cap);
      if (it == caps.end()) {
        EXPECT_FALSE(e.required) << e.cap << " missing";
        continue;
      }
      const std::vector<uint16_t> want = {e.code};
      EXPECT_EQ(Decode(it->second), want)
          << e.cap << " = " << Visible(it->second) << " with the built-in forms";
      EXPECT_EQ(Decode(it->second, table), want)
          << e.cap << " = " << Visible(it->second) << " with the terminal's table";
    }
  }
}

TEST(KeyDecoder, ShiftedAndModifiedFunctionKeysOfXterm) {
  // xterm numbers F13-F24 as Shift-F1..F12, F25-F36 as Ctrl-F1..F12.
  const auto caps = screen_test::TerminfoStrings("xterm");
  ASSERT_FALSE(caps.empty());
  for (int n = 1; n <= 12; ++n) {
    const uint16_t shift =
        n <= 10 ? static_cast<uint16_t>(0x154 + n - 1) : static_cast<uint16_t>(0x187 + n - 11);
    const uint16_t ctrl =
        n <= 10 ? static_cast<uint16_t>(0x15E + n - 1) : static_cast<uint16_t>(0x189 + n - 11);
    const std::string s = caps.at("kf" + std::to_string(12 + n));
    const std::string c = caps.at("kf" + std::to_string(24 + n));
    EXPECT_EQ(Decode(s), std::vector<uint16_t>{shift}) << "Shift-F" << n << " " << Visible(s);
    EXPECT_EQ(Decode(c), std::vector<uint16_t>{ctrl}) << "Ctrl-F" << n << " " << Visible(c);
  }
}

TEST(KeyDecoder, NormalCursorModeFormsToo) {
  // Without keypad transmit mode xterm sends CSI instead of SS3.
  struct Case {
    const char* bytes;
    uint16_t code;
  } cases[] = {
      {"\x1b[A", 0x148},    {"\x1b[B", 0x150},    {"\x1b[C", 0x14D},  {"\x1b[D", 0x14B},
      {"\x1b[H", 0x147},    {"\x1b[F", 0x14F},    {"\x1bOH", 0x147},  {"\x1b[1;5A", 0x18D},
      {"\x1b[1;3B", 0x1A0}, {"\x1b[3;5~", 0x193}, {"\x1b[7^", 0x177}, {"\x1b[8^", 0x175},
      {"\x1b[5^", 0x184},   {"\x1b[6^", 0x176},   {"\x1bOa", 0x18D},  {"\x1b[2$", 0x152},
      {"\x1b[Z", 0x10F},    {"\x1b[[E", 0x13F},   {"\x1bO5P", 0x15E},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), std::vector<uint16_t>{c.code}) << Visible(c.bytes);
  }
}

TEST(KeyDecoder, PlainBytes) {
  struct Case {
    std::string bytes;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"\r", {13}},   // Enter, no CR translation
      {"\n", {10}},   // Ctrl-J
      {"\x7f", {8}},  // the terminal's DEL is Backspace
      {"\b", {8}},
      {"\t", {9}},
      {std::string(1, '\0'), {0x103}},  // Ctrl-@
      {"\x01\x1a\x19", {1, 26, 25}},    // Ctrl-A, Ctrl-Z, Ctrl-Y reach the program
      {"aZ ~", {'a', 'Z', ' ', '~'}},
      {"\xc3\xa9", {0x82}},                        // é as code page 437
      {"\xe2\x94\x80\xe2\x95\x90", {0xC4, 0xCD}},  // box drawing
      {"\xe2\x82\xac", {}},                        // € has no code page 437 form
      {"\xff"
       "a",
       {'a'}},  // not UTF-8: dropped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << Visible(c.bytes);
  }
}

TEST(KeyDecoder, AltLettersAndDigits) {
  struct Case {
    char c;
    uint16_t code;
  } cases[] = {
      {'p', 281},   {'s', 287},   {'x', 301},   {'c', 302},   {'m', 306},  // the kit's Alt keys
      {'X', 301},   {'q', 0x110}, {'a', 0x11E}, {'z', 0x12C}, {'l', 0x126},
      {'1', 0x178}, {'0', 0x181},
  };
  for (const auto& c : cases) {
    const std::string bytes = std::string("\x1b") + c.c;
    EXPECT_EQ(Decode(bytes), std::vector<uint16_t>{c.code}) << "Alt-" << c.c;
  }
  EXPECT_EQ(Decode("\x1b\x1b[A"), std::vector<uint16_t>{0x198}) << "Esc before a sequence: Alt";
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  pc::KeyDecoder d({}, 50);
  d.Feed("\x1b");
  EXPECT_TRUE(DecodeAll(d).empty()) << "could still be the start of a sequence";
  EXPECT_TRUE(d.Holding());
  EXPECT_EQ(d.MsUntilTimeout(), 50);
  d.Elapse(30);
  EXPECT_TRUE(DecodeAll(d).empty());
  EXPECT_EQ(d.MsUntilTimeout(), 20);
  d.Elapse(20);
  EXPECT_EQ(DecodeAll(d), std::vector<uint16_t>{27});
  EXPECT_FALSE(d.Holding());
  EXPECT_EQ(d.MsUntilTimeout(), -1);
}

TEST(KeyDecoder, SequenceArrivingInPiecesWithinTheTimeout) {
  pc::KeyDecoder d({}, 50);
  d.Feed("\x1b");
  d.Elapse(40);
  d.Feed("[1;");
  d.Elapse(40);  // the clock restarts with every byte
  d.Feed("5H");
  EXPECT_EQ(DecodeAll(d), std::vector<uint16_t>{0x177});
}

TEST(KeyDecoder, EscThenALetterAfterTheTimeoutIsTwoKeys) {
  pc::KeyDecoder d({}, 50);
  d.Feed("\x1b");
  d.Elapse(60);
  d.Feed("x");
  EXPECT_EQ(DecodeAll(d), (std::vector<uint16_t>{27, 'x'}));
  // Two Escs pressed quickly are two Escs, not Alt-Esc.
  d.Feed("\x1b\x1b");
  d.Elapse(60);
  EXPECT_EQ(DecodeAll(d), (std::vector<uint16_t>{27, 27}));
  // An unfinished sequence at the timeout gives Esc and its bytes.
  d.Feed("\x1b[");
  d.Elapse(60);
  EXPECT_EQ(DecodeAll(d), (std::vector<uint16_t>{27, '['}));
}

TEST(KeyDecoder, SequencesThatAreNoKeyAreDropped) {
  struct Case {
    std::string bytes;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"\x1b[200~x\x1b[201~", {'x'}},  // bracketed paste markers
      {"\x1b[?1;2cq", {'q'}},          // a device attributes report
      {"\x1b[I\x1b[O", {}},            // focus in and out
      {"\x1b[99~\x1b[A", {0x148}},     // a key we do not know, then Up
      {"\x1bOz", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << Visible(c.bytes);
  }
}

TEST(KeyDecoder, HugeParametersAreNoKey) {
  // A parameter far past any key number or modifier makes the sequence no
  // key; none may wrap around into one (2^32 + 3 would be Del, 2^32 + 5 the
  // Ctrl modifier).
  struct Case {
    std::string bytes;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"\x1b[99999999999~x", {'x'}},
      {"\x1b[4294967299~", {}},
      {"\x1b[18446744073709551619~", {}},
      {"\x1b[1;4294967301A", {}},
      {"\x1b[999999999999999999999999999~\x1b[A", {0x148}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << Visible(c.bytes);
  }
}

TEST(KeyDecoder, TerminalTableComesFirst) {
  // The Linux console's back-tab is Esc Tab; a table can also name a
  // string the built-in forms do not know at all.
  pc::KeySequenceTable table = {{"\x1b[99~", 0x185}};
  EXPECT_EQ(Decode("\x1b[99~", table), std::vector<uint16_t>{0x185});
  EXPECT_EQ(Decode("\x1b\t"), std::vector<uint16_t>{0x10F});
  // A prefix of a table string waits for the rest.
  pc::KeyDecoder d(table, 50);
  d.Feed("\x1b[9");
  d.Elapse(10);
  EXPECT_TRUE(DecodeAll(d).empty());
  d.Feed("9~");
  EXPECT_EQ(DecodeAll(d), std::vector<uint16_t>{0x185});
}

TEST(KeyDecoder, FinishTakesHeldBytesAsTheyAre) {
  pc::KeyDecoder d({}, 50);
  d.Feed("a\x1b");
  d.Finish();
  EXPECT_EQ(DecodeAll(d), (std::vector<uint16_t>{'a', 27}));
}

}  // namespace
