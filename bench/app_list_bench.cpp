// Building the application list as the loader does: one record at a time
// through insert_app, from a file written in name order and from names in
// random order. Targets: file order grows linearly (16,384 against 32,767
// records at most 2.3 times), random order within 2.5 times file order.
// Each order is printed beside its floor, measured in the same run: the
// same records allocated and put in order by one stable sort over keys
// made once per name (the ordering step of the parse floor).

#include <benchmark/benchmark.h>

#include "bench/bench_database.h"
#include "bench/bench_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/app_list.h"

namespace {

std::vector<std::string> names_in_file_order(size_t n) {
  std::vector<std::string> names;
  names.reserve(n);
  char buf[40];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "Application %05zu", i);
    names.emplace_back(buf);
  }
  return names;
}

void build(benchmark::State& state, bool shuffled) {
  std::vector<std::string> names = names_in_file_order(static_cast<size_t>(state.range(0)));
  if (shuffled) std::shuffle(names.begin(), names.end(), std::mt19937(42));
  // The names lie one after another in arrival order, as they do in the
  // file the loader reads.
  std::vector<char> source;
  for (const auto& n : names) source.insert(source.end(), n.c_str(), n.c_str() + n.size() + 1);
  for (auto _ : state) {
    for (const char* n = source.data(); n < source.data() + source.size();
         n += std::strlen(n) + 1) {
      auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
      a->name = dup_text(n);
      insert_app(a);
    }
    benchmark::DoNotOptimize(app_list);
    state.PauseTiming();
    bench::FreeList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: the same allocations, then one stable sort of the records
// by keys made once per name, and the links.
void sort_floor(benchmark::State& state, bool shuffled) {
  std::vector<std::string> names = names_in_file_order(static_cast<size_t>(state.range(0)));
  if (shuffled) std::shuffle(names.begin(), names.end(), std::mt19937(42));
  struct Key {
    uint8_t folded[32];
    size_t length;
    app_record* record;
  };
  std::vector<Key> keys;
  for (auto _ : state) {
    keys.clear();
    for (const std::string& n : names) {
      auto* a = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
      a->name = static_cast<char*>(alloc_or_die(static_cast<uint16_t>(n.size() + 1), 1));
      std::memcpy(a->name, n.c_str(), n.size());
      Key k{};
      std::memset(k.folded, 0xFF, sizeof k.folded);
      k.length = n.size();
      for (size_t i = 0; i < n.size() && i < sizeof k.folded; ++i) {
        char c = n[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        k.folded[i] = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ 0x80);
      }
      k.record = a;
      keys.push_back(k);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
      const int c = std::memcmp(x.folded, y.folded, sizeof x.folded);
      return c != 0 ? c < 0 : x.length > y.length;
    });
    for (size_t i = 0; i < keys.size(); ++i) {
      keys[i].record->next_app = i + 1 < keys.size() ? keys[i + 1].record : nullptr;
    }
    app_list = keys[0].record;
    app_count = static_cast<int16_t>(keys.size());
    benchmark::DoNotOptimize(app_list);
    state.PauseTiming();
    bench::FreeList();
    state.ResumeTiming();
  }
}

void BM_BuildListFileOrder(benchmark::State& state) { build(state, false); }
void BM_BuildListRandomOrder(benchmark::State& state) { build(state, true); }
void BM_SortFloorFileOrder(benchmark::State& state) { sort_floor(state, false); }
void BM_SortFloorRandomOrder(benchmark::State& state) { sort_floor(state, true); }

BENCHMARK(BM_BuildListFileOrder)
    ->Arg(16384)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildListRandomOrder)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SortFloorFileOrder)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SortFloorRandomOrder)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double small = reporter.time("BM_BuildListFileOrder/16384");
  const double large = reporter.time("BM_BuildListFileOrder/32767");
  const double random = reporter.time("BM_BuildListRandomOrder/32767");
  const double floor_file = reporter.time("BM_SortFloorFileOrder/32767");
  const double floor_random = reporter.time("BM_SortFloorRandomOrder/32767");
  if (large > 0 && floor_file > 0) {
    std::printf("file order: %.3f ms against a sort floor of %.3f ms (%.2f)\n", large, floor_file,
                large / floor_file);
  }
  if (random > 0 && floor_random > 0) {
    std::printf("random order: %.3f ms against a sort floor of %.3f ms (%.2f)\n", random,
                floor_random, random / floor_random);
  }
  Targets targets;
  targets.AtMost("file order 32767/16384", small > 0 && large > 0 ? large / small : -1, 2.3);
  targets.AtMost("random/file order at 32767", large > 0 && random > 0 ? random / large : -1, 2.5);
  return targets.status();
}
