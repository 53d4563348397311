// What the text window kit costs the terminal: typing one character into a
// visible, uncovered window, and scrolling a 19-row pick list by one row.
//
// Each step is rendered by the workstation's terminal renderer over video
// memory, and the bytes it would send are counted. Video-memory cell writes
// are counted through the display status port: in the retrace-synchronised
// video mode every cell written waits for one retrace.
//
// Targets: one typed character changes one cell, writes one cell to video
// memory and at most 24 terminal bytes; one pick-list scroll step stays
// under 2048 terminal bytes. A step over its target ends the benchmark with
// an error.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/bios/video.h"
#include "platform/machine.h"
#include "platform/program_state.h"
#include "platform/terminal/renderer.h"
#include "platform/workstation.h"
#include "winkit/kit.h"

namespace {

std::unique_ptr<pc::Workstation> BootHeadless() {
  pc::BootConfig config;
  config.description_text = "[display]\ntype = \"colour\"\n";
  config.base_dir = ".";
  config.use_state = false;
  config.console.headless = true;
  auto station = pc::Workstation::Boot(config);
  pc::ResetProgramState();
  return station;
}

// Counts retrace waits: the port reads "in retrace" on every other read.
struct RetraceCounter {
  long reads = 0;
  void Install() {
    pc::CurrentMachine().SetPortReader(0x3DA, [this]() -> uint8_t {
      ++reads;
      return static_cast<uint8_t>(reads & 1);
    });
  }
};

class Terminal {
 public:
  // Bytes the renderer writes to bring the terminal up to date.
  size_t Render() {
    pc::ScreenFrame frame;
    frame.cells = pc::Mem().Raw(pc::PhysicalMake(0xB800, 0));
    frame.cursor = pc::ReadCursor(pc::Mem());
    out_.clear();
    renderer_.Render(frame, &out_);
    return out_.size();
  }

 private:
  pc::Renderer renderer_;
  std::string out_;
};

int ChangedCells(const pc::TextScreen& a, const pc::TextScreen& b) {
  int changed = 0;
  for (size_t i = 0; i < a.chars.size(); ++i) {
    if (a.chars[i] != b.chars[i] || a.attrs[i] != b.attrs[i]) ++changed;
  }
  return changed;
}

void BM_TypeOneCharacter(benchmark::State& state) {
  auto station = BootHeadless();
  ScreenInit(0);
  WinOpen(1, 1, 12, 50, "under", WIN_BORDER | WIN_SHOWN, 0, 0, 1, ' ');
  WinOpen(5, 10, 20, 70, "typing", WIN_BORDER | WIN_SHOWN | WIN_CURSOR, 0, 0, 2, ' ');
  Terminal terminal;
  terminal.Render();
  RetraceCounter retrace;
  retrace.Install();

  size_t bytes = 0;
  size_t worst_bytes = 0;
  long worst_writes = 0;
  int worst_changed = 0;
  long steps = 0;
  char text[2] = {'a', '\0'};
  for (auto _ : state) {
    const pc::TextScreen before = pc::ReadScreen();
    const long reads_before = retrace.reads;
    PutsHere(text);
    const size_t step_bytes = terminal.Render();
    const long writes = (retrace.reads - reads_before) / 2;
    state.PauseTiming();
    const int changed = ChangedCells(before, pc::ReadScreen());
    text[0] = static_cast<char>(text[0] == 'z' ? 'a' : text[0] + 1);
    state.ResumeTiming();
    bytes += step_bytes;
    worst_bytes = std::max(worst_bytes, step_bytes);
    worst_writes = std::max(worst_writes, writes);
    worst_changed = std::max(worst_changed, changed);
    ++steps;
  }
  state.counters["terminal_bytes_per_char"] =
      static_cast<double>(bytes) / static_cast<double>(std::max(steps, 1L));
  state.counters["worst_terminal_bytes"] = static_cast<double>(worst_bytes);
  state.counters["worst_video_cells_written"] = static_cast<double>(worst_writes);
  state.counters["worst_screen_cells_changed"] = worst_changed;
  if (worst_changed > 1 || worst_writes > 1 || worst_bytes > 24) {
    state.SkipWithError("typing a character changed, wrote or sent more than one cell");
  }
  WinCloseAll(1);
}
BENCHMARK(BM_TypeOneCharacter);

void BM_ScrollPickListOneRow(benchmark::State& state) {
  auto station = BootHeadless();
  ScreenInit(0);
  constexpr int kApps = 400;
  WinOpen(0, 1, 0, 78, nullptr, WIN_SHOWN, 0, 0, 2, ' ');
  const int16_t list = WinOpen(2, 12, 20, 55, " Choose an Application to run ",
                               WIN_BORDER | WIN_CURSOR, kApps + 4, 47, 2, ' ');
  // Names that differ from row to row in most of their cells.
  static const char* const kWords[] = {"Word",   "Processor",   "Atlas", "Encyclopedia",
                                       "Chart",  "Spreadsheet", "Mail",  "Dictionary",
                                       "Census", "Periodicals"};
  for (int i = 0; i < kApps; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "%s %s %d", kWords[(i * 7) % 10], kWords[(i * 3 + 1) % 10],
                  1990 + i % 9);
    PutsAt(i, 5, name, AttrDefault);
  }
  WinScroll(list, WIN_SCROLL_UP, kApps);
  WinShow(list);
  Terminal terminal;

  // The pick list's Down key at the bottom row of the window: the marker
  // moves one row and the view follows.
  int row = 18;
  const auto reset = [&] {
    PutsAt(row, 1, " ", AttrDefault);
    WinScroll(list, WIN_SCROLL_UP, kApps);
    row = 18;
    PutsAt(row, 1, "\x10", AttrDefault);
    WinSetCursor(list, row, 1);
    terminal.Render();
  };
  reset();

  size_t bytes = 0;
  size_t worst = 0;
  long steps = 0;
  for (auto _ : state) {
    PutsAt(row, 1, " ", AttrDefault);
    ++row;
    PutsAt(row, 1, "\x10", AttrDefault);
    WinSetCursor(list, row, 1);
    const size_t step = terminal.Render();
    bytes += step;
    worst = std::max(worst, step);
    ++steps;
    if (row == kApps - 1) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
  }
  state.counters["terminal_bytes_per_row"] =
      static_cast<double>(bytes) / static_cast<double>(std::max(steps, 1L));
  state.counters["worst_terminal_bytes"] = static_cast<double>(worst);
  if (worst >= 2048) state.SkipWithError("a one-row scroll sent 2 KB or more");
  WinCloseAll(1);
}
BENCHMARK(BM_ScrollPickListOneRow);

}  // namespace

BENCHMARK_MAIN();
