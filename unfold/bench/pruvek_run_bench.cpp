// PRUVEK end to end at its limits, as a user runs it: the program (next to
// this benchmark in the build's bin folder) started from an answer file on
// a 640-group binary library of 30 reactions and an activity file of 30
// activities that no spectrum reproduces, 300 passes, every pass listed,
// plots per d ln E.  The input files are made once in a scratch folder;
// each run removes the spectrum file it writes.  Reported: the time of a
// run, its passes, and the ratio of that time to the passes' operations
// (8 NA NG + 3 NG + 5 NA each, as in pruvek_bench.cpp) at the rate of
// core/testkit/limit.h: what is left above 1 is start-up, reading, listing
// and plot writing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/testkit/benchrun.h"
#include "core/testkit/limit.h"
#include "core/units.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "spectra/zunt.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

constexpr int NG = 640;
constexpr int NA = 30;
constexpr int PASSES = 300;

// Thirty reactions of different shapes on the 640-group structure, and
// activities of a 1/E spectrum scattered by up to 20 per cent.
void make_inputs(const fs::path& dir) {
  float el[NG + 1];
  spectra::ZUNT(el);
  library::Library lib;
  lib.boundaries.assign(el, el + NG + 1);
  measure::ActFile act;
  act.headline =
      core::fixed("PRUVEK AT ITS LIMITS: 640 GROUPS, 30 ACTIVITIES", core::kHeadlineLength);
  for (int i = 0; i < NA; ++i) {
    library::Reaction r;
    const std::string number = std::to_string(101 + i);
    r.short_name = core::fixed(std::string("R").append(number), core::kNameLength);
    r.long_name = core::fixed(std::string("BENCH REACTION ").append(number), 16);
    r.unit_text = core::fixed("BARN", 8);
    r.mat = 1000 + i;
    r.mt = 102;
    const double centre = std::log(1.0e-9) + (std::log(20.0) - std::log(1.0e-9)) * i / (NA - 1);
    double c = 0;
    for (int k = 0; k < NG; ++k) {
      const double x = (std::log(std::sqrt(double(el[k]) * el[k + 1])) - centre) / 2.0;
      const float s = static_cast<float>(std::exp(-x * x) + 1.0e-6);
      r.values.push_back(s);
      c += s * std::log(double(el[k + 1]) / el[k]);
    }
    lib.reactions.push_back(r);
    measure::RxLine line;
    line.name = r.short_name;
    line.activity = static_cast<float>(c * (1.0 + 0.2 * std::sin(3.0 * i)));
    line.sd = 5.0f;
    line.mat = r.mat;
    line.mt = r.mt;
    act.lines.push_back(line);
  }
  core::Runtime rt;
  rt.open(1, (dir / "lib.xslibb").string(), core::Status::Unknown, core::Form::Unformatted);
  library::write_xslibb(rt, 1, lib, library::kCoverCodeBytesConverter);
  rt.open(2, (dir / "limits.act").string(), core::Status::Unknown);
  measure::write_actfil(rt, 2, act);
  rt.write_line(2, "    0");
  rt.close_all(false);
  std::ofstream(dir / "answers") << "limits.lst\nlimits.act\nlib.xslibb\n0\nlimits.flu\n1.0\n"
                                    "0.0,0.0\n1.0E-30, "
                                 << PASSES << ", 1, 1\n";
}

void BM_PruvekRun(benchmark::State& state) {
  const fs::path bin = testkit::bench_bin_dir();
  const fs::path dir = fs::temp_directory_path() / "pruvek-run-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  make_inputs(dir);
  const testkit::TimedRuns t = testkit::time_runs(state, bin / "pruvek", dir, {"limits.flu"});
  testkit::report_limit(state, PASSES * (8.0 * NA * NG + 3.0 * NG + 5.0 * NA), t.seconds, t.runs);
}
BENCHMARK(BM_PruvekRun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
