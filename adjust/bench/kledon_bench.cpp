// One whole adjustment at the program's limits: 100 groups, 30 activity
// reactions, a full prior-fluence covariance, a full activity covariance
// and a full cross-section covariance block for every reaction, iterated
// (NGRIM = 0) with 20 passes.  The time is reported for the whole
// adjustment, with the number of passes it made (counter "passes", 20 for
// this problem, which does not settle earlier) and the time of one pass alone
// (counter "s_per_pass": the passes' time divided by their number).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adjust/adjust.h"
#include "adjust/kledon_data.h"
#include "adjust/results.h"
#include "adjust/scratch.h"
#include "core/units.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

constexpr int KG = 100;
constexpr int KA = 30;
constexpr int PASSES = 20;

// A reproducible problem: threshold-like and 1/v-like cross sections, a
// smooth prior, correlated uncertainties everywhere, and activities that
// scatter widely about those of the prior (from a hundredth to twice
// them), so that the passes keep moving the fluence and chi-square settles
// slowly: the adjustment makes all 20 passes.
void fill(core::Runtime& rt, adjust::KledonData& d) {
  d.KG = KG;
  d.KA = KA;
  for (int k = 1; k <= KG + 1; ++k)
    d.e(k) = static_cast<float>(1.0e-10 * std::pow(2.0e11, (k - 1) / double(KG)));
  double sum = 0;
  for (int k = 1; k <= KG; ++k) {
    const double e = std::sqrt(double(d.e(k)) * d.e(k + 1));
    d.f0(k) =
        (std::exp(-e / 1.4) * std::sqrt(e) + 0.02 / (1.0 + e)) * (d.e(k + 1) - d.e(k)) + 1.0e-4;
    sum += d.f0(k);
  }
  for (int k = 1; k <= KG; ++k) d.f0(k) /= sum;
  for (int i = 1; i <= KA; ++i) {
    const double thr = 1.0e-8 * std::pow(2.0e9, (i - 1) / double(KA - 1));
    d.rxname(i) = "R" + std::to_string(100 + i) + "    ";
    double b = 0;
    for (int k = 1; k <= KG; ++k) {
      const double e = std::sqrt(double(d.e(k)) * d.e(k + 1));
      const float s = static_cast<float>(i % 3 == 0 ? 1.0 / std::sqrt(e)
                                                    : (e > thr ? 0.5 * (1.0 - thr / e) : 1.0e-6));
      d.cross(i, k) = s;
      b += s * d.f0(k);
    }
    d.act(i) = 3.0e12 * b * (1.0 + 0.99 * std::sin(1.7 * i));
    d.sact(i) = 0.02 + 0.002 * (i % 5);
  }
  for (int i = 1; i <= KA; ++i)
    for (int j = 1; j <= KA; ++j)
      d.cova(i, j) =
          d.sact(i) * d.sact(j) * (i == j ? 1.0 : 0.3 * std::exp(-std::abs(i - j) / 3.0));
  d.FNORM = 1.0f;
  d.ND = 0;

  rt.open(adjust::kUnitFlurows, "", core::Status::Scratch, core::Form::Unformatted);
  adjust::write_rows_head(rt, KG);
  std::vector<double> row(KG);
  for (int k = 1; k <= KG; ++k) {
    for (int l = 1; l <= KG; ++l)
      row[l - 1] = 0.25 * (k == l ? 1.0 : 0.6 * std::exp(-std::abs(k - l) / 8.0));
    adjust::write_row(rt, adjust::kUnitFlurows, row);
  }
  d.ICOVC = 1;
  rt.open(adjust::kUnitXsblocks, "", core::Status::Scratch, core::Form::Unformatted);
  for (int i = 1; i <= KA; ++i) {
    adjust::write_block_header(rt, {KG, 1, KG});
    for (int k = 1; k <= KG; ++k) {
      for (int l = 1; l <= KG; ++l)
        row[l - 1] = double(d.cross(i, k)) * d.cross(i, l) * 0.5 *
                     (k == l ? 1.0 : 0.5 * std::exp(-std::abs(k - l) / 10.0));
      adjust::write_row(rt, adjust::kUnitXsblocks, row);
    }
  }
}

void BM_WholeAdjustment(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "kledon-bench";
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  double passes = 0;
  double pass_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<core::Runtime>();
    auto d = std::make_unique<adjust::KledonData>();
    auto w = std::make_unique<adjust::AdjustWork>();
    fs::remove(dir / "out.flu");
    fs::remove(dir / "out.cov");
    fs::remove(dir / "PLOTOB");
    rt->open(core::kListingUnit, (dir / "bench.lst").string(), core::Status::Unknown);
    rt->open(adjust::kUnitFluout, (dir / "out.flu").string(), core::Status::New);
    rt->open(adjust::kUnitCovout, (dir / "out.cov").string(), core::Status::New,
             core::Form::Unformatted);
    fill(*rt, *d);
    state.ResumeTiming();

    adjust::adjust_start(*rt, *d, *w);
    adjust::adjust_normalisation(*d, *w, 0);
    adjust::adjust_set_iterations(*rt, *w, PASSES);
    const auto t0 = std::chrono::steady_clock::now();
    adjust::adjust_passes(*rt, *d, *w);
    pass_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    adjust::adjust_output_covariance(*d, *w);
    adjust::final_results(*rt, *d, *w);
    rt->close_all(false);

    passes += static_cast<double>(w->passes.size());
    benchmark::DoNotOptimize(w->PHIOUT.data());
  }
  fs::current_path(old);
  state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
  state.counters["s_per_pass"] = passes > 0 ? pass_seconds / passes : 0.0;
}

}  // namespace

BENCHMARK(BM_WholeAdjustment)->Unit(benchmark::kMillisecond);
