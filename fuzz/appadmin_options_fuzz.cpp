// Feeds arbitrary command lines to appadmin's option processing: the input
// is cut into words at newlines. Every line is accepted or refused with a
// message (result 1), and the current path never outgrows its buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "workstn/utils/manager/appadmin_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static std::unique_ptr<pc::Workstation> ws = fuzz::BootWorkstation("");
  fuzz::Words words(fuzz::AsText(data, size));
  int16_t result = -1;
  const int ended = fuzz::RunProgramCode(
      [&] { result = appadmin::process_admin_options(words.argv(), words.count()); });
  if (ended != -1) __builtin_trap();  // option processing never ends the program
  if (result != 0 && result != 1) __builtin_trap();
  if (std::strlen(appadmin::current_path) > static_cast<size_t>(appadmin::kPathLength)) {
    __builtin_trap();
  }
  return 0;
}
