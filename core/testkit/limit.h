// The arithmetic limit of this machine for the benchmarks: the rate of a
// multiply-add loop in double with eight independent sums over data that
// stay in the first-level cache, compiled with the project's own flags (no
// contraction, no fast-math), as the solvers' loops are.  A benchmark states
// the operations of one pass (each multiplication, addition and division
// counts one; conversions between 32 and 64 bits count nothing; each
// benchmark writes its formula next to it), and reports
//   ops        its operations per pass,
//   limit_us   ops / rate: the time of one pass at the limit,
//   ratio      the time it takes per pass divided by limit_us.
// Header only: the benchmarks link nothing beyond their subsystem.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace vorn::testkit {

// Operations per second of the multiply-add loop: the best of several
// trials, so that a moment of load on a shared machine does not lower it.
inline double arithmetic_rate() {
  static const double rate = [] {
    constexpr int kN = 512;  // 2 x 4 KB: in the first-level cache
    std::vector<double> a(kN), b(kN);
    for (int i = 0; i < kN; ++i) {
      a[i] = 1.0 + 1.0e-9 * i;
      b[i] = 1.0 - 1.0e-9 * i;
    }
    double best = 0.0;
    for (int trial = 0; trial < 25; ++trial) {
      double s[8] = {};
      constexpr int kRepeats = 4000;
      const auto t0 = std::chrono::steady_clock::now();
      for (int r = 0; r < kRepeats; ++r) {
        benchmark::DoNotOptimize(a.data());
        for (int i = 0; i < kN; i += 8) {
          s[0] += a[i] * b[i];
          s[1] += a[i + 1] * b[i + 1];
          s[2] += a[i + 2] * b[i + 2];
          s[3] += a[i + 3] * b[i + 3];
          s[4] += a[i + 4] * b[i + 4];
          s[5] += a[i + 5] * b[i + 5];
          s[6] += a[i + 6] * b[i + 6];
          s[7] += a[i + 7] * b[i + 7];
        }
      }
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      benchmark::DoNotOptimize(s);
      best = std::max(best, 2.0 * kN * kRepeats / t);
    }
    return best;
  }();
  return rate;
}

// The counters of a benchmark whose passes took `seconds` in all for
// `passes` passes of `ops` operations each; prefix names the item when a
// benchmark reports several.
inline void report_limit(benchmark::State& state, double ops, double seconds, double passes,
                         const std::string& prefix = "") {
  const double rate = arithmetic_rate();
  const double limit = ops / rate;
  const double per_pass = passes > 0 ? seconds / passes : 0.0;
  state.counters[prefix + "ops"] = ops;
  state.counters[prefix + "us"] = per_pass * 1.0e6;
  state.counters[prefix + "limit_us"] = limit * 1.0e6;
  state.counters[prefix + "ratio"] = limit > 0 ? per_pass / limit : 0.0;
  state.counters["Gops_s"] = rate * 1.0e-9;
}

}  // namespace vorn::testkit
