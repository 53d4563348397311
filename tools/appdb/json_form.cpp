#include "tools/appdb/json_form.h"

// gcc's null-dereference analysis reports paths inside the JSON library's
// own inlined accessors that cannot happen; the rest of the warnings stay.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/app_list.h"
#include "database/db_internal.h"
#include "tools/appdb/text_bytes.h"

namespace appdb {

namespace {

using nlohmann::json;

// Appends pieces to out without temporaries: literals, texts of the
// database (as JSON strings) and numbers.
class Out {
 public:
  explicit Out(std::string& out) : out_(out) {}
  template <size_t N>
  Out& operator<<(const char (&literal)[N]) {
    out_.append(literal, N - 1);
    return *this;
  }
  Out& operator<<(const std::string& text) {
    out_ += text;
    return *this;
  }
  // One of several literals, chosen at run time.
  Out& Piece(const char* literal) {
    out_ += literal;
    return *this;
  }
  Out& Text(const char* text) {
    AppendJsonString(out_, text != nullptr ? std::string_view(text) : std::string_view());
    return *this;
  }
  Out& Number(long long v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out_.append(digits, static_cast<size_t>(end - digits));
    return *this;
  }

 private:
  std::string& out_;
};

void AppendVolume(Out& out, const vol_entry& v) {
  out << "{\"reserved\": ";
  out.Number(v.reserved) << ", \"flags\": ";
  out.Number(v.ref_flags);
  switch (vol_kind(v.ref_flags)) {
    case VOL_BY_NAME:
      out << ", \"name\": ";
      out.Text(v.ref_value.text);
      break;
    case VOL_BY_ID:
      out << ", \"id\": ";
      out.Number(v.ref_value.id);
      break;
    case VOL_BY_POSITION:
      out << ", \"server\": ";
      out.Text(v.ref_value.text) << ", \"position\": ";
      out.Number(v.position);
      break;
    default:
      break;
  }
  out << "}";
}

void AppendApplication(Out& out, const app_record& a) {
  out << "    {\n      \"name\": ";
  out.Text(a.name) << ",\n      \"map_type\": ";
  out.Number(a.map_type) << ",\n      \"entry_count\": ";
  out.Number(a.entry_count);
  if (a.map_type == 0 && a.entry_count > 0) {
    out << ",\n      \"volumes\": [\n";
    for (int16_t i = 0; i < a.entry_count; ++i) {
      out << "        ";
      AppendVolume(out, a.volumes[i]);
      out.Piece(i + 1 < a.entry_count ? ",\n" : "\n");
    }
    out << "      ]";
  } else if (a.map_type == 1 && a.entry_count > 0) {
    out << ",\n      \"pairs\": [\n";
    for (int16_t i = 0; i < a.entry_count; ++i) {
      out << "        {\"volume\": ";
      out.Text(a.pairs[i].volume) << ", \"server\": ";
      out.Text(a.pairs[i].server) << "}";
      out.Piece(i + 1 < a.entry_count ? ",\n" : "\n");
    }
    out << "      ]";
  }
  if (a.script != nullptr) {
    out.Piece(a.script_kind == 0 ? ",\n      \"dos_script\": " : ",\n      \"win_command\": ");
    out.Text(a.script);
  }
  if (a.note != nullptr) {
    out << ",\n      \"note\": ";
    out.Text(a.note);
  }
  if (a.kept_chain != nullptr) {
    out << ",\n      \"kept\": [\n";
    for (const kept_record* k = a.kept_chain; k != nullptr; k = k->next_kept) {
      out << "        {\"type\": ";
      out.Number(k->rec_type) << ", \"data\": \"";
      out << HexOf(std::string_view(reinterpret_cast<const char*>(k->data), k->data_length))
          << "\"}";
      out.Piece(k->next_kept != nullptr ? ",\n" : "\n");
    }
    out << "      ]";
  }
  out << "\n    }";
}

// The reader: one pass over the text, straight into records, checking
// the rules of docs/appdb.schema.json on the way. A schema error is
// reported as the JSON Schema validator the rules were first checked with
// reports it: of all errors, the one at the deepest member, and of those
// the last in the order of a validation that visits members by name and
// array items by index. Text that is not JSON is described by nlohmann's
// parser, which reads it again only to say what is wrong.

// A string as it stands in the text, between its quotes.
struct Raw {
  std::string_view text;
  bool plain = true;      // no escape and no byte above 7Eh: the text is the bytes
  size_t characters = 0;  // what it stands for, counted as the reader found it
};

// A number: whether it is an integer (no fraction or exponent, within 64
// bits) and, if so, its sign and magnitude.
struct Number {
  bool integer = false;
  bool negative = false;
  uint64_t magnitude = 0;
};

// One step of a member's path: a member name or an array index.
struct Step {
  const char* key = nullptr;
  size_t index = 0;
};

struct Path {
  std::array<Step, 5> steps{};
  size_t depth = 0;

  Path Key(const char* key) const {
    Path p = *this;
    p.steps[p.depth++].key = key;
    return p;
  }
  Path Index(size_t index) const {
    Path p = *this;
    p.steps[p.depth++].index = index;
    return p;
  }
  std::string Pointer() const {
    if (depth == 0) return "/";
    std::string text;
    for (size_t i = 0; i < depth; ++i) {
      text += '/';
      text += steps[i].key != nullptr ? std::string(steps[i].key) : std::to_string(steps[i].index);
    }
    return text;
  }
  // Whether other is this path or lies under it.
  bool Holds(const Path& other) const {
    if (other.depth < depth) return false;
    for (size_t i = 0; i < depth; ++i) {
      if (Compare(steps[i], other.steps[i]) != 0) return false;
    }
    return true;
  }
  static int Compare(const Step& a, const Step& b) {
    if (a.key != nullptr && b.key != nullptr) return std::strcmp(a.key, b.key);
    if (a.index != b.index) return a.index < b.index ? -1 : 1;
    return 0;
  }
};

// A member's path as the reader goes down to it: each step a link to the
// one above it on the stack, which outlives it. The full path is made
// only for a member that is refused.
struct At {
  const At* up = nullptr;  // none at the root
  Step step{};

  At Key(const char* key) const {
    At at;
    at.up = this;
    at.step.key = key;
    return at;
  }
  At Index(size_t index) const {
    At at;
    at.up = this;
    at.step.index = index;
    return at;
  }
  Path Full() const {
    std::array<const At*, std::tuple_size_v<decltype(Path::steps)>> chain{};
    size_t n = 0;
    for (const At* at = this; at->up != nullptr && n < chain.size(); at = at->up) chain[n++] = at;
    Path path;
    while (n > 0) path.steps[path.depth++] = chain[--n]->step;
    return path;
  }
};

// Of the errors a validation finds at one member, the one it finds last.
enum Rank { kRange = 1, kType = 2, kNot = 1, kAdditional = 2, kRequired = 3 };

struct SchemaError {
  Path path;
  int rank = 0;
  std::string message;
};

// Whether b is the error reported in a's place.
bool Supersedes(const SchemaError& b, const SchemaError& a) {
  if (b.path.depth != a.path.depth) return b.path.depth > a.path.depth;
  for (size_t i = 0; i < a.path.depth; ++i) {
    const int c = Path::Compare(b.path.steps[i], a.path.steps[i]);
    if (c != 0) return c > 0;
  }
  return b.rank >= a.rank;
}

constexpr const char* kTypeMessage = "Value type not permitted by 'type' constraint.";

// The members an application holds, as read.
struct VolumeIn {
  uint16_t reserved = 0;
  uint16_t flags = 0;
  uint32_t id = 0;
  uint16_t position = 0;
  Raw name;
  Raw server;
  bool has_name = false, has_id = false, has_server = false, has_position = false;
};
struct PairIn {
  Raw volume;
  Raw server;
};
struct KeptIn {
  uint16_t type = 0;
  Raw data;
};
struct AppIn {
  Raw name;
  uint16_t map_type = 0;
  int16_t entry_count = 0;
  Raw dos_script, win_command, note;
  bool has_name = false, has_map_type = false, has_entry_count = false, has_volumes = false,
       has_pairs = false, has_dos_script = false, has_win_command = false, has_note = false,
       has_kept = false;
  std::vector<VolumeIn> volumes;
  std::vector<PairIn> pairs;
  std::vector<KeptIn> kept;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

uint32_t Hex4(std::string_view s) {
  uint32_t v = 0;
  for (const char c : s) v = v * 16 + static_cast<uint32_t>(HexDigit(c));
  return v;
}

// The string a raw string stands for (UTF-8), for a raw string the reader
// has found well formed.
std::string Decoded(const Raw& raw) {
  if (raw.plain) return std::string(raw.text);
  std::string out;
  out.reserve(raw.text.size());
  const std::string_view s = raw.text;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    const char e = s[++i];
    switch (e) {
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        uint32_t c = Hex4(s.substr(i + 1, 4));
        i += 4;
        if (c >= 0xD800 && c <= 0xDBFF) {
          const uint32_t low = Hex4(s.substr(i + 3, 4));
          i += 6;
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, c);
        break;
      }
      default:
        out.push_back(e);
        break;
    }
  }
  return out;
}

// The bytes a raw string the reader has found well formed stands for,
// one per character, by the rule of ByteOfCharacter, written to bytes
// (room for raw.characters of them) as the string is walked once.
bool BytesOfRaw(const Raw& raw, char* bytes, std::string& why) {
  const char* s = raw.text.data();
  const char* const end = s + raw.text.size();
  [[maybe_unused]] char* const bytes_end = bytes + raw.characters;
  while (s != end) {
    // The bytes that stand for themselves, copied as they are passed:
    // where SSE2 is there and sixteen bytes are left to write, sixteen at
    // a time (the text has at least as many bytes left as characters); the
    // bytes copied past the run are written over by what follows it.
#if defined(__SSE2__)
    while (bytes_end - bytes >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), v);
      const __m128i other = _mm_or_si128(_mm_cmplt_epi8(v, _mm_setzero_si128()),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
      const auto marks = static_cast<unsigned>(_mm_movemask_epi8(other));
      if (marks != 0) {
        const auto n = static_cast<size_t>(__builtin_ctz(marks));
        s += n;
        bytes += n;
        break;
      }
      s += 16;
      bytes += 16;
    }
#endif
    while (s != end && static_cast<uint8_t>(*s) < 0x7F && *s != '\\') *bytes++ = *s++;
    if (s == end) break;
    const auto b = static_cast<uint8_t>(*s);
    char32_t c = b;
    if (b == '\\') {
      const char e = s[1];
      s += 2;
      switch (e) {
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        case 'u':
          c = Hex4(std::string_view(s, 4));
          s += 4;
          if (c >= 0xD800 && c <= 0xDBFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (Hex4(std::string_view(s + 2, 4)) - 0xDC00);
            s += 6;
          }
          break;
        default:
          c = static_cast<unsigned char>(e);
          break;
      }
    } else if (b == 0x7F) {
      ++s;
    } else {
      const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      c = b & (length == 4 ? 0x07U : length == 3 ? 0x0FU : 0x1FU);
      for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(s[k]) & 0x3FU);
      s += length;
    }
    // A character below 80h but NUL stands for its own byte; the others
    // are code page 437's to say.
    if (c != 0 && c < 0x80) {
      *bytes++ = static_cast<char>(c);
      continue;
    }
    const int byte = ByteOfCharacter(c, why);
    if (byte < 0) return false;
    *bytes++ = static_cast<char>(byte);
  }
  return true;
}

// The bytes that stand for themselves inside a string: 20h-7Eh but the
// quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (size_t b = 0x20; b < 0x7F; ++b) plain[b] = b != '"' && b != '\\';
  return plain;
}();

// Whether c is one of the bytes JSON allows between its tokens (a test of
// the bits of a word rather than a table: it is on the path of every token).
constexpr bool IsBlank(char c) {
  constexpr uint64_t kBlanks = (1ULL << ' ') | (1ULL << '\n') | (1ULL << '\r') | (1ULL << '\t');
  const auto b = static_cast<uint8_t>(c);
  return b <= ' ' && ((kBlanks >> b) & 1) != 0;
}

// Eight bytes at a time, as one little-endian word.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
uint64_t WordAt(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
// The high bit of every byte of w that is zero. Above the first such
// byte a borrow may mark others too: only the lowest mark is exact.
constexpr uint64_t ZeroBytes(uint64_t w) { return (w - kOnes) & ~w & kHighBits; }
// The bytes of w that do not stand for themselves inside a string (below
// 20h, the quote, the backslash, 7Fh and above), marked as ZeroBytes marks.
constexpr uint64_t NotPlainBytes(uint64_t w) {
  const uint64_t below_space = (w - kOnes * 0x20) & ~w & kHighBits;
  return below_space | ZeroBytes(w ^ (kOnes * '"')) | ZeroBytes(w ^ (kOnes * '\\')) |
         ZeroBytes(w ^ (kOnes * 0x7F)) | (w & kHighBits);
}
// The offset of the first marked byte of a nonzero mark.
size_t FirstMarked(uint64_t mark) { return static_cast<size_t>(__builtin_ctzll(mark)) / 8; }

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Reads the whole text; false when it is not JSON.
  bool Document() {
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    if (!Root()) return false;
    Ws();
    return p_ == end_;
  }

  const std::vector<SchemaError>& errors() const { return errors_; }
  const std::string& build_error() const { return build_error_; }

 private:
  // --- the grammar ---
  //
  // Every token's reading waits for the one before it: the test for blanks
  // on that path is arithmetic on the byte in hand, not a look-up in a
  // table, and runs of plain bytes and of spaces go eight at a time.

  // Past the blanks from p. The one space after a colon or a comma is
  // passed at once; indentation (a line end and a run of spaces) sixteen
  // bytes at a time where SSE2 is there, else eight spaces at a time.
  [[gnu::always_inline]] const char* Blanks(const char* p) const {
    if (p == end_ || !IsBlank(*p)) return p;
    if (end_ - p >= 2 && !IsBlank(p[1])) return p + 1;
#if defined(__SSE2__)
    while (end_ - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
      const auto other = static_cast<unsigned>(~_mm_movemask_epi8(blank)) & 0xFFFFU;
      if (other != 0) return p + __builtin_ctz(other);
      p += 16;
    }
#endif
    while (p != end_) {
      if (end_ - p >= 8) {
        const uint64_t not_space = WordAt(p) ^ (kOnes * ' ');
        if (not_space == 0) {
          p += 8;
          continue;
        }
        p += FirstMarked(not_space);
      }
      if (!IsBlank(*p)) break;
      ++p;
    }
    return p;
  }
  [[gnu::always_inline]] void Ws() { p_ = Blanks(p_); }
  // The blanks, c and the blanks after it, at once; false (where the
  // blanks end) when c is not there.
  [[gnu::always_inline]] bool Around(char c) {
    const char* p = Blanks(p_);
    if (p == end_ || *p != c) {
      p_ = p;
      return false;
    }
    p_ = Blanks(p + 1);
    return true;
  }
  // After an item or a member: the blanks, then a comma and the blanks
  // after it (kMore), or the closing bracket (kClosed); else kBroken.
  enum Next { kMore, kClosed, kBroken };
  [[gnu::always_inline]] Next After(char close) {
    const char* p = Blanks(p_);
    if (p != end_ && *p == ',') {
      p_ = Blanks(p + 1);
      return kMore;
    }
    if (p != end_ && *p == close) {
      p_ = p + 1;
      return kClosed;
    }
    p_ = p;
    return kBroken;
  }
  char Peek() const { return p_ != end_ ? *p_ : '\0'; }
  bool Take(char c) {
    if (p_ != end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

#if defined(__SSE2__)
  // The marks of the sixteen bytes at p that do not stand for themselves
  // inside a string (a signed compare below 20h takes in the bytes from 80h
  // up too).
  [[gnu::always_inline]] static unsigned NotPlainMarks(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm_movemask_epi8(other));
  }
#endif
  // A string, at its opening quote. One of plain bytes that closes within
  // the sixteen bytes after its quote (a member's name, most short values)
  // is read at once, where SSE2 is there.
  [[gnu::always_inline]] bool String(Raw& raw) {
#if defined(__SSE2__)
    if (end_ - p_ > 16) {
      const unsigned marks = NotPlainMarks(p_ + 1);
      if (marks != 0) {
        const auto n = static_cast<size_t>(__builtin_ctz(marks));
        if (p_[1 + n] == '"') {
          raw.text = std::string_view(p_ + 1, n);
          raw.plain = true;
          raw.characters = n;
          p_ += n + 2;
          return true;
        }
      }
    }
#endif
    return LongString(raw);
  }
  bool LongString(Raw& raw) {
    const char* const start = ++p_;
    raw.plain = true;
    // Each escape and each character of several bytes stands for one
    // character: the count falls short of the bytes by what they take more.
    size_t extra = 0;
    for (;;) {
      PlainRun();
      if (p_ == end_) return false;
      const auto c = static_cast<uint8_t>(*p_);
      if (c == '"') break;
      raw.plain = false;
      if (c < 0x20) return false;
      const char* const at = p_;
      if (c == '\\') {
        if (!Escape()) return false;
      } else if (c >= 0x80) {
        if (!Utf8()) return false;
      } else {
        ++p_;  // 7Fh
      }
      extra += static_cast<size_t>(p_ - at) - 1;
    }
    raw.text = std::string_view(start, static_cast<size_t>(p_ - start));
    raw.characters = raw.text.size() - extra;
    ++p_;
    return true;
  }
  // Past the run of bytes that stand for themselves inside a string, which
  // most of a string is: sixteen at a time where SSE2 is there, else
  // eight; the last few byte by byte.
  [[gnu::always_inline]] void PlainRun() {
    const char* p = p_;
#if defined(__SSE2__)
    while (end_ - p >= 16) {
      const unsigned marks = NotPlainMarks(p);
      if (marks != 0) {
        p_ = p + __builtin_ctz(marks);
        return;
      }
      p += 16;
    }
#endif
    for (;;) {
      if (end_ - p < 8) {
        while (p != end_ && kPlain[static_cast<uint8_t>(*p)]) ++p;
        break;
      }
      const uint64_t mark = NotPlainBytes(WordAt(p));
      if (mark != 0) {
        p += FirstMarked(mark);
        break;
      }
      p += 8;
    }
    p_ = p;
  }
  bool Hex4At(const char* at, uint32_t& v) const {
    if (end_ - at < 4) return false;
    v = 0;
    for (const char* p = at; p != at + 4; ++p) {
      const int d = HexDigit(*p);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return true;
  }
  bool Escape() {
    if (end_ - p_ < 2) return false;
    const char e = p_[1];
    if (e != 'u') {
      p_ += 2;
      return e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
             e == 't';
    }
    uint32_t c = 0;
    if (!Hex4At(p_ + 2, c)) return false;
    p_ += 6;
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    if (c < 0xD800 || c > 0xDBFF) return true;
    uint32_t low = 0;
    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
    if (!Hex4At(p_ + 2, low) || low < 0xDC00 || low > 0xDFFF) return false;
    p_ += 6;
    return true;
  }
  // One well-formed UTF-8 character of two to four bytes.
  bool Utf8() {
    const auto b = [&](size_t k) -> uint8_t {
      return static_cast<size_t>(end_ - p_) > k ? static_cast<uint8_t>(p_[k]) : 0;
    };
    const uint8_t lead = b(0);
    const auto in = [](uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; };
    size_t length = 0;
    uint8_t lo = 0x80;
    uint8_t hi = 0xBF;
    if (in(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3, lo = 0xA0;
    } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
      length = 3;
    } else if (lead == 0xED) {
      length = 3, hi = 0x9F;
    } else if (lead == 0xF0) {
      length = 4, lo = 0x90;
    } else if (in(lead, 0xF1, 0xF3)) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4, hi = 0x8F;
    } else {
      return false;
    }
    if (!in(b(1), lo, hi)) return false;
    for (size_t k = 2; k < length; ++k) {
      if (!in(b(k), 0x80, 0xBF)) return false;
    }
    p_ += length;
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  bool Digits() {
    const char* const start = p_;
    while (p_ != end_ && IsDigit(*p_)) ++p_;
    return p_ != start;
  }
  // A number, at its first character.
  bool NumberValue(Number& number) {
    const char* const start = p_;
    number = Number{};
    number.negative = Take('-');
    const char* const first = p_;
    // The digits of the integer part, added up as they are read: nineteen
    // of them always fit in 64 bits; longer ones are read again below.
    uint64_t value = 0;
    if (Take('0')) {
    } else if (IsDigit(Peek())) {
      while (p_ != end_ && IsDigit(*p_)) value = value * 10 + static_cast<uint64_t>(*p_++ - '0');
    } else {
      return false;
    }
    const char* const digits_end = p_;
    bool fraction = false;
    if (Take('.')) {
      if (!Digits()) return false;
      fraction = true;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++p_;
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
      fraction = true;
    }
    if (!fraction) {
      if (digits_end - first <= 19) {
        number.magnitude = value;
        number.integer = true;
      } else {
        const auto [end, ec] = std::from_chars(first, digits_end, number.magnitude);
        number.integer = ec == std::errc() && end == digits_end;
      }
      number.integer =
          number.integer && (!number.negative || number.magnitude <= (uint64_t{1} << 63));
    }
    if (!number.integer) {
      // A number beyond the range of a double is refused as nlohmann refuses it.
      const std::string token(start, p_);
      if (!std::isfinite(std::strtod(token.c_str(), nullptr))) return false;
    }
    return true;
  }

  // Any value, read and dropped, without recursion.
  bool Skip() {
    std::string& open = skip_stack_;
    open.clear();
    for (;;) {
      Ws();
      const char c = Peek();
      bool closed = false;
      if (c == '{' || c == '[') {
        ++p_;
        Ws();
        if (Take(c == '{' ? '}' : ']')) {
          closed = true;
        } else {
          open.push_back(c == '{' ? '}' : ']');
          if (c == '{' && !KeyColon()) return false;
          continue;
        }
      } else if (!Scalar()) {
        return false;
      }
      (void)closed;
      for (;;) {
        if (open.empty()) return true;
        Ws();
        if (Take(',')) {
          if (open.back() == '}' && !KeyColon()) return false;
          break;
        }
        if (!Take(open.back())) return false;
        open.pop_back();
      }
    }
  }
  bool KeyColon() {
    Ws();
    Raw key;
    if (Peek() != '"' || !String(key)) return false;
    Ws();
    return Take(':');
  }
  bool Scalar() {
    Raw r;
    Number n;
    switch (Peek()) {
      case '"':
        return String(r);
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        return (Peek() == '-' || IsDigit(Peek())) && NumberValue(n);
    }
  }

  // The members of an object, at its opening brace: member(key) reads
  // each one's value.
  template <class Member>
  bool Members(Member member) {
    ++p_;
    Ws();
    if (Take('}')) return true;
    for (;;) {
      Raw key;
      if (Peek() != '"' || !String(key)) return false;
      if (!Around(':')) return false;
      if (!member(key)) return false;
      const Next next = After('}');
      if (next != kMore) return next == kClosed;
    }
  }
  // The items of an array, at its opening bracket.
  template <class Item>
  bool Items(Item item) {
    ++p_;
    Ws();
    if (Take(']')) return true;
    for (size_t i = 0;; ++i) {
      if (!item(i)) return false;
      const Next next = After(']');
      if (next != kMore) return next == kClosed;
    }
  }

  // --- the rules ---

  void Refuse(const At& path, int rank, std::string message) {
    errors_.push_back(SchemaError{path.Full(), rank, std::move(message)});
  }
  // A member given again replaces the first: what was found in the first
  // no longer counts.
  void Forget(const At& at) {
    const Path path = at.Full();
    std::erase_if(errors_, [&](const SchemaError& e) { return path.Holds(e.path); });
  }

  // A value the rules want to be a string.
  bool StringMember(const At& parent, const char* key, Raw& raw) {
    if (Peek() == '"') return String(raw);
    Refuse(parent.Key(key), kType, kTypeMessage);
    return Skip();
  }
  // A value the rules want to be an integer from lo to hi; value is set
  // when it is one.
  bool IntegerMember(const At& parent, const char* key, int64_t lo, int64_t hi, int64_t& value) {
    const char c = Peek();
    if (c != '-' && (c < '0' || c > '9')) {
      Refuse(parent.Key(key), kType, kTypeMessage);
      return Skip();
    }
    Number n;
    // One digit the number does not go on after (most of a database's
    // counts, flags and reserved words) is its value.
    if (c >= '0' && c <= '9' && end_ - p_ >= 2 && !IsDigit(p_[1]) && p_[1] != '.' &&
        (p_[1] | 0x20) != 'e') {
      n.integer = true;
      n.magnitude = static_cast<uint64_t>(c - '0');
      ++p_;
    } else if (!NumberValue(n)) {
      return false;
    }
    if (!n.integer) {
      Refuse(parent.Key(key), kType, kTypeMessage);
      return true;
    }
    const bool below = n.negative ? n.magnitude > static_cast<uint64_t>(-lo)
                                  : lo > 0 && n.magnitude < static_cast<uint64_t>(lo);
    const bool above = !n.negative && n.magnitude > static_cast<uint64_t>(hi);
    if (below || above) {
      char text[80];
      std::snprintf(text, sizeof text, "Expected number %s %f",
                    below ? "greater than or equal to" : "less than or equal to",
                    static_cast<double>(below ? lo : hi));
      Refuse(parent.Key(key), kRange, text);
      return true;
    }
    value = n.negative ? -static_cast<int64_t>(n.magnitude) : static_cast<int64_t>(n.magnitude);
    return true;
  }
  bool Word(const At& parent, const char* key, uint16_t& out) {
    int64_t v = 0;
    if (!IntegerMember(parent, key, 0, 0xFFFF, v)) return false;
    out = static_cast<uint16_t>(v);
    return true;
  }
  // An array the rules want, whose items item(i) reads.
  template <class Item>
  bool ArrayMember(const At& path, Item item) {
    if (Peek() == '[') return Items(item);
    Refuse(path, kType, kTypeMessage);
    return Skip();
  }
  // Whether the object at path holds a member of no name the rules know.
  void Additional(const At& path, const std::string& first_unknown, bool any) {
    if (!any) return;
    Refuse(path, kAdditional,
           "Object contains a property that could not be validated using 'properties' or "
           "'additionalProperties' constraints: '" +
               first_unknown + "'.");
  }
  void NoteUnknown(const Raw& key, std::string& first, bool& any) {
    std::string name = Decoded(key);
    if (!any || name < first) first = std::move(name);
    any = true;
  }
  // Whether a member's name (as written, escapes and all) is name.
  // (A name of known length compares without a call.)
  template <size_t N>
  static bool Is(const Raw& key, const char (&name)[N]) {
    if (key.plain)
      return key.text.size() == N - 1 && std::memcmp(key.text.data(), name, N - 1) == 0;
    return Decoded(key) == std::string_view(name, N - 1);
  }
  void Required(const At& path, const char* name) {
    Refuse(path, kRequired, std::string("Missing required property '") + name + "'.");
  }
  // A member of the object at path the rules know, met: one given again
  // replaces the first, whose findings no longer count. True.
  bool Present(const At& path, bool& has, const char* name) {
    if (has) Forget(path.Key(name));
    has = true;
    return true;
  }
  // The object the rules want at path. member(key) reads the value of a
  // member whose name the rules know and gives its result, or nothing for
  // any other name: that member is noted as unknown and passed over. Once
  // every member is read, the unknown ones are refused and finish() makes
  // the object's own checks. A value that is no object is refused.
  template <class Member, class Finish>
  bool Object(const At& path, Member member, Finish finish) {
    if (Peek() != '{') {
      Refuse(path, kType, kTypeMessage);
      return Skip();
    }
    bool any_unknown = false;
    std::string first_unknown;
    const bool ok = Members([&](const Raw& key) {
      const std::optional<bool> known = member(key);
      if (known.has_value()) return *known;
      NoteUnknown(key, first_unknown, any_unknown);
      return Skip();
    });
    if (!ok) return false;
    Additional(path, first_unknown, any_unknown);
    finish();
    return true;
  }

  bool Root() {
    Ws();
    const At root;
    bool has_applications = false;
    const At at = root.Key("applications");
    return Object(
        root,
        [&](const Raw& key) -> std::optional<bool> {
          if (!Is(key, "applications")) return std::nullopt;
          if (has_applications) {
            // Only the last list counts.
            Forget(at);
            build_error_.clear();
            database_detail::insert_gathered_apps();
            while (app_list != nullptr) remove_app(app_list);
          }
          has_applications = true;
          return ArrayMember(at, [&](size_t i) { return Application(at.Index(i), i); });
        },
        [&] {
          if (!has_applications) Required(root, "applications");
        });
  }

  bool Application(const At& path, size_t index) {
    AppIn& a = app_;
    if (Peek() == '{') {
      a.name = a.dos_script = a.win_command = a.note = Raw{};
      a.map_type = 0;
      a.entry_count = 0;
      a.has_name = a.has_map_type = a.has_entry_count = a.has_volumes = a.has_pairs =
          a.has_dos_script = a.has_win_command = a.has_note = a.has_kept = false;
      a.volumes.clear();
      a.pairs.clear();
      a.kept.clear();
    }
    return Object(
        path,
        [&](const Raw& key) -> std::optional<bool> {
          if (Is(key, "name")) {
            return Present(path, a.has_name, "name") && StringMember(path, "name", a.name);
          }
          if (Is(key, "map_type")) {
            return Present(path, a.has_map_type, "map_type") && Word(path, "map_type", a.map_type);
          }
          if (Is(key, "entry_count")) {
            Present(path, a.has_entry_count, "entry_count");
            int64_t v = 0;
            if (!IntegerMember(path, "entry_count", -32768, 32767, v)) return false;
            a.entry_count = static_cast<int16_t>(v);
            return true;
          }
          if (Is(key, "volumes")) {
            Present(path, a.has_volumes, "volumes");
            a.volumes.clear();
            const At at = path.Key("volumes");
            return ArrayMember(at, [&](size_t i) { return Volume(at.Index(i), a.volumes); });
          }
          if (Is(key, "pairs")) {
            Present(path, a.has_pairs, "pairs");
            a.pairs.clear();
            const At at = path.Key("pairs");
            return ArrayMember(at, [&](size_t i) { return Pair(at.Index(i), a.pairs); });
          }
          if (Is(key, "kept")) {
            Present(path, a.has_kept, "kept");
            a.kept.clear();
            const At at = path.Key("kept");
            return ArrayMember(at, [&](size_t i) { return Kept(at.Index(i), a.kept); });
          }
          if (Is(key, "dos_script")) {
            return Present(path, a.has_dos_script, "dos_script") &&
                   StringMember(path, "dos_script", a.dos_script);
          }
          if (Is(key, "win_command")) {
            return Present(path, a.has_win_command, "win_command") &&
                   StringMember(path, "win_command", a.win_command);
          }
          if (Is(key, "note")) {
            return Present(path, a.has_note, "note") && StringMember(path, "note", a.note);
          }
          return std::nullopt;
        },
        [&] {
          if (a.has_dos_script && a.has_win_command) {
            Refuse(path, kNot,
                   "Target should not validate against schema specified in 'not' constraint.");
          }
          if (!a.has_name) Required(path, "name");
          if (errors_.empty() && build_error_.empty()) Build(index);
        });
  }

  bool Volume(const At& path, std::vector<VolumeIn>& volumes) {
    VolumeIn& v = volumes.emplace_back();
    bool has_reserved = false;
    bool has_flags = false;
    return Object(
        path,
        [&](const Raw& key) -> std::optional<bool> {
          if (Is(key, "reserved")) {
            return Present(path, has_reserved, "reserved") && Word(path, "reserved", v.reserved);
          }
          if (Is(key, "flags")) {
            return Present(path, has_flags, "flags") && Word(path, "flags", v.flags);
          }
          if (Is(key, "name")) {
            return Present(path, v.has_name, "name") && StringMember(path, "name", v.name);
          }
          if (Is(key, "id")) {
            Present(path, v.has_id, "id");
            int64_t id = 0;
            if (!IntegerMember(path, "id", 0, 0xFFFFFFFF, id)) return false;
            v.id = static_cast<uint32_t>(id);
            return true;
          }
          if (Is(key, "server")) {
            return Present(path, v.has_server, "server") && StringMember(path, "server", v.server);
          }
          if (Is(key, "position")) {
            return Present(path, v.has_position, "position") && Word(path, "position", v.position);
          }
          return std::nullopt;
        },
        [&] {
          if (!has_flags) Required(path, "flags");
        });
  }

  bool Pair(const At& path, std::vector<PairIn>& pairs) {
    PairIn& p = pairs.emplace_back();
    bool has_volume = false;
    bool has_server = false;
    return Object(
        path,
        [&](const Raw& key) -> std::optional<bool> {
          if (Is(key, "volume")) {
            return Present(path, has_volume, "volume") && StringMember(path, "volume", p.volume);
          }
          if (Is(key, "server")) {
            return Present(path, has_server, "server") && StringMember(path, "server", p.server);
          }
          return std::nullopt;
        },
        [&] {
          // Of several missing members, the last by name is the one reported.
          if (!has_volume) {
            Required(path, "volume");
          } else if (!has_server) {
            Required(path, "server");
          }
        });
  }

  bool Kept(const At& path, std::vector<KeptIn>& kept) {
    KeptIn& k = kept.emplace_back();
    bool has_type = false;
    bool has_data = false;
    return Object(
        path,
        [&](const Raw& key) -> std::optional<bool> {
          if (Is(key, "type")) {
            return Present(path, has_type, "type") && KeptType(path, "type", k.type);
          }
          if (!Is(key, "data")) return std::nullopt;
          Present(path, has_data, "data");
          const At at = path.Key("data");
          if (Peek() != '"') {
            Refuse(at, kType, kTypeMessage);
            return Skip();
          }
          if (!String(k.data)) return false;
          std::string hex;
          if (k.data.text.empty() || !BytesOfHex(Decoded(k.data), hex)) {
            Refuse(at, kType, "Failed to match regex specified by 'pattern' constraint.");
          }
          return true;
        },
        [&] {
          if (!has_type) {
            Required(path, "type");
          } else if (!has_data) {
            Required(path, "data");
          }
        });
  }
  // A kept record's type: 1, or 10 to 65535.
  bool KeptType(const At& parent, const char* key, uint16_t& type) {
    const char c = Peek();
    bool fits = false;
    if (c == '-' || (c >= '0' && c <= '9')) {
      Number n;
      if (!NumberValue(n)) return false;
      fits = n.integer && !n.negative &&
             (n.magnitude == 1 || (n.magnitude >= 10 && n.magnitude <= 0xFFFF));
      type = static_cast<uint16_t>(n.magnitude);
    } else if (!Skip()) {
      return false;
    }
    if (!fits) {
      Refuse(parent.Key(key), kType,
             "Failed to validate against any schemas allowed by anyOf constraint.");
    }
    return true;
  }

  // --- the records ---

  bool Fail(const At& path, const std::string& why) {
    build_error_ = path.Full().Pointer() + ": " + why;
    return false;
  }

  // The text of the member key of parent: one allocation of its length
  // (which the reader counted), the bytes written straight into it.
  bool TextOf(const Raw& raw, const At& parent, const char* key, char*& out, size_t& length) {
    // Every text sits in a record of at most 65535 bytes with room for
    // its NUL and, at most, six bytes of the record's own.
    constexpr size_t kMost = 0xFFFF - 7;
    length = raw.characters;
    if (length > kMost) {
      // A character that stands for no byte is named before the length.
      std::string why;
      std::string bytes(length, '\0');
      if (!raw.plain && !BytesOfRaw(raw, bytes.data(), why)) return Fail(parent.Key(key), why);
      return Fail(parent.Key(key), "longer than a database record can hold");
    }
    out = static_cast<char*>(alloc_or_die(static_cast<uint16_t>(length + 1), 1));
    if (raw.plain) {
      std::memcpy(out, raw.text.data(), length);
      return true;
    }
    if (std::string why; !BytesOfRaw(raw, out, why)) {
      std::free(out);
      out = nullptr;
      return Fail(parent.Key(key), why);
    }
    return true;
  }
  bool TextOf(const Raw& raw, const At& parent, const char* key, char*& out) {
    size_t length = 0;
    return TextOf(raw, parent, key, out, length);
  }

  bool FillVolume(const VolumeIn& v, const At& path, vol_entry& entry) {
    entry.reserved = v.reserved;
    entry.ref_flags = v.flags;
    const uint16_t kind = vol_kind(entry.ref_flags);
    const bool by_name = kind == VOL_BY_NAME;
    const bool by_id = kind == VOL_BY_ID;
    const bool by_position = kind == VOL_BY_POSITION;
    // A member the deciding bit does not store is refused, the first of
    // them in this order.
    const std::array<std::tuple<const char*, bool, bool>, 4> members = {{
        {"name", v.has_name, by_name},
        {"id", v.has_id, by_id},
        {"server", v.has_server, by_position},
        {"position", v.has_position, by_position},
    }};
    for (const auto& [member, present, belongs] : members) {
      if (present && !belongs) {
        return Fail(path.Key(member), "not stored for a volume of flags " +
                                          std::to_string(entry.ref_flags) +
                                          " (the lowest of bits 1, 2, 4 decides)");
      }
    }
    if (kind == 0) return true;
    const char* needed = by_name ? "name" : by_id ? "id" : "server";
    if (!(by_name ? v.has_name : by_id ? v.has_id : v.has_server)) {
      return Fail(path, std::string("a volume of flags ") + std::to_string(entry.ref_flags) +
                            " needs \"" + needed + "\"");
    }
    if (by_id) {
      entry.ref_value.id = v.id;
      return true;
    }
    if (by_position) entry.position = v.position;
    size_t length = 0;
    if (!TextOf(by_name ? v.name : v.server, path, needed, entry.ref_value.text, length)) {
      return false;
    }
    // The loader keeps no more of these than that: a longer text would not
    // come back as written.
    const size_t most = by_name ? 32 : 16;
    if (length > most) {
      return Fail(path.Key(needed), "at most " + std::to_string(most) + " characters");
    }
    return true;
  }

  void Build(size_t index) {
    // The record is released unless it reaches the list: also when
    // running out of memory part way ends the command.
    struct Building {
      app_record* record;
      ~Building() { free_app(record); }
    } building{static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)))};
    const At root;
    const At list = root.Key("applications");
    if (!Fill(app_, list.Index(index), *building.record)) return;
    database_detail::gather_app(std::exchange(building.record, nullptr), name_length_);
  }

  bool Fill(const AppIn& j, const At& path, app_record& a) {
    size_t name_length = 0;
    if (!TextOf(j.name, path, "name", a.name, name_length)) return false;
    if (name_length > 0xFFFF - 3) return Fail(path.Key("name"), "too long for its record");
    name_length_ = name_length;
    a.map_type = j.map_type;
    const char* list = a.map_type == 0 ? "volumes" : "pairs";
    for (const auto& [member, present, belongs] :
         std::array<std::tuple<const char*, bool, bool>, 2>{
             {{"volumes", j.has_volumes, a.map_type == 0},
              {"pairs", j.has_pairs, a.map_type == 1}}}) {
      if (present && !belongs) {
        return Fail(path.Key(member), "not stored for map_type " + std::to_string(a.map_type) +
                                          " (volumes go with 0, pairs with 1)");
      }
    }
    const size_t entries = a.map_type == 0   ? j.volumes.size()
                           : a.map_type == 1 ? j.pairs.size()
                                             : 0;
    if (a.map_type <= 1) {
      if (entries > 0x7FFF) return Fail(path.Key(list), "more entries than a count can hold");
      a.entry_count = static_cast<int16_t>(entries);
      // A count below zero has no entries; it is kept as the file had it.
      if (entries == 0 && j.has_entry_count && j.entry_count < 0) {
        a.entry_count = j.entry_count;
      } else if (j.has_entry_count && j.entry_count != a.entry_count) {
        return Fail(path.Key("entry_count"), "must be the number of " + std::string(list) + " (" +
                                                 std::to_string(entries) + ")");
      }
    } else {
      a.entry_count = j.entry_count;
    }
    if (a.map_type == 0) {
      if (a.entry_count > 0) {
        a.volumes = static_cast<vol_entry*>(
            alloc_or_die(static_cast<uint16_t>(a.entry_count), sizeof(vol_entry)));
      }
      for (int16_t i = 0; i < a.entry_count; ++i) {
        // An entry that fails holds no text yet: free_app releases null.
        if (!FillVolume(j.volumes[static_cast<size_t>(i)],
                        path.Key("volumes").Index(static_cast<size_t>(i)), a.volumes[i])) {
          return false;
        }
      }
    } else if (a.entry_count > 0) {
      a.pairs = static_cast<map_pair*>(
          alloc_or_die(static_cast<uint16_t>(a.entry_count), sizeof(map_pair)));
      for (int16_t i = 0; i < a.entry_count && a.map_type == 1; ++i) {
        const PairIn& p = j.pairs[static_cast<size_t>(i)];
        const At at = path.Key("pairs").Index(static_cast<size_t>(i));
        if (!TextOf(p.volume, at, "volume", a.pairs[i].volume)) return false;
        if (!TextOf(p.server, at, "server", a.pairs[i].server)) return false;
      }
    }
    if (j.has_dos_script) {
      a.script_kind = 0;
      if (!TextOf(j.dos_script, path, "dos_script", a.script)) return false;
    } else if (j.has_win_command) {
      a.script_kind = 1;
      if (!TextOf(j.win_command, path, "win_command", a.script)) return false;
    }
    if (j.has_note && !TextOf(j.note, path, "note", a.note)) return false;
    for (size_t i = 0; i < j.kept.size(); ++i) {
      const KeptIn& k = j.kept[i];
      std::string bytes;
      BytesOfHex(Decoded(k.data), bytes);
      if (bytes.size() > 0xFFFF) {
        return Fail(path.Key("kept").Index(static_cast<size_t>(i)).Key("data"),
                    "more than 65535 bytes");
      }
      auto* kept = static_cast<kept_record*>(alloc_or_die(1, sizeof(kept_record)));
      kept->rec_type = k.type;
      kept->data_length = static_cast<uint16_t>(bytes.size());
      kept->data = static_cast<uint8_t*>(alloc_or_die(kept->data_length, 1));
      std::memcpy(kept->data, bytes.data(), bytes.size());
      keep_record(&a, kept);
    }
    return true;
  }

  const char* p_;  // the next byte to read
  const char* const end_;
  std::string skip_stack_;
  std::vector<SchemaError> errors_;
  size_t name_length_ = 0;  // of the record Fill made last
  std::string build_error_;
  AppIn app_;
};

// nlohmann's description of what makes text not JSON.
std::string NotJson(std::string_view text) {
  struct Quiet : nlohmann::json_sax<json> {
    bool null() override { return true; }
    bool boolean(bool /*value*/) override { return true; }
    bool number_integer(number_integer_t /*value*/) override { return true; }
    bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
    bool string(string_t& /*value*/) override { return true; }
    bool binary(binary_t& /*value*/) override { return true; }
    bool start_object(std::size_t /*elements*/) override { return true; }
    bool key(string_t& /*value*/) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t /*elements*/) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& /*last_token*/,
                     const nlohmann::detail::exception& e) override {
      const auto* parse = dynamic_cast<const json::parse_error*>(&e);
      message = "not JSON: byte " + std::to_string(parse != nullptr ? parse->byte : position) +
                ": " + e.what();
      return false;
    }
    std::string message;
  } quiet;
  json::sax_parse(text.begin(), text.end(), &quiet);
  return quiet.message.empty() ? std::string("not JSON") : quiet.message;
}
}  // namespace

std::string ListAsJson() {
  std::string text;
  // Room for an application of a few volumes and texts of some length:
  // what is reserved and not written is never touched.
  text.reserve(static_cast<size_t>(app_count > 0 ? app_count : 0) * 512 + 64);
  Out out(text);
  out << "{\n  \"applications\": [";
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
    out.Piece(a == app_list ? "\n" : ",\n");
    AppendApplication(out, *a);
  }
  out.Piece(app_list != nullptr ? "\n  ]\n}\n" : "]\n}\n");
  return text;
}

bool ListFromJson(std::string_view text, std::string& error) {
  // The records read are gathered and put into the list at once, as the
  // loader puts them; on every way out, a program's end included.
  struct InsertGathered {
    InsertGathered() = default;
    InsertGathered(const InsertGathered&) = delete;
    InsertGathered& operator=(const InsertGathered&) = delete;
    ~InsertGathered() { database_detail::insert_gathered_apps(); }
  } const insert_gathered;
  Reader reader(text);
  const bool json_text = reader.Document();
  if (!json_text) {
    error = NotJson(text);
  } else if (!reader.errors().empty()) {
    const SchemaError* best = &reader.errors().front();
    for (const SchemaError& e : reader.errors()) {
      if (Supersedes(e, *best)) best = &e;
    }
    error = best->path.Pointer() + ": " + best->message;
  } else {
    error = reader.build_error();
  }
  database_detail::insert_gathered_apps();
  if (error.empty()) return true;
  while (app_list != nullptr) remove_app(app_list);
  return false;
}

}  // namespace appdb
