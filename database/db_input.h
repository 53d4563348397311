// The loader's reads: plain reads of exact byte counts on a DOS handle,
// served from a buffer of the loader's own. Each read gives exactly what
// the DOS read would: all the bytes asked for, fewer only at the end of the
// file, 0 there.
#pragma once

#include <cstdint>
#include <vector>

namespace database_detail {

class DbInput {
 public:
  explicit DbInput(int16_t handle);

  // The bytes read; 0 or fewer is a failed read.
  int32_t Read(void* buf, uint32_t n);
  // True once every byte of the file has been read.
  bool AtEnd();
  // Back to the start of the file.
  bool Rewind();

 private:
  bool Fill();

  int16_t handle_;
  std::vector<uint8_t> buffer_;
  uint32_t pos_ = 0;  // next unread byte of buffer_
  uint32_t end_ = 0;  // bytes held in buffer_
  bool eof_ = false;  // DOS has given its last byte
  bool failed_ = false;
};

}  // namespace database_detail
