#include "adjust/kledon.h"

#include <memory>

#include "adjust/adjust.h"
#include "adjust/inputs.h"
#include "adjust/kledon_data.h"

namespace vorn::adjust {

void KLEDON(core::Runtime& rt) {
  auto d = std::make_unique<KledonData>();

  rt.open(UNIT_CONSOLE, "CON");
  rt.write_line(UNIT_CONSOLE, " GIVE NAME OF PRINTER FILE OR LPT1");
  rt.write_line(UNIT_CONSOLE, "");
  d->listing_name = rt.read_text(UNIT_CONSOLE, 20);
  rt.open(UNIT_LISTING, d->listing_name, core::Status::Unknown);

  for (const char* l : {" ", "", "*************************************************************",
                        " PROGRAM KLEDON, UPDATED 11-90                 *", "",
                        " ************************************************************",
                        " MODIFIED GRIMDA-PROGRAM                                    *",
                        " WITH SPECIAL NORMALIZATION                                 *",
                        " NON LINEAR CALCULATION POSSIBLE                            *",
                        " ************************************************************"}) {
    rt.write_line(UNIT_LISTING, l);
  }

  RDACT(rt, *d);
  RDXSEC(rt, *d);
  RDFLU(rt, *d);
  // Zero activities and zero prior responses stop the run before the output
  // files are named and created.
  check_adjustment_inputs(rt, *d);

  prompt(rt, {" NAME OF SPECTRUM OUTPUT ABSOLUT FLUX-FILE"});
  d->flux_out_name = rt.read_text(UNIT_CONSOLE, 20);
  rt.open(UNIT_FLUOUT, d->flux_out_name, core::Status::New);
  prompt(rt, {" NAME OF ABSOLUTE SPECTRUM OUTPUT COV-F-FILE?"});
  d->cov_out_name = rt.read_text(UNIT_CONSOLE, 20);
  rt.open(UNIT_COVOUT, d->cov_out_name, core::Status::New, core::Form::Unformatted);

  run_adjustment(rt, *d);

  rt.write_line(UNIT_LISTING, " ");
  rt.write_line(UNIT_LISTING,
                " NAME OF ABSOLUTE SPECTRUM OUTPUT FLUX-FILE " + name20(d->flux_out_name));
  rt.write_line(UNIT_LISTING, " ");
  rt.write_line(UNIT_LISTING,
                " NAME OF ABSOLUTE SPECTRUM OUTPUT COV-F-FILE: " + name20(d->cov_out_name));
  rt.write_line(UNIT_LISTING, " ");
  rt.write_line(UNIT_LISTING, " END OF CALCULATION ");
  rt.write_line(UNIT_LISTING, rule(72));
}

}  // namespace vorn::adjust
