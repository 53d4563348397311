// Feeds arbitrary text to the key-script language. A script is accepted
// or refused with a message; an accepted one written back with the names
// of its keys must read as the same keys.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/terminal/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<uint16_t> keys;
  std::string error;
  if (!pc::ParseKeyScript(fuzz::AsText(data, size), &keys, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::string again;
  for (uint16_t key : keys) {
    if (key == 0) __builtin_trap();
    again += pc::KeyScriptName(key);
  }
  std::vector<uint16_t> reread;
  if (!pc::ParseKeyScript(again, &reread, &error) || reread != keys) __builtin_trap();
  return 0;
}
