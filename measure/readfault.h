// Error lines of the readers of this folder: the unit, its file, the line and
// what was expected there.
#pragma once

#include <string>

#include "core/format.h"
#include "core/units.h"

namespace vorn::measure::detail {

// "END OF FILE AFTER LINE 7, EXPECTED ..." or "CANNOT READ ... AT LINE 7 (...)".
inline std::string fault_text(const core::Runtime& rt, int unit, const core::ReadResult& r,
                              const std::string& what) {
  std::string msg;
  if (r.status == core::ReadStatus::End)
    msg = "END OF FILE AFTER LINE " + std::to_string(rt.record_number(unit)) + ", EXPECTED " + what;
  else
    msg = "CANNOT READ " + what + " AT LINE " + std::to_string(rt.record_number(unit));
  if (!r.detail.empty()) msg += " (" + r.detail + ")";
  return msg;
}

// Throws the IoError of core::Runtime::fail with that text.
[[noreturn]] inline void fault(const core::Runtime& rt, int unit, const core::ReadResult& r,
                               const std::string& what) {
  rt.fail(unit, fault_text(rt, unit, r, what));
}

}  // namespace vorn::measure::detail
