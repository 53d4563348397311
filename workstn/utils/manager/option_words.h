// The command-line words as both programs read them: every word, the
// program's DOS path included, is examined in order; a word that begins
// with ";" ends the options; a word without a slash is a plain word and
// carries no option; the text after a word's first slash is cut into
// option tokens at every slash (empty tokens carry nothing).
#pragma once

#include <string>
#include <string_view>

namespace manager {

// Calls take(token) for each option token in order; stops and returns
// false as soon as take does.
template <typename Take>
bool for_each_option(char** words, int count, Take take) {
  for (int i = 0; i < count; ++i) {
    const std::string_view word = words[i];
    if (!word.empty() && word[0] == ';') break;
    const size_t slash = word.find('/');
    if (slash == std::string_view::npos) continue;
    std::string_view rest = word.substr(slash + 1);
    while (!rest.empty()) {
      const size_t next = rest.find('/');
      const std::string token(rest.substr(0, next));
      if (!token.empty() && !take(token)) return false;
      if (next == std::string_view::npos) break;
      rest.remove_prefix(next + 1);
    }
  }
  return true;
}

}  // namespace manager
