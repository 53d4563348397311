// What one keystroke costs the text editor on a full 1000-byte buffer: a
// character typed in the middle of a paragraph whose lines are all full
// (so the paragraph is re-wrapped before the character goes in), then
// Backspace, with the window brought up to date after each key.
//
// Target: well under a millisecond per key. A run over 1 ms per key ends
// the benchmark with an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/program_state.h"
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

// One paragraph of 12-letter words (six to a 77-column line) and a short
// last line: 997 of the 998 characters the buffer holds.
std::string FullText() {
  std::string text;
  for (int i = 0; text.size() + 13 <= 980; ++i) {
    if (!text.empty()) text += ' ';
    text += std::string(12, static_cast<char>('a' + i % 26));
  }
  text += '\n';
  text += std::string(997 - text.size(), 'z');
  return text;
}

void BM_KeystrokeInAFullBuffer(benchmark::State& state) {
  auto station = BootHeadless();
  ScreenInit(0);
  WinOpen(15, 0, 22, 79, " APPLICATION LOAD SCRIPT: ", 0x10AE, 0, 0, 2, ' ');
  WinDefaultFlags = 4236;
  EditRecord* ed = EditOpen(16, 1, 21, 78, 1000);
  WinDefaultFlags = 14;
  ed->keys[EDIT_KEY_EXIT] = KEY_F4;
  EditSetText(ed, FullText().c_str(), 997);
  KeyPush(KEY_F4);
  EditRun(ed);  // the first run re-wraps the whole text
  ed->insert_mode = 1;
  const int middle = 500;
  // The line holding the cursor must be full, so that typing re-wraps.
  int first = middle;
  while (first > 0 && ed->text[first - 1] != EDIT_SOFT_END) --first;
  int last = middle;
  while (last < ed->length && ed->text[last] != EDIT_SOFT_END) ++last;
  if (last - first != 77) state.SkipWithError("the middle line is not full");

  long keys = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ed->cursor_offset = static_cast<int16_t>(middle);
    KeyPush('x');
    KeyPush(KEY_BACKSPACE);
    KeyPush(KEY_F4);
    EditRun(ed);
    keys += 2;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(keys);
  if (ed->length != 997) state.SkipWithError("the text changed");
  if (keys > 0 && seconds / static_cast<double>(keys) > 1e-3) {
    state.SkipWithError("a keystroke took more than a millisecond");
  }
  EditClose(ed);
  pc::ResetProgramState();
  station->Shutdown();
}
BENCHMARK(BM_KeystrokeInAFullBuffer);

}  // namespace

BENCHMARK_MAIN();
