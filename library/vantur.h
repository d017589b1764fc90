// VANTUR: builds the 640-group cross-section library from an evaluated
// dosimetry tape in the ENDF-6 layout.
//
// Covers and reactions named in a reaction-name file are taken from the
// tape's MF=3 sections (histograms on the 640 groups), the 13 built-in
// pseudo-reactions are appended, and the formatted library (unit 16) and the
// binary cross-section file (unit 17, values times a factor) are written.
// With a 640-group fluence file (unit 38) the listing gives every reaction's
// reaction rate; the plot data file gets the fluence, every cover and every
// reaction.
//
// The reaction-name file, which names what is taken from the tape:
//   line 1        headline, 80 characters
//   line 2        NR, free form
//   NR lines      A8,21X,I6,1X,I4,12X,A16: short name (1-8), MAT (30-35),
//                 MT (37-40), long name (53-68)
//   next          NC, free form
//   NC lines      A2,1X,I4,1X,I3: cover code (1-2), MAT (4-7), MT (9-11)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/units.h"

namespace vorn::library {

inline constexpr int kMaxCovers = 10;         // cover table
inline constexpr int kMaxTapeReactions = 57;  // reaction table (70) less the pseudo-reactions

struct CoverItem {
  std::string code;  // 2 characters
  int32_t mat = 0;
  int32_t mt = 0;
  std::vector<float> values;
};

struct ReactionItem {
  std::string short_name;  // 8 characters
  std::string long_name;   // 16 characters
  int32_t mat = 0;
  int32_t mt = 0;
  std::vector<float> values;
};

// Reads the reaction-name file on unit: the headline, listed (unit 6); NR,
// checked against 0..kMaxTapeReactions, and each reaction, listed and shown
// on the console; NC, checked against 0..kMaxCovers, and each cover, listed.
// A line missing or unreadable is an IoError naming the unit and the file.
void read_names(core::Runtime& rt, int unit, std::vector<ReactionItem>& reactions,
                std::vector<CoverItem>& covers);

// The whole run, on the unit table of the run.
void VANTUR(core::Runtime& rt);

}  // namespace vorn::library
