// The cross-section covariance file: the writer's lines (as a standard
// Fortran run time writes 2A4,2X,5I5 and 1P,8E10.3), the reader with either
// scale mark, and the checks of a block's first line.
#include "covariance/xsccov.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"

namespace vorn::covariance {
namespace {

XsccovBlock block(const std::string& name, int ng, int ifg, int ilg) {
  XsccovBlock b;
  b.name = name;
  b.mat = 2625;
  b.mt = 103;
  b.nguser = ng;
  b.ifg = ifg;
  b.ilg = ilg;
  b.values.assign(static_cast<size_t>(b.rows() * b.rows()), 0.0f);
  return b;
}

TEST(Xsccov, WriterLines) {
  testkit::ScratchDir dir;
  const auto path = dir / "xsc";
  {
    core::Runtime rt;
    rt.open(7, path.string());
    // Groups 3..7 of 10: five rows of five values, one line each.
    XsccovBlock a = block("FE54NP", 10, 3, 7);
    for (int j = 3; j <= 7; ++j) a.r(j, j) = 2.5e-3f;
    a.r(4, 3) = a.r(3, 4) = -1.234e-4f;
    write_xsccov_block(rt, 7, a);
    // No response: the first line alone, the next block on the next line.
    write_xsccov_block(rt, 7, block("FE56NP  ", 10, 11, 10));
    // Groups 1..100: every row takes 13 lines (12 of 8 values, one of 4).
    XsccovBlock c = block("AU197NG ", 100, 1, 100);
    for (int j = 1; j <= 100; ++j) c.r(j, j) = 1.0e-2f;
    write_xsccov_block(rt, 7, c);
    rt.close_all(false);
  }
  const auto l = testkit::read_lines(path);
  ASSERT_EQ(l.size(), 1u + 5u + 1u + 1u + 100u * 13u);
  EXPECT_EQ(l[0], "FE54NP     2625  103   10    3    7");
  EXPECT_EQ(l[1], " 2.500E-03-1.234E-04 0.000E+00 0.000E+00 0.000E+00");
  EXPECT_EQ(l[2], "-1.234E-04 2.500E-03 0.000E+00 0.000E+00 0.000E+00");
  EXPECT_EQ(l[6], "FE56NP     2625  103   10   11   10");
  EXPECT_EQ(l[7], "AU197NG    2625  103  100    1  100");
  EXPECT_EQ(l[8],
            " 1.000E-02 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00");
  EXPECT_EQ(l[8 + 12], " 0.000E+00 0.000E+00 0.000E+00 0.000E+00");
  EXPECT_EQ(l[8 + 13],
            " 0.000E+00 1.000E-02 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00");
}

TEST(Xsccov, ReaderTakesTheScaleMarkOfItsReaders) {
  testkit::ScratchDir dir;
  const auto path = dir / "xsc";
  // Two rows with a value written without exponent (2.5, 25): read as
  // written with 8E10.3 (2.5, 0.025), a tenth under 1P (0.25, 0.0025).
  testkit::write_file(path,
                      "FE54NP     2625  103    6    5    6\n"
                      "       2.5        25\n"
                      " 2.500E-03-1.234E-04\n"
                      "FE56NP     2631  103    6    7    6\n");
  for (int scale : {0, 1}) {
    SCOPED_TRACE(scale);
    core::Runtime rt;
    rt.open(38, path.string(), core::Status::Old);
    XsccovBlock b;
    ASSERT_TRUE(read_xsccov_header(rt, 38, b).ok());
    EXPECT_EQ(b.name, "FE54NP  ");
    EXPECT_EQ(b.mat, 2625);
    EXPECT_EQ(b.mt, 103);
    EXPECT_EQ(b.nguser, 6);
    EXPECT_EQ(xsccov_header_fault(b, 6), "");
    ASSERT_TRUE(read_xsccov_rows(rt, 38, b, scale).ok());
    EXPECT_FLOAT_EQ(b.r(5, 5), scale == 0 ? 2.5f : 0.25f);
    EXPECT_FLOAT_EQ(b.r(5, 6), scale == 0 ? 0.025f : 0.0025f);
    EXPECT_FLOAT_EQ(b.r(6, 5), 2.5e-3f);  // with an exponent: as written
    EXPECT_FLOAT_EQ(b.r(6, 6), -1.234e-4f);
    // The empty block: no rows, the file ends after it.
    ASSERT_TRUE(read_xsccov_header(rt, 38, b).ok());
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(xsccov_header_fault(b, 6), "");
    ASSERT_TRUE(read_xsccov_rows(rt, 38, b, scale).ok());
    EXPECT_EQ(read_xsccov_header(rt, 38, b).status, core::ReadStatus::End);
  }
}

TEST(Xsccov, ChecksOfTheFirstLine) {
  struct Case {
    int ng, ifg, ilg;
    bool sound;
  };
  const Case cases[] = {
      {6, 1, 6, true}, {6, 4, 6, true},  {6, 6, 6, true},   {6, 7, 6, true},  // no response
      {6, 1, 0, true}, {6, 0, 6, false}, {6, 1, 7, false},  {6, 8, 7, false},
      {6, 5, 2, true}, {6, 9, 3, false}, {6, 3, -1, false},
  };
  for (const Case& c : cases) {
    XsccovBlock b = block("FE54NP  ", 6, c.ifg, c.ilg);
    EXPECT_EQ(xsccov_header_fault(b, c.ng).empty(), c.sound) << c.ifg << " " << c.ilg;
  }
  EXPECT_EQ(xsccov_header_fault(block("FE54NP  ", 15, 1, 15), 6),
            "NUMBER OF GROUPS 15 NOT EQUAL TO 6");
}

}  // namespace
}  // namespace vorn::covariance
