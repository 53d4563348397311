// Host processes for described programs and the system's own programs:
// started with fork and exec, never through a shell, so that no character
// of a command line means anything to the host.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/command/external.h"

namespace pc::command {

namespace {

// Sends errno to the parent through the pipe. _exit is used because exit would run the parent's
// exit handlers and flush its buffered output a second time.
[[noreturn]] void ChildFails(int report, int err) {
  (void)!::write(report, &err, sizeof err);
  ::_exit(127);
}

bool Kept(const HostCommand& c, int fd) {
  for (int k : c.keep_open) {
    if (k == fd) return true;
  }
  return false;
}

}  // namespace

// Returns the program's exit code, 255 if it did not exit normally, or -1 with error set when it
// could not be started. The report pipe tells a failed start from a program that itself returns
// 127.
int RunHostProcess(const HostCommand& command, std::string& error) {
  if (command.argv.empty() || command.argv[0].empty()) {
    error = "no command";
    return -1;
  }
  int report[2];
  // Close-on-exec makes a successful exec close the child's write end, so the parent reads end of
  // file instead of an error number.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return -1;
  }
  int output[2] = {-1, -1};
  if (command.on_output && ::pipe2(output, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  std::vector<char*> argv;
  // These pointers borrow from command.argv, which must stay unchanged until exec. The null
  // pointer ends the list.
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // As system() does: the interpreter lets the keyboard's signals go to
  // the program while it waits.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_int {};
  struct sigaction old_quit {};
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  const pid_t pid = ::fork();
  // The old signal actions go back first, since an ignored signal would stay ignored across exec.
  if (pid == 0) {
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    // This comes before the files are opened, so relative input and output paths are taken from
    // the new directory.
    if (!command.directory.empty() && ::chdir(command.directory.c_str()) != 0) {
      ChildFails(report[1], errno);
    }
    // When output is captured and no input is named, the program reads /dev/null and not the
    // interpreter's own input.
    if (!command.input.empty() || command.on_output) {
      const char* in = command.input.empty() ? "/dev/null" : command.input.c_str();
      const int fd = ::open(in, O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) ChildFails(report[1], errno);
      ::close(fd);
    }
    if (command.on_output) {
      if (::dup2(output[1], 1) < 0 || ::dup2(output[1], 2) < 0) ChildFails(report[1], errno);
    }
    // The callback takes precedence over an output file. Only standard output goes to the file;
    // the callback receives standard error as well.
    if (!command.output.empty() && !command.on_output) {
      const int fd = ::open(command.output.c_str(),
                            O_WRONLY | O_CREAT | (command.append ? O_APPEND : O_TRUNC), 0666);
      if (fd < 0 || ::dup2(fd, 1) < 0) ChildFails(report[1], errno);
      ::close(fd);
    }
    for (const auto& [name, value] : command.environment) ::setenv(name.c_str(), value.c_str(), 1);
    const long max = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 1024); ++fd) {
      // The report pipe must stay open here, or a failed exec could not be told to the parent.
      if (fd != report[1] && !Kept(command, fd)) ::close(fd);
    }
    // Close-on-exec is cleared on these descriptors, or exec would close them after all.
    for (int fd : command.keep_open) {
      const int flags = ::fcntl(fd, F_GETFD);
      if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    ::execvp(argv[0], argv.data());
    ChildFails(report[1], errno);
  }
  ::close(report[1]);
  // The parent gives up its write ends; while it held one, its reads would never reach end of
  // file. Output is drained before the wait, so a program that fills the pipe is not left blocked.
  if (command.on_output) {
    ::close(output[1]);
    char buf[4096];
    for (;;) {
      const ssize_t got = ::read(output[0], buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      command.on_output(buf, static_cast<size_t>(got));
    }
    ::close(output[0]);
  }
  int status = -1;
  if (pid < 0) {
    error = std::strerror(errno);
  } else {
    int child_errno = 0;
    ssize_t n;
    do {
      n = ::read(report[0], &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    int wait_status = 0;
    // The child is reaped even when exec failed, so no zombie remains.
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    // A full errno value means a step before or at exec failed, so status stays -1.
    if (n == static_cast<ssize_t>(sizeof child_errno)) {
      error = command.argv[0] + ": " + std::strerror(child_errno);
    } else if (WIFEXITED(wait_status)) {
      status = WEXITSTATUS(wait_status);
    } else {
      status = 255;
    }
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  return status;
}

}  // namespace pc::command
