// The Monte Carlo loop of VEXOL and its listings.
//
//   MCLOOP   asks for the loop parameters and the temperature, lists the
//            start (PRCOMP, the first chi-square, the parameters, the first
//            dose values, the groups no activity reaction sees), runs the
//            walk (montecarlo/walk.h) with a block of statistics after every
//            loop on the console and the listing and a plot data set, then
//            writes the resulting spectrum (unit 14) and its group
//            covariance FLUCVB (unit 41), lists the groups, adds the final
//            plot data set and calls FINRMC.
//   PRCOMP   measured against calculated activities of the start spectrum.
//   FINRMC   reads units 14 and 41 back, lists the covariance of the
//            resulting spectrum and the activities and dose values it gives,
//            with their uncertainties and correlations.
//
// The output spectrum file is a fluence file with free-form lines 2 and 3
// ("1 1": values per MeV, energies in MeV; "1 NG NG top": no IUN) and per
// group " ",3(E12.5,",  "): the lower boundary, the mean fluence per MeV and
// its total standard deviation per MeV.
#pragma once

#include "core/units.h"
#include "montecarlo/vexol_data.h"

namespace vorn::montecarlo {

void MCLOOP(core::Runtime& rt, VexolData& d);
void PRCOMP(core::Runtime& rt, const VexolData& d);
void FINRMC(core::Runtime& rt, VexolData& d);

}  // namespace vorn::montecarlo
