// A small model of what an ECMA-48 terminal shows, for checking the bytes
// the renderer sends and for reading `tmux capture-pane -e` output: cursor
// positioning (CUP, CUU/CUD/CUF/CUB, CR, LF), erase in display, SGR
// colours and renditions, cursor shown or hidden, UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screen_test {

struct Rendition {
  int fg = -1;  // 0-15, -1 default
  int bg = -1;  // 0-15, -1 default
  bool bold = false, underline = false, reverse = false, blink = false;
  bool operator==(const Rendition&) const = default;
};

struct ModelCell {
  char32_t ch = U' ';
  Rendition r;
};

class SgrScreen {
 public:
  SgrScreen(int rows = 25, int cols = 80)
      : rows_(rows),
        cols_(cols),
        cells_(static_cast<size_t>(rows * cols)),
        written_(cells_.size(), false) {}

  // Runs bytes through the model. Unknown sequences are counted.
  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }

  const ModelCell& At(int row, int col) const {
    return cells_[static_cast<size_t>(row * cols_ + col)];
  }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_shown() const { return cursor_shown_; }
  int unknown_sequences() const { return unknown_; }
  // Line feed also returns to column 0 (as capture-pane lines read).
  void NewLineMeansCrLf(bool on) { crlf_ = on; }
  // Which cells a character was written to since the last ClearWritten.
  bool Written(int row, int col) const { return written_[static_cast<size_t>(row * cols_ + col)]; }
  void ClearWritten() { written_.assign(written_.size(), false); }

 private:
  size_t Step(const std::string& b, size_t i) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c == 0x1b) return Escape(b, i);
    if (c == '\r') {
      col_ = 0;
      return i + 1;
    }
    if (c == '\n') {
      if (row_ + 1 < rows_) ++row_;
      if (crlf_) col_ = 0;
      return i + 1;
    }
    if (c == '\b') {
      if (col_ > 0) --col_;
      return i + 1;
    }
    if (c == '\a' || c == 0x0f || c == 0x0e) return i + 1;
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n && i + k < b.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(b[i + k]) & 0x3F);
    }
    if (row_ < rows_ && col_ < cols_) {
      ModelCell& cell = cells_[static_cast<size_t>(row_ * cols_ + col_)];
      cell.ch = cp;
      cell.r = r_;
      written_[static_cast<size_t>(row_ * cols_ + col_)] = true;
    }
    if (col_ < cols_) ++col_;
    return i + n;
  }

  size_t Escape(const std::string& b, size_t i) {
    if (i + 1 >= b.size()) return i + 1;
    if (b[i + 1] == '(' || b[i + 1] == ')') return i + 3;  // character set choice
    if (b[i + 1] != '[') {
      ++unknown_;
      return i + 2;
    }
    size_t j = i + 2;
    bool priv = false;
    if (j < b.size() && b[j] == '?') {
      priv = true;
      ++j;
    }
    std::vector<int> params;
    int value = -1;
    for (; j < b.size(); ++j) {
      const char c = b[j];
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      } else if (c == ';' || c == ':') {
        params.push_back(value);
        value = -1;
      } else {
        break;
      }
    }
    params.push_back(value);
    if (j >= b.size()) return j;
    const char f = b[j];
    auto p = [&](size_t k, int dflt) {
      return k < params.size() && params[k] >= 0 ? params[k] : dflt;
    };
    if (priv) {
      if (p(0, 0) == 25 && (f == 'h' || f == 'l')) {
        cursor_shown_ = f == 'h';
      } else {
        ++unknown_;
      }
      return j + 1;
    }
    switch (f) {
      case 'H':
      case 'f':
        row_ = p(0, 1) - 1;
        col_ = p(1, 1) - 1;
        break;
      case 'A':
        row_ -= p(0, 1);
        break;
      case 'B':
        row_ += p(0, 1);
        break;
      case 'C':
        col_ += p(0, 1);
        break;
      case 'D':
        col_ -= p(0, 1);
        break;
      case 'G':
        col_ = p(0, 1) - 1;
        break;
      case 'd':
        row_ = p(0, 1) - 1;
        break;
      case 'J':
        if (p(0, 0) == 2) {
          for (ModelCell& c : cells_) c = ModelCell{' ', r_};
        } else {
          ++unknown_;
        }
        break;
      case 'K':
        for (int k = col_; k < cols_; ++k)
          cells_[static_cast<size_t>(row_ * cols_ + k)] = ModelCell{' ', r_};
        break;
      case 'm':
        Sgr(params);
        break;
      default:
        ++unknown_;
        break;
    }
    if (row_ < 0) row_ = 0;
    if (col_ < 0) col_ = 0;
    if (row_ >= rows_) row_ = rows_ - 1;
    if (col_ > cols_) col_ = cols_;
    return j + 1;
  }

  void Sgr(const std::vector<int>& params) {
    for (size_t k = 0; k < params.size(); ++k) {
      const int v = params[k] < 0 ? 0 : params[k];
      if (v == 0)
        r_ = Rendition{};
      else if (v == 1)
        r_.bold = true;
      else if (v == 22)
        r_.bold = false;
      else if (v == 4)
        r_.underline = true;
      else if (v == 24)
        r_.underline = false;
      else if (v == 5)
        r_.blink = true;
      else if (v == 25)
        r_.blink = false;
      else if (v == 7)
        r_.reverse = true;
      else if (v == 27)
        r_.reverse = false;
      else if (v >= 30 && v <= 37)
        r_.fg = v - 30;
      else if (v == 39)
        r_.fg = -1;
      else if (v >= 40 && v <= 47)
        r_.bg = v - 40;
      else if (v == 49)
        r_.bg = -1;
      else if (v >= 90 && v <= 97)
        r_.fg = v - 90 + 8;
      else if (v >= 100 && v <= 107)
        r_.bg = v - 100 + 8;
      else if ((v == 38 || v == 48) && k + 2 < params.size() && params[k + 1] == 5) {
        (v == 38 ? r_.fg : r_.bg) = params[k + 2];
        k += 2;
      } else {
        ++unknown_;
      }
    }
  }

  int rows_, cols_;
  std::vector<ModelCell> cells_;
  std::vector<bool> written_;
  int row_ = 0, col_ = 0;
  Rendition r_;
  bool cursor_shown_ = true;
  bool crlf_ = false;
  int unknown_ = 0;
};

// What a PC attribute must look like on the terminal, written out from the
// PC and ANSI colour numberings: PC 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey; ANSI 0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white.
inline Rendition ExpectedColour(uint8_t attr) {
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  Rendition r;
  r.fg = kAnsiOfPc[attr & 7] + ((attr & 8) != 0 ? 8 : 0);
  r.bg = kAnsiOfPc[(attr >> 4) & 7];
  r.blink = (attr & 0x80) != 0;
  return r;
}

// What a monochrome attribute must look like: 07h normal, 0Fh intense,
// 01h underlined, 70h reverse, bit 7 blinking, in the terminal's own
// colours; 00h shows nothing (*invisible).
inline Rendition ExpectedMono(uint8_t attr, bool* invisible) {
  Rendition r;
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  *invisible = fg == 0 && bg == 0;
  if (*invisible) return r;
  r.bold = (attr & 8) != 0;
  r.blink = (attr & 0x80) != 0;
  r.underline = fg == 1 && bg == 0;
  r.reverse = fg == 0 && bg == 7;
  return r;
}

inline std::string Describe(const Rendition& r) {
  return "fg " + std::to_string(r.fg) + " bg " + std::to_string(r.bg) + (r.bold ? " bold" : "") +
         (r.underline ? " underline" : "") + (r.reverse ? " reverse" : "") +
         (r.blink ? " blink" : "");
}

}  // namespace screen_test
