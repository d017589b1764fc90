#include "core/stop.h"

#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"

namespace vorn::core {

namespace {

[[noreturn]] void stop_with(Runtime& rt, StopTo to, std::span<const std::string> records) {
  for (const std::string& r : records) {
    if (to != StopTo::Console && rt.is_open(kListingUnit)) rt.write_line(kListingUnit, r);
    if (to != StopTo::Listing) rt.write_line(kStar, r);
  }
  const std::string first = records.empty() ? std::string() : records.front();
  const size_t lead = first.find_first_not_of(' ');
  throw DataStop(kExitData, lead == std::string::npos ? std::string() : first.substr(lead));
}

}  // namespace

void data_stop(Runtime& rt, StopTo to, std::string_view record) {
  const std::string r(record);
  stop_with(rt, to, std::span<const std::string>(&r, 1));
}

// A layout may end the message with an empty record ("/"): it is written
// too; the text of the stop is the first record.
void data_stop(Runtime& rt, StopTo to, std::string_view layout, const Values& list) {
  stop_with(rt, to, format_lines(layout, list));
}

}  // namespace vorn::core
