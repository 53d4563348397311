#include "platform/terminal/glyph_choice.h"

#include <string_view>

#include "platform/terminal/cp437.h"

namespace pc {

namespace {

// ASCII look-alikes of 00h-1Fh, 7Fh and 80h-FFh.
constexpr std::string_view kLowLookAlikes = " oo*****#o#mfdd*><|!PS-|^v><L-^v";
constexpr std::string_view kHighLookAlikes =
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--//!<>"   // A0h
    "###|++++++|+++++"   // B0h: shades, lines
    "++++-++++++++=++"   // C0h
    "+++++++++++#####"   // D0h: lines, blocks
    "aBGpSsutFOOd8fen"   // E0h: Greek and mathematics
    "=+><()/~o..vn2# ";  // F0h
static_assert(kLowLookAlikes.size() == 32 && kHighLookAlikes.size() == 128);

// The VT100 line-drawing letter that shows a Unicode glyph; 0 for none.
// Double and mixed lines become single ones, the only kind it has.
char AcsLetter(char32_t cp) {
  switch (cp) {
    case 0x2500:
    case 0x2550:
      return 'q';
    case 0x2502:
    case 0x2551:
      return 'x';
    case 0x250C:
    case 0x2554:
    case 0x2552:
    case 0x2553:
      return 'l';
    case 0x2510:
    case 0x2557:
    case 0x2555:
    case 0x2556:
      return 'k';
    case 0x2514:
    case 0x255A:
    case 0x2558:
    case 0x2559:
      return 'm';
    case 0x2518:
    case 0x255D:
    case 0x255B:
    case 0x255C:
      return 'j';
    case 0x251C:
    case 0x2560:
    case 0x255E:
    case 0x255F:
      return 't';
    case 0x2524:
    case 0x2563:
    case 0x2561:
    case 0x2562:
      return 'u';
    case 0x2534:
    case 0x2569:
    case 0x2567:
    case 0x2568:
      return 'v';
    case 0x252C:
    case 0x2566:
    case 0x2564:
    case 0x2565:
      return 'w';
    case 0x253C:
    case 0x256C:
    case 0x256A:
    case 0x256B:
      return 'n';
    case 0x2591:
    case 0x2592:
    case 0x2593:
      return 'a';
    case 0x2588:
    case 0x25A0:
      return '0';
    case 0x00B0:
      return 'f';
    case 0x00B1:
      return 'g';
    case 0x2219:
    case 0x00B7:
      return '~';
    case 0x2264:
      return 'y';
    case 0x2265:
      return 'z';
    case 0x03C0:
      return '{';
    case 0x00A3:
      return '}';
    case 0x2666:
      return '`';
    case 0x2191:
      return '-';
    case 0x2193:
      return '.';
    case 0x2190:
      return ',';
    case 0x2192:
      return '+';
    default:
      return 0;
  }
}

// What the terminal sends for ACS letter l, from its acsc pairs; 0 when
// it has no such character.
char AcsChar(const std::string& pairs, char l) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == l) return pairs[i + 1];
  }
  return 0;
}

}  // namespace

char AsciiLookAlike(uint8_t c) {
  if (c < 0x20) return kLowLookAlikes[c];
  if (c == 0x7F) return '^';
  if (c >= 0x80) return kHighLookAlikes[c - 0x80];
  return static_cast<char>(c);
}

std::string GlyphFor(uint8_t c, const TerminalCaps& caps, bool* acs) {
  *acs = false;
  const char32_t cp = kCp437ToUnicode[c];
  std::string out;
  if (caps.charset == Charset::kUtf8) {
    AppendUtf8(out, cp);
    return out;
  }
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  if (caps.charset == Charset::kLatin1 && cp >= 0xA0 && cp <= 0xFF) {
    return std::string(1, static_cast<char>(cp));
  }
  if (const char l = AcsLetter(cp); l != 0 && !caps.acs_pairs.empty()) {
    const char shown = AcsChar(caps.acs_pairs, l);
    if (shown != 0 && static_cast<unsigned char>(shown) < 0x80) {
      *acs = true;
      return std::string(1, shown);
    }
  }
  return std::string(1, AsciiLookAlike(c));
}

}  // namespace pc
