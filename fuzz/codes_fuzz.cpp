// The reaction-code file.
#include "fuzz/target.h"
#include "measure/actfil.h"

using namespace vorn;

VORN_FUZZ_TARGET(codes) {
  // The file is opened first because read_codes is given only its unit number.
  in.open(14, "codes.txt", {core::Status::Old});
  const measure::CodeTable t = measure::read_codes(in.runtime(), 14);
  (void)measure::lookup_code(t, "FE54NP  ");
}
