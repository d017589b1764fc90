// The response matrix file: response functions (dose conversion factors,
// pointwise cross sections) tabulated at one set of energy points.
//
// A formatted text file; the headline and the names are read with their
// layouts, every number by one free-form read per line:
//   line 1            headline, 80 characters (20A4)
//   line 2            NP, the number of energy points (at most 100)
//   NP lines          one energy in eV each, ascending
//   next line         NR, the number of responses (at most 37)
//   per response      a line with the short name (A8), a line with the long
//                     name (A16), then NP lines of one value each, the
//                     response at each energy point in the order of the points
// A response whose short name is exactly "DOSE-EQU" is a dose equivalent
// tabulated in units a thousand million times too large for the listing's
// fields; its values are multiplied by 1.0E9 as they are read.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/units.h"

namespace vorn::response {

inline constexpr int kMaxPoints = 100;
// The reaction table holds 50 entries, 13 of them the pseudo-responses.
inline constexpr int kMaxResponses = 37;
inline constexpr const char* kDoseEquivalentName = "DOSE-EQU";
inline constexpr float kDoseEquivalentFactor = 1.0E9f;

struct Response {
  std::string short_name;     // 8 characters, blank padded
  std::string long_name;      // 16 characters
  std::vector<float> values;  // NP values, "DOSE-EQU" already multiplied
};

struct ResponseFile {
  std::string headline;         // 80 characters
  std::vector<float> energies;  // NP energies, eV
  std::vector<Response> responses;
};

// The whole file from its first line on the open formatted unit.  NP outside
// 0..100 and NR outside 0..37 are refused where they are read, as are a
// missing line and a number that cannot be read: IoError naming the unit,
// the file, the line and what was expected.
ResponseFile read_response_file(core::Runtime& rt, int unit);

// The file as it is laid out above, values as they stand (a "DOSE-EQU"
// response is written with the values given: its reader multiplies them).
void write_response_file(core::Runtime& rt, int unit, const ResponseFile& f);

// The first point (1-based) whose energy is not positive or not above the
// energy before it; 0 when all are positive and strictly ascending.
int first_bad_energy(std::span<const float> energies);

// The file's own groups, one around each of its points (energies in MeV, at
// least two, positive): B(1) = E(1)^2/SQRT(E(1)E(2)), B(I) = SQRT(E(I-1)E(I))
// for I = 2..NP, B(NP+1) = E(NP)^2/SQRT(E(NP-1)E(NP)): the geometric
// midpoints between the points and, at the ends, the same ratio again.
std::vector<float> point_boundaries(std::span<const float> energies);

// Energies in eV to MeV: times the 32-bit real nearest to 1.0E-6.
std::vector<float> ev_to_mev(std::span<const float> energies);

}  // namespace vorn::response
