/*
 * Hands out PC key codes one at a time, either from a ready-made list or by polling a descriptor
 * and running its bytes through the decoder. Take empties the decoder first, then has Pump do one
 * bounded wait that feeds bytes, reports idle time or marks the end of input. The wake descriptor
 * is polled beside the input, so its callback runs inside these waits.
 */
#include "platform/terminal/key_feed.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pc {

namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point t) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace

// ended_ tests the member, not the moved-from parameter; script_ is declared earlier and so is
// already filled.
KeyFeed::KeyFeed(std::vector<uint16_t> script)
    : scripted_(true), script_(std::move(script)), ended_(script_.empty()) {}

KeyFeed::KeyFeed(int fd, KeySequenceTable table)
    : scripted_(false), fd_(fd), decoder_(std::move(table)) {}

void KeyFeed::SetWake(int wake_fd, std::function<void()> on_wake) {
  wake_fd_ = wake_fd;
  on_wake_ = std::move(on_wake);
}

bool KeyFeed::Take(int wait_ms, uint16_t* key) {
  if (scripted_) {
    if (next_ >= script_.size()) {
      ended_ = true;
      return false;
    }
    *key = script_[next_++];
    ++taken_;
    if (next_ >= script_.size()) ended_ = true;
    return true;
  }
  const Clock::time_point start = Clock::now();
  for (;;) {
    if (decoder_.Next(key)) {
      ++taken_;
      return true;
    }
    if (eof_) {
      decoder_.Finish();
      if (decoder_.Next(key)) {
        ++taken_;
        return true;
      }
      ended_ = true;
      return false;
    }
    int left = -1;
    if (wait_ms >= 0) {
      left = wait_ms - MsSince(start);
      if (left < 0) left = 0;
    }
    const int esc = decoder_.MsUntilTimeout();
    int wait = left;
    // The shorter limit wins: with 200 ms left and 50 ms until the decoder's timeout it waits 50,
    // so a held Esc comes out on time.
    if (esc >= 0 && (wait < 0 || esc < wait)) wait = esc;
    Pump(wait);
    if (decoder_.HasKey()) continue;
    // left was taken before the wait, so a zero wait still polls once. At the end of input the
    // loop runs again to let Finish release held bytes.
    if (left == 0 && !eof_) return false;
  }
}

void KeyFeed::WaitForWake(int wait_ms) {
  if (wake_fd_ < 0) {
    if (wait_ms > 0) ::poll(nullptr, 0, wait_ms);
    return;
  }
  pollfd fd = {wake_fd_, POLLIN, 0};
  if (::poll(&fd, 1, wait_ms) > 0 && (fd.revents & POLLIN) != 0 && on_wake_) on_wake_();
}

void KeyFeed::Pump(int wait_ms) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const nfds_t count = wake_fd_ >= 0 ? 2 : 1;
  const Clock::time_point start = Clock::now();
  const int r = ::poll(fds, count, wait_ms);
  if (r < 0 && errno != EINTR) {
    eof_ = true;
    return;
  }
  if (count == 2 && (fds[1].revents & POLLIN) != 0 && on_wake_) on_wake_();
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    char buf[256];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)));
      return;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      eof_ = true;
      return;
    }
  }
  // The time is measured because a wake event or a signal can cut the wait short.
  const int elapsed = MsSince(start);
  decoder_.Elapse(static_cast<unsigned>(elapsed > 0 ? elapsed : 0));
}

}  // namespace pc
