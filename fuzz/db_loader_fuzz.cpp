// Feeds arbitrary bytes to the database loader as a database file. The
// loader must never read or write outside what it made, whatever the file
// holds; the endings it is allowed (unreadable, not a database) come back
// here and the next input goes on.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "fuzz/fuzz_support.h"

namespace {

void free_list() {
  while (app_list != nullptr) remove_app(app_list);
  app_count = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<pc::Workstation> ws = fuzz::BootWorkstation("");
  {
    std::ofstream out(fuzz::ScratchDirectory() + "/FUZZ.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  menu_mode = 1;
  fuzz::RunProgramCode([] { load_database("C:\\FUZZ.DAT"); });
  free_list();
  return 0;
}
