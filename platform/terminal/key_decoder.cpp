#include "platform/terminal/key_decoder.h"

#include <array>
#include <optional>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keys.h"

namespace pc {

namespace {

constexpr char kEscByte = 0x1B;

using key::CodesOf;
using key::Named;
using key::PcCodes;

// Modifier bits as xterm numbers them (its parameter is 1 + these).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

uint16_t Apply(Named k, int mods) {
  const PcCodes c = CodesOf(k);
  if (mods & kCtrl) return c.ctrl;
  if (mods & kAlt) return c.alt;
  if (mods & kShift) return c.shift;
  return c.plain;
}

// The number of "CSI n ~" (and rxvt's "CSI n $ ^ @").
std::optional<Named> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Named::Home;
    case 2:
      return Named::Ins;
    case 3:
      return Named::Del;
    case 4:
    case 8:
      return Named::End;
    case 5:
      return Named::PgUp;
    case 6:
      return Named::PgDn;
    case 11:
      return Named::F1;
    case 12:
      return Named::F2;
    case 13:
      return Named::F3;
    case 14:
      return Named::F4;
    case 15:
      return Named::F5;
    case 17:
      return Named::F6;
    case 18:
      return Named::F7;
    case 19:
      return Named::F8;
    case 20:
      return Named::F9;
    case 21:
      return Named::F10;
    case 23:
      return Named::F11;
    case 24:
      return Named::F12;
    default:
      return std::nullopt;
  }
}

// The Linux console and rxvt number Shift-F3 to Shift-F10 after F12.
std::optional<Named> ShiftedTildeKey(int n) {
  switch (n) {
    case 25:
      return Named::F3;
    case 26:
      return Named::F4;
    case 28:
      return Named::F5;
    case 29:
      return Named::F6;
    case 31:
      return Named::F7;
    case 32:
      return Named::F8;
    case 33:
      return Named::F9;
    case 34:
      return Named::F10;
    default:
      return std::nullopt;
  }
}

// The final letter of "CSI 1;m X" and "SS3 X".
std::optional<Named> LetterKey(char f) {
  switch (f) {
    case 'A':
      return Named::Up;
    case 'B':
      return Named::Down;
    case 'C':
      return Named::Right;
    case 'D':
      return Named::Left;
    case 'H':
      return Named::Home;
    case 'F':
      return Named::End;
    case 'P':
      return Named::F1;
    case 'Q':
      return Named::F2;
    case 'R':
      return Named::F3;
    case 'S':
      return Named::F4;
    case 'Z':
      return Named::BackTab;
    case 'M':
      return Named::Enter;
    default:
      return std::nullopt;
  }
}

enum class Kind { kKey, kNothing, kNeedMore };

struct Match {
  Kind kind;
  size_t length = 0;
  uint16_t key = 0;
};

Match KeyOf(size_t length, uint16_t key) { return {Kind::kKey, length, key}; }
Match Nothing(size_t length) { return {Kind::kNothing, length, 0}; }
Match NeedMore() { return {Kind::kNeedMore, 0, 0}; }

Match NamedKey(size_t length, Named k, int mods) { return KeyOf(length, Apply(k, mods)); }

// The xterm modifier parameter ("1;5" -> Ctrl); 0 when absent.
int ModifiersFrom(int param) { return param > 1 ? param - 1 : 0; }

// The largest CSI parameter of any key or modifier, with room to spare.
constexpr int kMaxParameter = 9999;

// Control sequence: buf starts with ESC [.
Match DecodeCsi(std::string_view buf) {
  if (buf.size() < 3) return NeedMore();
  if (buf[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (buf.size() < 4) return NeedMore();
    if (buf[3] >= 'A' && buf[3] <= 'E') {
      return NamedKey(4, static_cast<Named>(static_cast<int>(Named::F1) + (buf[3] - 'A')), 0);
    }
    return Nothing(4);
  }
  std::array<int, 4> params{};
  size_t count = 0;
  bool have_digit = false;
  bool private_marker = false;
  size_t i = 2;
  for (; i < buf.size(); ++i) {
    const auto c = static_cast<unsigned char>(buf[i]);
    if (c >= '0' && c <= '9') {
      // Parameters stop growing past any number a key uses, so that a
      // long run of digits can neither overflow nor wrap into a key.
      if (count < params.size() && params[count] <= kMaxParameter) {
        params[count] = params[count] * 10 + (c - '0');
      }
      have_digit = true;
    } else if (c == ';') {
      ++count;
    } else if (c >= 0x3C && c <= 0x3F) {
      private_marker = true;
    } else if (c == '$' && have_digit) {
      break;  // rxvt: Shift with a "CSI n ~" key
    } else if (c >= 0x20 && c <= 0x2F) {
      // intermediate bytes: allowed, no key of ours uses them
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return Nothing(i);  // broken sequence: drop it, keep what follows
    }
    if (i > 32) return Nothing(i);
  }
  if (i >= buf.size()) return NeedMore();
  const char final_byte = buf[i];
  const size_t length = i + 1;
  if (private_marker) return Nothing(length);
  for (const int p : params) {
    if (p > kMaxParameter) return Nothing(length);
  }
  const int p1 = params[0] == 0 ? 1 : params[0];
  const int mods = ModifiersFrom(params[1]);
  switch (final_byte) {
    case '~':
    case '$':
    case '^':
    case '@': {
      int extra = 0;
      if (final_byte == '$') extra = kShift;
      if (final_byte == '^') extra = kCtrl;
      if (final_byte == '@') extra = kCtrl | kShift;
      if (auto k = TildeKey(p1)) return NamedKey(length, *k, mods | extra);
      if (auto k = ShiftedTildeKey(p1)) return NamedKey(length, *k, mods | extra | kShift);
      return Nothing(length);
    }
    case 'a':
      return NamedKey(length, Named::Up, kShift);  // rxvt Shift-arrows
    case 'b':
      return NamedKey(length, Named::Down, kShift);
    case 'c':
      return NamedKey(length, Named::Right, kShift);
    case 'd':
      return NamedKey(length, Named::Left, kShift);
    default:
      if (auto k = LetterKey(final_byte)) return NamedKey(length, *k, mods);
      return Nothing(length);
  }
}

// Single shift three: buf starts with ESC O. Also takes the old xterm form
// with a modifier digit (ESC O 5 A).
Match DecodeSs3(std::string_view buf) {
  size_t i = 2;
  int mods = 0;
  while (i < buf.size() && buf[i] >= '0' && buf[i] <= '9') {
    mods = ModifiersFrom(buf[i] - '0');
    ++i;
  }
  if (i >= buf.size()) return NeedMore();
  const char f = buf[i];
  const size_t length = i + 1;
  switch (f) {
    case 'a':
      return NamedKey(length, Named::Up, kCtrl);  // rxvt Ctrl-arrows
    case 'b':
      return NamedKey(length, Named::Down, kCtrl);
    case 'c':
      return NamedKey(length, Named::Right, kCtrl);
    case 'd':
      return NamedKey(length, Named::Left, kCtrl);
    default:
      break;
  }
  if (f >= 'p' && f <= 'y') return KeyOf(length, static_cast<uint16_t>('0' + (f - 'p')));
  switch (f) {  // the rest of the application keypad
    case 'j':
      return KeyOf(length, '*');
    case 'k':
      return KeyOf(length, '+');
    case 'l':
      return KeyOf(length, ',');
    case 'm':
      return KeyOf(length, '-');
    case 'n':
      return KeyOf(length, '.');
    case 'o':
      return KeyOf(length, '/');
    case 'X':
      return KeyOf(length, '=');
    default:
      break;
  }
  if (auto k = LetterKey(f)) return NamedKey(length, *k, mods);
  return Nothing(length);
}

// A byte that does not start an escape sequence: itself, DEL as
// Backspace, NUL as Ctrl-@, UTF-8 as the CP437 character it stands for.
Match DecodePlain(std::string_view buf) {
  const auto b = static_cast<unsigned char>(buf[0]);
  if (b == 0x00) return KeyOf(1, key::kCtrlAt);
  if (b == 0x7F) return KeyOf(1, key::kBackspace);
  if (b < 0x80) return KeyOf(1, b);
  size_t need = 0;
  char32_t cp = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4;
    cp = b & 0x07;
  } else {
    return Nothing(1);
  }
  for (size_t i = 1; i < need; ++i) {
    if (i >= buf.size()) return NeedMore();
    const auto c = static_cast<unsigned char>(buf[i]);
    if ((c & 0xC0) != 0x80) return Nothing(i);
    cp = (cp << 6) | (c & 0x3F);
  }
  const int ch = Cp437FromUnicode(cp);
  if (ch <= 0) return Nothing(need);
  return KeyOf(need, static_cast<uint16_t>(ch));
}

// Esc and what may follow it.
Match DecodeEscape(std::string_view buf) {
  if (buf.size() < 2) return NeedMore();
  const char b1 = buf[1];
  if (b1 == '[') return DecodeCsi(buf);
  if (b1 == 'O') return DecodeSs3(buf);
  if (b1 == kEscByte) {
    // Esc before a sequence: the key of the sequence with Alt (rxvt and
    // terminals that send Meta as Esc).
    if (buf.size() < 3) return NeedMore();
    if (buf[2] == '[' || buf[2] == 'O') {
      const Match inner = buf[2] == '[' ? DecodeCsi(buf.substr(1)) : DecodeSs3(buf.substr(1));
      if (inner.kind == Kind::kNeedMore) return inner;
      if (inner.kind == Kind::kKey && key::IsExtended(inner.key)) {
        for (int k = 0; k < key::kNamedCount; ++k) {
          const PcCodes c = CodesOf(static_cast<Named>(k));
          if (c.plain == inner.key) return KeyOf(inner.length + 1, c.alt);
        }
      }
      return {inner.kind, inner.length + 1, inner.key};
    }
    return KeyOf(1, key::kEsc);
  }
  if (b1 == '\t') return KeyOf(2, key::kShiftTab);  // the Linux console's back-tab
  if (b1 == 0x7F || b1 == 0x08) return KeyOf(2, key::Extended(0x0E));  // Alt-Backspace
  if (b1 == '\r') return KeyOf(2, key::Extended(0x1C));                // Alt-Enter
  if (const uint8_t scan = key::AltScan(b1); scan != 0) return KeyOf(2, key::Extended(scan));
  return KeyOf(1, key::kEsc);  // Esc, then the byte on its own
}

// The terminal's own strings: the longest that buf starts with, or
// NeedMore when buf could still become one.
std::optional<Match> DecodeFromTable(const KeySequenceTable& table, std::string_view buf) {
  std::optional<Match> best;
  bool could_grow = false;
  for (const KeySequence& s : table) {
    if (s.bytes.empty()) continue;
    if (buf.size() >= s.bytes.size()) {
      if (buf.substr(0, s.bytes.size()) == s.bytes && (!best || best->length < s.bytes.size())) {
        best = KeyOf(s.bytes.size(), s.key);
      }
    } else if (std::string_view(s.bytes).substr(0, buf.size()) == buf) {
      could_grow = true;
    }
  }
  if (could_grow) return NeedMore();
  return best;
}

Match Decode(const KeySequenceTable& table, std::string_view buf) {
  if (auto m = DecodeFromTable(table, buf)) return *m;
  if (buf[0] == kEscByte) return DecodeEscape(buf);
  return DecodePlain(buf);
}

// What held bytes mean once no more will come: a lone Esc, or the start of
// an unfinished character, which is dropped.
Match Forced(std::string_view buf) {
  if (buf[0] == kEscByte) return KeyOf(1, key::kEsc);
  return Nothing(1);
}

}  // namespace

KeyDecoder::KeyDecoder(KeySequenceTable table, unsigned esc_timeout_ms)
    : table_(std::move(table)), timeout_ms_(esc_timeout_ms) {}

void KeyDecoder::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  held_.append(bytes);
  idle_ms_ = 0;
  Run(false);
}

void KeyDecoder::Elapse(unsigned ms) {
  idle_ms_ += ms;
  Run(idle_ms_ >= timeout_ms_);
}

void KeyDecoder::Finish() { Run(true); }

bool KeyDecoder::Next(uint16_t* key) {
  if (keys_.empty()) return false;
  *key = keys_.front();
  keys_.pop_front();
  return true;
}

int KeyDecoder::MsUntilTimeout() const {
  if (held_.empty()) return -1;
  return idle_ms_ >= timeout_ms_ ? 0 : static_cast<int>(timeout_ms_ - idle_ms_);
}

void KeyDecoder::Run(bool force) {
  while (!held_.empty()) {
    Match m = Decode(table_, held_);
    if (m.kind == Kind::kNeedMore) {
      if (!force) return;
      m = Forced(held_);
    }
    if (m.kind == Kind::kKey) keys_.push_back(m.key);
    held_.erase(0, m.length);
  }
}

}  // namespace pc
