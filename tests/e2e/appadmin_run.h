// Helpers for whole runs of appadmin: texts padded to a field's width,
// database bytes shown as hex lines so that a failing comparison tells
// where the files part, and the key scripts that reach each menu item.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace admin_run {

// Menu bar items by their first letter: the highlight moves there, Enter
// runs the item.
inline const std::string kAdd = "a{Enter}";
inline const std::string kEdit = "e{Enter}";
inline const std::string kQuit = "q{Enter}";

// s followed by blanks up to n characters (a typed field's text).
inline std::string pad(const std::string& s, size_t n) {
  return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
}

// Sixteen bytes a line, with the offset, for readable failures.
inline std::string hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char cell[24];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) {
      std::snprintf(cell, sizeof cell, "%s%04zx:", i == 0 ? "" : "\n", i);
      out += cell;
    }
    std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
    out += cell;
  }
  return out;
}

// n screen cells of a row from column col, every character outside ASCII
// (frames, markers) shown as '#', so that columns count as cells.
inline std::string cells(const testing_ws::RunResult& r, int row, int col, int n) {
  std::string plain;
  for (const char c : r.Row(row)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      plain += c;
    } else if ((b & 0xC0) != 0x80) {
      plain += '#';
    }
  }
  return plain.substr(static_cast<size_t>(col), static_cast<size_t>(n));
}

// The attribute of one screen cell as two hex digits.
inline std::string attribute(const testing_ws::RunResult& r, int row, int col) {
  return r.attributes.substr(static_cast<size_t>(row * 161 + col * 2), 2);
}

}  // namespace admin_run
