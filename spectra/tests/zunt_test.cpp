// The 640-group structure: listed values bit for bit, shape of the structure.
#include "spectra/zunt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace vorn::spectra {
namespace {

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

std::string g7(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(f));
  return buf;
}

// Bit patterns of a run of the same steps by a standard Fortran run time
// (decade factor in extended precision, eV values and the MeV conversion in
// 32 bits, midpoints formed in extended precision), with the values as they
// print to 7 digits.
TEST(Zunt, ListedBoundariesAndMidpointsBitForBit) {
  const std::vector<float> el = vorn_boundaries();
  ASSERT_EQ(el.size(), 641u);
  struct Case {
    int i;
    uint32_t bits;
    const char* printed;
  };
  const Case boundaries[] = {
      {1, 0x2EDBE6FE, "9.999999E-11"}, {2, 0x2EE6E5BE, "1.05E-10"}, {46, 0x30897060, "1E-09"},
      {406, 0x3DCCCCCD, "0.1"},        {450, 0x3F75C290, "0.96"},   {451, 0x3F800000, "1"},
      {452, 0x3F8CCCCD, "1.1"},        {640, 0x419F3333, "19.9"},   {641, 0x41A00000, "20"}};
  for (const Case& c : boundaries) {
    EXPECT_EQ(bits(el[c.i - 1]), c.bits) << "EL(" << c.i << ")";
    EXPECT_EQ(g7(el[c.i - 1]), c.printed) << "EL(" << c.i << ")";
  }
  // The neighbour just below 1.0E-10 in 32 bits; 1, 1.1, 19.9 and 20 as written.
  EXPECT_EQ(el[0], std::nextafter(1.0E-10f, 0.0f));
  EXPECT_EQ(el[405], 0.1f);
  EXPECT_EQ(el[450], 1.0f);
  EXPECT_EQ(el[451], 1.1f);
  EXPECT_EQ(el[639], 19.9f);
  EXPECT_EQ(el[640], 20.0f);

  const std::vector<float> e = group_midpoints(el);
  ASSERT_EQ(e.size(), 640u);
  const Case midpoints[] = {{1, 0x2EE15534, "1.024695E-10"},
                            {450, 0x3F7AD3E8, "0.9797959"},
                            {451, 0x3F863F5E, "1.048809"},
                            {640, 0x419F9979, "19.94994"}};
  for (const Case& c : midpoints) {
    EXPECT_EQ(bits(e[c.i - 1]), c.bits) << "E(" << c.i << ")";
    EXPECT_EQ(g7(e[c.i - 1]), c.printed) << "E(" << c.i << ")";
  }
}

TEST(Zunt, StructureAscendsWithDecadesAndTenthMevSteps) {
  const std::vector<float> el = vorn_boundaries();
  for (int i = 1; i < 641; ++i) ASSERT_GT(el[i], el[i - 1]) << "boundary " << i + 1;
  // Every 46th boundary starts a decade: a power of ten, 1.0E-10 .. 1 MeV.
  for (int k = 0; k <= 10; ++k) {
    const double p = std::pow(10.0, k - 10);
    EXPECT_NEAR(el[45 * k] / p, 1.0, 2e-7) << "boundary " << 45 * k + 1;
  }
  // Mantissas of the first decade, as a physicist reads them off.
  const double mant[45] = {1.0, 1.05, 1.1, 1.15, 1.2, 1.275, 1.35, 1.425, 1.5, 1.6,  1.7, 1.8,
                           1.9, 2.0,  2.1, 2.2,  2.3, 2.4,   2.55, 2.7,   2.8, 3.0,  3.2, 3.4,
                           3.6, 3.8,  4.0, 4.25, 4.5, 4.75,  5.0,  5.25,  5.5, 5.75, 6.0, 6.3,
                           6.6, 6.9,  7.2, 7.6,  8.0, 8.4,   8.8,  9.2,   9.6};
  for (int k = 0; k < 10; ++k)
    for (int j = 0; j < 45; ++j)
      EXPECT_NEAR(el[45 * k + j] / (mant[j] * std::pow(10.0, k - 10)), 1.0, 3e-7)
          << "boundary " << 45 * k + j + 1;
  // The last 190 groups are 0.1 MeV wide (to the rounding of 32 bits at 20 MeV).
  for (int i = 450; i < 640; ++i) {
    EXPECT_NEAR(el[i + 1] - el[i], 0.1, 2.5e-6) << "group " << i + 1;
    EXPECT_NEAR(el[i], 1.0 + 0.1 * (i - 450), 1e-6) << "boundary " << i + 1;
  }
}

TEST(Zunt, FillsExactly641OfALongerArray) {
  std::vector<float> el(700, -1.0f);
  ZUNT(el);
  EXPECT_EQ(el[640], 20.0f);
  for (size_t i = 641; i < el.size(); ++i) EXPECT_EQ(el[i], -1.0f) << i;
  std::vector<float> shorter(640);
  EXPECT_THROW(ZUNT(shorter), std::invalid_argument);
}

}  // namespace
}  // namespace vorn::spectra
