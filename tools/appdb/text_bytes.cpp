/*
 * Converts database texts between raw bytes and JSON strings, and between bytes and hexadecimal
 * digits. Going out, AppendJsonString copies runs of plain bytes whole and interrupts them only
 * for a byte that needs an escape or a code page lookup. Coming back, BytesOfJsonText decodes one
 * UTF-8 character at a time and ByteOfCharacter finds its byte, searching the same code page table
 * in reverse.
 */
#include "tools/appdb/text_bytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/terminal/cp437.h"

namespace appdb {

namespace {

// Three bytes are the longest form needed, because the code page table holds 16-bit characters.
// U+00C7 becomes C3 87 and U+2550 becomes E2 95 90.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The byte 80h-FFh whose code-page-437 character is c, or -1.
int HighByteOf(char32_t c) {
  // Built once, on the first call, and ordered by character so that it can be searched by halves.
  static const std::array<std::pair<char16_t, uint8_t>, 128> sorted = [] {
    std::array<std::pair<char16_t, uint8_t>, 128> table{};
    for (int b = 0x80; b <= 0xFF; ++b) {
      table[static_cast<size_t>(b - 0x80)] = {pc::kCp437ToUnicode[static_cast<size_t>(b)],
                                              static_cast<uint8_t>(b)};
    }
    std::sort(table.begin(), table.end());
    return table;
  }();
  // Without this test the cast below would cut U+100C7 down to U+00C7 and find a false match.
  if (c > 0xFFFF) return -1;
  // The 0 sorts before every real byte (80h and up), so the search lands on the first entry for c
  // if there is one.
  const auto it = std::lower_bound(sorted.begin(), sorted.end(),
                                   std::pair<char16_t, uint8_t>{static_cast<char16_t>(c), 0});
  return it != sorted.end() && it->first == c ? it->second : -1;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  out.push_back('"');
  size_t plain = 0;  // start of the run of bytes that stand for themselves
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Eight bytes at a time while they all stand for themselves.
    while (bytes.size() - i >= 8) {
      uint64_t w;
      std::memcpy(&w, bytes.data() + i, sizeof w);
      constexpr uint64_t kOnes = 0x0101010101010101ULL;
      constexpr uint64_t kHigh = 0x8080808080808080ULL;
      // Nonzero exactly when some byte of v is zero. A borrow can also flag a byte above the zero
      // one, which does no harm as only the whole word is tested.
      const auto zero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
      // The first term finds bytes below 20h: 1Fh - 20h wraps to FFh and sets the high bit, while
      // 20h gives 0. Each XOR turns the byte sought into zero for the lambda to find.
      if ((((w - kOnes * 0x20) & ~w & kHigh) | zero(w ^ (kOnes * '"')) | zero(w ^ (kOnes * '\\')) |
           zero(w ^ (kOnes * 0x7F)) | (w & kHigh)) != 0) {
        break;
      }
      i += 8;
    }
    // The steps of eight may end exactly at the end, where bytes[i] would be out of range.
    if (i == bytes.size()) break;
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= 0x20 && b <= 0x7E && b != '"' && b != '\\') continue;
    // Copies the pending run up to this byte; the next run starts after it, since the byte itself
    // is written in another form below.
    out.append(bytes.data() + plain, i - plain);
    plain = i + 1;
    if (b == '"' || b == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (b >= 0x80) {
      AppendUtf8(out, pc::kCp437ToUnicode[b]);
    } else {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      const char escape[6] = {'\\', 'u', '0', '0', kDigits[b >> 4], kDigits[b & 15]};
      out.append(escape, sizeof escape);
    }
  }
  out.append(bytes.data() + plain, bytes.size() - plain);
  out.push_back('"');
}

std::string JsonString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  AppendJsonString(out, bytes);
  return out;
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    // A plain char may be signed, and a negative value would give a negative index into kDigits.
    const auto b = static_cast<uint8_t>(ch);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// An odd length leaves bytes untouched, while a bad digit leaves the pairs converted before it.
// Empty input succeeds with empty bytes.
bool BytesOfHex(std::string_view hex, std::string& bytes) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]);
    const int lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

int ByteOfCharacter(char32_t c, std::string& why) {
  if (c == 0) {
    why = "a text cannot hold U+0000 (it would end the text)";
    return -1;
  }
  if (c < 0x80) return static_cast<int>(c);
  const int high = HighByteOf(c);
  if (high < 0) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "U+%04X is no character of code page 437 (bytes 80h-FFh); "
                  "other bytes are written \\u00XX",
                  static_cast<unsigned>(c));
    why = text;
  }
  return high;
}

bool BytesOfJsonText(std::string_view utf8, std::string& bytes, std::string& why) {
  bytes.clear();
  bytes.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    char32_t c = 0;
    size_t length = 1;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F;
      length = 3;
    } else {
      c = lead & 0x07;
      length = 4;
    }
    // Checked before the loop below reads the continuation bytes, so a sequence cut off at the end
    // is refused.
    if (i + length > utf8.size()) {
      why = "the text is not UTF-8";
      return false;
    }
    // Each continuation byte adds six bits: C3 87 gives 3, then 3 * 64 + 7 = C7h, which
    // ByteOfCharacter maps to byte 80h.
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += length;
    const int byte = ByteOfCharacter(c, why);
    if (byte < 0) return false;
    bytes.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace appdb
