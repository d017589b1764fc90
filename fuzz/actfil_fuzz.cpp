// The activity file with its tail, by every layout a reader takes from the
// reaction lines, lenient and strict.
#include "fuzz/target.h"
#include "measure/actfil.h"

using namespace vorn;

VORN_FUZZ_TARGET(actfil) {
  using measure::RxLayout;
  for (RxLayout layout :
       {RxLayout::Activities, RxLayout::ActivitiesScaled, RxLayout::Codes, RxLayout::Full})
    for (bool lenient : {true, false})
      fuzz::attempt([&] {
        core::Runtime& rt = in.fresh();
        in.open(20, "activity.act", {core::Status::Old});
        measure::ActReadSpec spec;
        spec.layout = layout;
        spec.lenient = lenient;
        (void)measure::read_actfil(rt, 20, spec);
        measure::TailReadSpec tail;
        tail.reference = lenient;
        tail.lenient_names = lenient;
        (void)measure::read_tail(rt, 20, tail);
      });
}
