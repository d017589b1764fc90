// The triangle of correlation integers and the covariance files of
// activities and of the fluence.
#include "measure/covfile.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/text.h"
#include "measure/actfil.h"

namespace vorn::measure {
namespace {

using testkit::read_lines;
using testkit::ScratchDir;
using testkit::write_file;

TEST(Triangle, PositionsAndSymmetry) {
  // Positions count from 1 through the lower triangle row by row: r(r-1)/2 + c with the larger
  // index as r. (3,2) gives 3 + 2 = 5, and (2,3) is turned into the same place.
  EXPECT_EQ(Triangle::position(1, 1), 1U);
  EXPECT_EQ(Triangle::position(3, 2), 5U);
  EXPECT_EQ(Triangle::position(2, 3), 5U);
  EXPECT_EQ(Triangle::position(4, 4), 10U);
  EXPECT_EQ(Triangle::size_for(17), 153U);
  EXPECT_EQ(Triangle::size_for(100), 5050U);
  EXPECT_EQ(Triangle::size_for(0), 0U);

  Triangle t(3);
  t.values() = {1000, 500, 1000, -200, 300, 1000};
  EXPECT_EQ(t.at(3, 2), 300);
  EXPECT_EQ(t.at(2, 3), 300);
  EXPECT_EQ(t.at(1, 3), -200);
  // at gives access to the one value both index orders share, so writing (1,2) changes (2,1). Its
  // position is 2, which is index 1 in values(), since the vector counts from 0.
  t.at(1, 2) = 250;
  EXPECT_EQ(t.values()[1], 250);
  EXPECT_THROW(t.at(4, 1), std::out_of_range);
  // integer / 1000 * sd_r * sd_c: 300/1000 * 2 * 5 = 3.
  EXPECT_DOUBLE_EQ(t.covariance(3, 2, 2.0, 5.0), 3.0);
  EXPECT_DOUBLE_EQ(t.covariance(1, 1, 0.03, 0.03), 0.03 * 0.03);
  // The sign of the integer carries through: -200 / 1000 x 2 x 5 = -2, here with float arguments.
  EXPECT_FLOAT_EQ(t.covariance(3, 1, 2.0F, 5.0F), -2.0F);
}

// Builds a covariance of n activities with deviations 1.5, 3.0, 4.5 and so on, and 10r + k off the
// diagonal, so (3,2) holds 32. Neighbouring places thus hold different values, and a shift by one
// place in writing or reading shows up.
ActCov actcov(int n) {
  ActCov c;
  c.headline = "ACTIVITY COVARIANCE";
  for (int i = 1; i <= n; ++i) c.sd.push_back(1.5F * static_cast<float>(i));
  c.corr = Triangle(n);
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k <= r; ++k) c.corr.at(r, k) = r == k ? 1000 : 10 * r + k;
  return c;
}

TEST(ActCovFile, OneActivity) {
  ScratchDir dir("actcov");
  const std::string path = (dir / "cov").string();
  {
    core::Runtime rt;
    rt.open(9, path, core::Status::New);
    write_actcov(rt, 9, actcov(1));
  }
  EXPECT_EQ(read_lines(path),
            (std::vector<std::string>{core::fixed("ACTIVITY COVARIANCE", core::kHeadlineLength),
                                      "    1", " 1.500E+00", " 1000"}));
}

TEST(ActCovFile, NoActivitiesStillTakeOneLinePerSection) {
  ScratchDir dir("actcov");
  const std::string path = (dir / "cov").string();
  {
    core::Runtime rt;
    rt.open(9, path, core::Status::New);
    write_actcov(rt, 9, actcov(0));
  }
  EXPECT_EQ(read_lines(path),
            (std::vector<std::string>{core::fixed("ACTIVITY COVARIANCE", core::kHeadlineLength),
                                      "    0", "", ""}));
  // The appended line shows where the reader stops: it has to take both empty lines, or the next
  // read would return a blank line and not NEXT.
  testkit::write_file(path, testkit::read_file(path) + "NEXT\n");
  core::Runtime rt;
  rt.open(39, path, core::Status::Old);
  const ActCov r = read_actcov(rt, 39, 0, ActCovReadSpec{});
  EXPECT_EQ(r.n, 0);
  EXPECT_TRUE(r.sd.empty());
  EXPECT_EQ(rt.read_line(39), std::optional<std::string>("NEXT"));
}

TEST(ActCovFile, SeventeenActivitiesRunOnOverLinesAndReadBack) {
  ScratchDir dir("actcov");
  const std::string path = (dir / "cov").string();
  const ActCov c = actcov(17);
  {
    core::Runtime rt;
    rt.open(9, path, core::Status::New);
    write_actcov(rt, 9, c);
  }
  const auto lines = read_lines(path);
  // headline, count, 3 lines of deviations (8, 8, 1), 10 of integers (9x16, 9).
  ASSERT_EQ(lines.size(), 15U);
  EXPECT_EQ(lines[2].size(), 80U);
  EXPECT_EQ(lines[2].substr(0, 20), " 1.500E+00 3.000E+00");
  EXPECT_EQ(lines[4], " 2.550E+01");
  // The triangle runs on without a break at row ends: 1000 is row 1, 21 and 1000 are row 2, and 31
  // starts row 3.
  EXPECT_EQ(lines[5].substr(0, 20), " 1000   21 1000   31");
  EXPECT_EQ(lines[14].size(), 45U);

  // The second layout moves to a new record by a slash after eight numbers, the first by starting
  // its format again. Both must take the same three lines of deviations, or the triangle after
  // them would be read from the wrong place.
  for (std::string_view layout : {"8E10.3", "10(8E10.3,/)"}) {
    core::Runtime rt;
    rt.open(39, path, core::Status::Old);
    const ActCov r = read_actcov(rt, 39, 17, ActCovReadSpec{layout, 30});
    EXPECT_EQ(r.headline, core::fixed(c.headline, core::kHeadlineLength));
    EXPECT_EQ(r.n, 17);
    EXPECT_EQ(r.sd, c.sd) << layout;
    EXPECT_EQ(r.corr.values(), c.corr.values()) << layout;
  }
}

TEST(ActCovFile, FewerDeviationsThanActivitiesAreZeroAndTheTriangleFollowsTheCaller) {
  ScratchDir dir("actcov");
  const std::string path = (dir / "cov").string();
  write_file(path, "H\n 2\n 1.000E+00 2.000E+00\n 1000  500 1000  100  200 1000\n");
  core::Runtime rt;
  rt.open(39, path, core::Status::Old);
  // The file says 2 and the caller 3. n keeps the number of the file, while sd and corr are sized
  // by the caller's, so n is not the length of the arrays when the two differ.
  const ActCov r = read_actcov(rt, 39, 3, ActCovReadSpec{});
  EXPECT_EQ(r.n, 2);
  EXPECT_EQ(r.sd, (std::vector<float>{1.0F, 2.0F, 0.0F}));
  EXPECT_EQ(r.corr.order(), 3);
  EXPECT_EQ(r.corr.at(3, 2), 200);
}

TEST(ActCovFile, ReadFaultsAreCovReadErrorsAndLimitsPlainErrors) {
  ScratchDir dir("actcov");
  const std::string path = (dir / "cov").string();
  // Each stage of the file broken in turn.
  // (A short line is read as if padded with blanks: only the end of the
  // file or a field that is not a number is a fault.)
  for (const char* text :
       {"", "H\n", "H\n x\n", "H\n 2\n 1.000E+00 2.00x\n", "H\n 2\n       1.0       2.0\n",
        "H\n 2\n       1.0       2.0\n 1000  5x0 1000\n"}) {
    write_file(path, text);
    core::Runtime rt;
    rt.open(39, path, core::Status::Old);
    EXPECT_THROW(read_actcov(rt, 39, 2, ActCovReadSpec{}), CovReadError) << text;
  }
  write_file(path, "H\n 31\n");
  core::Runtime rt;
  rt.open(39, path, core::Status::Old);
  // CovReadError is tried before core::IoError, so a limit reported as a read fault would end in
  // the first handler and fail the test.
  try {
    read_actcov(rt, 39, 2, ActCovReadSpec{});
    FAIL();
  } catch (const CovReadError&) {
    FAIL() << "a table limit is not a read fault";
  } catch (const core::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("31"), std::string::npos);
  }
}

TEST(FluCovFile, WriterAndReader) {
  ScratchDir dir("flucov");
  const std::string path = (dir / "flucov").string();
  FluCov c;
  c.headline = "FLUENCE COVARIANCE";
  // Two groups need three boundaries: bounds has one entry more than sd.
  c.bounds = {0.1F, 0.5F, 1.0F};
  c.sd = {5.0F, 10.0F};
  c.corr = Triangle(2);
  c.corr.values() = {1000, 600, 1000};
  c.comments = {"FIRST COMMENT", "LASTKEY1"};
  {
    core::Runtime rt;
    rt.open(11, path, core::Status::New);
    write_flucov(rt, 11, c);
  }
  const auto lines = read_lines(path);
  ASSERT_EQ(lines.size(), 7U);
  EXPECT_EQ(lines[1], "    2");
  EXPECT_EQ(lines[2], " 1.000E-01 5.000E-01 1.000E+00");
  EXPECT_EQ(lines[3], " 5.000E+00 1.000E+01");
  EXPECT_EQ(lines[4], " 1000  600 1000");
  EXPECT_EQ(lines[6], core::fixed("LASTKEY1", core::kHeadlineLength));

  core::Runtime rt;
  rt.open(28, path, core::Status::Old);
  const FluCov r = read_flucov(rt, 28, FluCovReadSpec{});
  EXPECT_EQ(r.headline, core::fixed(c.headline, core::kHeadlineLength));
  EXPECT_EQ(r.n, 2);
  EXPECT_EQ(r.bounds, c.bounds);
  EXPECT_EQ(r.sd, c.sd);
  EXPECT_EQ(r.corr.values(), c.corr.values());
}

TEST(FluCovFile, OnlyTheGuardedSectionsGiveCovReadErrors) {
  ScratchDir dir("flucov");
  const std::string path = (dir / "flucov").string();
  // The file ends before the deviations, which gives a CovReadError under the default spec.
  write_file(path, "H\n 2\n       0.1       0.5       1.0\n");
  {
    core::Runtime rt;
    rt.open(28, path, core::Status::Old);
    EXPECT_THROW(read_flucov(rt, 28, FluCovReadSpec{}), CovReadError);
  }
  write_file(path, "H\n 2\n       0.1       0.5       1.0\n       5.0       1.0\n");
  // This file has its deviations but no triangle. The last member of the spec decides how that is
  // reported: as CovReadError with true, as another IoError with false.
  for (bool guard : {false, true}) {
    core::Runtime rt;
    rt.open(28, path, core::Status::Old);
    try {
      read_flucov(rt, 28, FluCovReadSpec{"8E10.3", 100, guard});
      FAIL();
    } catch (const CovReadError&) {
      EXPECT_TRUE(guard);
    } catch (const core::IoError&) {
      EXPECT_FALSE(guard);
    }
  }
  write_file(path, "H\n 101\n");
  core::Runtime rt;
  rt.open(28, path, core::Status::Old);
  EXPECT_THROW(read_flucov(rt, 28, FluCovReadSpec{}), core::IoError);
}

TEST(Bounds, FirstNonAscendingGroup) {
  const std::vector<float> up{0.1F, 0.5F, 1.0F};
  const std::vector<float> equal{0.1F, 0.5F, 0.5F, 2.0F};
  const std::vector<float> falling{1.0F, 0.5F};
  // The result is a group number counted from 1, or 0 when the boundaries ascend. Equal boundaries
  // count as a fault: group 2 of the second list runs from 0.5 to 0.5.
  EXPECT_EQ(first_non_ascending(up), 0);
  EXPECT_EQ(first_non_ascending(equal), 2);
  EXPECT_EQ(first_non_ascending(falling), 1);
}

}  // namespace
}  // namespace vorn::measure
