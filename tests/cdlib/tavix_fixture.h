// A workstation with the Tavix driver and a small network, for the tests
// of the disc network client library.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/program_state.h"
#include "platform/tavix/tavix.h"
#include "tests/support/test_workstation.h"
#include "workstn/cdlib/clnk_lib.h"

namespace cdlib_test {

// Server 0 has four drives: a disc, an empty drive, a disc named in lower
// case and an unreadable one; server 1 has two discs, the first named as
// server 0's third but in upper case.
inline constexpr char kNetwork[] = R"(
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

// A unit entry as the library leaves it in the driver's unit table.
struct UnitBytes {
  uint16_t server;
  uint16_t drive;
  uint32_t id;
  std::string name;
  uint16_t assigned;
};

class TavixFixture : public ::testing::Test {
 protected:
  void SetUp() override { ClearVariables(); }
  void TearDown() override {
    pc::ResetProgramState();
    ws_.reset();
    ClearVariables();
  }

  // The variables that would reach the library from the host's shell.
  static void ClearVariables() {
    for (const char* name : {"TAVIXDVR", "TAVIXDVR ", "TAVIXSERVERS", "TAVIXSERVERS "})
      ::unsetenv(name);
  }

  void Boot(const std::string& toml = kNetwork) {
    pc::tavix::RegisterSections();
    pc::ResetProgramState();
    ws_.reset();
    ws_ = std::make_unique<testing_ws::TestWorkstation>(toml);
  }

  pc::tavix::Driver& driver() { return *pc::tavix::DriverOf(ws_->workstation().machine()); }
  pc::Memory& mem() { return pc::Mem(); }

  // The server search of both programs: a call, a table of VolumeCount
  // entries, the same call again. The results of the two calls.
  std::pair<uint16_t, uint16_t> Search() {
    const uint16_t first = ClinkRun(0, nullptr, 0, 1);
    if (first != 0 || ServerCount == 0 || VolumeCount == 0) return {first, 0xFFFF};
    table_.assign(VolumeCount, ClinkVolume{});
    VolumeTable = table_.data();
    return {first, ClinkRun(0, nullptr, 0, 1)};
  }

  // A mount call with the given parameters (argv[0] is the program).
  uint16_t Mount(const std::vector<std::string>& params, uint8_t mount_flag = 1) {
    std::vector<const char*> argv = {"APPMENU"};
    for (const std::string& p : params) argv.push_back(p.c_str());
    return ClinkRun(static_cast<int16_t>(argv.size()), argv.data(), mount_flag, 1);
  }

  UnitBytes Unit(uint16_t u) {
    const uint32_t a = pc::RealToPhysical(driver().unit_table()) + u * 61u;
    return {mem().Read16(a), mem().Read16(a + 2), mem().Read32(a + 4), mem().ReadString(a + 8, 33),
            mem().Read16(a + 51)};
  }
  void SetUnit(uint16_t u, const UnitBytes& b) {
    const uint32_t a = pc::RealToPhysical(driver().unit_table()) + u * 61u;
    mem().Write16(a, b.server);
    mem().Write16(a + 2, b.drive);
    mem().Write32(a + 4, b.id);
    mem().Fill(a + 8, 0, 33);
    mem().WriteString(a + 8, b.name);
    mem().Write16(a + 51, b.assigned);
  }
  uint32_t ServerEntry(uint16_t s) { return pc::RealToPhysical(driver().server_table()) + s * 21u; }

  std::unique_ptr<testing_ws::TestWorkstation> ws_;
  std::vector<ClinkVolume> table_;
};

inline std::string Describe(const UnitBytes& u) {
  return "server " + std::to_string(u.server) + " drive " + std::to_string(u.drive) + " id " +
         std::to_string(u.id) + " name \"" + u.name + "\" word " + std::to_string(u.assigned);
}

}  // namespace cdlib_test
