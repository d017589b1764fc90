// The response matrix file, and the point structure its energies give.
#include "fuzz/target.h"
#include "response/rspfil.h"

using namespace vorn;

VORN_FUZZ_TARGET(rspfil) {
  in.open(15, "responses.rsp", {core::Status::Old});
  const response::ResponseFile f = response::read_response_file(in.runtime(), 15);
  if (f.energies.size() >= 2 && response::first_bad_energy(f.energies) == 0)
    (void)response::point_boundaries(response::ev_to_mev(f.energies));
}
