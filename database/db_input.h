// The loader's reads: plain reads of exact byte counts on a DOS handle,
// served from a buffer of the loader's own. Each read gives exactly what
// the DOS read would: all the bytes asked for, fewer only at the end of the
// file, 0 there.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace database_detail {

class DbInput {
 public:
  // The most one DOS read brings into the buffer, and the most Peek
  // shows in one piece.
  static constexpr uint32_t kBufferSize = 0xFFF0;

  explicit DbInput(int16_t handle);

  // The bytes read; 0 or fewer is a failed read.
  int32_t Read(void* buf, uint32_t n) {
    if (n > 0 && end_ - pos_ >= n) {
      std::memcpy(buf, buffer_.data() + pos_, n);
      pos_ += n;
      return static_cast<int32_t>(n);
    }
    return ReadAcross(buf, n);
  }
  // True once every byte of the file has been read.
  bool AtEnd() { return pos_ == end_ && !Refill(0); }
  // Back to the start of the file.
  bool Rewind();

  // The next bytes of the file in one piece, without reading them: n of
  // them (n at most kBufferSize), fewer where the file ends or a DOS read
  // failed, none when nothing is left. Valid until the next call.
  const uint8_t* Peek(uint32_t n, uint32_t& available) {
    if (end_ - pos_ < n) Refill(n);
    available = end_ - pos_ < n ? end_ - pos_ : n;
    return buffer_.data() + pos_;
  }
  // Takes n bytes that Peek showed as read.
  void Skip(uint32_t n) { pos_ += n; }

 private:
  int32_t ReadAcross(void* buf, uint32_t n);
  // Keeps the unread bytes and reads behind them until at least want of
  // them are held (or the file ends); false when no byte was added.
  bool Refill(uint32_t want);

  int16_t handle_;
  std::vector<uint8_t> buffer_;
  uint32_t pos_ = 0;  // next unread byte of buffer_
  uint32_t end_ = 0;  // bytes held in buffer_
  bool eof_ = false;  // DOS has given its last byte
  bool failed_ = false;
};

}  // namespace database_detail
