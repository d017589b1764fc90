// Integration of tabulated functions: a function given at energy points
// (a response function, a point spectrum) integrated between two energies
// and averaged over the groups of another structure.
//
// A table is np >= 2 ascending energies x and values y (32-bit reals).
// Between two points the function follows one of five interpolation laws,
// the laws 1 to 5 of the evaluated-data format:
//   1 histogram              y = y1
//   2 linear-linear          y linear in E
//   3 linear-logarithmic     y linear in LN E            (needs E > 0)
//   4 logarithmic-linear     LN y linear in E            (needs y > 0)
//   5 log-log                LN y linear in LN E         (needs E, y > 0)
// Where a logarithm cannot be taken a law falls back: 5 to 4 when an energy
// of the interval or a bound of the integral is not positive, then 5 to 3
// when a value is not positive; 4 to 2 when a value is not positive; 3 to 2
// when an energy or a bound is not positive.  So a table or a group that
// starts at energy 0 integrates to a finite value.
//
// INTSEG works in 64-bit reals; its integral and every sum and average of
// INTTAB and GRPAVG are 32-bit reals.  Near a vanishing exponent the closed
// forms of laws 3, 4 and 5 lose their digits, so below a threshold they are
// replaced by a short series; the series constants and the thresholds are the
// 32-bit reals nearest to their decimal values.
#pragma once

#include <span>
#include <vector>

namespace vorn::response {

enum class Law : int { Histogram = 1, LinLin = 2, LinLog = 3, LogLin = 4, LogLog = 5 };

// The law of a law number: a number below 1 acts as 1; above 5 is a
// program error (std::invalid_argument).
Law law_of(int number);

// Series constants (1/3, 1/6, 1/10) and thresholds of the series branches.
inline constexpr double kC3 = static_cast<double>(0.33333334f);
inline constexpr double kC6 = static_cast<double>(0.16666667f);
inline constexpr double kC10 = static_cast<double>(0.1f);
inline constexpr double kLinLogSeriesBelow = static_cast<double>(0.15f);  // |R| = |B-A|/A
inline constexpr double kExpSeriesBelow = static_cast<double>(0.1f);      // laws 4 and 5

// The law actually used for the interval (x1,y1)-(x2,y2) and the bounds a, b
// after the fall-backs.
Law effective_law(Law law, double x1, double y1, double x2, double y2, double a, double b);

// The integral from a to b of the function through (x1,y1) and (x2,y2) under
// the law; a and b may lie outside [x1, x2] (the law is extrapolated).  An
// interval of no width (x2 <= x1) gives 0.
float INTSEG(float x1, float y1, float x2, float y2, float a, float b, Law law);

// The integral of the table from a to b (a < b), always under law 5:
//   - b not above x[1]: the first interval's law over the whole of a..b;
//   - a not below x[np-2]: the last interval's law over the whole of a..b;
//   - otherwise interval by interval from a (extrapolated below the table's
//     first point when a lies there) up to b, or up to the last point where
//     b lies above it: there the range above the table adds nothing.
// x and y hold np >= 2 values (fewer: std::invalid_argument).
float INTTAB(float a, float b, std::span<const float> x, std::span<const float> y);

// The average of the table over each group of the ascending boundaries eb:
// avg[k] = INTTAB(eb[k], eb[k+1]) / (eb[k+1] - eb[k]), eb.size()-1 values.
// A group of no width divides by zero: callers give strictly ascending
// boundaries.
std::vector<float> GRPAVG(std::span<const float> x, std::span<const float> y,
                          std::span<const float> eb);

}  // namespace vorn::response
