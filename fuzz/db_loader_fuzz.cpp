// Feeds arbitrary bytes to the database loader as a database file. The
// loader must never read or write outside what it made, whatever the file
// holds; the endings it is allowed (unreadable, not a database) are caught
// and the next input goes on.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "platform/program.h"
#include "platform/workstation.h"
#include "workstn/cdlib/dos_io.h"

namespace {

struct ProgramEnded {
  int status;
};

[[noreturn]] void throw_end(int status) { throw ProgramEnded{status}; }

std::string g_dir;

pc::Workstation& workstation() {
  static std::unique_ptr<pc::Workstation> ws = [] {
    g_dir = (std::filesystem::temp_directory_path() / "appmgr-fuzz").string();
    std::filesystem::create_directories(g_dir);
    pc::BootConfig config;
    config.description_text = "[dos]\ncurrent_drive = \"C\"\n[drives]\nC = \"" + g_dir + "\"\n";
    config.use_state = false;
    config.console.headless = true;
    pc::SetProgramExit(throw_end);
    return pc::Workstation::Boot(config);
  }();
  return *ws;
}

void free_list() {
  while (app_list != nullptr) remove_app(app_list);
  app_count = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  workstation();
  {
    std::ofstream out(g_dir + "/FUZZ.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  menu_mode = 1;
  try {
    load_database("C:\\FUZZ.DAT");
  } catch (const ProgramEnded&) {
    // The program would have ended here, closing its files with it; close
    // the database so that the next input finds a free handle.
    for (int16_t handle = 5; handle < 20; ++handle) DosClose(handle);
  }
  free_list();
  return 0;
}
