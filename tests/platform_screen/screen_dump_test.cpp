// The screen as text: the dump format and reading it back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/bios/video.h"
#include "platform/terminal/screen_dump.h"

namespace {

// Fills the screen every test here starts from, with content that shows up a misplaced cell or
// byte. Characters count up cell by cell, with a space in place of code 0. Attributes step by 7,
// which shares no factor with 256, so they run through all 256 values before repeating.
pc::TextScreen Sample() {
  pc::TextScreen s;
  for (int i = 0; i < pc::kScreenCells; ++i) {
    s.chars[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 256 == 0 ? 0x20 : i % 256);
    s.attrs[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) % 256);
  }
  s.cursor = {23, 5, true};
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline and adds no empty entry for one that ends the text, so indexes here
  // are dump line numbers less one.
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(ScreenDump, LayoutOfTheFile) {
  pc::TextScreen s = Sample();
  // Row 1 holds a frame in box-drawing characters.
  const uint8_t frame[] = {0xC9, 0xCD, 0xBB, ' ', 0xDA, 0xC4, 0xBF};
  for (size_t i = 0; i < sizeof frame; ++i) s.chars[80 + i] = frame[i];
  const auto lines = Lines(pc::FormatScreenDump(s));
  // 25 rows of text, a blank line, 25 rows of attributes, a blank line, then the cursor and
  // display lines.
  ASSERT_EQ(lines.size(), 54u);
  // substr counts bytes: six box characters of three UTF-8 bytes each plus one space make 19.
  EXPECT_EQ(lines[1].substr(0, 19), "╔═╗ ┌─┐");
  EXPECT_EQ(lines[25], "");
  // Attributes of cells 0, 1 and 2: 0, 7 and 14, two hex digits each.
  EXPECT_EQ(lines[26].substr(0, 6), "00070E");
  EXPECT_EQ(lines[26].size(), 160u);
  EXPECT_EQ(lines[51], "");
  EXPECT_EQ(lines[52], "cursor 23 5 shown");
  EXPECT_EQ(lines[53], "display colour");
}

TEST(ScreenDump, ReadsBackWhatItWrote) {
  const pc::TextScreen s = Sample();
  pc::TextScreen back;
  std::string error;
  ASSERT_TRUE(pc::ParseScreenDump(pc::FormatScreenDump(s), &back, &error)) << error;
  EXPECT_EQ(back.chars, s.chars);
  EXPECT_EQ(back.attrs, s.attrs);
  EXPECT_EQ(back.cursor.row, 23);
  EXPECT_EQ(back.cursor.col, 5);
  EXPECT_TRUE(back.cursor.shown);
  EXPECT_FALSE(back.monochrome);
}

TEST(ScreenDump, BrokenDumpsAreRefusedWithTheLine) {
  const std::string good = pc::FormatScreenDump(Sample());
  struct Case {
    std::string text;
    const char* message_part;
  } cases[] = {
      {good.substr(0, good.find('\n')), "line 2: missing row"},
      {"short\n" + good.substr(good.find('\n') + 1), "line 1: a row must be 80"},
      {good.substr(0, good.find("cursor")) + "cursor x\n", "line 53"},
  };
  for (const auto& c : cases) {
    pc::TextScreen s;
    std::string error;
    EXPECT_FALSE(pc::ParseScreenDump(c.text, &s, &error));
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  }
}

}  // namespace
