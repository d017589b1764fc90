// The correlation print and the nearest-integer routine: lines as a
// standard Fortran run time writes the layouts.
#include "covariance/prcovm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"

namespace vorn::covariance {
namespace {

TEST(Irnd, HalfwayAwayFromZero) {
  struct Case {
    float x;
    int32_t n;
  };
  const Case cases[] = {{2.5f, 3},
                        {-2.5f, -3},
                        {0.49f, 0},
                        {-0.49f, 0},
                        {0.0f, 0},
                        {99.6f, 100},
                        {-100.4f, -100},
                        {1.0e12f, 2147483647},
                        {-1.0e12f, -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(IRND(c.x), c.n) << c.x;
}

std::vector<std::string> print(int ifg, int ilg, const CoarseCovariance& cov, int ng) {
  testkit::ScratchDir dir;
  const auto path = dir / "p.lst";
  std::vector<float> ec, xs;
  for (int i = 1; i <= ng + 1; ++i) ec.push_back(1.0e6f * static_cast<float>(i));
  for (int i = 1; i <= ng; ++i) xs.push_back(0.01f * static_cast<float>(i));
  {
    core::Runtime rt;
    rt.open(6, path.string());
    PRCOVM(rt, 6, ifg, ilg, "XSECTION", "  BARNS ", " ENERGY ", "     EV   ", cov, ec, xs);
    rt.close_all(false);
  }
  return testkit::read_lines(path);
}

// Groups 3..7 of 10: the heading says (5 * 5); a group without variance
// lists 0.00 and correlations 0; a negative variance lists the root of its
// magnitude and -100 on the diagonal, which I3 cannot hold.
TEST(Prcovm, TableOfFiveGroups) {
  CoarseCovariance cov;
  const double sd[] = {0, 0, 0, 0.05, 0.1, 0.0, 0.02, 0.04};
  for (int i = 3; i <= 7; ++i) cov.at(i, i) = static_cast<float>(sd[i] * sd[i]);
  cov.at(6, 6) = -4.0e-4f;  // SD 2 %
  cov.at(4, 3) = cov.at(3, 4) = static_cast<float>(0.5 * 0.05 * 0.1);
  cov.at(7, 3) = static_cast<float>(-0.337 * 0.05 * 0.04);
  cov.at(7, 5) = static_cast<float>(1.0);  // group 5 has no variance: 0
  const std::vector<std::string> l = print(3, 7, cov, 10);
  const std::vector<std::string> want = {
      "",
      "",
      " XSECTION CORRELATION MATRIX (  5 *   5)          LOWER TRIANGLE",
      "",
      " GROUP REL.S  ENERGY     XSECTION",
      "  NO    %        EV       BARNS ",
      "  3    5.00  3.000E+06  3.000E-02  100",
      "  4   10.00  4.000E+06  4.000E-02   50100",
      "  5    0.00  5.000E+06  5.000E-02    0  0  0",
      "  6    2.00  6.000E+06  6.000E-02    0  0  0***",
      "  7    4.00  7.000E+06  7.000E-02  -34  0  0  0100",
      "",
  };
  EXPECT_EQ(l, want);
}

// 100 groups: the entry of group 100 takes four lines of 29, 29, 29 and 13
// correlations, the second and the fourth indented under the first.
TEST(Prcovm, HundredGroups) {
  CoarseCovariance cov;
  for (int i = 1; i <= 100; ++i)
    for (int j = 1; j <= 100; ++j) cov.at(i, j) = 1.0e-2f;
  const std::vector<std::string> l = print(1, 100, cov, 100);
  EXPECT_EQ(l[2], " XSECTION CORRELATION MATRIX (100 * 100)          LOWER TRIANGLE");
  std::string c29;
  for (int k = 0; k < 29; ++k) c29 += "100";
  std::string c13;
  for (int k = 0; k < 13; ++k) c13 += "100";
  // Group 100's entry: the last four lines before the final empty line.
  const size_t n = l.size();
  EXPECT_EQ(l[n - 5], "100   10.00  1.000E+08  1.000E+00  " + c29);
  EXPECT_EQ(l[n - 4], std::string(35, ' ') + c29);
  EXPECT_EQ(l[n - 3], c29);
  EXPECT_EQ(l[n - 2], std::string(35, ' ') + c13);
  EXPECT_EQ(l[n - 1], "");
}

}  // namespace
}  // namespace vorn::covariance
