// Feeds arbitrary parameter lists to the CLINK mount command language on a
// workstation with the Tavix driver and two servers: the input is cut into
// parameters at newlines and given to a server search (the options pass)
// and then to a mount call. The result is 0 or one of the library's codes
// with its message, and the message always fits its buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/tavix/tavix.h"
#include "workstn/cdlib/clnk_lib.h"

namespace {

constexpr char kNetwork[] = R"(
[tavix]
units = 4
configured_servers = 2

[[tavix.server]]
name = "CDSERV1"
drives = [ { volume = "ENCYCLO", id = 0x1234 }, {}, { volume = "disc1", id = 0x5678 },
           { volume = "BROKEN", id = 0x99, unreadable = true } ]

[[tavix.server]]
name = "CDSERV2"
drives = [ { volume = "DISC1", id = 0xABCDEF }, { volume = "ATLAS", id = 0x42 } ]
)";

bool IsResult(uint16_t r) {
  return r == 0 || (r >= CLINK_INIT_FAILURE && r <= CLINK_INVALID_DRIVE && r != 0x8002);
}

void Check(uint16_t result) {
  if (!IsResult(result)) __builtin_trap();
  if (::strnlen(ClinkErrorText, CLINK_ERROR_TEXT_SIZE) == CLINK_ERROR_TEXT_SIZE) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static std::unique_ptr<pc::Workstation> ws = [] {
    pc::tavix::RegisterSections();
    return fuzz::BootWorkstation(kNetwork);
  }();
  // The parameters start at argv[1]; the first word stands for the name.
  fuzz::Words words(fuzz::AsText(data, size), 32);
  std::vector<ClinkVolume> table;
  fuzz::RunProgramCode([&] {
    ClinkStartRun();
    Check(ClinkRun(static_cast<int16_t>(words.count()), words.argv(), 0, 1));
    if (ServerCount == 0 || VolumeCount == 0) return;
    table.assign(VolumeCount, ClinkVolume{});
    VolumeTable = table.data();
    Check(ClinkRun(static_cast<int16_t>(words.count()), words.argv(), 1, 1));
  });
  VolumeTable = nullptr;
  return 0;
}
