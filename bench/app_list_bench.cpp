// Building the application list as the loader does: one record at a time
// through insert_app, from a file written in name order and from names in
// random order. Targets: file order grows linearly (16,384 against 32,767
// records at most 2.3 times), random order within 3 times file order.

#include <benchmark/benchmark.h>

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

void free_list() {
  while (app_list != nullptr) {
    app_record* next = app_list->next_app;
    free_app(app_list);
    app_list = next;
  }
  app_count = 0;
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
    free_list();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildListFileOrder(benchmark::State& state) { build(state, false); }
void BM_BuildListRandomOrder(benchmark::State& state) { build(state, true); }

BENCHMARK(BM_BuildListFileOrder)->Arg(16384)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildListRandomOrder)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double small = reporter.time("BM_BuildListFileOrder/16384");
  const double large = reporter.time("BM_BuildListFileOrder/32767");
  const double random = reporter.time("BM_BuildListRandomOrder/32767");
  if (small > 0 && large > 0 && random > 0) {
    const double growth = large / small;
    const double spread = random / large;
    std::printf("file order 32767/16384: %.2f (target at most 2.3) %s\n", growth,
                growth <= 2.3 ? "met" : "MISSED");
    std::printf("random/file order at 32767: %.2f (target at most 3) %s\n", spread,
                spread <= 3.0 ? "met" : "MISSED");
    return growth <= 2.3 && spread <= 3.0 ? 0 : 1;
  }
  return 0;
}
