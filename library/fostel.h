// FOSTEL: the library converter.  It turns a formatted cross-section library
// (the 640-group library of the library builder, or a formatted response
// matrix) into the binary cross-section file that the unfolding and
// adjustment programs read, multiplying every group value of covers and
// reactions by a factor.  Boundaries, counts, codes, names, LAM, unit text,
// MAT and MT pass unchanged; a cover code becomes a 4-byte item (the code
// and two blanks).
//
// Units: the console for the first answer and every prompt; 5 the further
// answers (the console or a file of answers); 6 the listing; 25 the
// formatted library; 15 the binary file.
#pragma once

#include "core/units.h"

namespace vorn::library {

// The whole run, on the unit table of the run.
void FOSTEL(core::Runtime& rt);

}  // namespace vorn::library
