#include "platform/workstation/toml_text.h"

#include <cstddef>

namespace pc {

int NonAsciiOutsideStrings(std::string_view text) {
  size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  const size_t n = text.size();
  int line = 1;
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '"' || c == '\'') {
      const bool basic = c == '"';
      const std::string_view triple = basic ? "\"\"\"" : "'''";
      if (text.substr(i, 3) == triple) {
        // A multi-line string ends at the first run of three or more of
        // its quotes (up to two of them being its own last characters).
        i += 3;
        while (i < n) {
          if (text[i] == '\n') {
            ++line;
            ++i;
          } else if (basic && text[i] == '\\' && i + 1 < n) {
            if (text[i + 1] == '\n') ++line;
            i += 2;
          } else if (text.substr(i, 3) == triple) {
            size_t run = 0;
            while (i + run < n && text[i + run] == c && run < 5) ++run;
            i += run;
            break;
          } else {
            ++i;
          }
        }
      } else {
        // A one-line string ends at its quote or, unclosed, at the line's
        // end (which the library then refuses).
        ++i;
        while (i < n && text[i] != c && text[i] != '\n') {
          i += basic && text[i] == '\\' && i + 1 < n && text[i + 1] != '\n' ? size_t{2} : size_t{1};
        }
        if (i < n && text[i] == c) ++i;
      }
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      return line;
    } else {
      ++i;
    }
  }
  return 0;
}

}  // namespace pc
