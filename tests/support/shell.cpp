/*
 * Collects a shell command's standard output through popen and quotes single words for such
 * commands.
 */
#include "tests/support/shell.h"

#include <cstdio>

namespace testing_ws {

std::string ShellOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // No quote can stand inside single quotes, so each one closes the word, adds an escaped quote
  // and reopens it: a'b becomes 'a'\''b'.
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace testing_ws
