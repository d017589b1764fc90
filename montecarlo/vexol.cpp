#include "montecarlo/vexol.h"

#include <memory>

#include "montecarlo/inputs.h"
#include "montecarlo/mcloop.h"
#include "montecarlo/vexol_data.h"

namespace vorn::montecarlo {

void VEXOL(core::Runtime& rt) {
  auto d = std::make_unique<VexolData>();

  rt.open(UNIT_CONSOLE, "CON");
  rt.write_line(UNIT_CONSOLE, " GIVE NAME OF PRINTER FILE OR LPT1");
  const std::string listing = rt.read_text(UNIT_CONSOLE, 20);
  rt.open(UNIT_LISTING, listing, core::Status::Unknown);
  rt.write(
      UNIT_LISTING,
      R"(" ",/,/,"*************************************************************",/," PROGRAM VEXOL, UPDATED 1.89                   *",/,/," ************************************************************",/," MONTE CARLO ESTIMATION OF FLUENCE RATE                     *",/," AND DAMAGE PARAMETERS                                      *",/," SPECIAL WEIGHTING METHOD                                   *",/," ************************************************************")");

  RDACT(rt, *d);
  RDXSEC(rt, *d);
  RDSPEC(rt, *d);
  START_ACTIVITIES(rt, *d);
  WGTMAT(rt, *d);
  MCLOOP(rt, *d);

  rt.write(UNIT_LISTING, R"(" ",/," END OF CALCULATION :",/)");
}

}  // namespace vorn::montecarlo
