// KLEDON at the program's limits: 100 groups, 30 activity reactions, a full
// prior-fluence covariance, a full activity covariance, a full
// cross-section covariance block for every reaction, two dose reactions and
// a reference reaction for the effective cross sections, iterated
// (NGRIM = 0) with 20 passes.
//
// Each stage reports its operations per pass or per call (a multiplication,
// an addition or a division each count one; the conversions between 32 and
// 64 bits and the listing count nothing), the time it takes and the ratio of
// that time to the operations at the rate of core/testkit/limit.h:
//   pass     WWMAT and one pass    3 KA KG^2 + 2 KA^3 + 16 KA^2 + 6 KA KG
//   outcov   output covariance     2 KA^2 KG^2 + KA^2 KG + 12 KG^2
//   effsig   EFFSIG with listing   2 KA^2 KG^2 + KA KG^2 + 3 KA KG^2 + 2 KA^3
//   finres   FINRES's numbers      NT(NT+1) KG^2 + NT KG^2 + 2 KA^4 + KA^3,
//                                  NT = KA + ND
// BM_WholeAdjustment is the whole adjustment (start, 20 passes with their
// listings and plot data sets, output covariance, final results).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adjust/adjust.h"
#include "adjust/covafl.h"
#include "adjust/effsig.h"
#include "adjust/kledon_data.h"
#include "adjust/results.h"
#include "adjust/scratch.h"
#include "core/testkit/limit.h"
#include "core/units.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

constexpr int KG = 100;
constexpr int KA = 30;
constexpr int ND = 2;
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
    d.rxname(i) = std::string("R").append(std::to_string(100 + i)).append("    ");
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
  // Two dose reactions, the first of them the reference.
  d.ND = ND;
  for (int j = 1; j <= ND; ++j) {
    d.list(j) = std::string("D").append(std::to_string(100 + j)).append("    ");
    for (int k = 1; k <= KG; ++k) d.crossd(j, k) = d.cross(2 * j, k) * 0.9f + 1.0e-3f;
  }
  d.list(ND + 1) = d.list(1);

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

// The problem set up and started (COVAFL, EFFSIG, COVA absolute, COVAI),
// the normalisation of NGRIM = 0 made, in a scratch folder of its own; the
// listing goes to a file.  d_relative keeps COVA as read (relative), which
// EFFSIG works on.
struct Started {
  fs::path dir;
  fs::path old;
  std::unique_ptr<core::Runtime> rt = std::make_unique<core::Runtime>();
  std::unique_ptr<adjust::KledonData> d = std::make_unique<adjust::KledonData>();
  std::unique_ptr<adjust::KledonData> d_relative;
  std::unique_ptr<adjust::AdjustWork> w = std::make_unique<adjust::AdjustWork>();

  explicit Started(const char* name)
      : dir(fs::temp_directory_path() / name), old(fs::current_path()) {
    fs::create_directories(dir);
    fs::current_path(dir);
    rt->open(core::kListingUnit, (dir / "bench.lst").string(), core::Status::Unknown);
    fill(*rt, *d);
    d_relative = std::make_unique<adjust::KledonData>(*d);
    adjust::adjust_start(*rt, *d, *w);
    adjust::adjust_normalisation(*d, *w, 0);
    adjust::adjust_set_iterations(*rt, *w, PASSES);
  }
  ~Started() {
    rt->close_all(false);
    fs::current_path(old);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
};

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// WWMAT (no listing: a pass between the first and the last) and one pass;
// every PASSES passes the work area goes back to the start, untimed.
void BM_Pass(benchmark::State& state) {
  Started s("kledon-bench-pass");
  const adjust::AdjustWork start = *s.w;
  double seconds = 0;
  double passes = 0;
  int n = 0;
  for (auto _ : state) {
    if (n == PASSES) {
      *s.w = start;
      n = 0;
    }
    ++n;
    ++s.w->ITER;
    const auto t0 = Clock::now();
    adjust::WWMAT(*s.rt, *s.d, *s.w, s.d->ICOVC, s.w->CACT, 2, PASSES + 1);
    const adjust::PassResult r = adjust::adjust_pass(*s.d, *s.w);
    seconds += since(t0);
    passes += 1;
    benchmark::DoNotOptimize(r.chi);
  }
  const double ka = KA, kg = KG;
  testkit::report_limit(state, 3 * ka * kg * kg + 2 * ka * ka * ka + 16 * ka * ka + 6 * ka * kg,
                        seconds, passes);
}
BENCHMARK(BM_Pass)->Unit(benchmark::kMicrosecond);

// The output covariance after the 20 passes.
void BM_OutputCovariance(benchmark::State& state) {
  Started s("kledon-bench-outcov");
  adjust::adjust_passes(*s.rt, *s.d, *s.w);
  double seconds = 0;
  double calls = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    adjust::adjust_output_covariance(*s.d, *s.w);
    seconds += since(t0);
    calls += 1;
    benchmark::DoNotOptimize(s.w->COVOUT.data());
  }
  const double ka = KA, kg = KG;
  testkit::report_limit(state, 2 * ka * ka * kg * kg + ka * ka * kg + 12 * kg * kg, seconds, calls);
}
BENCHMARK(BM_OutputCovariance)->Unit(benchmark::kMicrosecond);

// EFFSIG with its reference reaction, its scratch reading and its listing,
// on the relative activity covariance it sees in a run.
void BM_Effsig(benchmark::State& state) {
  Started s("kledon-bench-effsig");
  double seconds = 0;
  double calls = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    adjust::EFFSIG(*s.rt, *s.d_relative, *s.w);
    seconds += since(t0);
    calls += 1;
  }
  const double ka = KA, kg = KG;
  testkit::report_limit(state,
                        2 * ka * ka * kg * kg + ka * kg * kg + 3 * ka * kg * kg + 2 * ka * ka * ka,
                        seconds, calls);
}
BENCHMARK(BM_Effsig)->Unit(benchmark::kMillisecond);

// FINRES's numbers after the passes, the output covariance and the final
// results.
void BM_Finres(benchmark::State& state) {
  Started s("kledon-bench-finres");
  adjust::adjust_passes(*s.rt, *s.d, *s.w);
  adjust::adjust_output_covariance(*s.d, *s.w);
  s.rt->open(adjust::kUnitFluout, (s.dir / "out.flu").string(), core::Status::Unknown);
  s.rt->open(adjust::kUnitCovout, (s.dir / "out.cov").string(), core::Status::Unknown,
             core::Form::Unformatted);
  adjust::final_results(*s.rt, *s.d, *s.w);
  double seconds = 0;
  double calls = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const adjust::FinresResult r = adjust::finres_compute(*s.d, *s.w);
    seconds += since(t0);
    calls += 1;
    benchmark::DoNotOptimize(r.sdr.data());
  }
  const double ka = KA, kg = KG, nt = KA + ND;
  testkit::report_limit(
      state, nt * (nt + 1) * kg * kg + nt * kg * kg + 2 * ka * ka * ka * ka + ka * ka * ka, seconds,
      calls);
}
BENCHMARK(BM_Finres)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK(BM_WholeAdjustment)->Unit(benchmark::kMillisecond);
