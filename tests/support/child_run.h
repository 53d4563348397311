// Runs a piece of a test in a child process and reports how it ended, for
// code that ends the program (fatal messages, out of memory).
#pragma once

#include <functional>
#include <string>

namespace testing_ws {

struct ChildResult {
  bool exited = false;  // false: killed by a signal
  int status = -1;      // exit status when exited
  std::string out;      // what it wrote on standard output
};

// body runs in a forked child; when it returns, the child exits with 0.
ChildResult RunInChild(const std::function<void()>& body);

}  // namespace testing_ws
