// The input readers of KLEDON, called by the main program in this order:
//
//   RDACT   the activity file (unit 20): headline, reactions with activity
//           and standard deviation, the factor for the activities, and the
//           relative covariance COVA (diagonal, or from the activity
//           covariance file on unit 39); unit 20 is left open for RDRLST.
//   RDXSEC  the group boundaries and the cross sections of the activity and
//           dose reactions from the binary cross-section file (unit 15,
//           found by FINDRX), the dose/reference list (RDRLST), and with
//           ICOVC not 0 the cross-section covariance file (unit 38) turned
//           into absolute covariance blocks on the scratch unit 35.
//   RDFLU   the prior fluence by IRAC (1/E, a moderated reactor spectrum or
//           a fluence file on unit 14) and its relative covariance by IVARF
//           (a single percentage, the fluence covariance file on unit 28,
//           the spectrum's own uncertainties, or energy intervals typed at
//           the console) written row by row to the scratch unit 36; the
//           fluence is normalised to a sum of 1.0 and listed.
//
// Each routine writes its prompts on the console (unit 5), echoes what it
// read to the listing (unit 6) and fills the shared data of KledonData.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "adjust/kledon_data.h"
#include "core/units.h"

namespace vorn::adjust {

void RDACT(core::Runtime& rt, KledonData& d);
void RDXSEC(core::Runtime& rt, KledonData& d);
// The dose/reference list from the activity file still open on unit 20.
void RDRLST(core::Runtime& rt, KledonData& d);
void RDFLU(core::Runtime& rt, KledonData& d);

// ---- small helpers shared by the routines of the program ----

// A prompt on the console: one record per line, then the empty line that
// ends every prompt of the program.
void prompt(core::Runtime& rt, std::initializer_list<std::string_view> lines);
// A line of n copies of c (the first in the carriage-control column).
std::string rule(int n, char c = '-');

}  // namespace vorn::adjust
