// The VORN-II iteration on the full tables: 640 groups and 30 reactions.
// One benchmark iteration is one pass of the unfolding (the correction of
// every group, the calculated activities and CHI), so the time reported is
// the time per pass.  Its operations per pass (a multiplication, an
// addition, a division, an exponential or a logarithm each count one; the
// conversions between 32 and 64 bits count nothing):
//   correction   6 NA NG + 3 NG + NA   (G = S*PHI/C, W*G, W*G*L, two sums)
//   activities   2 NA NG
//   CHI          4 NA
// so 8 NA NG + 3 NG + 5 NA, reported with the ratio of the time per pass to
// the time of those operations at the rate of core/testkit/limit.h.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/testkit/limit.h"
#include "spectra/zunt.h"
#include "unfold/pruvek.h"

namespace {

using vorn::unfold::PruvekData;

// Thirty reactions of different shapes on the 640-group structure, with
// activities that no single spectrum reproduces exactly, so that every pass
// has work to do.
PruvekData full_case() {
  PruvekData d;
  d.ng = vorn::unfold::kMaxGroups;
  d.na = vorn::unfold::kMaxActivities;
  float el[641];
  vorn::spectra::ZUNT(el);
  for (int k = 0; k <= d.ng; ++k) d.e[k] = el[k];
  vorn::unfold::start_spectrum(d, 0.0f, 0.0f);
  for (int i = 0; i < d.na; ++i) {
    const double centre = std::log(1.0e-9) + (std::log(20.0) - std::log(1.0e-9)) * i / (d.na - 1);
    double c = 0;
    for (int k = 0; k < d.ng; ++k) {
      const double x = (std::log(std::sqrt(static_cast<double>(el[k]) * el[k + 1])) - centre) / 2.0;
      d.xs(i, k) = static_cast<float>(std::exp(-x * x));
      c += d.xs(i, k) * d.phi[k];
    }
    d.a[i] = static_cast<float>(c * (1.0 + 0.2 * std::sin(3.0 * i)));
    d.var[i] = static_cast<float>(0.05 * d.a[i] * 0.05 * d.a[i]);
  }
  return d;
}

void BM_UnfoldingPass(benchmark::State& state) {
  PruvekData base = full_case();
  vorn::unfold::prepare(base);
  PruvekData d = base;
  std::vector<double> num;
  std::vector<double> den;
  int passes = 0;
  double seconds = 0;
  double total = 0;
  for (auto _ : state) {
    // Start again from the normalised spectrum now and then, so that the
    // passes measured stay passes of an iteration in progress.
    if (passes == 50) {
      d = base;
      passes = 0;
    }
    ++passes;
    const auto t0 = std::chrono::steady_clock::now();
    vorn::unfold::vorn2_pass(d, num, den);
    vorn::unfold::calc_activities(d);
    double chi = vorn::unfold::CHISQ(d.a.data(), d.c.data(), d.w.data(), d.na);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += 1;
    benchmark::DoNotOptimize(chi);
  }
  state.SetItemsProcessed(state.iterations());
  const double na = d.na, ng = d.ng;
  vorn::testkit::report_limit(state, 8 * na * ng + 3 * ng + 5 * na, seconds, total);
}
BENCHMARK(BM_UnfoldingPass)->Unit(benchmark::kMicrosecond);

// The whole iteration from the normalised start spectrum to its stop (at
// most 100 passes), reported per pass.
void BM_UnfoldingToTheStop(benchmark::State& state) {
  const PruvekData base = full_case();
  int64_t passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PruvekData d = base;
    state.ResumeTiming();
    vorn::unfold::prepare(d);
    const auto r = vorn::unfold::iterate_passes(d, {1.0e-5f, 100, 1, 1}, {});
    passes += r.passes;
  }
  state.counters["passes"] =
      benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kAvgIterations);
  state.counters["time_per_pass"] = benchmark::Counter(
      static_cast<double>(passes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnfoldingToTheStop)->Unit(benchmark::kMillisecond);

}  // namespace
