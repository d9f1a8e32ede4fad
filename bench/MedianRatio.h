// A console reporter that keeps every repetition's time per benchmark (in seconds, whatever
// unit each benchmark reports in) and, after the runs, prints the ratio of two benchmarks'
// medians. With --benchmark_report_aggregates_only the repetitions are not reported, and the
// library's own median aggregate is taken instead.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vexo::bench {

class MedianRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured only on a terminal: piped into a log, the table and the ratio lines after it stay
  // plain text.
  MedianRatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred) continue;
      const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Iteration) times_[r.run_name.function_name].push_back(seconds);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians_[r.run_name.function_name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median time in seconds of the named benchmark's repetitions; 0 when it did not run.
  double Median(const std::string &name) const {
    auto it = times_.find(name);
    if (it == times_.end() || it->second.empty()) {
      auto m = medians_.find(name);
      return m == medians_.end() ? 0 : m->second;
    }
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  // Prints "label: ratio" of the two medians (numerator over denominator) when both ran.
  void PrintRatio(const char *label, const std::string &numerator, const std::string &denominator) const {
    double top = Median(numerator), bottom = Median(denominator);
    if (top > 0 && bottom > 0) std::printf("%s: %.2f\n", label, top / bottom);
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

// Repetitions each benchmark of these programs runs by default, for the medians.
constexpr int kRepetitions = 9;

// The body of a bench program's main: runs the benchmarks, then prints the ratio.
inline int RunAndPrintRatio(int argc, char **argv, const char *label, const std::string &numerator,
                            const std::string &denominator) {
  benchmark::Initialize(&argc, argv);
  MedianRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio(label, numerator, denominator);
  benchmark::Shutdown();
  return 0;
}

}  // namespace vexo::bench
