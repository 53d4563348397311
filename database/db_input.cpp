#include "database/db_input.h"

#include <cstring>

#include "workstn/cdlib/dos_io.h"

namespace database_detail {

namespace {
constexpr uint32_t kBufferSize = 32768;
}  // namespace

DbInput::DbInput(int16_t handle) : handle_(handle), buffer_(kBufferSize) {}

bool DbInput::Fill() {
  if (eof_ || failed_) return false;
  const int32_t got = DosRead(handle_, buffer_.data(), static_cast<uint16_t>(kBufferSize));
  if (got < 0) {
    failed_ = true;
    return false;
  }
  pos_ = 0;
  end_ = static_cast<uint32_t>(got);
  if (end_ < kBufferSize) eof_ = true;
  return end_ > 0;
}

int32_t DbInput::Read(void* buf, uint32_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  uint32_t done = 0;
  while (done < n) {
    if (pos_ == end_ && !Fill()) break;
    const uint32_t take = (end_ - pos_ < n - done) ? end_ - pos_ : n - done;
    std::memcpy(out + done, buffer_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  if (done == 0 && failed_) return -1;
  return static_cast<int32_t>(done);
}

bool DbInput::AtEnd() {
  if (pos_ < end_) return false;
  return !Fill();
}

bool DbInput::Rewind() {
  pos_ = end_ = 0;
  eof_ = failed_ = false;
  return DosSeek(handle_, 0, 0) == 0;
}

}  // namespace database_detail
