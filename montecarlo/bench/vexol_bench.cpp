// The Monte Carlo walk at the program's limits: 100 groups, 24 activity and
// 16 dose reactions, the 1/E start normalised to the activities, DELT 0.1,
// TEMPE1 1.  The generator is a chain of dependent extended-precision
// products, so a move can go no faster than the numbers it draws: the
// ceiling is the generator's rate divided by the numbers drawn per move.
//
// BM_Walk reports, in one run:
//   moves_per_s       moves of the whole walk (recording every 200000 moves)
//   randm_per_s       numbers of the generator alone
//   numbers_per_move  numbers drawn per move on this problem
//   ceiling_moves     randm_per_s / numbers_per_move
//   of_ceiling        moves_per_s / ceiling_moves
//   ratio             ceiling_moves / moves_per_s: the time of a move over
//                     the time of the numbers it draws, as the other
//                     benchmarks report their ratio to their limit
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "montecarlo/walk.h"

using namespace vorn::montecarlo;

namespace {

constexpr int NG = 100;
constexpr int NA = 24;
constexpr int ND = 16;

struct Case {
  QuadForm f;
  DoseResponses dose;
  std::vector<double> phi;
  std::vector<double> widths;
};

// Threshold-like and 1/v-like cross sections that between them see every
// group, activities of a fission-like spectrum with a tilt, 3 per cent
// deviations, no correlations.
Case make_case() {
  std::vector<double> e(NG + 1);
  for (int k = 0; k <= NG; ++k)
    e[static_cast<size_t>(k)] = 1.0e-10 * std::pow(2.0e11, k / double(NG));
  std::vector<float> sigma(static_cast<size_t>(NA * NG));
  std::vector<float> act(NA);
  std::vector<float> wt(static_cast<size_t>(NA * NA), 0.0f);
  std::vector<double> phi(NG);
  for (int k = 0; k < NG; ++k)
    phi[static_cast<size_t>(k)] =
        std::log(e[static_cast<size_t>(k + 1)] / e[static_cast<size_t>(k)]);
  for (int i = 0; i < NA; ++i) {
    const double thr = 1.0e-8 * std::pow(2.0e9, i / double(NA - 1));
    double a = 0.0;
    double c = 0.0;
    for (int k = 0; k < NG; ++k) {
      const double em = std::sqrt(e[static_cast<size_t>(k)] * e[static_cast<size_t>(k + 1)]);
      const float s = static_cast<float>(i % 3 == 0 ? 1.0 / std::sqrt(em)
                                                    : (em > thr ? 0.5 * (1.0 - thr / em) : 1.0e-4));
      sigma[static_cast<size_t>(i + NA * k)] = s;
      const double fission = std::sqrt(em) * std::exp(-em / 1.4) *
                             (e[static_cast<size_t>(k + 1)] - e[static_cast<size_t>(k)]);
      a += s * (fission + 0.01 * phi[static_cast<size_t>(k)]);
      c += s * phi[static_cast<size_t>(k)];
    }
    act[static_cast<size_t>(i)] = static_cast<float>(a * (1.0 + 0.1 * std::sin(1.3 * i)));
    const double sd = 0.03 * act[static_cast<size_t>(i)];
    wt[static_cast<size_t>(i * (NA + 1))] = static_cast<float>(1.0 / (sd * sd));
    (void)c;
  }
  // The 1/E start normalised by weighted least squares.
  double s1 = 0.0;
  double s2 = 0.0;
  for (int i = 0; i < NA; ++i) {
    double c = 0.0;
    for (int k = 0; k < NG; ++k)
      c += sigma[static_cast<size_t>(i + NA * k)] * phi[static_cast<size_t>(k)];
    const double w = wt[static_cast<size_t>(i * (NA + 1))];
    s1 += act[static_cast<size_t>(i)] * c * w;
    s2 += c * c * w;
  }
  for (double& p : phi) p = static_cast<float>(p * s1 / s2);

  Case cs;
  cs.f = build_quadform(NA, NG, wt.data(), NA, sigma.data(), NA, act.data());
  cs.dose.nd = ND;
  cs.dose.ng = NG;
  for (int k = 0; k < NG; ++k)
    for (int i = 0; i < ND; ++i)
      cs.dose.dcs.push_back(sigma[static_cast<size_t>(i % NA + NA * k)] * (1.0f + 0.1f * i));
  cs.phi = phi;
  for (int k = 0; k < NG; ++k)
    cs.widths.push_back(e[static_cast<size_t>(k + 1)] - e[static_cast<size_t>(k)]);
  return cs;
}

WalkState start(const Case& cs) {
  WalkState w;
  w.phi8 = cs.phi;
  w.ap.assign(NG, 0.0);
  w.dcur.assign(ND, 0.0f);
  w.izog.assign(NG, 0);
  MCSYNC(cs.f, cs.dose, w);
  return w;
}

// The generator counting its numbers.
struct Counting {
  Randm r;
  int64_t n = 0;
  double next() {
    ++n;
    return r.next();
  }
};

void BM_Walk(benchmark::State& state) {
  const Case cs = make_case();
  const MoveParams mp{0.1, 1.0};
  const LoopParams lp{5, 2, 200000};
  const int64_t moves_per_walk = (int64_t{lp.ml1} * lp.ml2 - 1) * lp.mxmo;

  // Numbers drawn per move on this problem (one walk, not timed).
  double per_move = 0.0;
  {
    Counting c;
    WalkState w = start(cs);
    (void)run_walk(c, mp, lp, cs.f, cs.dose, w, cs.widths, NA, [](const LoopReport&) {});
    per_move = static_cast<double>(c.n) / static_cast<double>(moves_per_walk);
  }

  int64_t moves = 0;
  double walk_seconds = 0.0;
  for (auto _ : state) {
    WalkState w = start(cs);
    Randm rng;
    const auto t0 = std::chrono::steady_clock::now();
    WalkResults res =
        run_walk(rng, mp, lp, cs.f, cs.dose, w, cs.widths, NA, [](const LoopReport&) {});
    walk_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(res);
    moves += moves_per_walk;
  }

  // The generator alone, as many numbers as the walks drew, through the
  // same stream.
  const int64_t numbers = static_cast<int64_t>(per_move * static_cast<double>(moves));
  Randm gen;
  double sum = 0.0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int64_t n = 0; n < numbers; ++n) sum += gen.next();
  const double gen_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(sum);

  const double moves_per_s = static_cast<double>(moves) / walk_seconds;
  const double randm_per_s = static_cast<double>(numbers) / gen_seconds;
  const double ceiling = randm_per_s / per_move;
  state.counters["moves_per_s"] = moves_per_s;
  state.counters["randm_per_s"] = randm_per_s;
  state.counters["numbers_per_move"] = per_move;
  state.counters["ceiling_moves"] = ceiling;
  state.counters["of_ceiling"] = moves_per_s / ceiling;
  state.counters["ratio"] = ceiling / moves_per_s;
}

}  // namespace

BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
