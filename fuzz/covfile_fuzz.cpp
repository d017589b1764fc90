// The covariance files of activities and of the prior fluence, by the
// layouts and guards of both solving programs.
#include "fuzz/target.h"
#include "measure/covfile.h"

using namespace vorn;

VORN_FUZZ_TARGET(covfile) {
  // ACTCOV for callers expecting 4 and 30 activities.
  for (std::string_view layout : {"8E10.3", "10(8E10.3,/)"})
    for (int expected : {4, 30})
      fuzz::attempt([&] {
        core::Runtime& rt = in.fresh();
        in.open(21, "activity.actcov", {core::Status::Old});
        measure::ActCovReadSpec spec;
        spec.sd_layout = layout;
        (void)measure::read_actcov(rt, 21, expected, spec);
      });
  // FLUCOV.
  for (std::string_view layout : {"8E10.3", "1P,8E10.3"})
    for (bool guard : {false, true})
      fuzz::attempt([&] {
        core::Runtime& rt = in.fresh();
        in.open(22, "fluence.flucov", {core::Status::Old});
        measure::FluCovReadSpec spec;
        spec.real_layout = layout;
        spec.guard_triangle = guard;
        const measure::FluCov c = measure::read_flucov(rt, 22, spec);
        (void)measure::first_non_ascending(c.bounds);
      });
}
