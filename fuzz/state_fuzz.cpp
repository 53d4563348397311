// Feeds arbitrary text to the workstation as its state file, on a
// workstation with the Tavix driver, MSCDEX and a NetWare network. A state
// is refused with a message or loaded; a loaded one is saved, and what was
// saved must load again and save as the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/workstation.h"

namespace {

constexpr char kDescription[] = R"(
[interpreter]
environment = ['COMSPEC=C:\COMMAND.COM', 'PATH=C:\', 'TAVIXSERVERS=2']

[tavix]
units = 3

[[tavix.server]]
name = "TAVIX1"
drives = [ { volume = "ENCYC_94", id = 0x00E94A }, {} ]

[[tavix.server]]
name = "TAVIX2"
drives = [ { volume = "ATLAS", id = 0x1A2B3C } ]

[mscdex]
tavix_drives = ["F", "G", "H"]

[netware]
local_drives = 8
default = "FS_MAIN"

[[netware.server]]
name = "FS_MAIN"
address = "00000001:000000000010"
attached = true

[[netware.server.volume]]
number = 0
name = "SYS"
host = "nw/sys"

[[netware.server]]
name = "FS_DOCS"
address = "00000002:000000000020"

[[netware.server.volume]]
number = 2
name = "DATA"
host = "nw/data"
)";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

pc::BootConfig Config(const std::string& state_path) {
  const std::string& dir = fuzz::ScratchDirectory();
  pc::BootConfig config;
  config.description_text = std::string("[drives]\nC = \"c\"\n") + kDescription;
  config.base_dir = dir;
  config.state_path = state_path;
  config.console.headless = true;
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string& dir = fuzz::ScratchDirectory();
  const std::string state = dir + "/ws.state.toml";
  // The workstation itself must boot (without a state), or every input
  // would only ever be refused.
  static const bool made = [&dir, &state] {
    for (const char* sub : {"c", "nw/sys", "nw/data"})
      std::filesystem::create_directories(dir + "/" + sub);
    std::filesystem::remove(state);
    std::string error;
    if (!pc::Workstation::TryBoot(Config(state), error)) {
      std::fprintf(stderr, "state_fuzz: the workstation does not boot: %s\n", error.c_str());
      std::abort();
    }
    return true;
  }();
  (void)made;
  {
    std::ofstream out(state, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string error;
  std::unique_ptr<pc::Workstation> ws = pc::Workstation::TryBoot(Config(state), error);
  if (!ws) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  ws->Shutdown();
  ws.reset();
  const std::string saved = ReadAll(state);
  ws = pc::Workstation::TryBoot(Config(state), error);
  if (!ws) __builtin_trap();  // a state the workstation wrote must load again
  ws->Shutdown();
  ws.reset();
  if (ReadAll(state) != saved) __builtin_trap();
  return 0;
}
