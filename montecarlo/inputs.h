// The input readers of VEXOL and the preparation of the walk, called by the
// main program in this order:
//
//   RDACT    the activity file (unit 20): headline, reactions with activity
//            (read under the scale mark 1P: 2.5 without exponent is 0.25)
//            and standard deviation in per cent, the factor for the
//            activities, and the absolute covariance V, diagonal or from the
//            activity covariance file (unit 38); unit 20 stays open.
//   RDXSEC   the group boundaries and the cross sections of the activity and
//            dose reactions from the binary cross-section file (unit 15,
//            found by FINDRX), the dose list (RDRLST), and with ICOVC not 0
//            the cross-section covariance file (unit 38) turned into
//            absolute covariance blocks on the scratch unit 35.
//   RDSPEC   the spectrum dialogue: the start spectrum (1/E, or an old
//            spectrum file on unit 14) and the names of the two output files,
//            unit 14 opened anew on the output spectrum and unit 41 on its
//            covariance.
//   START_ACTIVITIES  the activities of the start spectrum and, for a new
//            spectrum, its normalisation to the measured activities.
//   WGTMAT   the weight matrix: the inverse of the activity covariance with
//            the cross-section variance of each calculated activity added
//            to its diagonal; it replaces V.
#pragma once

#include "core/units.h"
#include "montecarlo/vexol_data.h"

namespace vorn::montecarlo {

void RDACT(core::Runtime& rt, VexolData& d);
void RDXSEC(core::Runtime& rt, VexolData& d);
// The dose list from the activity file still open on unit 20: ND, then ND
// names (a line that cannot be read leaves its name blank).
void RDRLST(core::Runtime& rt, VexolData& d);
void RDSPEC(core::Runtime& rt, VexolData& d);
void START_ACTIVITIES(core::Runtime& rt, VexolData& d);
void WGTMAT(core::Runtime& rt, VexolData& d);

}  // namespace vorn::montecarlo
