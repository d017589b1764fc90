// JURN7M: coarse-group covariance matrices of dosimetry cross sections.
//
// For every reaction of an activity file the program takes the covariance
// section (MF=33) of an ENDF-6 tape, collapses its NI-type tables onto the
// coarse groups of a coarse fluence file, with the fine-group cross
// sections of a binary cross-section file weighted by a 1/E spectrum or a
// weighting spectrum on the fine groups, and writes the relative covariance
// matrices to the cross-section covariance file XSCCOV, one block per
// reaction in the order of the activity file.  The coarse-group cross
// sections go to a formatted and a binary coarse library.  Units and file
// layouts in jurn7m_run.h.
#pragma once

#include "core/units.h"

namespace vorn::covariance {

// The whole run, on the unit table of the run.
void JURN7M(core::Runtime& rt);

}  // namespace vorn::covariance
