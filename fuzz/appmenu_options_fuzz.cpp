// Feeds arbitrary command lines to appmenu's option processing: the input
// is cut into words at newlines. Every line is accepted or refused with a
// message (result 1); whatever it holds, the settings stay well formed.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "workstn/utils/manager/appmenu_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static std::unique_ptr<pc::Workstation> ws = fuzz::BootWorkstation("");
  fuzz::Words words(fuzz::AsText(data, size));
  int16_t result = -1;
  const int ended = fuzz::RunProgramCode([&] {
    appmenu::init_settings();
    result = appmenu::process_options(words.argv(), words.count());
  });
  if (ended != -1) __builtin_trap();  // option processing never ends the program
  if (result != 0 && result != 1) __builtin_trap();
  const char d = appmenu::settings.first_mapped_drive;
  if (d != 0 && (d < 'A' || d > 'Z')) __builtin_trap();
  return 0;
}
