// The fluence file: the raw reader, then the meaning of its MODE and MEV.
#include "fuzz/target.h"
#include "spectra/flufil.h"

using namespace vorn;

VORN_FUZZ_TARGET(flufil) {
  core::Runtime& rt = in.runtime();
  in.open(20, "fluence.flu", {core::Status::Old});
  const spectra::FluenceFile f = spectra::read_fluence_file(rt, 20);
  if (f.mode == 0)
    (void)spectra::fluence_points(f);
  else
    (void)spectra::fluence_groups(rt, f);
}
