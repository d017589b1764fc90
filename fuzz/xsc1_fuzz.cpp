// The direct-access covariance file XSC1: the search for a reaction through
// its materials and reactions, as JURN7M makes it (with its listing), and
// the reading of the matrix found.
#include "covariance/xsc1.h"
#include "fuzz/target.h"

using namespace vorn;

namespace {

// The reactions of the seed, and one it lacks.
struct Wanted {
  int32_t mat;
  const char* name;
};
constexpr Wanted kWanted[] = {{2625, "FE54NA"}, {2625, "FE54NP"}, {2631, "FE56NP"}};

}  // namespace

VORN_FUZZ_TARGET(xsc1) {
  for (const Wanted& w : kWanted)
    fuzz::attempt([&] {
      core::Runtime& rt = in.fresh();
      in.open(covariance::kXsc1Unit, covariance::kXsc1FileName,
              covariance::xsc1_open_spec(core::Status::Old));
      const covariance::Xsc1Search s = covariance::SECRP(rt, covariance::kXsc1Unit, w.mat, w.name);
      if (s.found) (void)covariance::read_xsc1_matrix(rt, covariance::kXsc1Unit, s.nrc, s.n);
    });
}
