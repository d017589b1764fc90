// The plot data file PLOTOB: curves handed to a plotting program outside the
// package.
//
// An unformatted sequential file named "PLOTOB" in the working directory, on
// unit 29.  Each data set is two records:
//   record 1, 68 bytes: N, control 1, control 2, control 3 (32-bit integers),
//     the real control (32-bit real), control 4 (32-bit integer), title 1 and
//     title 2 (20 characters each), control 5 (32-bit integer);
//   record 2, 12*N bytes: X(1..N), Y(1..N), Z(1..N), 32-bit reals.
// The first data set of a run opens the file (an existing file is taken, a
// missing one created) and writes it from its start, so a run replaces the
// data sets of any earlier run; the unit stays open to the end of the run.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/units.h"

namespace vorn::spectra {

inline constexpr int kPlotUnit = 29;
inline constexpr const char* kPlotFileName = "PLOTOB";
inline constexpr int kPlotTitleLength = 20;

// One data set: n points X, Y, Z and the controls of the plotting program,
// as record 1 holds them.  Controls 2 to 5 and the real control are 1 unless
// a caller says otherwise.
struct PlotSet {
  std::span<const float> x, y, z;  // each at least n values (may be the same array)
  int32_t n = 0;
  int32_t control1 = 0;
  int32_t control2 = 1;
  int32_t control3 = 1;
  float real_control = 1.0f;
  int32_t control4 = 1;
  std::string_view title1, title2;  // longer than 20 characters: the first 20
  int32_t control5 = 1;
};

// Adds one data set.  A title shorter than 20 characters is padded with
// blanks.  When unit 29 is already open, the data set goes to whatever is
// open there.  A negative n or arrays shorter than n are program errors
// (std::invalid_argument).
void WRPLOT(core::Runtime& rt, const PlotSet& set);

}  // namespace vorn::spectra
