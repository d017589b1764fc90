// The cross-section search of the library builder on an ENDF-6 tape.
//
// The tape holds every cross section of a dosimetry reaction as a histogram
// on the 640-group structure: the MF=3 section of (MAT, MT) is a head card
// (ZA, AWR), a TAB1 record whose first card carries NR and NP in columns
// 45-55 and 56-66, NR interpolation pairs (six integers to a card) and NP
// points (X in eV, Y in barns; three pairs to a card).  Point K is the
// value of the group whose lower boundary is point K's energy; the last
// point closes the structure at its top.
//
// The search for one item starts where the tape stands and may wrap once:
// at the end of the tape (the end-of-tape card, or the end of the file,
// which is reported on the console) it rewinds and scans again; the second
// end gives " NOT ON TAPE" on the console and stops the run (exit 1).
// Every message goes to the console.
//
// Sections that do not fit the tables (more than 641 points or 60
// interpolation ranges, negative counts) and sections cut off (the end of
// the file, or a card of another section, before all NP points) are errors
// naming MAT, MT and NP (exit 2); nothing of such a section is taken.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/units.h"
#include "library/endf_tape.h"

namespace vorn::library {

inline constexpr int kMaxPoints = 641;  // points of a section: 640 groups and the top
inline constexpr int kMaxRanges = 60;   // interpolation ranges of a section
inline constexpr int kTapeGroups = kMaxPoints - 1;
inline constexpr int32_t kCrossSectionFile = 3;  // MF of cross sections

// One MF=3 section as read from the tape.
struct XsSection {
  int32_t mat = 0;
  int32_t mt = 0;
  float awr = 0.0f;  // read and not used
  int32_t nr = 0;
  int32_t np = 0;
  std::vector<int32_t> ranges;  // 2*NR integers: range end, law (read and not used)
  std::vector<float> x;         // NP energies, eV
  std::vector<float> y;         // NP cross sections, barns
};

// Finds the MF=3 section of (mat, mt) from the current position of the tape
// and reads it.  Console lines (unit `console`): "FOUND: MAT=", "FOUND: MT=",
// the numbers of points and ranges, "DATA ARE READ IN"; the end-of-file
// report of a tape without its end-of-tape card; " NOT ON TAPE" (then a
// DataStop with exit 1).  Afterwards the tape stands behind the section's
// last point card.
XsSection find_xs_section(EndfTape& tape, int32_t mat, int32_t mt, int console = core::kStar);

// The 640 group values of a section aligned to the top of the structure:
// NOFF = 641 - NP groups at the bottom get 0.0, group NOFF+K gets Y(K);
// the last point is not used.  When `el` is not empty (a reaction, not a
// cover) it holds the 641 boundaries in MeV and boundary NOFF+K is replaced
// by X(K) * 1.0E-6 as a 32-bit real; the top boundary is never replaced.
void align_to_structure(const XsSection& s, std::span<float> values, std::span<float> el);

}  // namespace vorn::library
