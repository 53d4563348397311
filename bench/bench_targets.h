// What every benchmark program here shares: a console reporter that keeps
// each benchmark's time, so that the program can check its targets after
// the run, and the line that prints one target as met or missed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median of the repetitions stands for the
    // benchmark; without, its one run.
    // A run is found by its full name ("BM_Loop/iterations:3") and by its
    // function and arguments alone ("BM_Load/2").
    for (const auto& r : runs) {
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times_[name] = r.GetAdjustedRealTime();
        times_[r.run_name.str()] = r.GetAdjustedRealTime();
        medians_[name] = true;
      } else if (r.run_type == Run::RT_Iteration && !r.error_occurred && !medians_[name]) {
        times_[name] = r.GetAdjustedRealTime();
        times_[r.benchmark_name()] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The adjusted real time of a benchmark that ran, else 0.
  double time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

// The targets of one program. Each check prints one line, "what: value
// (target at most limit) met" or "... MISSED"; a figure that could not be
// measured (given as a negative value) prints "not measured" and counts as
// missed.
class Targets {
 public:
  void AtMost(const std::string& what, double value, double limit) {
    if (!(value >= 0)) {
      std::printf("%s: not measured (target at most %g) MISSED\n", what.c_str(), limit);
      missed_ = true;
      return;
    }
    const bool met = value <= limit;
    std::printf("%s: %.2f (target at most %g) %s\n", what.c_str(), value, limit,
                met ? "met" : "MISSED");
    if (!met) missed_ = true;
  }
  // value / floor at most limit; both figures are printed.
  void RatioAtMost(const std::string& what, double value, double floor, double limit) {
    if (value > 0 && floor > 0)
      std::printf("  %s: %.3f against a floor of %.3f\n", what.c_str(), value, floor);
    AtMost(what + " / floor", value > 0 && floor > 0 ? value / floor : -1, limit);
  }
  // 0 when every target was met, 1 otherwise.
  int status() const { return missed_ ? 1 : 0; }

 private:
  bool missed_ = false;
};

// The median of a handful of timed runs of f, in milliseconds.
template <typename F>
double MedianMs(int runs, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}
