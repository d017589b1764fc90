/*
 * Runs the calculation as one fixed sequence: the listing is named on the console and opened, then
 * a single VexolData passes from the readers through the weight matrix to the loop, each stage
 * working on what earlier ones left there.
 */
#include "montecarlo/vexol.h"

#include <memory>

#include "montecarlo/inputs.h"
#include "montecarlo/mcloop.h"
#include "montecarlo/vexol_data.h"

namespace vorn::montecarlo {

void VEXOL(core::Runtime& rt) {
  // Heap storage for the fixed tables, released when VEXOL returns or throws.
  auto d = std::make_unique<VexolData>();

  rt.open(core::kConsoleUnit, "CON");
  rt.write_line(core::kConsoleUnit, " GIVE NAME OF PRINTER FILE OR LPT1");
  const std::string listing = rt.read_text(core::kConsoleUnit, 20);
  rt.open(core::kListingUnit, listing, core::Status::Unknown);
  rt.write(
      core::kListingUnit,
      R"(" ",/,/,"*************************************************************",/," PROGRAM VEXOL, UPDATED 1.89                   *",/,/," ************************************************************",/," MONTE CARLO ESTIMATION OF FLUENCE RATE                     *",/," AND DAMAGE PARAMETERS                                      *",/," SPECIAL WEIGHTING METHOD                                   *",/," ************************************************************")");

  RDACT(rt, *d);
  RDXSEC(rt, *d);
  RDSPEC(rt, *d);
  START_ACTIVITIES(rt, *d);
  // Replaces the covariance in V, so the activities must be in place before it.
  WGTMAT(rt, *d);
  MCLOOP(rt, *d);

  rt.write(core::kListingUnit, R"(" ",/," END OF CALCULATION :",/)");
}

}  // namespace vorn::montecarlo
