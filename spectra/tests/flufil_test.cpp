// The fluence file: lines written for each MODE and MEV, and the reader
// taking them back by their meaning.
#include "spectra/flufil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "spectra/zunt.h"

namespace vorn::spectra {
namespace {

namespace fs = std::filesystem;
using testkit::read_lines;

// Runs the test body inside a scratch folder (unit names are relative).
class InScratch : public ::testing::Test {
 protected:
  // The working folder belongs to the whole process, so the old one is saved before the change.
  // Each test has its own fixture object and so starts in its own folder, which lets tests reuse
  // file names such as d.flu.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // This runs before the fixture's members are destroyed, so the process has left the scratch
  // folder by the time dir_ goes.
  void TearDown() override { fs::current_path(old_); }
  testkit::ScratchDir dir_{"spectra-flufil"};
  fs::path old_;
};

using FluenceWrite = InScratch;
using FluenceRead = InScratch;

const std::string kHead = "SMALL TEST STRUCTURE";

// Three groups 0.5-1-2.5-20 MeV with 4, 3 and 0.25 per MeV (uncertainties a
// tenth of that).  Expected lines settled with a standard Fortran run time.
TEST_F(FluenceWrite, LinesForEachModeAndMev) {
  // One call of WRFLUF and the text expected below the headline: the MODE and MEV line, the
  // structure line and one line per group.
  struct Case {
    int mode, mev, iun;
    std::vector<std::string> lines;  // lines 2 .. 6
  };
  // MODE 0 pairs each value with the geometric mean of its boundaries, such as sqrt(0.5 * 1) =
  // 0.70711. MODE 1 keeps the lower boundary. MODE 2 multiplies by the width, 0.25 * 17.5 = 4.375,
  // and MODE 3 divides that by the lethargy width, 4.375 / ln(20 / 2.5) = 2.1039. MEV scales the
  // energies, and the values too where they are per unit energy: 4 per MeV is 4.0E-06 per eV.
  // Group fluences and values per lethargy have no energy unit left to scale.
  const Case cases[] = {
      {0,
       1,
       0,
       {"    0,   1,", "    1,   3,   3, 2.00000E+01,    0", "   7.0711E-01,  4.0000E+00,",
        "   1.5811E+00,  3.0000E+00,", "   7.0711E+00,  2.5000E-01,"}},
      {0,
       0,
       0,
       {"    0,   0,", "    1,   3,   3, 2.00000E+07,    0", "   7.0711E+05,  4.0000E-06,",
        "   1.5811E+06,  3.0000E-06,", "   7.0711E+06,  2.5000E-07,"}},
      {1,
       0,
       1,
       {"    1,   0,", "    1,   3,   3, 2.00000E+07,    1",
        "   5.0000E+05,  4.0000E-06,  4.0000E-07,", "   1.0000E+06,  3.0000E-06,  3.0000E-07,",
        "   2.5000E+06,  2.5000E-07,  2.5000E-08,"}},
      {1,
       2,
       0,
       {"    1,   2,", "    1,   3,   3, 2.00000E+04,    0", "   5.0000E+02,  4.0000E-03,",
        "   1.0000E+03,  3.0000E-03,", "   2.5000E+03,  2.5000E-04,"}},
      {2,
       1,
       0,
       {"    2,   1,", "    1,   3,   3, 2.00000E+01,    0", "   5.0000E-01,  2.0000E+00,",
        "   1.0000E+00,  4.5000E+00,", "   2.5000E+00,  4.3750E+00,"}},
      {2,
       0,
       1,
       {"    2,   0,", "    1,   3,   3, 2.00000E+07,    1",
        "   5.0000E+05,  2.0000E+00,  2.0000E-01,", "   1.0000E+06,  4.5000E+00,  4.5000E-01,",
        "   2.5000E+06,  4.3750E+00,  4.3750E-01,"}},
      {3,
       2,
       1,
       {"    3,   2,", "    1,   3,   3, 2.00000E+04,    1",
        "   5.0000E+02,  2.8854E+00,  2.8854E-01,", "   1.0000E+03,  4.9111E+00,  4.9111E-01,",
        "   2.5000E+03,  2.1039E+00,  2.1039E-01,"}},
      // Outside the tables: MODE 5 writes group fluences, MODE -1 per unit
      // energy with lower boundaries, MEV 3 MeV.
      {5,
       1,
       0,
       {"    5,   1,", "    1,   3,   3, 2.00000E+01,    0", "   5.0000E-01,  2.0000E+00,",
        "   1.0000E+00,  4.5000E+00,", "   2.5000E+00,  4.3750E+00,"}},
      {-1,
       3,
       0,
       {"   -1,   3,", "    1,   3,   3, 2.00000E+01,    0", "   5.0000E-01,  4.0000E+00,",
        "   1.0000E+00,  3.0000E+00,", "   2.5000E+00,  2.5000E-01,"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("MODE " + std::to_string(c.mode) + " MEV " + std::to_string(c.mev) + " IUN " +
                 std::to_string(c.iun));
    const std::vector<float> el = {0.5f, 1.0f, 2.5f, 20.0f};
    std::vector<float> flux = {4.0f, 3.0f, 0.25f};
    std::vector<float> unc = {0.4f, 0.3f, 0.025f};
    // A fresh name for each case, because the file is opened as New. The increment happens here,
    // so the listing that goes with f0.flu is list1.lst.
    const std::string name = "f" + std::to_string(k++) + ".flu";
    {
      core::Runtime rt;
      // Unit 6 has to be open before the call, since WRFLUF also echoes the headline, MODE and MEV
      // to the listing.
      rt.open(6, "list" + std::to_string(k) + ".lst");
      rt.open(15, name, core::Status::New);
      WRFLUF(rt, 15, el, flux, unc, 4, 3, kHead, c.mode, c.mev, c.iun);
      rt.close_all(false);
    }
    const std::vector<std::string> lines = read_lines(name);
    // An assertion that ends the test, because the lines are indexed below without a further
    // check.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], kHead + std::string(80 - kHead.size(), ' '));
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i + 1], c.lines[i]) << "line " << i + 2;
    // The uncertainties are compared only where IUN is 0; nothing is claimed here about that array
    // after a call with IUN 1.
    if (c.iun == 0) {
      EXPECT_EQ(unc, (std::vector<float>{0.4f, 0.3f, 0.025f}));
    }
    // The caller's arrays are left as they are.
    EXPECT_EQ(flux, (std::vector<float>{4.0f, 3.0f, 0.25f}));
  }
}

// Each program's layout of the fluence file, written from two groups
// 0.5-1-20 MeV and read back: lines 2 to 4 as a standard Fortran run time
// edits them (free-form lines as the package writes them), and the reader
// takes every variant back to the same values.
TEST_F(FluenceWrite, EachLayoutVariantAndBack) {
  struct Variant {
    const char* name;
    const FluenceLayout* layout;
    bool third;                      // a third column of its own
    std::vector<std::string> lines;  // lines 2, 3 and 4
  };
  const Variant variants[] = {
      {"WRFLUF",
       &kWrflufLayout,
       true,
       {"    1,   1,", "    1,   2,   2, 2.00000E+01,    1",
        "   5.0000E-01,  4.0000E+00,  2.5000E-01,"}},
      {"GESTOL prior",
       &kGestolPriorLayout,
       true,
       {" 1 1", " 1 2 2 2E+01 1", "  5.00000E-01,   4.00000E+00,   2.50000E-01,  "}},
      {"GESTOL weighting",
       &kGestolWeightingLayout,
       false,
       {" 1,  1,", " 1,    2 ,     2,  0.20000E+02,   1",
        "  5.00000E-01,   4.00000E+00,   4.00000E+00,  "}},
      {"PRUVEK",
       &kPruvekLayout,
       false,
       {"    1 ,   1 , 1.0,", " 1 2 2 2E+01", "  0.50000E+00,   0.40000E+01,   0.40000E+01,  "}},
      {"KLEDON",
       &kKledonLayout,
       true,
       {" 1 1", " 1 2 2 2E+01", " 0.500000E+00,  0.400000E+01,  0.250000E+00,  "}},
      {"VEXOL",
       &kVexolLayout,
       true,
       {" 1 1", " 1 2 2 2E+01", "  0.50000E+00,   0.40000E+01,   0.25000E+00,  "}},
      {"DOLMIR",
       &kDolmirLayout,
       true,
       {"    1,   1,", "    1,   2,   2,  2.0000E+01,    1",
        "   5.0000E-01,   4.0000E+00,  2.5000E-01,"}},
  };
  // All of these are exact in binary and short in decimal, so they survive every layout's rounding
  // and can be compared with == after reading. The energies are lower boundaries; the top of 20
  // closes the second group.
  const std::vector<float> energies = {0.5f, 1.0f}, values = {4.0f, 3.0f}, third = {0.25f, 0.125f};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    {
      core::Runtime rt;
      // Unknown and not New, because every variant writes the same v.flu again.
      rt.open(33, "v.flu", core::Status::Unknown);
      // Unlike WRFLUF, this call is given the columns as they are to appear: lower boundaries and
      // values already in the meaning of MODE 1 and MEV 1.
      write_fluence_file(rt, 33, *v.layout,
                         {.headline = "TWO GROUPS",
                          .mode = 1,
                          .mev = 1,
                          .top = 20.0f,
                          .iun = 1,
                          .energies = energies,
                          .values = values,
                          .third = v.third ? std::span<const float>(third) : values});
      rt.close_all(false);
    }
    const std::vector<std::string> lines = read_lines("v.flu");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "TWO GROUPS" + std::string(70, ' '));
    // Only the first group's line is compared as text; the second group is checked through the
    // reader below.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i + 1], v.lines[i]) << "line " << i + 2;

    core::Runtime rt;
    rt.open(14, "v.flu", core::Status::Old);
    const FluenceFile f = read_fluence_file(rt, 14);
    EXPECT_EQ(f.mode, 1);
    EXPECT_EQ(f.mev, 1);
    EXPECT_EQ(f.n, 2);
    EXPECT_EQ(f.top, 20.0);
    EXPECT_EQ(f.line3_values, v.layout->counts_iun ? 5 : 4);
    // The columns are counted on the data lines, so this is 3 even for layouts that write no IUN.
    EXPECT_EQ(f.columns, 3);
    EXPECT_EQ(f.energies, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(f.values, (std::vector<double>{4.0, 3.0}));
    EXPECT_EQ(f.uncertainties,
              v.third ? (std::vector<double>{0.25, 0.125}) : (std::vector<double>{4.0, 3.0}));
  }
}

// The reader keeps the reals as written, in 64 bits, and as 32-bit values
// rounded once from their text: 7.038531E-26 rounds to another 32-bit value
// through its 64-bit value.  A value that a 32-bit real cannot hold is still
// refused.
TEST_F(FluenceRead, RealsKeptIn64And32BitsAndRangeOf32Bits) {
  testkit::write_file("d.flu", "D\n 1 1\n 1 1 1 2.0\n 1.0 0.1234567890123 7.038531E-26\n");
  // 2.0E+45 fits a 64-bit real but lies above the largest 32-bit one, about 3.4E+38.
  testkit::write_file("big.flu", "D\n 1 1\n 1 1 1 2.0\n 1.0 2.0E+45\n");
  core::Runtime rt;
  rt.open(14, "d.flu", core::Status::Old);
  const FluenceFile f = read_fluence_file(rt, 14);
  EXPECT_EQ(f.values[0], 0.1234567890123);
  EXPECT_EQ(f.uncertainties[0], 7.038531E-26);
  EXPECT_EQ(f.uncertainties32[0], 0x1.5c87fap-84f);  // the 32-bit value nearest the text
  // Guards the sample itself: if rounding twice gave the same value, the check above would prove
  // nothing.
  EXPECT_NE(static_cast<float>(f.uncertainties[0]), f.uncertainties32[0]);
  rt.open(15, "big.flu", core::Status::Old);
  // Opening the file succeeds; the refusal comes from reading its value.
  EXPECT_THROW(read_fluence_file(rt, 15), core::IoError);
}

TEST_F(FluenceWrite, ListingEchoAndLongHeadline) {
  const std::vector<float> el = {1.0f, 2.0f};
  std::vector<float> flux = {1.0f};
  const std::string head = std::string(78, 'H') + "ABCD";  // 82: cut to 80
  {
    core::Runtime rt;
    rt.open(6, "echo.lst");
    rt.open(15, "echo.flu", core::Status::New);
    // One array serves as flux and uncertainties, which is enough here because IUN is 0 and no
    // third column is written.
    WRFLUF(rt, 15, el, flux, flux, 2, 1, head, 2, 1, 0);
    rt.close_all(false);
  }
  EXPECT_EQ(read_lines("echo.flu")[0], head.substr(0, 80));
  // Each echoed line starts with a blank before its text, so the headline line is 81 characters
  // long. The last entry is an empty line that closes the echo.
  const std::vector<std::string> expected = {
      " ", " OUTPUT HEADLINE FLUENCE FILE:", " " + head.substr(0, 80), " MODE=   2 MEV=   1", ""};
  EXPECT_EQ(read_lines("echo.lst"), expected);
}

// The Watt spectrum per MeV on the 640 groups, written in every MODE and MEV
// and read back: the boundaries and group fluences come back by the file's
// own meaning.
TEST_F(FluenceRead, RoundTripEveryModeAndMev) {
  const std::vector<float> el = vorn_boundaries();
  const std::vector<float> e = group_midpoints(el);
  std::vector<float> per_mev(640);
  // The reference fluences are kept in double, with the width taken between boundaries widened
  // first, so that the subtraction adds no 32-bit rounding of its own.
  std::vector<double> group(640);
  for (int i = 0; i < 640; ++i) {
    const double x = e[i];
    per_mev[i] = static_cast<float>(0.48395 * std::sinh(std::sqrt(2.0 * x)) * std::exp(-x));
    group[i] = static_cast<double>(per_mev[i]) * (static_cast<double>(el[i + 1]) - el[i]);
  }
  int k = 0;
  for (int mode = 0; mode <= 3; ++mode)
    for (int mev = 0; mev <= 2; ++mev)
      for (int iun = 0; iun <= 1; ++iun) {
        SCOPED_TRACE("MODE " + std::to_string(mode) + " MEV " + std::to_string(mev) + " IUN " +
                     std::to_string(iun));
        // The 24 combinations each get their own file, as New requires.
        const std::string name = "w" + std::to_string(k++) + ".flu";
        std::vector<float> flux = per_mev, unc = per_mev;
        for (float& u : unc) u *= 0.1f;
        core::Runtime rt;
        rt.open(6, "rt.lst");
        rt.open(15, name, core::Status::New);
        WRFLUF(rt, 15, el, flux, unc, 641, 640, "WATT", mode, mev, iun);
        // The same file is opened again on unit 38, so it must be closed on unit 15 first.
        rt.close(15);
        rt.open(38, name, core::Status::Old);
        const FluenceFile f = read_fluence_file(rt, 38);
        EXPECT_EQ(f.mode, mode);
        EXPECT_EQ(f.mev, mev);
        EXPECT_EQ(f.n, 640);
        EXPECT_EQ(f.line3_values, 5);
        EXPECT_EQ(f.iun, iun);
        EXPECT_EQ(f.columns, 2 + iun);
        // The reader ends on the last data line: 3 header lines and 640 groups.
        EXPECT_EQ(f.line, 643);
        EXPECT_EQ(f.headline.substr(0, 5), "WATT ");
        const std::optional<FluenceGroups> g = fluence_groups(rt, f);
        // Point values carry midpoints and no boundaries, so neither group function can give a
        // result. Both report this with an empty optional and not with an error, and
        // fluence_points is the way to read such a file.
        if (mode == 0) {
          EXPECT_FALSE(g.has_value());
          EXPECT_FALSE(group_fluences_on(rt, f, el).has_value());
          const FluencePoints p = fluence_points(f);
          for (int i = 0; i < 640; i += 37) {
            // Five significant digits leave a relative error of at most 5e-5, reached when the
            // mantissa is near 1: half of 0.0001 on 1.0000.
            EXPECT_NEAR(p.energies[i] / e[i], 1.0, 5e-5) << i;
            EXPECT_NEAR(p.per_mev[i] / per_mev[i], 1.0, 5e-5) << i;
          }
          EXPECT_NEAR(p.top, 20.0, 1e-4);
          // The checks below need boundaries, which MODE 0 does not have.
          continue;
        }
        ASSERT_TRUE(g.has_value());
        ASSERT_EQ(g->boundaries.size(), 641u);
        for (int i = 0; i <= 640; ++i)
          ASSERT_NEAR(g->boundaries[i] / el[i], 1.0, 5e-5) << "boundary " << i + 1;
        // Values carry 5 digits; the lethargy and width conversions add the
        // rounding of the boundaries written with 5 digits.
        const double tol = mode == 2 ? 5.1e-5 : 3e-4;
        for (int i = 0; i < 640; ++i) {
          ASSERT_NEAR(g->group[i] / group[i], 1.0, tol) << "group " << i + 1;
          ASSERT_NEAR(g->per_mev[i] / per_mev[i], 1.0, tol) << "group " << i + 1;
        }
        // On the writer's own boundaries the group fluences keep the 5 digits
        // of the values whatever the MODE: only the text of the values rounds.
        const std::optional<std::vector<float>> on = group_fluences_on(rt, f, el);
        ASSERT_TRUE(on.has_value());
        for (int i = 0; i < 640; ++i)
          ASSERT_NEAR((*on)[i] / group[i], 1.0, 5.1e-5) << "group " << i + 1;
        if (iun == 1) {
          ASSERT_EQ(g->group_unc.size(), 640u);
          // The uncertainties were set to a tenth of the values, and the conversion to group
          // fluences must scale both alike. One group stands for all.
          EXPECT_NEAR(g->group_unc[500] / (0.1 * group[500]), 1.0, tol);
        } else {
          EXPECT_TRUE(g->group_unc.empty());
        }
      }
}

TEST_F(FluenceRead, FourValuesOnLine3AndThreeColumns) {
  testkit::write_file("k.flu", "ADJUSTED\n 2 1\n 1 2 2 3.0\n 1.0 5.0 0.5\n 2.0 7.0 0.7\n");
  core::Runtime rt;
  rt.open(14, "k.flu", core::Status::Old);
  const FluenceFile f = read_fluence_file(rt, 14);
  EXPECT_EQ(f.line3_values, 4);
  EXPECT_EQ(f.iun, 0);
  EXPECT_EQ(f.columns, 3);
  EXPECT_EQ(f.top, 3.0f);
  // The reals as read, in 64 bits.
  EXPECT_EQ(f.uncertainties, (std::vector<double>{0.5, 0.7}));
  const auto g = fluence_groups(rt, f);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->boundaries, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(g->group, (std::vector<float>{5.0f, 7.0f}));
}

// Per lethargy and per keV by their meaning.
TEST_F(FluenceRead, MeaningOfModeAndMev) {
  // MODE 3 in keV: 1000 to 2000 keV becomes 1 to 2 MeV, and 1.0 per lethargy times ln(2000 / 1000)
  // gives 0.6931.
  testkit::write_file("l.flu", "L\n 3 2\n 1 1 1 2000.0 0\n 1000.0 1.0\n");
  // MODE 1's meaning in eV: 3.0E-6 per eV is 3 per MeV, and over a width of 1 MeV the group
  // fluence is 3 as well.
  testkit::write_file("e.flu", "E\n 1 0\n 1 1 1 2.0E6 0\n 1.0E6 3.0E-6\n");
  core::Runtime rt;
  rt.open(14, "l.flu", core::Status::Old);
  rt.open(15, "e.flu", core::Status::Old);
  const auto l = fluence_groups(rt, read_fluence_file(rt, 14));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->boundaries, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_FLOAT_EQ(l->group[0], static_cast<float>(std::log(2.0)));
  const auto e = fluence_groups(rt, read_fluence_file(rt, 15));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->boundaries, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_FLOAT_EQ(e->per_mev[0], 3.0f);
  EXPECT_FLOAT_EQ(e->group[0], 3.0f);
}

TEST_F(FluenceRead, BadFiles) {
  struct Case {
    const char* name;
    const char* text;
    bool io_error;  // else a stop about the data (exit 1)
    const char* says;
  };
  // Text that cannot be read as the promised lines and numbers is an IoError that mostly names the
  // line. Numbers that read well but make no usable structure are a DataStop: a boundary that
  // falls, a last group of zero width (2.0 to a top of 2.0), an unknown MODE, or a lethargy width
  // that would need the logarithm of 2 / 0. The largest accepted number of groups is below 641.
  const Case cases[] = {
      {"empty", "", true, "LINE 1"},
      {"no line 3", "H\n 2 1\n", true, "LINE 3"},
      {"short line 2", "H\n 2\n 1 1 1 2.0 0\n 1.0 1.0\n", true, "LINE 2"},
      {"letters", "H\n 2 1\n 1 1 1 2.0 0\n 1.0 ABC\n", true, "LINE 4"},
      {"one value", "H\n 2 1\n 1 2 2 3.0 0\n 1.0 1.0\n 2.0\n", true, "LINE 5"},
      {"lost column", "H\n 2 1\n 1 2 2 3.0 1\n 1.0 1.0 0.1\n 2.0 1.0\n", true, "LINE 5"},
      {"too few lines", "H\n 2 1\n 1 3 3 4.0 0\n 1.0 1.0\n 2.0 1.0\n", true, "LINE 6"},
      {"too many groups", "H\n 2 1\n 1 641 641 20.0 0\n", true, "641"},
      {"no groups", "H\n 2 1\n 1 0 0 20.0 0\n", true, "NUMBER OF GROUPS"},
      {"falling", "H\n 2 1\n 1 3 3 4.0 0\n 1.0 1.0\n 0.5 1.0\n 3.0 1.0\n", false, "GROUP 2"},
      {"equal top", "H\n 2 1\n 1 2 2 2.0 0\n 1.0 1.0\n 2.0 1.0\n", false, "GROUP 2"},
      {"mode 4", "H\n 4 1\n 1 1 1 2.0 0\n 1.0 1.0\n", false, "MODE=4"},
      {"lethargy from 0", "H\n 3 1\n 1 1 1 2.0 0\n 0.0 1.0\n", false, "NOT POSITIVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::write_file("bad.flu", c.text);
    core::Runtime rt;
    rt.open(6, "bad.lst");
    rt.open(38, "bad.flu", core::Status::Old);
    std::string message;
    bool io = false, stop = false;
    try {
      // Reading and converting share one try block, so a case passes whichever of the two calls
      // raises the error.
      const FluenceFile f = read_fluence_file(rt, 38);
      (void)fluence_groups(rt, f);
    } catch (const core::IoError& e) {
      io = true;
      message = e.what();
    } catch (const core::DataStop& s) {
      stop = true;
      message = s.text();
    }
    EXPECT_EQ(io, c.io_error);
    // Together with the line above this demands exactly one of the two kinds; a file accepted
    // without any error fails one of the checks.
    EXPECT_EQ(stop, !c.io_error);
    // Whatever the kind of error, the message must name the unit, the file and the cause, so that
    // a user can find the bad file.
    EXPECT_NE(message.find("38"), std::string::npos) << message;
    EXPECT_NE(message.find("bad.flu"), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // The unit is released before the next case writes bad.flu again.
    rt.close_all(false);
  }
}

}  // namespace
}  // namespace vorn::spectra
