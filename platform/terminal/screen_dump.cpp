/*
 * Writes a text screen out as a line-based dump and reads such a dump back. FormatScreenDump joins
 * the character rows, the attribute rows and two closing lines, and WriteScreenDump puts the
 * result in a file. ParseScreenDump takes the same 54 lines in the same order, so a change to the
 * layout has to be made on both sides. It stores values as it goes, which means a failed parse can
 * leave the screen partly overwritten.
 */
#include "platform/terminal/screen_dump.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/terminal/cp437.h"

namespace pc {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Takes lower case as well, though the dump is written in upper case; -1 marks any other
// character.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Splits a line of UTF-8 into code points; false when it is not UTF-8.
bool CodePoints(std::string_view line, std::u32string* out) {
  out->clear();
  for (size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    // The lead byte gives the length, up to three bytes. A stray continuation byte or a four-byte
    // lead gives 0 and is refused.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
    // The length check keeps the loop below from reading past a sequence cut off at the end of the
    // line.
    if (n == 0 || i + n > line.size()) return false;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
    // Each further byte adds six bits: E2 96 88 goes from 2 to 96h to 2588h.
    for (size_t k = 1; k < n; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    out->push_back(cp);
    i += n;
  }
  return true;
}

}  // namespace

// The result is 80 characters long but can be more than 80 bytes, as one CP437 character may take
// several in UTF-8.
std::string ScreenRowText(const TextScreen& screen, int row) {
  std::string s;
  for (int c = 0; c < kScreenColumns; ++c) AppendCp437(s, screen.Char(row, c));
  return s;
}

std::string ScreenText(const TextScreen& screen) {
  std::string s;
  for (int r = 0; r < kScreenRows; ++r) s += ScreenRowText(screen, r) + "\n";
  return s;
}

std::string ScreenAttributes(const TextScreen& screen) {
  std::string s;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const uint8_t a = screen.Attr(r, c);
      // High digit first: attribute 1Fh becomes "1F", and ParseScreenDump pairs the digits the
      // same way.
      s += kHex[a >> 4];
      s += kHex[a & 15];
    }
    s += '\n';
  }
  return s;
}

std::string FormatScreenDump(const TextScreen& screen) {
  // Both blocks already end in a line end, so the extra "\n" after each makes the empty separator
  // line.
  std::string s = ScreenText(screen) + "\n" + ScreenAttributes(screen) + "\n";
  s += "cursor " + std::to_string(screen.cursor.row) + " " + std::to_string(screen.cursor.col) +
       (screen.cursor.shown ? " shown\n" : " hidden\n");
  s += screen.monochrome ? "display monochrome\n" : "display colour\n";
  return s;
}

bool WriteScreenDump(const std::string& path, const TextScreen& screen) {
  // Binary mode keeps line ends as written, and trunc drops an earlier dump at the same path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << FormatScreenDump(screen);
  // Closing before the test flushes the buffer, so a write that fails at the last moment, such as
  // on a full disk, is noticed too. A failed open shows up in the same test.
  out.close();
  if (!out) {
    std::fprintf(stderr, "workstation: cannot write the screen dump %s\n", path.c_str());
    return false;
  }
  return true;
}

// screen must point to a real object; error may be null, in which case the reason is dropped.
bool ParseScreenDump(std::string_view text, TextScreen* screen, std::string* error) {
  std::istringstream in{std::string(text)};
  std::string line;
  auto fail = [&](int line_no, const std::string& what) {
    if (error != nullptr) *error = "screen dump line " + std::to_string(line_no) + ": " + what;
    return false;
  };
  int line_no = 0;
  std::u32string cps;
  for (int r = 0; r < kScreenRows; ++r) {
    ++line_no;
    if (!std::getline(in, line)) return fail(line_no, "missing row of characters");
    // Compares code points, not bytes, since a valid row may be longer than 80 bytes.
    if (!CodePoints(line, &cps) || cps.size() != kScreenColumns) {
      return fail(line_no, "a row must be 80 characters");
    }
    for (int c = 0; c < kScreenColumns; ++c) {
      const int ch = Cp437FromUnicode(cps[static_cast<size_t>(c)]);
      if (ch < 0) return fail(line_no, "character without a code page 437 form");
      screen->chars[static_cast<size_t>(r * kScreenColumns + c)] = static_cast<uint8_t>(ch);
    }
  }
  ++line_no;
  if (!std::getline(in, line) || !line.empty()) return fail(line_no, "expected an empty line");
  for (int r = 0; r < kScreenRows; ++r) {
    ++line_no;
    // Hex digits are one byte each, so here the byte length is the right measure.
    if (!std::getline(in, line) || line.size() != kScreenColumns * 2) {
      return fail(line_no, "a row of attributes must be 160 hex digits");
    }
    for (int c = 0; c < kScreenColumns; ++c) {
      const int hi = HexValue(line[static_cast<size_t>(c * 2)]);
      const int lo = HexValue(line[static_cast<size_t>(c * 2 + 1)]);
      if (hi < 0 || lo < 0) return fail(line_no, "not a hex digit");
      screen->attrs[static_cast<size_t>(r * kScreenColumns + c)] =
          static_cast<uint8_t>(hi * 16 + lo);
    }
  }
  ++line_no;
  if (!std::getline(in, line) || !line.empty()) return fail(line_no, "expected an empty line");
  ++line_no;
  // Room for the 15 characters that %15s allows and the closing zero; the two numbers must stay in
  // step.
  char state[16] = {};
  // All three fields have to convert. The row and column go straight into the screen, even if the
  // third field then fails.
  if (!std::getline(in, line) || std::sscanf(line.c_str(), "cursor %d %d %15s", &screen->cursor.row,
                                             &screen->cursor.col, state) != 3) {
    return fail(line_no, "expected \"cursor ROW COL shown|hidden\"");
  }
  screen->cursor.shown = std::string(state) == "shown";
  ++line_no;
  if (!std::getline(in, line) || (line != "display colour" && line != "display monochrome")) {
    return fail(line_no, "expected \"display colour\" or \"display monochrome\"");
  }
  screen->monochrome = line == "display monochrome";
  return true;
}

}  // namespace pc
