#include "platform/workstation/toml_text.h"

#include <cstddef>
#include <string>

namespace pc {

namespace {

bool Beyond(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool BareKey(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// Walks TOML text the way its parser does, far enough to know where each
// string stands and what it is (a value, or part of a key).
class Scan {
 public:
  explicit Scan(std::string_view text) : text_(text) {}

  int Run() {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
    while (i_ < text_.size()) {
      const char c = text_[i_];
      // A bare key ends at the first character it cannot hold.
      if (in_run_ && !value_ && !BareKey(c)) in_run_ = false;
      if (c == '\n') {
        ++line_;
        ++i_;
        in_run_ = false;
        // A line of its own begins with a key unless an array goes on.
        if (nesting_.empty()) value_ = false;
      } else if (Blank(c)) {
        ++i_;
        in_run_ = false;
      } else if (c == '#') {
        while (i_ < text_.size() && text_[i_] != '\n') ++i_;
        in_run_ = false;
      } else if (c == '.' && !value_) {
        ++i_;  // between the parts of a dotted key
      } else if ((c == '"' || c == '\'') && !in_run_) {
        // Characters beyond ASCII stand only in strings that are values:
        // the parser looks at every character of a key as it reads it.
        if (!String(c, value_)) return line_;
      } else if (Beyond(c)) {
        return line_;
      } else if (!in_run_ &&
                 (c == '=' || c == '[' || c == '{' || c == ']' || c == '}' || c == ',')) {
        Structure(c);
        ++i_;
      } else if (in_run_ && (c == ']' || c == '}' || c == ',' || (c == '=' && !value_))) {
        // The end of a value that is no string, or "=" after a bare key.
        in_run_ = false;
        Structure(c);
        ++i_;
      } else {
        // A bare key or a value that is no string: the parser reads on
        // to the next blank, "]", "}", "," or "#", quotes included.
        in_run_ = true;
        ++i_;
      }
    }
    return 0;
  }

 private:
  void Structure(char c) {
    switch (c) {
      case '=':
        value_ = true;
        break;
      case '[':
        // At the start of a line a table's name; after "=", an array.
        if (value_) nesting_.push_back('[');
        break;
      case '{':
        nesting_.push_back('{');
        value_ = false;
        break;
      case ']':
      case '}':
        if (!nesting_.empty()) nesting_.pop_back();
        break;
      case ',':
        value_ = !nesting_.empty() && nesting_.back() == '[';
        break;
      default:
        break;
    }
  }

  // Passes the string that begins at the quote; false when a character
  // beyond ASCII stands where the parser would look at it as it reads.
  bool String(char quote, bool may_hold_any) {
    const bool basic = quote == '"';
    const std::string triple(3, quote);
    const size_t n = text_.size();
    if (text_.substr(i_, 3) == triple) {
      i_ += 3;
      while (i_ < n) {
        const char c = text_[i_];
        if (c == '\n') {
          ++line_;
          ++i_;
        } else if (basic && c == '\\') {
          ++i_;
          if (i_ < n && Beyond(text_[i_])) return false;
          if (i_ < n && (Blank(text_[i_]) || text_[i_] == '\n')) {
            // A line-ending backslash: blanks and line ends are skipped,
            // and the first character after them is looked at.
            while (i_ < n && (Blank(text_[i_]) || text_[i_] == '\n')) {
              if (text_[i_] == '\n') ++line_;
              ++i_;
            }
            if (i_ < n && Beyond(text_[i_])) return false;
          } else if (i_ < n) {
            ++i_;
          }
        } else if (text_.substr(i_, 3) == triple) {
          // The first run of three or more quotes ends it (up to two of
          // them being its own last characters).
          size_t run = 0;
          while (i_ + run < n && text_[i_ + run] == quote && run < 5) ++run;
          i_ += run;
          return true;
        } else {
          if (Beyond(c) && !may_hold_any) return false;
          ++i_;
        }
      }
      return true;
    }
    // A one-line string ends at its quote or, unclosed, at the line's end
    // (which the parser then refuses).
    ++i_;
    while (i_ < n && text_[i_] != quote && text_[i_] != '\n') {
      const bool escape = basic && text_[i_] == '\\' && i_ + 1 < n && text_[i_ + 1] != '\n';
      if (!may_hold_any && (Beyond(text_[i_]) || (escape && Beyond(text_[i_ + 1])))) return false;
      i_ += escape ? size_t{2} : size_t{1};
    }
    if (i_ < n && text_[i_] == quote) ++i_;
    return true;
  }

  std::string_view text_;
  size_t i_ = 0;
  int line_ = 1;
  bool in_run_ = false;  // inside a bare key or a value that is no string
  bool value_ = false;   // a value comes next, not a key
  std::string nesting_;  // the arrays ("[") and inline tables ("{") open
};

}  // namespace

int NonAsciiOutsideStrings(std::string_view text) { return Scan(text).Run(); }

}  // namespace pc
