/*
 * Points descriptor 1 at an unlinked temporary file, keeps a duplicate of the old output, and on
 * Take restores it and reads the file back. A negative file_ means no capture is active, so a
 * second Take gives "".
 */
#include "platform/host_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace pc {

CapturedStdout::CapturedStdout() {
  // Text still buffered belongs to the old output and would otherwise land in the capture.
  std::fflush(stdout);
  char name[] = "/tmp/appmgr-out-XXXXXX";
  file_ = ::mkstemp(name);
  if (file_ < 0) return;
  ::unlink(name);
  saved_ = ::dup(STDOUT_FILENO);
  if (saved_ < 0 || ::dup2(file_, STDOUT_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    ::close(file_);
    saved_ = -1;
    file_ = -1;
  }
}

CapturedStdout::~CapturedStdout() { Take(); }

std::string CapturedStdout::Take() {
  if (file_ < 0) return "";
  std::fflush(stdout);
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
  std::string text;
  if (::lseek(file_, 0, SEEK_SET) == 0) {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(file_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(file_);
  file_ = -1;
  saved_ = -1;
  return text;
}

}  // namespace pc
