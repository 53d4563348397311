// Feeds arbitrary text to appdb load's reading of JSON. Whatever the text,
// it is refused with a message or accepted; an accepted text must give a
// database that the loader reads back into exactly the list it described
// (its dump before the write equals its dump after the read).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "fuzz/fuzz_support.h"
#include "platform/program_state.h"
#include "tools/appdb/json_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  static std::unique_ptr<pc::Workstation> ws = fuzz::BootWorkstation("");
  pc::ResetProgramState();
  std::string error;
  bool built = false;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::RunProgramCode([&] { built = appdb::ListFromJson(text, error); });
  if (!built) {
    if (error.empty() || app_list != nullptr) std::abort();  // a refusal says why, keeps nothing
    return 0;
  }
  const std::string described = appdb::ListAsJson();
  int16_t written = -1;
  fuzz::RunProgramCode([&] { written = write_database("C:\\FUZZ.DAT"); });
  // A list too large for the file's 16-bit lengths may be refused.
  if (written != 1) return 0;
  pc::ResetProgramState();
  int16_t loaded = -1;
  if (fuzz::RunProgramCode([&] { loaded = load_database("C:\\FUZZ.DAT"); }) != -1) std::abort();
  if (loaded != 1 || appdb::ListAsJson() != described) std::abort();
  pc::ResetProgramState();
  return 0;
}
