// Terminal bytes and time of the renderer's frames: a full 80 x 25
// repaint, one changed cell, a highlight bar of 40 cells moved one row,
// and a frame in which nothing changed. The byte counts are the
// benchmarks' "bytes" counters; the targets are at most 12 KB for a full
// repaint, 24 bytes for one cell and 0 for nothing changed.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/terminal/renderer.h"

namespace {

using Cells = std::array<uint8_t, 4000>;

void Put(Cells& c, int row, int col, uint8_t ch, uint8_t attr) {
  c[static_cast<size_t>((row * 80 + col) * 2)] = ch;
  c[static_cast<size_t>((row * 80 + col) * 2 + 1)] = attr;
}

void Text(Cells& c, int row, int col, const char* s, uint8_t attr) {
  for (; *s != 0 && col < 80; ++s, ++col) Put(c, row, col, static_cast<uint8_t>(*s), attr);
}

void Box(Cells& c, int top, int left, int bottom, int right, bool dbl, uint8_t border,
         uint8_t inside) {
  const uint8_t h = dbl ? 0xCD : 0xC4, v = dbl ? 0xBA : 0xB3;
  for (int r = top; r <= bottom; ++r) {
    for (int col = left; col <= right; ++col) {
      uint8_t ch = ' ';
      uint8_t a = inside;
      if (r == top || r == bottom) ch = h, a = border;
      if (col == left || col == right) ch = v, a = border;
      if (r == top && col == left) ch = dbl ? 0xC9 : 0xDA;
      if (r == top && col == right) ch = dbl ? 0xBB : 0xBF;
      if (r == bottom && col == left) ch = dbl ? 0xC8 : 0xC0;
      if (r == bottom && col == right) ch = dbl ? 0xBC : 0xD9;
      Put(c, r, col, ch, a);
    }
  }
}

// A screen as the programs draw them: a shaded background, a framed pick
// list with a title and rows of names, a second window over it with notes,
// and the status line.
Cells MenuScreen() {
  Cells c{};
  for (int r = 0; r < 25; ++r) {
    for (int col = 0; col < 80; ++col) Put(c, r, col, 0xB1, 0x17);
  }
  Box(c, 1, 4, 21, 50, true, 0x1F, 0x1E);
  Text(c, 1, 19, " Application Menu ", 0x70);
  for (int r = 2; r < 21; ++r) {
    const std::string line = "  Application number " + std::to_string(r * 7) + " on CD volume";
    Text(c, r, 6, line.c_str(), 0x1E);
  }
  Box(c, 12, 38, 19, 76, false, 0x70, 0x74);
  Text(c, 13, 40, "Note: needs the reference disc", 0x74);
  Text(c, 14, 40, "in any Tavix server drive.", 0x74);
  for (int col = 0; col < 80; ++col) Put(c, 24, col, ' ', 0x70);
  Text(c, 24, 1, "Enter starts the application   Esc ends   F2 moves the window", 0x70);
  return c;
}

const pc::CursorState kParked{25, 81, false};

void BM_FullRepaint(benchmark::State& state) {
  const Cells screen = MenuScreen();
  pc::Renderer renderer;
  std::string out;
  for (auto _ : state) {
    renderer.Invalidate();
    out.clear();
    renderer.Render({screen.data(), kParked, false}, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FullRepaint);

// One cell changes character and colour; with the cursor parked, and with
// it shown elsewhere (the renderer must put it back afterwards).
void BM_OneChangedCell(benchmark::State& state) {
  const bool cursor_shown = state.range(0) != 0;
  const pc::CursorState cursor = cursor_shown ? pc::CursorState{20, 30, true} : kParked;
  Cells a = MenuScreen(), b = a;
  Put(b, 10, 40, 'X', 0x4E);
  pc::Renderer renderer;
  std::string out;
  renderer.Render({a.data(), cursor, false}, &out);
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    renderer.Render({flip ? a.data() : b.data(), cursor, false}, &out);
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_OneChangedCell)->Arg(0)->Arg(1);

// A 40-cell highlight bar moves down one row of the pick list.
void BM_MovedHighlightBar(benchmark::State& state) {
  Cells base = MenuScreen();
  auto with_bar = [&](int row) {
    Cells c = base;
    for (int col = 6; col < 46; ++col) c[static_cast<size_t>((row * 80 + col) * 2 + 1)] = 0x70;
    return c;
  };
  const Cells a = with_bar(5), b = with_bar(6);
  pc::Renderer renderer;
  std::string out;
  renderer.Render({a.data(), kParked, false}, &out);
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    renderer.Render({flip ? a.data() : b.data(), kParked, false}, &out);
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_MovedHighlightBar);

void BM_NothingChanged(benchmark::State& state) {
  const Cells screen = MenuScreen();
  pc::Renderer renderer;
  std::string out;
  renderer.Render({screen.data(), {20, 30, true}, false}, &out);
  for (auto _ : state) {
    out.clear();
    renderer.Render({screen.data(), {20, 30, true}, false}, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_NothingChanged);

}  // namespace

BENCHMARK_MAIN();
