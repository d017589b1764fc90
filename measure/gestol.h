// GESTOL, the measurement data converter: one measurement data file of an
// irradiation turned into the input files of the solving programs (activity
// file, activity covariance file, prior fluence file, fluence covariance
// file, weighting-spectrum file) and four plot data sets.
//
// The conversions are kept apart from the dialogue so that they can be
// checked alone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/units.h"
#include "measure/covfile.h"
#include "measure/datafile.h"

namespace vorn::measure {

// The stores of the program.
inline constexpr int kGestolStore = 641;       // energies, values, deviations
inline constexpr int kGestolPlotPoints = 641;  // points of the weighting plot

// A value of the kind MODE names turned into the group value (the integral
// over the group lo..hi, MeV): MODE 1 per unit energy times the width, MODE 3
// per unit lethargy times LN(hi/lo), any other MODE taken as it stands.
// Evaluated in double, stored as a 32-bit real.
float group_value(int mode, float value, float lo, float hi);

// The covariance of the fluence brought to the fluence groups.  Fluence group
// I takes covariance group M(I), the first K with ec(K) <= eg(I) < ec(K+1)
// (the group holding its lower boundary): its standard deviation sc(M(I)),
// and for every pair (I, J) the correlation integer of (M(I), M(J)).
struct CovMapping {
  std::vector<float> sd;  // NG standard deviations in per cent
  Triangle corr;          // NG rows
  // 0, or the first fluence group whose lower boundary lies in no
  // covariance group (the mapping is then not complete).
  int missing_group = 0;
};
// eg: NG+1 fluence boundaries; ec: NGC+1 covariance boundaries; sc: NGC
// standard deviations; corr: NGC rows.
CovMapping map_covariance(std::span<const float> eg, std::span<const float> ec,
                          std::span<const float> sc, const Triangle& corr);

// The weighting spectrum per MeV: each value brought to its group value by
// MODE, divided by the group width; a value of 0 or less replaced by 1.0E-4
// times the last positive value before it (1.0E-20 before the first).
struct Weighting {
  std::vector<float> per_mev;  // NGW values
  bool corrected = false;      // some value was replaced
};
Weighting weighting_per_mev(int mode, std::span<const float> bounds, std::span<const float> values);

// The whole run on the units of rt (console on "CON").
void GESTOL(core::Runtime& rt);

}  // namespace vorn::measure
