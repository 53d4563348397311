/*
 * Translates between key script text and key codes in both directions. ParseKeyScript walks the
 * text once: a brace group goes through CodeOfName, which splits off one modifier and looks the
 * rest up in the two name tables, while other text is decoded from UTF-8 and turned into code page
 * 437. KeyScriptName searches the same tables backwards, so the order of their entries decides
 * which spelling it prints. Both rely on CodesOf and AltScan for the codes themselves.
 */
#include "platform/terminal/key_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keys.h"

namespace pc {

namespace {

using key::Named;

struct NameOf {
  const char* name;
  Named key;
};

// Where a key has two spellings the first is the one KeyScriptName prints, as its search stops at
// the first match: PgUp, not PageUp. The array size has to follow the number of entries.
constexpr std::array<NameOf, 29> kNamedKeys = {{
    {"Up", Named::Up},         {"Down", Named::Down},    {"Left", Named::Left},
    {"Right", Named::Right},   {"Home", Named::Home},    {"End", Named::End},
    {"PgUp", Named::PgUp},     {"PageUp", Named::PgUp},  {"PgDn", Named::PgDn},
    {"PageDown", Named::PgDn}, {"Ins", Named::Ins},      {"Insert", Named::Ins},
    {"Del", Named::Del},       {"Delete", Named::Del},   {"F1", Named::F1},
    {"F2", Named::F2},         {"F3", Named::F3},        {"F4", Named::F4},
    {"F5", Named::F5},         {"F6", Named::F6},        {"F7", Named::F7},
    {"F8", Named::F8},         {"F9", Named::F9},        {"F10", Named::F10},
    {"F11", Named::F11},       {"F12", Named::F12},      {"BackTab", Named::BackTab},
    {"Enter", Named::Enter},   {"Return", Named::Enter},
}};

struct CharName {
  const char* name;
  uint16_t code;
};

// Keys that are characters but have a name too.
constexpr std::array<CharName, 6> kCharNames = {{
    {"Esc", key::kEsc},
    {"Escape", key::kEsc},
    {"Backspace", key::kBackspace},
    {"BkSp", key::kBackspace},
    {"Space", ' '},
    {"Tab", key::kTab},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char, which a non-ASCII byte can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

std::optional<Named> FindNamed(std::string_view name) {
  for (const NameOf& n : kNamedKeys) {
    if (EqualsIgnoringCase(name, n.name)) return n.key;
  }
  return std::nullopt;
}

// Ctrl with a character: the control code the keyboard gives.
std::optional<uint16_t> CtrlOf(std::string_view rest) {
  if (rest.size() == 1) {
    const auto c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(rest[0])));
    // Letters count from 1 in either case: Ctrl-j becomes 'J' - 'A' + 1 = 10.
    if (c >= 'A' && c <= 'Z') return static_cast<uint16_t>(c - 'A' + 1);
    switch (c) {
      case '@':
        // The control code would be 0, which is not a valid key code here, so the extended code
        // stands in for it.
        return key::kCtrlAt;
      case '[':
        return uint16_t{27};
      case '\\':
        return uint16_t{28};
      case ']':
        return uint16_t{29};
      case '^':
        return uint16_t{30};
      case '_':
        return uint16_t{31};
      default:
        return std::nullopt;
    }
  }
  if (EqualsIgnoringCase(rest, "Space")) return key::kCtrlAt;
  // Tab is not in kNamedKeys; its Ctrl and Alt codes are kept in the BackTab row.
  if (EqualsIgnoringCase(rest, "Tab")) return key::CodesOf(Named::BackTab).ctrl;
  if (EqualsIgnoringCase(rest, "Backspace") || EqualsIgnoringCase(rest, "BkSp")) {
    return uint16_t{0x7F};
  }
  if (auto n = FindNamed(rest)) return key::CodesOf(*n).ctrl;
  return std::nullopt;
}

std::optional<uint16_t> AltOf(std::string_view rest) {
  if (rest.size() == 1) {
    // A scan code of 0 means the character has no Alt form and makes the name unknown. Alt-X gives
    // scan code 2Dh and so key 12Dh.
    if (const uint8_t scan = key::AltScan(rest[0]); scan != 0) return key::Extended(scan);
    return std::nullopt;
  }
  if (EqualsIgnoringCase(rest, "Tab")) return key::CodesOf(Named::BackTab).alt;
  if (EqualsIgnoringCase(rest, "Backspace") || EqualsIgnoringCase(rest, "BkSp")) {
    return key::Extended(0x0E);
  }
  if (EqualsIgnoringCase(rest, "Esc") || EqualsIgnoringCase(rest, "Escape")) {
    return key::Extended(0x01);
  }
  if (auto n = FindNamed(rest)) return key::CodesOf(*n).alt;
  return std::nullopt;
}

std::optional<uint16_t> CodeOfName(std::string_view name) {
  if (!name.empty() && name[0] == '#') {
    std::string_view digits = name.substr(1);
    int base = 10;
    // from_chars does not accept a 0x prefix even in base 16, so it is cut off by hand. {#315} and
    // {#0x13B} both give F1.
    if (StartsWithIgnoringCase(digits, "0x")) {
      digits.remove_prefix(2);
      base = 16;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The end check refuses trailing characters, as in {#12x}; a lone # fails with an error code.
    // The range leaves out 0 and stops at 1FFh, the last extended code.
    if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 0x1FF) {
      return std::nullopt;
    }
    return static_cast<uint16_t>(value);
  }
  // Only one modifier is taken off: {Ctrl-Alt-X} looks for a key called "Alt-X" under Ctrl and
  // fails.
  if (StartsWithIgnoringCase(name, "Ctrl-")) return CtrlOf(name.substr(5));
  if (StartsWithIgnoringCase(name, "Alt-")) return AltOf(name.substr(4));
  if (StartsWithIgnoringCase(name, "Shift-")) {
    const std::string_view rest = name.substr(6);
    if (EqualsIgnoringCase(rest, "Tab")) return key::kShiftTab;
    // Letters are not in the table, so {Shift-a} is unknown; a capital is written as itself.
    if (auto n = FindNamed(rest)) return key::CodesOf(*n).shift;
    return std::nullopt;
  }
  for (const CharName& c : kCharNames) {
    if (EqualsIgnoringCase(name, c.name)) return c.code;
  }
  if (auto n = FindNamed(name)) return key::CodesOf(*n).plain;
  return std::nullopt;
}

// Decodes one UTF-8 character at text[i]; returns its length, 0 when broken.
size_t Utf8At(std::string_view text, size_t i, char32_t* cp) {
  const auto b = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length; a continuation byte in this place gives 0 and is
  // refused. For the bytes C3 A9 the length is 2, and 03h shifted left by 6 with 29h added gives
  // E9h.
  size_t n = b < 0x80             ? 1
             : (b & 0xE0) == 0xC0 ? 2
             : (b & 0xF0) == 0xE0 ? 3
             : (b & 0xF8) == 0xF0 ? 4
                                  : 0;
  if (n == 0 || i + n > text.size()) return 0;
  char32_t v = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = (v << 6) | (c & 0x3F);
  }
  *cp = v;
  return n;
}

}  // namespace

// Keys are appended, never cleared, so after a mistake the vector still holds those parsed before
// it. error may be null.
bool ParseKeyScript(std::string_view text, std::vector<uint16_t>* keys, std::string* error) {
  auto fail = [&](size_t at, const std::string& what) {
    if (error != nullptr) *error = "key script, offset " + std::to_string(at) + ": " + what;
    return false;
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '{') {
      // Must come before the search for a closing brace, or {{ would be read as the start of a
      // name. A closing brace outside a group is an ordinary character.
      if (i + 1 < text.size() && text[i + 1] == '{') {
        keys->push_back('{');
        i += 2;
        continue;
      }
      const size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) return fail(i, "no closing brace after \"{\"");
      std::string_view name = text.substr(i + 1, close - i - 1);
      unsigned repeat = 1;
      // {Down*5} splits at the last star into "Down" and 5. A star in first place is not a
      // separator and stays part of the name.
      if (const size_t star = name.rfind('*'); star != std::string_view::npos && star > 0) {
        const std::string_view count = name.substr(star + 1);
        auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), repeat);
        // Signs, blanks, an empty count and trailing text all fail here, and so does a number too
        // large for unsigned; the limit bounds how much one group can add.
        if (ec != std::errc() || end != count.data() + count.size() || repeat == 0 ||
            repeat > 9999) {
          return fail(i, "bad repeat count in {" + std::string(name) + "}");
        }
        name = name.substr(0, star);
      }
      const std::optional<uint16_t> code = CodeOfName(name);
      if (!code) return fail(i, "unknown key name {" + std::string(name) + "}");
      keys->insert(keys->end(), repeat, *code);
      i = close + 1;
      continue;
    }
    char32_t cp = 0;
    const size_t n = Utf8At(text, i, &cp);
    if (n == 0) return fail(i, "not UTF-8 text");
    const int ch = cp < 0x80 ? static_cast<int>(cp) : Cp437FromUnicode(cp);
    // A NUL character also ends here, because 0 is not a key code.
    if (ch <= 0) return fail(i, "character has no code page 437 form");
    keys->push_back(static_cast<uint16_t>(ch));
    i += n;
  }
  return true;
}

std::string KeyScriptName(uint16_t key) {
  if (key == '{') return "{{";
  // Enter and the named characters go before the Ctrl range because they share its codes: 13 is
  // also Ctrl-M, 9 Ctrl-I and 8 Ctrl-H.
  if (key == key::kEnter) return "{Enter}";
  for (const CharName& c : kCharNames) {
    // Space is left out so that it prints as itself.
    if (c.code == key && key != ' ') return std::string("{") + c.name + "}";
  }
  if (key >= 1 && key <= 26) return std::string("{Ctrl-") + static_cast<char>('A' + key - 1) + "}";
  if (key >= 0x20 && key < 0x7F) return std::string(1, static_cast<char>(key));
  if (key::IsExtended(key)) {
    for (int k = 0; k < key::kNamedCount; ++k) {
      const Named n = static_cast<Named>(k);
      const key::PcCodes c = key::CodesOf(n);
      const char* name = nullptr;
      for (const NameOf& entry : kNamedKeys) {
        if (entry.key == n) {
          name = entry.name;
          break;
        }
      }
      // BackTab's row holds the codes of Tab with a modifier, so its name becomes {Shift-Tab},
      // {Ctrl-Tab} or {Alt-Tab}, which the parser reads back.
      if (n == Named::BackTab) name = "Tab";
      // Plain is tested before shift because the arrow and editing keys have the same code for
      // both; Up prints as {Up}, not {Shift-Up}.
      if (c.plain == key && n != Named::BackTab) return std::string("{") + name + "}";
      if (c.shift == key) return std::string("{Shift-") + name + "}";
      if (c.ctrl == key) return std::string("{Ctrl-") + name + "}";
      if (c.alt == key) return std::string("{Alt-") + name + "}";
    }
    for (const char* p = "qwertyuiopasdfghjklzxcvbnm1234567890-="; *p != 0; ++p) {
      if (key::Extended(key::AltScan(*p)) == key) {
        return std::string("{Alt-") +
               static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) + "}";
      }
    }
  }
  // Whatever has no name above is printed by number, such as {#127} for the code of
  // Ctrl-Backspace.
  return "{#" + std::to_string(key) + "}";
}

}  // namespace pc
