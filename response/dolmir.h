// DOLMIR: the response matrix converter.
//
// Brings the response functions of a response matrix file (tabulated at
// energy points, such as dose conversion factors) to the cross-section
// library layout on a chosen group structure (MVORN 0: one group around each
// point of the response file, the values copied; 1: the 640-group structure;
// 2: the groups of a group fluence file), the values averaged over each
// group under the log-log law.  The 13 pseudo-responses are appended.  A
// point fluence file (MODE 1) is averaged over the same groups, normalised
// to 1000 and written as a group fluence file; the listing gives each
// response's reaction rate with it (and, for MVORN 2, with the group
// fluence file's own values).
#pragma once

#include "core/units.h"

namespace vorn::response {

// The whole run, on the unit table of the run.
void DOLMIR(core::Runtime& rt);

}  // namespace vorn::response
