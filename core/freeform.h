// Free-form (list-directed) reading and writing.
//
// Reading takes as many values as its list needs, separated by blanks,
// commas or line ends; it starts on a new record, goes on over further
// records when one does not hold enough values and skips the rest of its
// last record.  A repeat r*value gives r equal values, r* and an empty
// place between two commas leave their variables unchanged, a "/" ends the
// read leaving the rest of the list unchanged.  A trailing comma at the end
// of a line is a separator.  Texts may be quoted ('...' or "...") or written
// without blanks, commas and slashes.  Reals accept E, D or a sign alone
// before the exponent; integers must be written without point or exponent.
#pragma once

#include <string>

#include "core/format.h"
#include "core/values.h"

namespace vorn::core {

ReadResult read_free(const LineSource& next_line, const InRefs& list);

// One free-form read confined to the one record `line`: it never runs on
// into the next record, so a record with fewer values than the list gives
// End (the variables read keep their new values).
ReadResult read_free_line(const std::string& line, const InRefs& list);

// One record of free-form output: a leading blank, then the values
// separated by blanks; reals with enough digits to be read back exactly.  A
// real that is not finite is written as "***", never as INF or NAN (and a
// unit of a data file refuses it before, see units.h).
std::string write_free(const Values& list);

}  // namespace vorn::core
