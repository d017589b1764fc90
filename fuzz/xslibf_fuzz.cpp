// The formatted cross-section library.
#include "fuzz/target.h"
#include "library/xslib.h"

using namespace vorn;

// The library read is dropped; only how the reading ends matters.
VORN_FUZZ_TARGET(xslibf) {
  in.open(11, "library.xslibf", {core::Status::Old});
  (void)library::read_xslibf(in.runtime(), 11);
}
