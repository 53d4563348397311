// What program code writes on the host's standard output while a host
// tool runs it in-process: taken aside into a buffer instead of reaching
// the tool's own output. The host's standard error is left alone.
#pragma once

#include <string>

namespace pc {

class CapturedStdout {
 public:
  // Starts taking standard output aside. When that cannot be arranged the
  // output goes where it went before and Take() gives "".
  CapturedStdout();
  // Puts standard output back (if Take was not called).
  ~CapturedStdout();
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  // Puts standard output back and gives what was written meanwhile.
  std::string Take();

 private:
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace pc
