// The pick list of appmenu with 30,000 applications, each with a note of
// its own: the terminal bytes and the time of each key, rendered by the
// workstation's terminal renderer after every key exactly as a terminal
// would receive it.
//
// Measured: every Down inside a page from the first one on (the marker
// moves one row and the note changes), Downs that scroll the view one row,
// Downs near the end of the list, and End.
// Targets: every Down inside a page at most 42 bytes, the first included;
// a Down near the end and End each at most 2 times a Down at the top, and
// End at most 2 times a Page Down at the top (both draw a new page).
// Beside the bytes of a Down the cells it changed are printed: the two
// marker cells and the note characters that changed.
//
// The bytes are those the workstation sends to a terminal of type
// xterm-256color in a UTF-8 locale: the renderer with the capabilities it
// chooses from that terminfo entry, as on the xterm-like terminal the
// targets were first measured on. The same frames rendered for the plain
// ECMA-48 terminal of the renderer's defaults are printed beside them (no
// target).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "bench/bench_targets.h"
#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "platform/bios/video.h"
#include "platform/machine.h"
#include "platform/program_state.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/workstation.h"
#include "winkit/kit.h"
#include "workstn/utils/manager/appmenu_colours.h"

namespace {

constexpr int kApplications = 30000;

struct Step {
  int16_t key;
  const char* group;  // what the step measures, or null
};

struct Measured {
  std::string group;
  size_t bytes;        // to the xterm-256color terminal
  size_t plain_bytes;  // to the renderer's plain ECMA-48 terminal
  double us;
  int changed_note_cells;
};

constexpr const char* kTerminal = "xterm-256color";

std::vector<Step> g_plan;
size_t g_read = 0;  // keys of the plan read so far
std::vector<Measured> g_measured;
std::unique_ptr<pc::Renderer> g_renderer;
pc::Renderer g_plain_renderer;
std::string g_out;
std::vector<uint8_t> g_before(4000);
std::chrono::steady_clock::time_point g_key_start;

const uint8_t* Cells() { return pc::Mem().Raw(pc::PhysicalMake(0xB800, 0)); }

// The bytes of the frame now in video memory: to the terminal, and to the
// plain one in *plain.
size_t Render(size_t* plain = nullptr) {
  pc::ScreenFrame frame;
  frame.cells = Cells();
  frame.cursor = pc::ReadCursor(pc::Mem());
  g_out.clear();
  g_plain_renderer.Render(frame, &g_out);
  if (plain != nullptr) *plain = g_out.size();
  g_out.clear();
  g_renderer->Render(frame, &g_out);
  return g_out.size();
}

// The note line's characters that differ from the screen before the key.
int ChangedNoteCharacters() {
  int n = 0;
  const uint8_t* now = Cells();
  for (int col = 8; col <= 61; ++col) {
    const size_t i = static_cast<size_t>((22 * 80 + col) * 2);
    if (now[i] != g_before[i] || now[i + 1] != g_before[i + 1]) ++n;
  }
  return n;
}

// Called by KeyGet with every key: the screen now shows what the previous
// key did. Renders it, notes the figures of that key and queues the next.
int16_t OnKey(int16_t key) {
  const auto now = std::chrono::steady_clock::now();
  if (g_read > 0) {
    const Step& done = g_plan[g_read - 1];
    const double us = std::chrono::duration<double, std::micro>(now - g_key_start).count();
    const int changed = ChangedNoteCharacters();
    size_t plain = 0;
    const size_t bytes = Render(&plain);
    if (done.group != nullptr) g_measured.push_back({done.group, bytes, plain, us, changed});
  } else {
    Render();  // the pick list as it starts, note line included
  }
  std::copy(Cells(), Cells() + 4000, g_before.begin());
  ++g_read;
  if (g_read < g_plan.size()) KeyPush(g_plan[g_read].key);
  g_key_start = std::chrono::steady_clock::now();
  return key;
}

void Add(int16_t key, int times, const char* group) {
  for (int i = 0; i < times; ++i) g_plan.push_back({key, group});
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const pc::TerminalCaps caps = pc::ChooseTerminalCaps(kTerminal, "UTF-8", false);
  if (!caps.usable) {
    std::printf("no usable terminfo entry for %s: its bytes cannot be measured\n", kTerminal);
    return 1;
  }
  g_renderer = std::make_unique<pc::Renderer>(caps);
  pc::BootConfig config;
  config.description_text = "[display]\ntype = \"colour\"\n";
  config.base_dir = ".";
  config.use_state = false;
  config.console.headless = true;
  auto station = pc::Workstation::Boot(config);
  pc::ResetProgramState();
  ScreenInit(0);
  appmenu::write_colour_schemes();
  for (int i = 0; i < kApplications; ++i) {
    // Notes as a program other than appadmin may store them: not padded.
    const std::string note = "Note of application " + std::to_string(i);
    insert_app(
        bench::MakeApplication(i, bench::NameOf(bench::Order::kName, i).c_str(), note.c_str()));
  }
  menu_mode = 1;
  WinOpen(0, 1, 0, 78, nullptr, 4, 0, 0, 2, ' ');
  WinOpen(24, 1, 24, 78, nullptr, 4, 1, 80, 2, ' ');
  const int16_t pick =
      WinOpen(2, 12, 20, 55, " Choose an Application to run ", 10, app_count + 4, 47, 2, ' ');
  WinHide(pick);
  fill_application_rows();
  WinShow(pick);

  // The first page, then Downs that scroll, then the end of the list.
  Add(KEY_DOWN, 16, "down in the first page");
  Add(KEY_DOWN, 20, "down scrolling the view");
  for (int i = 0; i < 10; ++i) {
    Add(KEY_HOME, 1, nullptr);
    Add(KEY_DOWN, 10, "down at the top");
    Add(KEY_END, 1, "end");
    Add(KEY_UP, 10, nullptr);
    Add(KEY_DOWN, 10, "down near the end");
    Add(KEY_HOME, 1, nullptr);
    Add(KEY_PGDN, 1, "page down at the top");
  }
  Add(KEY_ENTER, 1, nullptr);
  KeySetFilter(OnKey);
  KeyPush(g_plan[0].key);
  Render();
  pick_application(pick, 0, 0);
  KeySetFilter(nullptr);

  std::printf("pick list of %d applications, %zu keys measured\n", kApplications,
              g_measured.size());
  Targets targets;
  auto times = [](const char* group) {
    std::vector<double> v;
    for (const Measured& m : g_measured) {
      if (m.group == group) v.push_back(m.us);
    }
    return v;
  };
  size_t worst = 0, plain_worst = 0;
  int worst_floor = 0;
  size_t first = 0, plain_first = 0;
  int first_floor = 0;
  std::vector<double> down_bytes;
  for (const Measured& m : g_measured) {
    if (m.group != "down in the first page" && m.group != "down at the top" &&
        m.group != "down near the end") {
      continue;
    }
    down_bytes.push_back(static_cast<double>(m.bytes));
    if (first == 0) {
      first = m.bytes;
      plain_first = m.plain_bytes;
      first_floor = 2 + m.changed_note_cells;
    }
    if (m.bytes > worst) {
      worst = m.bytes;
      worst_floor = 2 + m.changed_note_cells;
    }
    plain_worst = std::max(plain_worst, m.plain_bytes);
  }
  size_t scroll_worst = 0, plain_scroll_worst = 0;
  for (const Measured& m : g_measured) {
    if (m.group != "down scrolling the view") continue;
    scroll_worst = std::max(scroll_worst, m.bytes);
    plain_scroll_worst = std::max(plain_scroll_worst, m.plain_bytes);
  }
  std::printf("  bytes to an %s terminal; to the plain ECMA-48 one in brackets\n", kTerminal);
  std::printf("  first Down: %zu bytes [%zu] (%d cells changed)\n", first, plain_first,
              first_floor);
  std::printf("  worst Down inside a page: %zu bytes [%zu] (%d cells changed)\n", worst,
              plain_worst, worst_floor);
  std::printf("  median Down inside a page (no target): %.0f bytes\n", Median(down_bytes));
  std::printf("  worst Down scrolling the view (no target): %zu bytes [%zu]\n", scroll_worst,
              plain_scroll_worst);
  targets.AtMost("first Down (bytes)", static_cast<double>(first), 42);
  targets.AtMost("every Down inside a page (bytes)", static_cast<double>(worst), 42);
  const double top = Median(times("down at the top"));
  const double near_end = Median(times("down near the end"));
  const double end = Median(times("end"));
  std::printf("  Down at the top: %.1f us, Down near the end: %.1f us, End: %.1f us (medians)\n",
              top, near_end, end);
  // The rows of a long list are made when they are first reached: the
  // first End makes the last page's rows.
  std::printf("  the first End, which makes the rows of its page (no target): %.1f us\n",
              times("end").front());
  targets.RatioAtMost("Down near the end (us)", near_end, top, 2);
  targets.RatioAtMost("End (us)", end, top, 2);
  // End and Page Down both bring a new page into the window: the same
  // work at the end of the list as at its top.
  const double page_down = Median(times("page down at the top"));
  targets.RatioAtMost("End against a Page Down at the top (us)", end, page_down, 2);
  WinCloseAll(1);
  bench::FreeList();
  station.reset();
  return targets.status();
}
