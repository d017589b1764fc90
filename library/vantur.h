// VANTUR: builds the 640-group cross-section library from an evaluated
// dosimetry tape in the ENDF-6 layout.
//
// Covers and reactions named in a reaction-name file are taken from the
// tape's MF=3 sections (histograms on the 640 groups), the 13 built-in
// pseudo-reactions are appended, and the formatted library (unit 16) and the
// binary cross-section file (unit 17, values times a factor) are written.
// With a 640-group fluence file (unit 38) the listing gives every reaction's
// reaction rate; the plot data file gets the fluence, every cover and every
// reaction.
#pragma once

#include "core/units.h"

namespace vorn::library {

// The whole run, on the unit table of the run.
void VANTUR(core::Runtime& rt);

}  // namespace vorn::library
