// The unformatted fluence covariance file.
#include "adjust/flucvb.h"
#include "fuzz/target.h"

using namespace vorn;

VORN_FUZZ_TARGET(flucvb) {
  in.open(36, "fluence.flucvb", {core::Status::Old, core::Form::Unformatted});
  const adjust::FluenceCovariance c = adjust::read_flucvb(in.runtime(), 36);
  // Touches the corner element (n, n), which exists only when the matrix is not empty.
  if (c.n > 0) (void)c(c.n, c.n);
}
