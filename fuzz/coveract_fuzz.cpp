// The activity file of the collapse program (reaction lines with cover and
// foil thickness) and its tail, read strictly as BRANOK reads them.
#include "collapse/branok_data.h"
#include "fuzz/target.h"
#include "measure/actfil.h"

using namespace vorn;

VORN_FUZZ_TARGET(coveract) {
  using namespace collapse;
  core::Runtime& rt = in.runtime();
  in.open(kActivityUnit, "activity.act", {core::Status::Old});
  const measure::CoverActFile f = measure::read_cover_actfil(rt, kActivityUnit, kMaxReactionLines);
  measure::TailReadSpec tail;
  tail.max_names = kMaxNames - static_cast<int>(f.lines.size());
  tail.lenient_names = false;
  (void)measure::read_tail(rt, kActivityUnit, tail);
}
