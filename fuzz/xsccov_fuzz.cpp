// The cross-section covariance file, block by block, as a solving program
// reads it: each block's first line checked against the program's groups
// before its rows are read, under both scale marks.
#include "covariance/xsccov.h"
#include "fuzz/target.h"

using namespace vorn;

VORN_FUZZ_TARGET(xsccov) {
  // The groups of the seed file, and the most groups a solving program holds.
  for (int ng : {6, 100})
    for (int scale : {0, 1})
      fuzz::attempt([&] {
        core::Runtime& rt = in.fresh();
        in.open(33, "reactions.xsccov", {core::Status::Old});
        for (;;) {
          covariance::XsccovBlock b;
          if (!covariance::read_xsccov_header(rt, 33, b).ok()) return;
          if (!covariance::xsccov_header_fault(b, ng).empty()) return;
          if (!covariance::read_xsccov_rows(rt, 33, b, scale).ok()) return;
          if (!b.empty()) (void)b.r(b.ilg, b.ifg);
        }
      });
}
