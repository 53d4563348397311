/*
 * Converts between Unicode and code page 437 by way of kCp437ToUnicode. The way back uses a sorted
 * copy of that table, made on first use and then shared, so each lookup is a binary search.
 */
#include "platform/terminal/cp437.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pc {

namespace {

// Unicode -> CP437, sorted by code point, built once from the table.
const std::vector<std::pair<char32_t, uint8_t>>& ReverseTable() {
  static const std::vector<std::pair<char32_t, uint8_t>> table = [] {
    std::vector<std::pair<char32_t, uint8_t>> t;
    for (int c = 1; c < 256; ++c) {
      t.emplace_back(kCp437ToUnicode[static_cast<size_t>(c)], static_cast<uint8_t>(c));
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

int Cp437FromUnicode(char32_t cp) {
  const auto& t = ReverseTable();
  // Byte 0 sorts before any stored byte, so the search lands on the first entry for cp.
  auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(cp, uint8_t{0}));
  if (it == t.end() || it->first != cp) return -1;
  return it->second;
}

std::string Cp437ToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) AppendCp437(out, static_cast<uint8_t>(c));
  return out;
}

}  // namespace pc
