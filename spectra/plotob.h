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

// Adds one data set.  x, y and z must each hold at least n values (they may
// be the same array); a title longer than 20 characters gives its first 20,
// a shorter one is padded with blanks.  When unit 29 is already open, the
// data set goes to whatever is open there.  A negative n or arrays shorter
// than n are program errors (std::invalid_argument).
void WRPLOT(core::Runtime& rt, std::span<const float> x, std::span<const float> y,
            std::span<const float> z, int32_t n, int32_t control1, int32_t control2,
            int32_t control3, float real_control, int32_t control4, std::string_view title1,
            std::string_view title2, int32_t control5);

}  // namespace vorn::spectra
