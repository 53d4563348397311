#include "database/db_input.h"

#include <cstring>

#include "workstn/cdlib/dos_io.h"

namespace database_detail {

DbInput::DbInput(int16_t handle) : handle_(handle), buffer_(kBufferSize) {}

bool DbInput::Refill(uint32_t want) {
  if (eof_ || failed_) return false;
  const uint32_t kept = end_ - pos_;
  if (kept > 0 && pos_ > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
  pos_ = 0;
  end_ = kept;
  bool added = false;
  // One read for all the room there is; more only if it came short of
  // what is wanted without reaching the end of the file.
  do {
    const uint32_t room = kBufferSize - end_;
    const int32_t got = DosRead(handle_, buffer_.data() + end_, static_cast<uint16_t>(room));
    if (got < 0) {
      failed_ = true;
      break;
    }
    end_ += static_cast<uint32_t>(got);
    added = added || got > 0;
    if (static_cast<uint32_t>(got) < room) eof_ = true;
  } while (!eof_ && end_ < want);
  return added;
}

int32_t DbInput::ReadAcross(void* buf, uint32_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  uint32_t done = 0;
  while (done < n) {
    if (pos_ == end_ && !Refill(0)) break;
    const uint32_t take = (end_ - pos_ < n - done) ? end_ - pos_ : n - done;
    std::memcpy(out + done, buffer_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  if (done == 0 && failed_) return -1;
  return static_cast<int32_t>(done);
}

bool DbInput::Rewind() {
  pos_ = end_ = 0;
  eof_ = failed_ = false;
  return DosSeek(handle_, 0, 0) == 0;
}

}  // namespace database_detail
