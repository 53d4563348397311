// DOS error codes as int 21h returns them in AX with carry set.
#pragma once

#include <cstdint>

namespace pc::dos {

enum Error : uint16_t {
  kOk = 0x00,
  kInvalidFunction = 0x01,
  kFileNotFound = 0x02,
  kPathNotFound = 0x03,
  kTooManyOpenFiles = 0x04,
  kAccessDenied = 0x05,
  kInvalidHandle = 0x06,
  kArenaTrashed = 0x07,
  kInsufficientMemory = 0x08,
  kInvalidMemoryBlock = 0x09,
  kBadEnvironment = 0x0A,
  kBadFormat = 0x0B,
  kInvalidAccessCode = 0x0C,
  kInvalidData = 0x0D,
  kInvalidDrive = 0x0F,
  kNotSameDevice = 0x11,
  kNoMoreFiles = 0x12,
  kWriteProtected = 0x13,
  kNotReady = 0x15,
  kWriteFault = 0x1D,
  kReadFault = 0x1E,
  kFileExists = 0x50,
};

}  // namespace pc::dos
