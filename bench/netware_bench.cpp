// FindFileServers on a network of 30 file servers (three pages of known
// servers) with 32 volumes each, of which the 8 connections of the shell
// can attach 8. Every server answers at once, so the search must finish
// without waiting: the relinquish counter reports idle polls (expected 0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "database/db_state.h"
#include "netware/servers.h"
#include "platform/netware/network.h"
#include "platform/program_state.h"
#include "platform/workstation.h"
#include "winkit/screen.h"

namespace {

// Builds the configuration text once per benchmark run: 30 server tables, each followed by its own
// 32 volume tables, 960 volumes in all.
std::string Description(const std::string& dir) {
  std::string t = "[drives]\nC = \"" + dir + "\"\n\n[netware]\nclock = \"stepped\"\n\n";
  for (int i = 0; i < 30; ++i) {
    // The last byte of the address is the loop index in hex, so SERVER1 ends in 00 and SERVER30 in
    // 1D, which keeps the addresses distinct.
    char address[32];
    std::snprintf(address, sizeof address, "00000001:0000000001%02X", i);
    t += "[[netware.server]]\nname = \"SERVER" + std::to_string(i + 1) + "\"\naddress = \"" +
         address + "\"\n";
    // Only SERVER1 starts attached; the other seven of the eight expected servers are left for the
    // search to attach.
    if (i == 0) t += "attached = true\n";
    for (int v = 0; v < 32; ++v) {
      t += "[[netware.server.volume]]\nnumber = " + std::to_string(v) + "\nname = \"VOL" +
           std::to_string(v) + "\"\n";
    }
  }
  return t;
}

void BM_FindFileServers(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  const std::string description = Description(dir);
  menu_mode = 1;
  uint32_t idle = 0;
  uint32_t ticks = 0;
  uint16_t servers = 0;
  uint16_t volumes = 0;
  for (auto _ : state) {
    // Each pass boots a new workstation with the timer stopped, so no pass starts with the
    // previous one's attachments and only FindFileServers is timed.
    state.PauseTiming();
    pc::BootConfig config;
    config.description_text = description;
    config.base_dir = dir;
    config.use_state = false;
    config.console.headless = true;
    std::unique_ptr<pc::Workstation> ws = pc::Workstation::Boot(config);
    pc::ResetProgramState();
    ScreenInit(0);
    pc::netware::Network& net = *pc::netware::Network::Of(ws->machine());
    // Taken after boot, so that ticks spent booting stay out of the clock_ticks counter.
    const uint32_t t0 = net.Ticks();
    state.ResumeTiming();

    const int16_t found = FindFileServers(&volumes, &servers);
    benchmark::DoNotOptimize(found);

    state.PauseTiming();
    // Eight servers of 32 volumes make 256. A mismatch ends the benchmark after this pass, whose
    // teardown below still runs.
    if (found != 1 || servers != 8 || volumes != 8 * 32)
      state.SkipWithError("the search did not find 8 servers with 32 volumes");
    // Both figures are read before ws.reset() destroys the workstation that net was obtained from.
    idle += net.relinquish_count();
    ticks += net.Ticks() - t0;
    pc::ResetProgramState();
    ws.reset();
    state.ResumeTiming();
  }
  // These two show the last pass's values, while the two below are totals divided by the number of
  // iterations.
  state.counters["servers"] = servers;
  state.counters["volumes"] = volumes;
  state.counters["idle_relinquishes"] =
      benchmark::Counter(idle, benchmark::Counter::kAvgIterations);
  state.counters["clock_ticks"] = benchmark::Counter(ticks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindFileServers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
