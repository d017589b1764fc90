/*
 * Runs one adjustment from the first console prompt to the closing line of the listing. A single
 * KledonData carries the results of each step to the next, so the calls work only in the order
 * written. The readers fill it, the input check looks at what they stored, and the adjustment then
 * works on the same object. The file names typed at the console are kept in it too, for the
 * closing lines.
 */
#include "adjust/kledon.h"

#include <memory>

#include "adjust/adjust.h"
#include "adjust/inputs.h"
#include "adjust/kledon_data.h"

namespace vorn::adjust {

void KLEDON(core::Runtime& rt) {
  // Held on the heap because the tables are large: COVA alone takes 40 * 40 * 8 = 12800 bytes.
  auto d = std::make_unique<KledonData>();

  rt.open(core::kConsoleUnit, "CON");
  rt.write_line(core::kConsoleUnit, " GIVE NAME OF PRINTER FILE OR LPT1");
  rt.write_line(core::kConsoleUnit, "");
  d->listing_name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  // Must be open before the banner and the readers, which write to this unit.
  rt.open(core::kListingUnit, d->listing_name, core::Status::Unknown);

  for (const char* l : {" ", "", "*************************************************************",
                        " PROGRAM KLEDON, UPDATED 11-90                 *", "",
                        " ************************************************************",
                        " MODIFIED GRIMDA-PROGRAM                                    *",
                        " WITH SPECIAL NORMALIZATION                                 *",
                        " NON LINEAR CALCULATION POSSIBLE                            *",
                        " ************************************************************"}) {
    rt.write_line(core::kListingUnit, l);
  }

  RDACT(rt, *d);
  RDXSEC(rt, *d);
  RDFLU(rt, *d);
  // Zero activities and zero prior responses stop the run before the output
  // files are named and created.
  check_adjustment_inputs(rt, *d);

  prompt(rt, {" NAME OF SPECTRUM OUTPUT ABSOLUT FLUX-FILE"});
  d->flux_out_name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  rt.open(kUnitFluout, d->flux_out_name, core::Status::New);
  prompt(rt, {" NAME OF ABSOLUTE SPECTRUM OUTPUT COV-F-FILE?"});
  d->cov_out_name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  rt.open(kUnitCovout, d->cov_out_name, core::Status::New, core::Form::Unformatted);

  // Needs units 33 and 34 open, so it follows both name prompts.
  run_adjustment(rt, *d);

  rt.write_line(core::kListingUnit, " ");
  rt.write_line(core::kListingUnit, " NAME OF ABSOLUTE SPECTRUM OUTPUT FLUX-FILE " +
                                        core::fixed(d->flux_out_name, core::kFileNameLength));
  rt.write_line(core::kListingUnit, " ");
  rt.write_line(core::kListingUnit, " NAME OF ABSOLUTE SPECTRUM OUTPUT COV-F-FILE: " +
                                        core::fixed(d->cov_out_name, core::kFileNameLength));
  rt.write_line(core::kListingUnit, " ");
  rt.write_line(core::kListingUnit, " END OF CALCULATION ");
  // 72 dashes, the first falling in the carriage-control column.
  rt.write_line(core::kListingUnit, rule(72));
}

}  // namespace vorn::adjust
