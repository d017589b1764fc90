// Small helpers for the text lines of the adjustment's listing.  Lines with
// values are written with their layouts through the unit table; a value the
// input leaves undefined (see ratio in adjust/work.h) lists as asterisks of
// its field.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace vorn::adjust::lines
