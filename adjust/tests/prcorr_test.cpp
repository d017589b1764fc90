// PRCORR: standard deviations in per cent and the lower triangle of the
// correlations times 100, its rounding (0.04 added before truncation toward
// zero; VEXOL's variant 0.4), and its line wrapping (16 to a line after 15
// blanks; VEXOL 20 after 12), as a standard Fortran run time writes the
// layouts.
#include "adjust/prcorr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "adjust/tests/fixture.h"

namespace vorn::adjust {
namespace {

using testing::Session;

const std::vector<std::string> kKledonHeading = {
    " ",
    " CORRELATION MATRIX:",
    "",
    "  I  STANDARD     CORRELATION COEFFICIENTS TIMES 100",
    "     DEVIATION",
    "",
    ""};

// The first line of a row: " ", I2, F7.2, " %   ", then I4 values.
std::string row_start(int i, double p, const std::vector<int>& codes, const char* gap = " %   ") {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %2d%7.2f%s", i, p, gap);
  std::string s = buf;
  for (int c : codes) {
    std::snprintf(buf, sizeof buf, "%4d", c);
    s += buf;
  }
  return s;
}

TEST(Prcorr, CorrelationCodesRoundWithTheOffset) {
  struct Case {
    double corr;
    int kledon;  // + 0.04
    int vexol;   // + 0.4
  };
  const Case cases[] = {
      {1.0, 100, 100}, {0.9997, 100, 100}, {0.9995, 99, 100}, {-0.5050, -50, -50}, {-1.0, -99, -99},
      {0.0055, 0, 0},  {0.007, 0, 1},      {0.0, 0, 0},       {-0.0003, 0, 0},     {0.5, 50, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(correlation_code(c.corr * 0.2 * 0.3, 0.2, 0.3, 0.04), c.kledon) << c.corr;
    EXPECT_EQ(correlation_code(c.corr * 0.2 * 0.3, 0.2, 0.3, 0.4), c.vexol) << c.corr;
  }
  EXPECT_EQ(correlation_code(0.5, 0.0, 1.0, 0.04), 0);
  EXPECT_EQ(correlation_code(0.5, 1.0, 0.0, 0.04), 0);
}

TEST(Prcorr, RelativeMatrixWithZeroVarianceAndRounding) {
  // sd 10 %, 0 %, 20 %, 5 %; correlations (3,1) 0.9997, (4,1) -1, (4,3) -0.505.
  const int n = 4;
  const int ndim = 40;
  std::vector<double> c(static_cast<size_t>(ndim * ndim), 0.0);
  auto at = [&](int i, int j) -> double& {
    return c[static_cast<size_t>((i - 1) + (j - 1) * ndim)];
  };
  const double sd[] = {0.10, 0.0, 0.20, 0.05};
  for (int i = 1; i <= n; ++i) at(i, i) = sd[i - 1] * sd[i - 1];
  auto corr = [&](int i, int j, double r) { at(i, j) = at(j, i) = r * sd[i - 1] * sd[j - 1]; };
  corr(3, 1, 0.9997);
  corr(4, 1, -1.0);
  corr(4, 3, -0.505);
  at(2, 1) = at(1, 2) = 0.001;  // with a zero variance: listed as 0

  Session s("");
  PRCORR(s.rt, n, c.data(), nullptr, ndim, 0);
  std::vector<std::string> want = kKledonHeading;
  want.push_back(row_start(1, 10.0, {100}));
  want.push_back(row_start(2, 0.0, {0, 0}));
  want.push_back(row_start(3, 20.0, {100, 0, 100}));
  want.push_back(row_start(4, 5.0, {-99, 0, -50, 100}));
  EXPECT_EQ(s.listing(), want);
}

TEST(Prcorr, RowsWrapAfterSixteenCoefficients) {
  // 17 x 17 identity of relative variance 0.01: 10 % everywhere.
  const int n = 17;
  std::vector<double> c(static_cast<size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i) c[static_cast<size_t>(i + i * n)] = 0.01;
  Session s("");
  PRCORR(s.rt, n, c.data(), nullptr, n, 0);
  const auto lines = s.listing();
  ASSERT_EQ(lines.size(), kKledonHeading.size() + 15 + 2 + 2);
  // Row 15: 15 values, one line.
  std::vector<int> codes(15, 0);
  codes[14] = 100;
  EXPECT_EQ(lines[kKledonHeading.size() + 14], row_start(15, 10.0, codes));
  // Row 16 fills its line: the layout's next record starts and stays empty.
  codes.assign(16, 0);
  codes[15] = 100;
  EXPECT_EQ(lines[kKledonHeading.size() + 15], row_start(16, 10.0, codes));
  EXPECT_EQ(lines[kKledonHeading.size() + 16], "");
  // Row 17: 16 values, then the 17th after 15 blanks.
  codes.assign(16, 0);
  EXPECT_EQ(lines[kKledonHeading.size() + 17], row_start(17, 10.0, codes));
  EXPECT_EQ(lines[kKledonHeading.size() + 18], std::string(15, ' ') + " 100");
}

TEST(Prcorr, LongRowsRestartTheLastGroupAfterEightyValues) {
  // Row 81 of 81: 16 + 4 x 16 values, an empty record where the layout
  // starts its group again, then the 81st value.
  const int n = 81;
  std::vector<double> c(static_cast<size_t>(100 * 100), 0.0);
  for (int i = 0; i < n; ++i) c[static_cast<size_t>(i + i * 100)] = 1.0;
  Session s("");
  PRCORR(s.rt, n, c.data(), nullptr, 100, 0);
  const auto lines = s.listing();
  // The last row is the last 7 lines.
  ASSERT_GE(lines.size(), 7u);
  const size_t last = lines.size() - 7;
  EXPECT_EQ(lines[last], row_start(81, 100.0, std::vector<int>(16, 0)));
  std::string zeros16(15, ' ');
  for (int k = 0; k < 16; ++k) zeros16 += "   0";
  for (size_t l = last + 1; l <= last + 4; ++l) EXPECT_EQ(lines[l], zeros16);
  EXPECT_EQ(lines[last + 5], "");
  EXPECT_EQ(lines[last + 6], std::string(15, ' ') + " 100");
}

TEST(Prcorr, AbsoluteMatrixRelativeToItsValues) {
  // MODE 1: sd relative to X; X = 0 prints asterisks (no value to relate to).
  const int n = 3;
  std::vector<double> c(static_cast<size_t>(n * n), 0.0);
  auto at = [&](int i, int j) -> double& { return c[static_cast<size_t>((i - 1) + (j - 1) * n)]; };
  at(1, 1) = 4.0;             // sd 2 of x 50: 4 %
  at(2, 2) = 9.0;             // sd 3 of x 0
  at(3, 3) = 0.25;            // sd 0.5 of x 10: 5 %
  at(3, 1) = at(1, 3) = 0.5;  // correlation 0.5
  const double x[] = {50.0, 0.0, 10.0};
  Session s("");
  PRCORR(s.rt, n, c.data(), x, n, 1);
  const auto lines = s.listing();
  ASSERT_EQ(lines.size(), kKledonHeading.size() + 3);
  EXPECT_EQ(lines[7], row_start(1, 4.0, {100}));
  EXPECT_EQ(lines[8], "  2******* %      0 100");
  EXPECT_EQ(lines[9], row_start(3, 5.0, {50, 0, 100}));
}

TEST(Prcorr, VexolVariant) {
  // 21 x 21, relative to PHI; PHI(2) = 0 gives 0.00; correlation (21,1) of
  // 0.007 lists as 1 with the offset 0.4.
  const int n = 21;
  std::vector<double> c(static_cast<size_t>(100 * n), 0.0);
  auto at = [&](int i, int j) -> double& {
    return c[static_cast<size_t>((i - 1) + (j - 1) * 100)];
  };
  std::vector<double> phi(static_cast<size_t>(n), 10.0);
  phi[1] = 0.0;
  for (int i = 1; i <= n; ++i) at(i, i) = 1.0;  // sd 1 of 10: 10 %
  at(21, 1) = at(1, 21) = 0.007;
  Session s("");
  PRCORR(s.rt, n, c.data(), phi.data(), 100, 1, kPrcorrVexol);
  const auto lines = s.listing();
  const std::vector<std::string> heading = {" ",
                                            " CORRELATION MATRIX",
                                            "",
                                            " I   STANDARD     CORRELATION COEFFICIENTS TIMES 100",
                                            "     DEVIATION",
                                            "",
                                            ""};
  ASSERT_EQ(lines.size(), heading.size() + 20 + 2 + 1);
  for (size_t i = 0; i < heading.size(); ++i) EXPECT_EQ(lines[i], heading[i]);
  EXPECT_EQ(lines[7], row_start(1, 10.0, {100}, " %"));
  EXPECT_EQ(lines[8], row_start(2, 0.0, {0, 100}, " %"));
  // Row 20 fills its line: an empty record follows.
  std::vector<int> codes(20, 0);
  codes[19] = 100;
  EXPECT_EQ(lines[26], row_start(20, 10.0, codes, " %"));
  EXPECT_EQ(lines[27], "");
  codes.assign(20, 0);
  codes[0] = 1;
  EXPECT_EQ(lines[28], row_start(21, 10.0, codes, " %"));
  EXPECT_EQ(lines[29], std::string(12, ' ') + " 100");
}

}  // namespace
}  // namespace vorn::adjust
