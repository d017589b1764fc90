// The stop after a message about the data.
//
// The message is one listing record, carriage-control blank first.  Each
// program states once where its messages go (StopTo): the listing (when it
// is open), the console, or both.  The record is written there, and the run
// ends with exit 1 by a DataStop whose text is the record less its leading
// blanks (printed on standard error by the program runner).
#pragma once

#include <string_view>

#include "core/units.h"
#include "core/values.h"

namespace vorn::core {

enum class StopTo { Listing, Console, Both };

[[noreturn]] void data_stop(Runtime& rt, StopTo to, std::string_view record);
// The same with the record written by a layout.
[[noreturn]] void data_stop(Runtime& rt, StopTo to, std::string_view layout, const Values& list);

}  // namespace vorn::core
