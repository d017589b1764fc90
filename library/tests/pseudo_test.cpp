// The built-in pseudo-reactions on the 640-group structure and on a coarse
// structure.
#include "library/pseudo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spectra/zunt.h"

namespace vorn::library {
namespace {

// Each enumerator is the index of its reaction in the vector that pseudo_reactions returns, so the
// order must follow the name table. The six windows kTo05eV to kFrom5MeV must also stay adjacent,
// because a test loops from the first to the last.
enum Entry {
  kTher,
  kInt,
  kAbove01,
  kAbove10,
  kTot,
  kMeanE,
  kInvV,
  kTo05eV,
  kTo1keV,
  kTo100keV,
  kTo1MeV,
  kTo5MeV,
  kFrom5MeV
};

class PseudoOnVorn : public ::testing::Test {
 protected:
  // Must be declared before p: members are initialised in declaration order, and p is computed
  // from el.
  std::vector<float> el = spectra::vorn_boundaries();
  std::vector<PseudoReaction> p = pseudo_reactions(el, 640, 640, PseudoSpelling::Builder);
  // Value of entry e in group g (1-based).
  float v(int e, int g) const {
    // Group g lies between el[g-1] and el[g], and its value stands at index g-1.
    return p[static_cast<size_t>(e)].values[static_cast<size_t>(g - 1)];
  }
  // Groups lo..hi (1-based) all hold `value`.
  void expect_range(int e, int lo, int hi, float value) const {
    // Exact comparison works because a group wholly inside a range gets W / W = 1 and one outside
    // gets 0. A failed ASSERT leaves only this helper; the calling test goes on.
    for (int g = lo; g <= hi; ++g)
      ASSERT_EQ(v(e, g), value) << p[static_cast<size_t>(e)].short_name << " group " << g;
  }
};

TEST_F(PseudoOnVorn, NamesInTableOrder) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"PHI-THER", "PHI-THERMAL*****"}, {"PHI-INT*", "PHI-INTERMEDIATE"},
      {"PHI-0.1*", "PHI < 0.1 MEV **"}, {"PHI-1.0*", "PHI < 1.0 MEV **"},
      {"PHI-TOT*", "PHI-TOTAL ******"}, {"< E > **", "MEAN ENERGY <E>*"},
      {"1/V*    ", "1/V RESPONSE FKT"}, {"TO 0.5EV", "THERM TO 0.5 EV "},
      {"5E-7 E-3", "0.5 EV TO 1  KEV"}, {"E-3  E-1", "1  KEV TO 100KEV"},
      {"0.1  1.0", "100KEV TO 1.0MEV"}, {"1.0  5.0", "1.0MEV TO 5.0MEV"},
      {"FROM 5.0", "5.0MEV TO 20 MEV"}};
  ASSERT_EQ(p.size(), 13u);
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(p[i].short_name, names[i].first);
    EXPECT_EQ(p[i].long_name, names[i].second);
    EXPECT_EQ(p[i].values.size(), 640u);
  }
  // The converter's spelling differs in one long name only.
  std::vector<PseudoReaction> c = pseudo_reactions(el, 640, 640, PseudoSpelling::Converter);
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(c[i].short_name, p[i].short_name);
    EXPECT_EQ(c[i].long_name, i == 1 ? std::string("PHI-INTERMIDIATE") : p[i].long_name);
    EXPECT_EQ(c[i].values, p[i].values);
  }
}

TEST_F(PseudoOnVorn, ThermalAndIntermediateRanges) {
  // Group 166 begins exactly at 0.5 eV.
  EXPECT_EQ(el[165], 5.0e-7f);
  // The limit equals boundary 166 bit for bit, so no group is split here and both neighbours hold
  // exact values.
  expect_range(kTo05eV, 1, 165, 1.0f);
  expect_range(kTo05eV, 166, 640, 0.0f);
  expect_range(kTo1keV, 1, 165, 0.0f);
  expect_range(kTo1keV, 166, 315, 1.0f);
  expect_range(kTo1keV, 316, 640, 0.0f);

  // 0.563 eV cuts group 168 (0.55 .. 0.575 eV).
  expect_range(kTher, 1, 167, 1.0f);
  // 0.013 eV of the 0.025 eV width lies below the cut, a share of 0.52; PHI-INT* gets the other
  // 0.48. The small difference of 32-bit boundaries magnifies their rounding, hence a tolerance.
  EXPECT_NEAR(v(kTher, 168), (5.63e-7 - 5.5e-7) / (5.75e-7 - 5.5e-7), 1e-5);
  expect_range(kTher, 169, 640, 0.0f);
  EXPECT_NEAR(v(kInt, 168), (5.75e-7 - 5.63e-7) / (5.75e-7 - 5.5e-7), 1e-5);
  expect_range(kInt, 1, 167, 0.0f);
  expect_range(kInt, 169, 450, 1.0f);
  EXPECT_NEAR(v(kInt, 451), 0.5, 1e-5);  // 1.0 .. 1.1 MeV, cut at 1.05
  expect_range(kInt, 452, 640, 0.0f);
}

TEST_F(PseudoOnVorn, FastRangesAndWindows) {
  expect_range(kAbove01, 1, 405, 0.0f);
  expect_range(kAbove01, 406, 640, 1.0f);  // group 406 begins at 0.1 MeV
  expect_range(kAbove10, 1, 450, 0.0f);
  expect_range(kAbove10, 451, 640, 1.0f);
  expect_range(kFrom5MeV, 1, 490, 0.0f);
  expect_range(kFrom5MeV, 491, 640, 1.0f);
  expect_range(kTot, 1, 640, 1.0f);
  // The six windows adjoin: every group's shares add up to 1.
  for (int g = 1; g <= 640; ++g) {
    // PHI-THER and PHI-INT* stay out of this sum, since they overlap the windows.
    double sum = 0.0;
    for (int e = kTo05eV; e <= kFrom5MeV; ++e) sum += v(e, g);
    ASSERT_NEAR(sum, 1.0, 1e-6) << g;
  }
}

TEST_F(PseudoOnVorn, MeanEnergyAndInverseVelocity) {
  // The first and last groups, and the two that the limits 0.563 eV and 1.05 MeV cut.
  for (int g : {1, 168, 451, 640}) {
    const double l = el[static_cast<size_t>(g - 1)], u = el[static_cast<size_t>(g)];
    EXPECT_FLOAT_EQ(v(kMeanE, g), static_cast<float>((l + u) / 2));
    // The group average of E**-1/2 lies close to the value at the midpoint.
    EXPECT_NEAR(v(kInvV, g) * std::sqrt(std::sqrt(l * u)), 1.0, 1e-3) << g;
  }
  EXPECT_FLOAT_EQ(v(kMeanE, 640), 19.95f);
}

TEST(Pseudo, CoarseGroupsGetTheShareOfTheirWidth) {
  // 1.0E-7 .. 1.0E-2 .. 20 MeV: two groups.
  const std::vector<float> el = {1.0e-7f, 1.0e-2f, 20.0f};
  std::vector<PseudoReaction> p = pseudo_reactions(el, 2, 2, PseudoSpelling::Converter);
  const double w = 1.0e-2 - 1.0e-7;
  // The window lies wholly inside group 1, so the share is its own width over W, about 0.09995.
  EXPECT_NEAR(p[kTo1keV].values[0], (1.0e-3 - 5.0e-7) / w, 1e-6);
  EXPECT_NEAR(p[kInt].values[0], (1.0e-2 - 5.63e-7) / w, 1e-6);
  // About 4.63E-5, so the absolute tolerance of 1e-6 is some 2 percent of the value.
  EXPECT_NEAR(p[kTher].values[0], (5.63e-7 - 1.0e-7) / w, 1e-6);
  // Here only the upper limit cuts the group: 1.04 / 19.99, about 0.052.
  EXPECT_NEAR(p[kInt].values[1], (1.05 - 1.0e-2) / (20.0 - 1.0e-2), 1e-6);
  EXPECT_EQ(p[kTot].values, (std::vector<float>{1.0f, 1.0f}));
}

TEST(Pseudo, GroupsAboveTheComputedOnesStayZero) {
  const std::vector<float> el = spectra::vorn_boundaries();
  std::vector<PseudoReaction> p = pseudo_reactions(el, 640, 600, PseudoSpelling::Builder);
  for (const PseudoReaction& r : p) {
    // Index 600 is group 601, the first not computed; the vectors still have m = 640 values.
    for (size_t g = 600; g < 640; ++g) ASSERT_EQ(r.values[g], 0.0f) << r.short_name;
  }
  // Group 600 is the last computed. PHI-TOT* is 1.0 in every computed group, which makes it a
  // clear marker of where the computing ends.
  EXPECT_EQ(p[kTot].values[599], 1.0f);
}

}  // namespace
}  // namespace vorn::library
