// Small helpers for the listing lines of the adjustment.
//
// Most lines are written with their layouts through the unit table.  A line
// that holds a value which can be undefined for the given input (a
// percentage of a zero value, a chi-square per zero degrees of freedom) is
// built field by field with the core's field editors, so that such a value
// prints as asterisks of its field's width and never as NaN or Infinity.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "core/format.h"
#include "core/text.h"
#include "core/units.h"

namespace vorn::adjust::lines {

// One record of the listing as it stands.
inline void put(core::Runtime& rt, std::string_view text) {
  rt.write_line(core::kListingUnit, text);
}
// An empty record.
inline void empty(core::Runtime& rt, int n = 1) {
  for (int i = 0; i < n; ++i) rt.write_line(core::kListingUnit, "");
}
// A rule of n characters c, the first in the carriage-control column.
inline void rule(core::Runtime& rt, char c, int n) {
  rt.write_line(core::kListingUnit, std::string(n, c));
}

// A value that is defined only when its divisor is not zero: NaN marks it
// undefined for the field editors below.
inline double ratio(double num, double den) { return den != 0.0 ? num / den : std::nan(""); }

// Ew.d (scale 0) or, with scale 1, the 1P form; letter 'D' for Dw.d.
inline std::string fe(double v, int w, int d, int scale = 1, char letter = 'E') {
  if (!std::isfinite(v)) return std::string(static_cast<size_t>(w), '*');
  return core::edit_e(v, w, d, 0, scale, letter);
}
// Fw.d (scale 0).
inline std::string ff(double v, int w, int d) {
  if (!std::isfinite(v)) return std::string(static_cast<size_t>(w), '*');
  return core::edit_f(v, w, d, 0);
}
// Iw.
inline std::string fi(long long v, int w) { return core::edit_integer(v, w); }

}  // namespace vorn::adjust::lines
