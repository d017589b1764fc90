// NEPT.COV, the formatted group covariance library from which YELKAF builds
// the direct-access file XSC1: one material, its reactions, each with its
// group boundaries and the lower triangle of its relative covariance matrix.
//
//   line 1            20A4      the title, 80 characters
//   line 2            I5        MAT
//   line 3            I5        IREI, the number of reactions
//   per reaction:
//     first line      2A4,2X,I10  the name (columns 1-8), N = LENIJ, the
//                                 number of groups (columns 11-20), 1 to 640
//     then            10F8.3    the N+1 group boundaries in eV, ascending,
//                               ten fields of 8 columns to a line
//     then, K = 1..N  10F8.3    row K of the lower triangle: M(K,1)..M(K,K),
//                               ten to a line, each row starting a new line
//
// A field of 8 columns written with a decimal point keeps its decimals, one
// without a point has three implied decimals (1234 is 1.234), an exponent
// form is read as written (1.5E-04, or 1.5-4), a blank field is 0.  The
// package only reads this file; it is made outside (examples/ has a script
// that makes one from the covariance section of an evaluated tape).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/units.h"

namespace vorn::covariance {

inline constexpr int kNeptUnit = 35;
inline constexpr std::string_view kNeptFileName = "NEPT.COV";

// Each reader takes one READ (one line or, for values, as many lines as the
// layout needs).  The end of the file or a field that is not a number is an
// error of input: IoError naming the unit, the file, the line and what was
// expected there.
std::string read_nept_title(core::Runtime& rt, int unit);
int32_t read_nept_count(core::Runtime& rt, int unit, const std::string& what);  // I5
void read_nept_reaction_head(core::Runtime& rt, int unit, std::string& name, int32_t& n);
// n values of 10F8.3, starting on a new line.
std::vector<float> read_nept_values(core::Runtime& rt, int unit, int n, const std::string& what);

}  // namespace vorn::covariance
