// The built-in pseudo-reactions: see pseudo.h.
#include "library/pseudo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace vorn::library {

namespace {

using LD = long double;

// The kind, not the title, decides how c1 and c2 are used: "FROM 5.0" is Inside and so ends at 20
// MeV, and "PHI < 0.1 MEV **" is Above and counts what lies over 0.1 MeV.
enum class Kind { Below, Inside, Above, Total, MeanEnergy, InverseV };

struct Entry {
  const char* short_name;
  const char* long_name;
  Kind kind;
  float c1;  // the limit (Below, Above) or the lower limit (Inside), MeV
  float c2;  // the upper limit (Inside), MeV
};

// The limits are written as 32-bit reals, as the library's boundaries are.
const std::array<Entry, kPseudoReactions> kEntries = {{
    {"PHI-THER", "PHI-THERMAL*****", Kind::Below, 5.63E-7f, 0.0f},
    {"PHI-INT*", "PHI-INTERMEDIATE", Kind::Inside, 5.63E-7f, 1.05f},
    {"PHI-0.1*", "PHI < 0.1 MEV **", Kind::Above, 0.1f, 0.0f},
    {"PHI-1.0*", "PHI < 1.0 MEV **", Kind::Above, 1.0f, 0.0f},
    {"PHI-TOT*", "PHI-TOTAL ******", Kind::Total, 0.0f, 0.0f},
    {"< E > **", "MEAN ENERGY <E>*", Kind::MeanEnergy, 0.0f, 0.0f},
    {"1/V*    ", "1/V RESPONSE FKT", Kind::InverseV, 0.0f, 0.0f},
    {"TO 0.5EV", "THERM TO 0.5 EV ", Kind::Below, 5.0E-7f, 0.0f},
    {"5E-7 E-3", "0.5 EV TO 1  KEV", Kind::Inside, 5.0E-7f, 1.0E-3f},
    {"E-3  E-1", "1  KEV TO 100KEV", Kind::Inside, 1.0E-3f, 0.1f},
    {"0.1  1.0", "100KEV TO 1.0MEV", Kind::Inside, 0.1f, 1.0f},
    {"1.0  5.0", "1.0MEV TO 5.0MEV", Kind::Inside, 1.0f, 5.0f},
    {"FROM 5.0", "5.0MEV TO 20 MEV", Kind::Inside, 5.0f, 20.0f},
}};

// The converter's spelling of the intermediate range.
constexpr const char* kConverterIntermediate = "PHI-INTERMIDIATE";

// Share of the group [l, u] inside [c1, c2].
float share(LD l, LD u, LD c1, LD c2) {
  // Length of the overlap. A group from 0.05 to 0.2 with limits 0.1 and 1.0 gives 0.2 - 0.1 = 0.1,
  // hence a share of 0.1 / 0.15 = 0.667.
  LD part = std::min(u, c2) - std::max(l, c1);
  // A group that misses the limits or only touches one gives 0; a group of zero width also ends
  // here, before the division by its width.
  if (part <= 0.0L) return 0.0f;
  return static_cast<float>(part / (u - l));
}

float value(const Entry& e, float lo, float hi) {
  const LD l = lo, u = hi;
  switch (e.kind) {
    case Kind::Below:
      // The group's own edge stands in for the open side, so only c1 can cut the group.
      return share(l, u, l, e.c1);
    case Kind::Inside:
      return share(l, u, e.c1, e.c2);
    case Kind::Above:
      return share(l, u, e.c1, u);
    case Kind::Total:
      return 1.0f;
    case Kind::MeanEnergy:
      return static_cast<float>((u + l) * 0.5L);
    case Kind::InverseV:
      // Mean of 1/sqrt(E) over the group, from the integral 2 sqrt(E): a group from 1 to 4 gives 2
      // (2 - 1) / 3 = 0.667.
      return static_cast<float>(2.0L * (std::sqrt(u) - std::sqrt(l)) / (u - l));
  }
  return 0.0f;
}

}  // namespace

std::string pseudo_short_name(int i) { return kEntries.at(static_cast<size_t>(i)).short_name; }

std::string pseudo_long_name(int i, PseudoSpelling spelling) {
  // Index 1 is the second entry, the only one whose long name depends on the spelling. For the
  // others at() throws when the index is outside the table.
  if (i == 1 && spelling == PseudoSpelling::Converter) return kConverterIntermediate;
  return kEntries.at(static_cast<size_t>(i)).long_name;
}

std::vector<PseudoReaction> pseudo_reactions(std::span<const float> el, int m, int n,
                                             PseudoSpelling spelling) {
  if (m < 0 || n < 0 || n > m || el.size() < static_cast<size_t>(m) + 1)
    throw std::invalid_argument("pseudo_reactions: structure shorter than its groups");
  std::vector<PseudoReaction> out(kPseudoReactions);
  for (int i = 0; i < kPseudoReactions; ++i) {
    PseudoReaction& p = out[i];
    p.short_name = pseudo_short_name(i);
    p.long_name = pseudo_long_name(i, spelling);
    p.values.assign(static_cast<size_t>(m), 0.0f);
    // Groups n to m - 1 keep the 0 assigned above; the last boundary used is el[n].
    for (int j = 0; j < n; ++j)
      p.values[j] = value(kEntries[i], el[j], el[static_cast<size_t>(j) + 1]);
  }
  return out;
}

}  // namespace vorn::library
