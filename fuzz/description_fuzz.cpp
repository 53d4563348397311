// Feeds arbitrary text to the workstation description: the parser must
// accept it or name a problem with its file and line, and a description it
// accepts must boot (or be refused with a message, for what only booting
// can find), never anything else. Relative host directories start at the
// process's scratch directory; nothing is written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/workstation.h"
#include "platform/workstation/description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Far larger than any description; the parser's time on huge texts is
  // not what this target looks for.
  if (size > 16384) return 0;
  static const bool registered = [] {
    pc::RegisterDeviceSections();
    return true;
  }();
  (void)registered;
  const std::string text(fuzz::AsText(data, size));
  const std::string& dir = fuzz::ScratchDirectory();
  pc::Description description;
  if (auto problem = pc::ParseDescription(text, "fuzz.toml", dir, description)) {
    if (problem->file != "fuzz.toml" || problem->problem.empty()) __builtin_trap();
    return 0;
  }
  pc::BootConfig config;
  config.description_text = text;
  config.description_path = "fuzz.toml";
  config.base_dir = dir;
  config.use_state = false;
  config.console.headless = true;
  std::string error;
  std::unique_ptr<pc::Workstation> ws = pc::Workstation::TryBoot(config, error);
  if (!ws && error.empty()) __builtin_trap();
  return 0;
}
