// FINDRX: the reaction locator of the binary cross-section file.
//
// The binary cross-section file (open on unit 15 for unformatted sequential
// reading) starts with NSKIP header records (boundary count, boundaries,
// number of covers NX, two records per cover, number of reactions NL:
// NSKIP = 2*NX + 4), then holds NL reactions of three records each: the name
// record (8-character short name, 16-character long name), the header record
// (LAM, unit text, MAT, MT) and the values record.
//
// FINDRX moves the file to a reaction given by its 8-character short name,
// compared exactly, blanks included.  It reads the first 24 bytes of each
// name record and skips the other records unread.  The search runs from the
// current position to the end of the file and, when the name was not there,
// once more from the first reaction (rewind, skip NSKIP records).
//
// K, kept by the caller, is the number of name records read since the file
// last stood before reaction 1: 0 right after the header, NL after the last
// reaction.
//
// How every caller uses it:
//   1. after reading the NSKIP header records, set K = 0;
//   2. for each reaction wanted: FINDRX, then backspace unit 15 twice,
//      whether the reaction was found or not;
//   3. when found, the file stands before the reaction's name record: read
//      its name, header and values records; K is the reaction's index and
//      the next search starts after it.
// read_found_reaction() below does steps 2 and 3 after a call.
//
// A name on neither pass: FOUND false, K = NL, and the listing (unit 6)
// gets " REACTION <name>   NOT ON CROSS SECTION FILE".  A missing or short
// (under 24 bytes) record where a name record is expected, or a file that
// ends where a record is to be skipped, is an error of input (IoError).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/units.h"
#include "library/xslib.h"

namespace vorn::unfold {

inline constexpr int kXslibUnit = 15;  // the binary cross-section file

// Positions unit 15 at the reaction named `name` (two words of 4 characters:
// columns 1-4 and 5-8; a shorter name is padded with blanks, a longer one
// cut to 8 characters).  nl: reactions on the file; k: search position, in
// and out; nskip: header records, 2*NX + 4.  Returns FOUND.  On return with
// FOUND the file stands before the reaction's values record (the caller's
// two backspaces bring it before the name record).
bool FINDRX(core::Runtime& rt, std::string_view name, int32_t nl, int32_t& k, int32_t nskip);

// Steps 2 and 3 of the protocol after a FINDRX call: backspaces unit 15
// twice and, when found, reads the reaction's three records, taking the
// first ng values of its values record (a record holding fewer is an
// IoError).  Returns false (and reads nothing) when not found.
bool read_found_reaction(core::Runtime& rt, bool found, int ng, library::Reaction& out);

}  // namespace vorn::unfold
