// Reads a terminal's key strings as the terminfo tools print them
// (`infocmp -1 -x NAME`), so that key decoding can be checked against the
// database without going through our own reader.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace screen_test {

// Turns a terminfo string value (\E, ^X, \072, \s ...) into its bytes.
inline std::string UnescapeTerminfo(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '^' && i + 1 < v.size()) {
      const char n = v[++i];
      out += n == '?' ? '\x7f' : static_cast<char>(n & 0x1F);
    } else if (c == '\\' && i + 1 < v.size()) {
      const char n = v[++i];
      switch (n) {
        case 'E':
        case 'e':
          out += '\x1b';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 's':
          out += ' ';
          break;
        case '0':
        case '1':
        case '2':
        case '3': {
          int value = n - '0';
          for (int k = 0; k < 2 && i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '7'; ++k) {
            value = value * 8 + (v[++i] - '0');
          }
          out += static_cast<char>(value == 0 ? 0x80 : value);
          break;
        }
        default:
          out += n;
          break;  // \\ \^ \, \:
      }
    } else {
      out += c;
    }
  }
  return out;
}

// The string capabilities of term's entry, unescaped; empty when infocmp
// does not know it.
inline std::map<std::string, std::string> TerminfoStrings(const std::string& term) {
  std::map<std::string, std::string> caps;
  const std::string command = "infocmp -1 -x " + term + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return caps;
  char line[4096];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string s(line);
    const size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos || s[0] == '#' || start == 0) continue;
    s = s.substr(start);
    while (!s.empty() && (s.back() == '\n' || s.back() == ',')) s.pop_back();
    const size_t eq = s.find('=');
    if (eq == std::string::npos) continue;
    caps[s.substr(0, eq)] = UnescapeTerminfo(s.substr(eq + 1));
  }
  pclose(p);
  return caps;
}

// Printable form of bytes for failure messages.
inline std::string Visible(const std::string& bytes) {
  std::string s;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1b) {
      s += "\\E";
    } else if (b < 0x20 || b >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    } else {
      s += c;
    }
  }
  return s;
}

}  // namespace screen_test
