// The 13 built-in pseudo-reactions: response functions appended to a
// library after its real reactions, so that a reaction-rate sum with them
// gives an integral quantity of the spectrum (fluence in energy ranges, the
// total fluence, the mean energy, a 1/v response).
//
// For a group from L to U (MeV, width W = U - L) the share of the group
// inside a range [C1, C2] is (min(U, C2) - max(L, C1)) / W when positive,
// else 0; the share below C is the share inside [L, C], above C the share
// inside [C, U].  The limits are 32-bit reals in MeV compared with the
// 32-bit boundaries; sums, differences and quotients are formed in extended
// precision and stored as 32-bit reals.
//
//   short name  long name           value of the group
//   PHI-THER    PHI-THERMAL*****    share below 5.63E-7
//   PHI-INT*    PHI-INTERMEDIATE    share inside [5.63E-7, 1.05]
//   PHI-0.1*    PHI < 0.1 MEV **    share above 0.1   (the names read "<")
//   PHI-1.0*    PHI < 1.0 MEV **    share above 1.0
//   PHI-TOT*    PHI-TOTAL ******    1.0
//   < E > **    MEAN ENERGY <E>*    (U + L) / 2
//   1/V*        1/V RESPONSE FKT    2 (SQRT(U) - SQRT(L)) / (U - L)
//   TO 0.5EV    THERM TO 0.5 EV     share below 5.0E-7
//   5E-7 E-3    0.5 EV TO 1  KEV    share inside [5.0E-7, 1.0E-3]
//   E-3  E-1    1  KEV TO 100KEV    share inside [1.0E-3, 0.1]
//   0.1  1.0    100KEV TO 1.0MEV    share inside [0.1, 1.0]
//   1.0  5.0    1.0MEV TO 5.0MEV    share inside [1.0, 5.0]
//   FROM 5.0    5.0MEV TO 20 MEV    share inside [5.0, 20.0]
//
// The library builder and the response-matrix converter both append this
// set; they differ only in the spelling of the second long name (the
// converter writes "PHI-INTERMIDIATE") and in their group structure.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vorn::library {

inline constexpr int kPseudoReactions = 13;

// Spelling of the long names: the library builder's or the converter's.
enum class PseudoSpelling { Builder, Converter };

struct PseudoReaction {
  std::string short_name;     // 8 characters
  std::string long_name;      // 16 characters
  std::vector<float> values;  // one per group of the structure
};

// The short and long names of entry i (0..12) in the given spelling.
std::string pseudo_short_name(int i);
std::string pseudo_long_name(int i, PseudoSpelling spelling);

// The 13 entries on the structure `el` (m + 1 boundaries in MeV, strictly
// ascending: the callers check that).  Values are computed for groups
// 1..n (n <= m); groups n+1..m keep 0.0.  MAT, MT, LAM and the unit text of
// the library entries are 0, 0, 0.0 and blank: the caller fills them.
std::vector<PseudoReaction> pseudo_reactions(std::span<const float> el, int m, int n,
                                             PseudoSpelling spelling);

}  // namespace vorn::library
