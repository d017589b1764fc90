// KLEDON end to end at its limits, as a user runs it: the program (next to
// this benchmark in the build's bin folder) started from an answer file on
// 100 groups and 30 activities with a full activity covariance file, a full
// prior-fluence covariance file, a full cross-section covariance block for
// every reaction (a file of about 3 MB), two dose reactions and a reference
// reaction, NGRIM = 0 and 20 passes.  The input files are made once in a
// scratch folder; each run removes the two output files it writes.
// Reported: the time of a run and its ratio to the arithmetic of its stages
// (pass x 20, output covariance, EFFSIG and FINRES, as counted in
// kledon_bench.cpp) at the rate of core/testkit/limit.h.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/testkit/benchrun.h"
#include "core/testkit/limit.h"
#include "core/units.h"
#include "covariance/xsccov.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "measure/covfile.h"
#include "spectra/flufil.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

// These sizes drive both the input files and the operation count. The dose lines of the activity
// file are written out by hand for ND = 2, so changing ND means changing them too.
constexpr int KG = 100;
constexpr int KA = 30;
constexpr int ND = 2;
constexpr int PASSES = 20;

// Adding 100 keeps the number at three digits: name_of('R', 5) starts with R105.
std::string name_of(char letter, int n) {
  return core::fixed(std::string(1, letter).append(std::to_string(100 + n)), core::kNameLength);
}

// The problem of kledon_bench.cpp written as the files a user hands to
// KLEDON.
void make_inputs(const fs::path& dir) {
  // The boundaries rise by a constant factor of about 1.297 from 1.0e-10 to 20, KG + 1 of them
  // counted from 0.
  std::vector<float> e(KG + 1);
  for (int k = 0; k <= KG; ++k)
    e[k] = static_cast<float>(1.0e-10 * std::pow(2.0e11, k / double(KG)));
  std::vector<double> f0(KG);
  for (int k = 0; k < KG; ++k) {
    const double em = std::sqrt(double(e[k]) * e[k + 1]);
    // The added 1.0e-4 keeps every group above zero, however small the spectrum is there.
    f0[k] = (std::exp(-em / 1.4) * std::sqrt(em) + 0.02 / (1.0 + em)) * (e[k + 1] - e[k]) + 1.0e-4;
  }
  library::Library lib;
  lib.boundaries = e;
  measure::ActFile act;
  act.headline =
      core::fixed("KLEDON AT ITS LIMITS: 100 GROUPS, 30 ACTIVITIES", core::kHeadlineLength);
  // Dose reactions are passed n = KA + j, so their mat numbers 1031 and 1032 do not collide with
  // 1001 to 1030 of the activities.
  auto reaction = [&](const std::string& name, int n, std::vector<float> values) {
    library::Reaction r;
    r.short_name = name;
    r.long_name = core::fixed(name, 16);
    r.unit_text = core::fixed("BARN", 8);
    r.mat = 1000 + n;
    r.mt = 102;
    r.values = std::move(values);
    lib.reactions.push_back(r);
  };
  std::vector<std::vector<float>> cross(KA);
  for (int i = 1; i <= KA; ++i) {
    const double thr = 1.0e-8 * std::pow(2.0e9, (i - 1) / double(KA - 1));
    double b = 0;
    for (int k = 0; k < KG; ++k) {
      const double em = std::sqrt(double(e[k]) * e[k + 1]);
      // Below its threshold a reaction keeps 1.0e-6 instead of zero. At twice the threshold the
      // value is 0.5 * (1 - 0.5) = 0.25.
      const float s = static_cast<float>(i % 3 == 0 ? 1.0 / std::sqrt(em)
                                                    : (em > thr ? 0.5 * (1.0 - thr / em) : 1.0e-6));
      cross[i - 1].push_back(s);
      b += s * f0[k];
    }
    reaction(name_of('R', i), i, cross[i - 1]);
    measure::RxLine line;
    line.name = name_of('R', i);
    // The sine factor stays between 0.01 and 1.99, so no activity becomes zero or negative, and a
    // zero would stop the adjustment.
    line.activity = static_cast<float>(3.0e12 * b * (1.0 + 0.99 * std::sin(1.7 * i)));
    // In per cent here, where fill in kledon_bench.cpp uses fractions: reaction 7 gets 2.4 against
    // 0.024.
    line.sd = static_cast<float>(2.0 + 0.2 * (i % 5));
    line.mat = 1000 + i;
    line.mt = 102;
    act.lines.push_back(line);
  }
  for (int j = 1; j <= ND; ++j) {
    std::vector<float> v;
    // Index 2 * j - 1 counts from 0, so the dose reactions derive from activity reactions 2 and 4.
    for (int k = 0; k < KG; ++k) v.push_back(cross[2 * j - 1][k] * 0.9f + 1.0e-3f);
    reaction(name_of('D', j), KA + j, v);
  }

  core::Runtime rt;
  rt.open(1, (dir / "lib.xslibb").string(), core::Status::Unknown, core::Form::Unformatted);
  library::write_xslibb(rt, 1, lib, library::kCoverCodeBytesConverter);

  rt.open(2, (dir / "limits.act").string(), core::Status::Unknown);
  measure::write_actfil(rt, 2, act);
  // The count of dose reactions, their names, then the first name once more as the reference
  // reaction.
  rt.write_line(2, "    2");
  rt.write_line(2, name_of('D', 1));
  rt.write_line(2, name_of('D', 2));
  rt.write_line(2, name_of('D', 1));

  rt.open(3, (dir / "limits.actcov").string(), core::Status::Unknown);
  rt.write_line(3, core::fixed("ACTIVITY COVARIANCE AT THE LIMITS", core::kHeadlineLength));
  rt.write(3, "I5", {KA});
  std::vector<float> sda;
  for (const measure::RxLine& l : act.lines) sda.push_back(l.sd);
  measure::write_sds(rt, 3, sda);
  measure::Triangle ta(KA);
  // Correlations are written in thousandths, lower triangle only: three places off the diagonal
  // 300 * exp(-1) is cut to 110.
  for (int i = 1; i <= KA; ++i)
    for (int j = 1; j <= i; ++j)
      ta.at(i, j) = i == j ? 1000 : static_cast<int32_t>(300 * std::exp(-(i - j) / 3.0));
  measure::write_triangle(rt, 3, ta);

  rt.open(4, (dir / "limits.flu").string(), core::Status::Unknown);
  std::vector<float> per_mev(KG), sd(KG);
  for (int k = 0; k < KG; ++k) {
    // The file takes fluence per MeV, so the group values are divided by their widths; the
    // deviation is set to a tenth of each.
    per_mev[k] = static_cast<float>(f0[k] / (double(e[k + 1]) - e[k]));
    sd[k] = 0.1f * per_mev[k];
  }
  spectra::write_fluence_file(rt, 4, spectra::kGestolPriorLayout,
                              {.headline = "PRIOR FLUENCE AT THE LIMITS",
                               .top = e[KG],
                               .iun = 1,
                               .energies = std::span<const float>(e.data(), KG),
                               .values = per_mev,
                               .third = sd});

  rt.open(5, (dir / "limits.flucov").string(), core::Status::Unknown);
  rt.write_line(5, core::fixed("PRIOR FLUENCE COVARIANCE AT THE LIMITS", core::kHeadlineLength));
  rt.write(5, "I5", {KG});
  measure::write_sds(rt, 5, e);
  // 50 per cent in every group corresponds to the variance 0.25 that kledon_bench.cpp writes
  // directly.
  measure::write_sds(rt, 5, std::vector<float>(KG, 50.0f));
  measure::Triangle tf(KG);
  for (int k = 1; k <= KG; ++k)
    for (int l = 1; l <= k; ++l)
      tf.at(k, l) = k == l ? 1000 : static_cast<int32_t>(600 * std::exp(-(k - l) / 8.0));
  measure::write_triangle(rt, 5, tf);
  rt.write_line(5, core::fixed("CORRELATIONS FALLING OVER EIGHT GROUPS", core::kHeadlineLength));

  rt.open(7, (dir / "limits.xsccov").string(), core::Status::Unknown);
  for (int i = 1; i <= KA; ++i) {
    covariance::XsccovBlock b;
    b.name = name_of('R', i);
    b.mat = 1000 + i;
    b.mt = 102;
    b.nguser = KG;
    b.ifg = 1;
    b.ilg = KG;
    // The block covers all groups, so values receives KG * KG = 10000 numbers row by row, with (k,
    // l) at (k - 1) * KG + l - 1.
    for (int k = 1; k <= KG; ++k)
      for (int l = 1; l <= KG; ++l)
        b.values.push_back(
            static_cast<float>(0.01 * (k == l ? 1.0 : 0.5 * std::exp(-std::abs(k - l) / 10.0))));
    covariance::write_xsccov_block(rt, 7, b);
  }
  // The files must be closed, and so completely written, before the program is started on them.
  rt.close_all(false);
  // The answers must stand in the order the program asks. The final 0 is NGRIM, and the pass count
  // after it is read because NGRIM is 0. File names are relative, so the program has to run in
  // dir.
  std::ofstream(dir / "answers") << "limits.lst\nlimits.act\n1.0\n1\nlimits.actcov\nlib.xslibb\n"
                                    "1\nlimits.xsccov\n2\nlimits.flu\n1\nlimits.flucov\n"
                                    "out.flu\nout.cov\n0\n"
                                 << PASSES << "\n";
}

void BM_KledonRun(benchmark::State& state) {
  const fs::path bin = testkit::bench_bin_dir();
  const fs::path dir = fs::temp_directory_path() / "kledon-run-bench";
  // An emptied folder keeps files of an earlier benchmark out of this one.
  fs::remove_all(dir);
  fs::create_directories(dir);
  make_inputs(dir);
  const testkit::TimedRuns t =
      testkit::time_runs(state, bin / "kledon", dir, {"out.flu", "out.cov"});
  // For these sizes a pass counts 986400 operations, the output covariance 18210000, EFFSIG
  // 19254000 and FINRES 12527000, in total 69719000 with 20 passes. The sum assumes that
  // chi-square does not converge early.
  const double ka = KA, kg = KG, nt = KA + ND;
  const double pass = 3 * ka * kg * kg + 2 * ka * ka * ka + 16 * ka * ka + 6 * ka * kg;
  const double outcov = 2 * ka * ka * kg * kg + ka * ka * kg + 12 * kg * kg;
  const double effsig = 2 * ka * ka * kg * kg + ka * kg * kg + 3 * ka * kg * kg + 2 * ka * ka * ka;
  const double finres =
      nt * (nt + 1) * kg * kg + nt * kg * kg + 2 * ka * ka * ka * ka + ka * ka * ka;
  testkit::report_limit(state, PASSES * pass + outcov + effsig + finres, t.seconds, t.runs);
}
// The work is done in a separate process, whose processor time the benchmark's own CPU clock would
// not count, so wall-clock time is used.
BENCHMARK(BM_KledonRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
