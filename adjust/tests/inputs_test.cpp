// KLEDON's readers on the small hand-made input set (adjust/tests/data):
// what lands in the shared data and on the scratch units 35 and 36, what the
// listing says, and the faults they refuse.
#include "adjust/inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "adjust/scratch.h"
#include "adjust/tests/fixture.h"
#include "core/errors.h"
#include "core/text.h"

namespace vorn::adjust {
namespace {

using testing::find_line;
using testing::has_text;
using testing::Session;

// Boundaries in MeV: group k runs from kBounds[k-1] to kBounds[k], so 6 groups need 7 values. They
// are 32-bit like the values the readers store, which lets the tests compare boundaries exactly.
const float kBounds[7] = {1.0E-10f, 1.0E-6f, 1.0E-3f, 1.0E-1f, 1.0f, 5.0f, 20.0f};

// Runs f and expects a stop after a message about the data (exit 1).
template <class F>
void expect_data_stop(F f) {
  // Returning normally is a failure too. An exception of another type is not caught here and
  // reaches the test framework, which fails the test.
  try {
    f();
    ADD_FAILURE() << "no stop";
  } catch (const core::DataStop& e) {
    EXPECT_EQ(e.code(), 1);
  }
}

// Runs f and expects an error of input (exit 2) whose line contains text.
template <class F>
void expect_io_error(F f, const std::string& text) {
  // A data stop gets its own handler, so a fault refused in the wrong way shows up with the stop's
  // text and not as an unknown exception.
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const core::DataStop& e) {
    ADD_FAILURE() << "data stop instead of an error of input: " << e.text();
  } catch (const core::IoError& e) {
    // Just a fragment is compared, such as the unit number or the refused count, so the rest of
    // the message can be reworded without breaking the tests.
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

// The groups of the fixture, as RDXSEC leaves them.
void set_groups(KledonData& d) {
  // Lets RDFLU be tested without running RDACT and RDXSEC first. The accessor e(k) counts from 1
  // and kBounds from 0, hence the shift; the loop goes to 7 because KG groups have KG+1
  // boundaries.
  d.KG = 6;
  for (int k = 1; k <= 7; ++k) d.e(k) = kBounds[k - 1];
}

// ---------------------------------------------------------------- RDACT

TEST(Rdact, ActivitiesFactorAndCovarianceFile) {
  // RDACT takes the answers in this order: activity file, factor, IVAR and, because IVAR is 1, the
  // covariance file. A new prompt in RDACT would shift all the later answers.
  Session s("act6.act\n2.0\n1\nact6.cov\n");
  RDACT(s.rt, s.d);
  const KledonData& d = s.d;
  // Fatal on purpose, since the checks below index reactions 1 to 3.
  ASSERT_EQ(d.KA, 3);
  EXPECT_EQ(d.HEADLINE, core::fixed("KLEDON TEST SET: 6 GROUPS, 3 ACTIVITIES", 80));
  // Names are 8 characters padded with blanks, and the comparison includes the blanks.
  EXPECT_EQ(d.rxname(1), "FE54NP  ");
  EXPECT_EQ(d.rxname(2), "FE56NP  ");
  EXPECT_EQ(d.rxname(3), "AU197NG ");
  // The factor multiplies the activities (64-bit, read with E10.3).
  EXPECT_DOUBLE_EQ(d.act(1), static_cast<double>(2.0f) * 2.600E+11);
  EXPECT_DOUBLE_EQ(d.act(3), 2.0 * 2.400E+13);
  // The covariance file's standard deviations replace the activity file's.
  EXPECT_DOUBLE_EQ(d.sact(1), static_cast<double>(2.5f) / 100.0);
  // FE56NP shows which file wins: the activity file gives 5 %, the covariance file 4 %, and 0.04
  // must remain. The listing table further down still shows 5.000 %.
  EXPECT_DOUBLE_EQ(d.sact(2), static_cast<double>(4.0f) / 100.0);
  EXPECT_DOUBLE_EQ(d.sact(3), static_cast<double>(3.0f) / 100.0);
  // COVA(I,J) = integer x SACT(J) x SACT(I) / 1000, symmetric.
  EXPECT_DOUBLE_EQ(d.cova(1, 1), 1000.0 * d.sact(1) * d.sact(1) / 1000.0);
  // The file holds correlations times 1000, so 300 means 0.3 and the element is 0.3 x 0.04 x 0.025
  // = 3.0E-4. The next check asks for the same value with the indices exchanged.
  EXPECT_DOUBLE_EQ(d.cova(2, 1), 300.0 * d.sact(1) * d.sact(2) / 1000.0);
  EXPECT_DOUBLE_EQ(d.cova(1, 2), 300.0 * d.sact(2) * d.sact(1) / 1000.0);
  EXPECT_DOUBLE_EQ(d.cova(3, 1), 0.0);
  EXPECT_DOUBLE_EQ(d.cova(3, 2), -200.0 * d.sact(2) * d.sact(3) / 1000.0);

  const auto l = s.listing();
  // The expected opening of the listing, line by line and with padding. File names are filled with
  // blanks to a fixed width and the headlines to 80 characters, so the trailing blanks in these
  // strings matter.
  const std::vector<std::string> head = {
      " ", std::string(70, '-'), " INFORMATION ON INPUT ACTIVITIES:", std::string(70, '-'), "",
      " INPUT ACTIVITY FILE: act6.act            ", " ", " HEADLINE ACTIVITY FILE:", " ",
      " " + d.HEADLINE, "", "", " ALL ACTIVITIES ARE MULTIPLIED BY :  2.0000E+00", "",
      std::string(72, '-'), " INPUT REACTIONS WITH STANDARD DEVIATIONS:", "",
      // The table shows the multiplied activities with the activity file's per cent.
      "    1  FE54NP    5.2000E+11  +-  1.0400E+10   +-   2.000%",
      "    2  FE56NP    9.8000E+10  +-  4.9000E+09   +-   5.000%",
      "    3  AU197NG   4.8000E+13  +-  1.6800E+12   +-   3.500%", "", std::string(72, '-'),
      " COVARIANCE MATRIX OF ACTIVITIES FROM: act6.cov            ", "", " ",
      " HEADLINE CORRELATION FILE:", " ",
      " " + core::fixed("KLEDON TEST SET: ACTIVITY COVARIANCE", 80), "", std::string(72, '-'),
      " RELATIVE COVARIANCE MATRIX OF INPUT ACTIVITIES:", ""};
  // Guards the indexing below: the loop reads head.size() lines from the start and the checks
  // after it read three lines from the end.
  ASSERT_GE(l.size(), head.size() + 10);
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(l[i], head[i]) << "line " << i;
  // The relative covariance through PRCORR: -0.2 lists as -19 (0.04 added).
  EXPECT_EQ(l[l.size() - 3], "  1   2.50 %    100");
  // Each row holds the standard deviation and then the lower triangle in per cent. 0.3 gives 30 +
  // 0.04, cut to 30, while -0.2 in the next row gives -20 + 0.04 = -19.96, cut to -19.
  EXPECT_EQ(l[l.size() - 2], "  2   4.00 %     30 100");
  EXPECT_EQ(l[l.size() - 1], "  3   3.00 %      0 -19 100");
  // The prompts, each ending with an empty line.
  EXPECT_NE(
      s.console().find(
          " GIVE NAME OF ACTIVITY FILE\n\n GIVE FACTOR FOR MULTIPLICATION WITH ACTIVITIES\n\n"),
      std::string::npos);
  EXPECT_NE(
      s.console().find(" GIVE IVAR !\n\n GIVE NAME OF ACTIVITY FORMATTED COVARIANCE FILE\n\n"),
      std::string::npos);
}

// With IVAR = 0 no covariance file is asked for, so three answers are enough. The standard
// deviations stay those of the activity file and the matrix is their squares on the diagonal: for
// FE56NP 0.05 x 0.05 = 0.0025.
TEST(Rdact, DiagonalCovarianceFromTheActivityFile) {
  Session s("act6.act\n1.0\n0\n");
  RDACT(s.rt, s.d);
  const KledonData& d = s.d;
  EXPECT_DOUBLE_EQ(d.act(2), 4.900E+10);
  EXPECT_DOUBLE_EQ(d.sact(2), 5.0 / 100.0);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      EXPECT_DOUBLE_EQ(d.cova(i, j), i == j ? d.sact(i) * d.sact(i) : 0.0);
  }
  const auto l = s.listing();
  EXPECT_EQ(l.back(), "  3   3.50 %      0   0 100");
  // The heading belongs to the IVAR = 1 path, so its absence shows that no covariance file was
  // reported.
  EXPECT_FALSE(has_text(l, "COVARIANCE MATRIX OF ACTIVITIES FROM"));
}

// Announces 3 reactions but holds 2 lines. Used alone it is a truncated file; a case can append
// its own third line to place a fault there.
const char* kActHead =
    "HEADLINE\n"
    "    3\n"
    "FE54NP   2.600E+11     2.000   2625  103\n"
    "FE56NP   4.900E+10     5.000   2631  103\n";

TEST(Rdact, FaultsOfTheActivityFile) {
  struct Case {
    const char* what;
    std::string file;
    // Selects the kind of refusal: broken or out-of-range input raises IoError, while a
    // well-formed file with nothing to adjust is a data stop.
    bool io;  // error of input (exit 2) or a data stop (exit 1)
    const char* text;
  };
  // The count is tested on both sides of its range: 31 is one above the table of 30, and -1 must
  // not be treated like 0, which has a message of its own. For IoError cases the text is a
  // fragment of the exception, for the data stop it is the whole last listing line.
  const Case cases[] = {
      // Fewer reaction lines than KA: no zeros carried into the matrix.
      {"truncated", kActHead, true, "UNIT 20"},
      {"unreadable activity", std::string(kActHead) + "AU197NG  2.4X0E+13     3.500   7925  102\n",
       true, "UNIT 20"},
      {"unreadable count", "HEADLINE\n   three\n", true, "UNIT 20"},
      {"empty file", "", true, "UNIT 20"},
      {"too many reactions", "HEADLINE\n   31\n", true, "31"},
      {"negative count", "HEADLINE\n   -1\n", true, "-1"},
      {"no reactions", "HEADLINE\n    0\n    0\nNI58NP\n", false,
       " NO ACTIVITY REACTIONS ON THE ACTIVITY FILE (KA=0): NOTHING TO ADJUST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s("bad.act\n1.0\n0\n");
    // The session has to exist first, because the file goes into its scratch folder; RDACT then
    // opens it there by its short name.
    s.write("bad.act", c.file);
    if (c.io) {
      expect_io_error([&] { RDACT(s.rt, s.d); }, c.text);
    } else {
      expect_data_stop([&] { RDACT(s.rt, s.d); });
      // For a data stop the reason is in the listing, as its last line, not in the text of the
      // exception checked above.
      EXPECT_EQ(s.listing().back(), c.text);
    }
  }
}

TEST(Rdact, FaultsOfTheActivityCovarianceFile) {
  const std::string head = "COVARIANCE\n";
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> last;  // last listing lines
  };
  // The general line for a read fault in this file. In the first case it follows the more specific
  // count message, so that case expects two lines.
  const std::string err = " ERROR IN READING COVARIANCE-FILE OF ACTIVITIES";
  const Case cases[] = {
      // Fewer standard deviations than activities: the count message, then the stop.
      {"KAC below KA",
       head + "    2\n 2.500E+00 4.000E+00\n 1000  300 1000\n",
       {" KAC.NE. KA     KA,KAC:    3    2", err}},
      {"headline missing", "", {err}},
      {"count unreadable", head + "    x\n", {err}},
      // A short line is read with blank (zero) fields; the end of the file is the fault.
      {"standard deviations missing", head + "    3\n", {err}},
      {"correlations missing", head + "    3\n 2.500E+00 4.000E+00 3.000E+00\n", {err}},
      {"correlation unreadable",
       head + "    3\n 2.500E+00 4.000E+00 3.000E+00\n 1000  3x0 1000\n",
       {err}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s("act6.act\n1.0\n1\nbad.cov\n");
    s.write("bad.cov", c.file);
    expect_data_stop([&] { RDACT(s.rt, s.d); });
    const auto l = s.listing();
    // Keeps the unsigned subtraction in the loop below from wrapping round if the listing is
    // shorter than expected.
    ASSERT_GE(l.size(), c.last.size());
    for (size_t i = 0; i < c.last.size(); ++i)
      EXPECT_EQ(l[l.size() - c.last.size() + i], c.last[i]);
  }
  // More standard deviations than activities: reported, and the first KA used.
  Session s("act6.act\n1.0\n1\nbig.cov\n");
  // The triangle is written by rows: 1000, then 300 1000, then 0 -200 1000. These 6 correlations
  // serve three reactions, whereas a count of 4 would need 10, so RDACT has to go by KA and leave
  // the fourth standard deviation, 9 %, unused.
  s.write(
      "big.cov",
      head + "    4\n 2.500E+00 4.000E+00 3.000E+00 9.000E+00\n 1000  300 1000    0 -200 1000\n");
  RDACT(s.rt, s.d);
  EXPECT_DOUBLE_EQ(s.d.sact(3), static_cast<double>(3.0f) / 100.0);
  EXPECT_GE(find_line(s.listing(), " KAC.NE. KA     KA,KAC:    3    4"), 0);
  // A count above the table of 30: an error of input.
  Session t("act6.act\n1.0\n1\nbig.cov\n");
  // The file ends right after the count. The error must carry the number 31, which shows that the
  // limit was checked before anything further was read.
  t.write("big.cov", head + "   31\n");
  expect_io_error([&] { RDACT(t.rt, t.d); }, "31");
}

// ---------------------------------------------------------------- RDXSEC

TEST(Rdxsec, CrossSectionsDoseListAndCovarianceBlocks) {
  // One console string feeds both routines: the first three answers are for RDACT, the next three
  // for RDXSEC, namely the library, ICOVC and the covariance file.
  Session s("act6.act\n1.0\n0\nxs6.bin\n1\nxs6.xsccov\n");
  // RDACT has to run before RDXSEC. It supplies the reaction names to look up and leaves the
  // activity file open at the dose list, which RDXSEC reads on from there.
  RDACT(s.rt, s.d);
  RDXSEC(s.rt, s.d);
  const KledonData& d = s.d;
  ASSERT_EQ(d.KG, 6);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(d.e(k), kBounds[k - 1]);
  // Expected cross sections per group, lowest energy first. AU197NG is nonzero in every group, the
  // others just in the upper ones, which is why their covariance blocks start at higher groups.
  const float fe54[6] = {0, 0, 0, 1.0E-3f, 5.0E-2f, 3.0E-1f};
  const float au[6] = {20.0f, 5.0f, 1.0f, 0.2f, 0.05f, 0.01f};
  const float ni58[6] = {0, 0, 0, 2.0E-3f, 8.0E-2f, 4.0E-1f};
  const float fe56[6] = {0, 0, 0, 0, 2.0E-3f, 8.0E-2f};
  for (int k = 1; k <= 6; ++k) {
    // The first index of cross follows the order of the activity file, and that of crossd the dose
    // list. FE56NP is in both, as reaction 2 each time, and must have the same values.
    EXPECT_EQ(d.cross(1, k), fe54[k - 1]);
    EXPECT_EQ(d.cross(2, k), fe56[k - 1]);
    EXPECT_EQ(d.cross(3, k), au[k - 1]);
    EXPECT_EQ(d.crossd(1, k), ni58[k - 1]);
    EXPECT_EQ(d.crossd(2, k), fe56[k - 1]);
  }
  // ND does not count the reference reaction, which is stored behind the dose list at ND+1, here
  // list(3).
  EXPECT_EQ(d.ND, 2);
  EXPECT_EQ(d.list(1), "NI58NP  ");
  EXPECT_EQ(d.list(2), "FE56NP  ");
  EXPECT_EQ(d.list(3), "NI58NP  ");  // the reference reaction
  EXPECT_EQ(d.ICOVC, 1);

  // Unit 35: absolute covariances CROSS(I,J) x CROSS(I,L) x R(J,L).
  auto v = [](float cj, float cl, float r) {
    // Each 32-bit factor is widened before multiplying. A product formed in 32 bits would be
    // rounded too early and miss the few last places that EXPECT_DOUBLE_EQ allows.
    return static_cast<double>(cj) * static_cast<double>(cl) * static_cast<double>(r);
  };
  // Block 1 (FE54NP, groups 4..6).
  XsBlockHeader h = read_block_header(s.rt);
  // NRO is the order of the block, ILG - K0 + 1 = 6 - 4 + 1 = 3, and that many row records follow
  // the header.
  EXPECT_EQ(h.NRO, 3);
  EXPECT_EQ(h.K0, 4);
  EXPECT_EQ(h.ILG, 6);
  // Relative covariances of groups 4 to 6. Index j here is group 4 + j, element 3 + j of fe54: for
  // j = 0 and l = 1 the expected value is 1.0E-3 x 5.0E-2 x 5.0E-3 = 2.5E-7.
  const float r1[3][3] = {
      {1.0E-2f, 5.0E-3f, 0.0f}, {5.0E-3f, 4.0E-3f, 1.0E-3f}, {0.0f, 1.0E-3f, 2.5E-3f}};
  std::vector<double> row(3);
  for (int j = 0; j < 3; ++j) {
    // The unit is read in sequence, so all rows of a block must be taken before the next header
    // can be read.
    read_row(s.rt, kUnitXsblocks, row);
    for (int l = 0; l < 3; ++l)
      EXPECT_DOUBLE_EQ(row[static_cast<size_t>(l)], v(fe54[3 + j], fe54[3 + l], r1[j][l]));
  }
  // Block 2 (FE56NP, no rows): its header all the same.
  h = read_block_header(s.rt);
  // K0 = 7 with ILG = 6 gives 6 - 7 + 1 = 0 rows. The empty block keeps the blocks in step with
  // the activity reactions, so the third is still the one for reaction 3.
  EXPECT_EQ(h.NRO, 0);
  EXPECT_EQ(h.K0, 7);
  EXPECT_EQ(h.ILG, 6);
  // Block 3 (AU197NG, groups 1..6 with R(1,1) = 0): group 1 dropped.
  h = read_block_header(s.rt);
  // Dropping group 1 lowers the order from 6 to 5 and raises K0 from 1 to 2. The expected values
  // therefore start at au[1], the cross section of group 2.
  EXPECT_EQ(h.NRO, 5);
  EXPECT_EQ(h.K0, 2);
  EXPECT_EQ(h.ILG, 6);
  const float r3[5][5] = {{9.0E-4f, 4.5E-4f, 0, 0, 0},
                          {4.5E-4f, 9.0E-4f, 0, 0, 0},
                          {0, 0, 1.6E-3f, 0, 0},
                          {0, 0, 0, 2.5E-3f, 0},
                          {0, 0, 0, 0, 4.0E-3f}};
  // The row buffer was sized for the order 3 of block 1 and has to grow to 5 for this block.
  row.assign(5, 0.0);
  for (int j = 0; j < 5; ++j) {
    read_row(s.rt, kUnitXsblocks, row);
    for (int l = 0; l < 5; ++l)
      EXPECT_DOUBLE_EQ(row[static_cast<size_t>(l)], v(au[1 + j], au[1 + l], r3[j][l]));
  }
  // Nothing may follow the last row: one block for each of the three activity reactions and then
  // the end of the unit.
  EXPECT_FALSE(s.rt.try_read_record(kUnitXsblocks).has_value());

  const auto l = s.listing();
  const int at = find_line(l, " BINARY CROSS SECTION INPUT FILE:  xs6.bin             ");
  // Needed because the separator and the empty line are looked up at at - 2 and at - 1; a line not
  // found gives -1.
  ASSERT_GE(at, 2);
  EXPECT_EQ(l[static_cast<size_t>(at - 2)], std::string(72, '-'));
  EXPECT_EQ(l[static_cast<size_t>(at - 1)], "");
  const std::vector<std::string> tail = {
      " ", " COVARIANCE MATRIX OF X-SECTIONS FROM: xs6.xsccov          ", "", ""};
  // An exact size, so an additional line after the covariance heading fails the test as well.
  ASSERT_EQ(l.size(), static_cast<size_t>(at) + 1 + tail.size());
  for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(l[static_cast<size_t>(at) + 1 + i], tail[i]);
  EXPECT_NE(s.console().find(" NAME OF FILE 15, BINARY CROSS SECTION FILE\n  (E.G. CROSSBIN ?\n\n"),
            std::string::npos);
}

TEST(Rdxsec, NoCrossSectionCovariances) {
  Session s("act6.act\n1.0\n0\nxs6.bin\n0\n");
  RDACT(s.rt, s.d);
  RDXSEC(s.rt, s.d);
  EXPECT_EQ(s.d.ICOVC, 0);
  // Without covariances the block unit is not opened at all, so code using it has to look at ICOVC
  // first. The library unit is closed again once it has been read.
  EXPECT_FALSE(s.rt.is_open(kUnitXsblocks));
  EXPECT_FALSE(s.rt.is_open(kUnitXslib));
  EXPECT_TRUE(s.rt.is_open(kUnitAct));  // open to the end of the run
  const auto l = s.listing();
  const std::vector<std::string> tail = {" ", " NO COVARIANCE INFORMATION ON CROSS SECTIONS",
                                         " AVAILABLE (ICOVC=0)", ""};
  for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(l[l.size() - tail.size() + i], tail[i]);
}

TEST(Rdxsec, MissingReactions) {
  // An activity reaction the cross-section file lacks: named, exit 1.
  {
    Session s("miss.act\n1.0\n0\nxs6.bin\n0\n");
    s.write(
        "miss.act",
        "H\n    2\nFE54NP   2.600E+11     2.000\nCU63NA   1.000E+10     4.000\n    0\nFE54NP\n");
    // RDACT accepts the unknown CU63NA, since names are compared with the library in RDXSEC; the
    // stop must come from there.
    RDACT(s.rt, s.d);
    expect_data_stop([&] { RDXSEC(s.rt, s.d); });
    const auto l = s.listing();
    // Two messages are expected: the locator's line, which a missing dose reaction also produces,
    // and then the line that explains the stop.
    EXPECT_EQ(l[l.size() - 2], " REACTION CU63NA     NOT ON CROSS SECTION FILE");
    EXPECT_EQ(l.back(),
              " ACTIVITY REACTION CU63NA   NOT ON CROSS SECTION FILE: NO ADJUSTMENT POSSIBLE");
  }
  // A missing dose reaction: reported by the locator, its cross sections stay
  // zero and the run goes on.  ND = 0 reads the reference line alone.
  {
    Session s("dose.act\n1.0\n0\nxs6.bin\n0\n");
    // After the activities come the dose count, that many names, and the reference reaction on a
    // line of its own. Here TI46NP is the dose reaction the library lacks, and AU197NG serves as
    // the reference.
    s.write("dose.act", "H\n    1\nAU197NG  2.400E+13     3.500\n    1\nTI46NP\nAU197NG\n");
    RDACT(s.rt, s.d);
    RDXSEC(s.rt, s.d);
    EXPECT_EQ(s.d.ND, 1);
    EXPECT_EQ(s.d.list(1), "TI46NP  ");
    EXPECT_EQ(s.d.list(2), "AU197NG ");
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(s.d.crossd(1, k), 0.0f);
    EXPECT_GE(find_line(s.listing(), " REACTION TI46NP     NOT ON CROSS SECTION FILE"), 0);
  }
  {
    Session s("ref.act\n1.0\n0\nxs6.bin\n0\n");
    // With a count of 0 the reference moves to ND+1 = 1, so list(1) holds NI58NP.
    s.write("ref.act", "H\n    1\nAU197NG  2.400E+13     3.500\n    0\nNI58NP\n");
    RDACT(s.rt, s.d);
    RDXSEC(s.rt, s.d);
    EXPECT_EQ(s.d.ND, 0);
    EXPECT_EQ(s.d.list(1), "NI58NP  ");
  }
  // An activity file without its tail: an error of input at the count.
  {
    Session s("tail.act\n1.0\n0\nxs6.bin\n0\n");
    // The file ends after the last activity. RDACT succeeds because it does not need the tail, so
    // the fault appears when RDXSEC reads the dose count from unit 20.
    s.write("tail.act", "H\n    1\nAU197NG  2.400E+13     3.500\n");
    RDACT(s.rt, s.d);
    expect_io_error([&] { RDXSEC(s.rt, s.d); }, "UNIT 20");
  }
}

TEST(Rdxsec, LibraryOnMoreThanOneHundredGroups) {
  Session s("act6.act\n1.0\n0\nbig.bin\n0\n");
  {
    // The library is written with a separate runtime and closed, so that the session's runtime can
    // open the finished file.
    core::Runtime rt;
    library::Library lib;
    // 102 boundaries, each 10^0.1 times the one before, enclose 101 groups, one more than the
    // limit of 100. The reaction below accordingly gets 101 values.
    for (int k = 0; k < 102; ++k) lib.boundaries.push_back(1.0e-10f * std::pow(10.0f, 0.1f * k));
    library::Reaction r;
    r.short_name = "FE54NP  ";
    r.long_name = core::fixed("", 16);
    r.unit_text = core::fixed("", 8);
    r.values.assign(101, 1.0f);
    lib.reactions.push_back(r);
    rt.open(1, (s.dir() / "big.bin").string(), core::Status::New, core::Form::Unformatted);
    library::write_xslibb(rt, 1, lib, 2);
    rt.close_all(false);
  }
  RDACT(s.rt, s.d);
  // The message is expected to contain the number of boundaries, 102, not the number of groups.
  expect_io_error([&] { RDXSEC(s.rt, s.d); }, "102");
}

TEST(Rdxsec, FaultsOfTheCrossSectionCovarianceFile) {
  // Sound blocks in the order of the activity reactions, from which the cases build a file that is
  // correct up to the fault. The header numbers after the two codes are the group count and the
  // first and last group; this block has 3 rows for groups 4 to 6.
  const std::string b1 =
      "FE54NP     2625  103    6    4    6\n"
      " 1.000E-02 5.000E-03 0.000E+00\n 5.000E-03 4.000E-03 1.000E-03\n 0.000E+00 1.000E-03 "
      "2.500E-03\n";
  // First group 7 after last group 6 means a block without rows. This has to pass the range check
  // that refuses 4, 7 and 0, 3.
  const std::string b2 = "FE56NP     2631  103    6    7    6\n";
  const std::string b3 = "AU197NG    7925  102    6    6    6\n 1.000E-03\n";
  struct Case {
    const char* what;
    std::string file;
    std::string last;
  };
  // A case with an empty last expects this general read error. The other cases have a message
  // naming the block, because there the header could be read but its contents do not fit.
  const std::string err = " ERROR READING CROSS SECTION COVARIANCE FILE";
  const Case cases[] = {
      {"other group count", "FE54NP     2625  103    5    4    5\n",
       " CROSS SECTION COVARIANCE BLOCK   1 (FE54NP  ): NUMBER OF GROUPS 5 NOT EQUAL TO 6"},
      {"last group above KG", "FE54NP     2625  103    6    4    7\n",
       " CROSS SECTION COVARIANCE BLOCK   1 (FE54NP  ): FIRST AND LAST GROUP 4, 7 NOT IN 1..6"},
      {"first group 0", "FE54NP     2625  103    6    0    3\n",
       " CROSS SECTION COVARIANCE BLOCK   1 (FE54NP  ): FIRST AND LAST GROUP 0, 3 NOT IN 1..6"},
      {"another reaction", b1 + "FE54NA     2625  107    6    7    6\n",
       " CROSS SECTION COVARIANCE BLOCK   2 (FE54NA  ): REACTION FE54NA   IS NOT ACTIVITY REACTION "
       "FE56NP  "},
      {"rows short", "FE54NP     2625  103    6    4    6\n 1.000E-02 5.000E-03 0.000E+00\n", ""},
      {"blocks missing", b1 + b2, ""},
      {"unreadable value", b1 + b2 + "AU197NG    7925  102    6    6    6\n 1.0x0E-03\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s("act6.act\n1.0\n0\nxs6.bin\n1\nbad.xsc\n");
    s.write("bad.xsc", c.file);
    RDACT(s.rt, s.d);
    expect_data_stop([&] { RDXSEC(s.rt, s.d); });
    const auto l = s.listing();
    if (c.last.empty()) {
      // The read error is followed by an empty line, so it is second from the end, unlike the
      // header messages, which come last.
      EXPECT_EQ(l[l.size() - 2], err);
      EXPECT_EQ(l.back(), "");
    } else {
      EXPECT_EQ(l.back(), c.last);
    }
  }
  // The sound file with a single-group block last.
  Session s("act6.act\n1.0\n0\nxs6.bin\n1\ngood.xsc\n");
  s.write("good.xsc", b1 + b2 + b3);
  RDACT(s.rt, s.d);
  RDXSEC(s.rt, s.d);
  // Passes over blocks 1 and 2 with 3 and 0 row records. The rows have to be consumed although
  // their values are not needed, or the next header would be read from a row.
  for (int i = 0; i < 2; ++i) {
    const XsBlockHeader h = read_block_header(s.rt);
    for (int j = 0; j < h.NRO; ++j) (void)s.rt.read_record(kUnitXsblocks);
  }
  const XsBlockHeader h = read_block_header(s.rt);
  EXPECT_EQ(h.NRO, 1);
  EXPECT_EQ(h.K0, 6);
  std::vector<double> row(1);
  read_row(s.rt, kUnitXsblocks, row);
  // Group 6 of AU197NG: 0.01 x 0.01 x 1.0E-3 = 1.0E-7. The first cast makes the whole product
  // 64-bit.
  EXPECT_DOUBLE_EQ(row[0], static_cast<double>(0.01f) * 0.01f * static_cast<double>(1.0E-3f));
}

// ----------------------------------------------------------------- RDFLU

// The rows of unit 36 after RDFLU (which leaves it rewound).
std::vector<std::vector<double>> rows36(Session& s) {
  // The head record gives the order n, and n rows of n values follow. Relies on the unit being
  // rewound, so it is called straight after RDFLU.
  const int n = read_rows_head(s.rt);
  std::vector<std::vector<double>> r(static_cast<size_t>(n),
                                     std::vector<double>(static_cast<size_t>(n)));
  for (auto& row : r) read_row(s.rt, kUnitFlurows, row);
  return r;
}

// Expects a diagonal matrix with the given diagonal.
void expect_diagonal(const std::vector<std::vector<double>>& r, const std::vector<double>& diag) {
  ASSERT_EQ(r.size(), diag.size());
  for (size_t k = 0; k < r.size(); ++k) {
    for (size_t j = 0; j < r.size(); ++j) {
      if (j == k) {
        // The tolerance is relative to the expected value. Off the diagonal an exact zero is
        // required, since a relative tolerance would mean nothing there.
        EXPECT_NEAR(r[k][j], diag[k], 1e-12 * std::fabs(diag[k])) << k;
      } else {
        EXPECT_EQ(r[k][j], 0.0) << k << "," << j;
      }
    }
  }
}

double sum_f0(const KledonData& d) {
  double s = 0.0;
  for (int k = 1; k <= d.KG; ++k) s += d.f0(k);
  return s;
}

TEST(Rdflu, OneOverEWithUncertaintiesOfTheSpectrum) {
  // The first answer is IRAC, the choice of prior (0 for 1/E), the second IVARF, the choice of its
  // covariance. There is no spectrum file here to take uncertainties from, and 100 % is expected
  // in each group.
  Session s("0\n2\n");
  set_groups(s.d);
  RDFLU(s.rt, s.d);
  const KledonData& d = s.d;
  // 1/E: F0 proportional to the lethargy width, sum 1.
  double total = 0.0;
  // The integral of 1/E over a group is ln(upper/lower). The terms add up to ln(20/1.0E-10), about
  // 26.02, which is also the norm expected in FNORM.
  for (int k = 1; k <= 6; ++k) total += std::log(static_cast<double>(kBounds[k]) / kBounds[k - 1]);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_NEAR(d.f0(k), std::log(static_cast<double>(kBounds[k]) / kBounds[k - 1]) / total, 1e-15);
  }
  EXPECT_FLOAT_EQ(d.FNORM, static_cast<float>(total));
  EXPECT_EQ(d.IFLUX, 0);
  expect_diagonal(rows36(s), std::vector<double>(6, 1.0));  // 100 % in every group
  const auto l = s.listing();
  ASSERT_GE(find_line(l, " ********* ARBITRARY SPECTRUM, 1/E USED"), 0);
  int first = find_line(l, "               FLUENCE         RELATIVE     ABSOLUTE");
  // The table lines are indexed from this heading, and the first group is two lines below it. A
  // heading not found would make first -1.
  ASSERT_GE(first, 0);
  for (int k = 0; k < 6; ++k)
    EXPECT_NE(l[static_cast<size_t>(first + 2 + k)].find(" +- 100.000%  +-"), std::string::npos);
  // SC = sum of F0(K)^2 (diagonal, R = 1).
  double sc = 0.0;
  // In general the sum runs over F0(K) x R(K,L) x F0(L); with a diagonal R of ones just the
  // squares remain. The listing shows 100 times the square root.
  for (int k = 1; k <= 6; ++k) sc += d.f0(k) * d.f0(k);
  char buf[64];
  std::snprintf(buf, sizeof buf, " REL. UNCERTAINTY OF INPUT FLUENCE  : %10.3f %%",
                100.0 * std::sqrt(sc));
  EXPECT_GE(find_line(l, buf), 0);
}

TEST(Rdflu, SinglePercentage) {
  // IVARF = 0 asks for one percentage, the third answer, and uses it for all groups.
  Session s("0\n0\n10\n");
  set_groups(s.d);
  RDFLU(s.rt, s.d);
  // Follows the rounding in RDFLU: 0.01f times the percentage, then cut to 32 bits, gives about
  // 0.1 and a diagonal near 0.01. A plain 0.1 would differ by roughly one part in 10^8, far more
  // than expect_diagonal allows.
  const double p = static_cast<float>(static_cast<double>(0.01f) * 10.0f);
  expect_diagonal(rows36(s), std::vector<double>(6, p * p));
  const auto l = s.listing();
  const int first = find_line(l, "               FLUENCE         RELATIVE     ABSOLUTE");
  // The first group: E, F0/width, 10 %, the absolute value and F0 per lethargy.
  const KledonData& d = s.d;
  // The spectral value is the group fluence over the group width, and the last column the group
  // fluence over ln(upper/lower). Both are rounded to 32 bits as for the listing, so the printed
  // digits agree.
  const float fe = static_cast<float>(d.f0(1) / (static_cast<double>(kBounds[1]) - kBounds[0]));
  const float fl =
      static_cast<float>(d.f0(1) / std::log(static_cast<double>(kBounds[1]) / kBounds[0]));
  char want[128];
  std::snprintf(want, sizeof want, "   1.0000E-10%12.4E +-  10.000%%  +-%12.3E%12.3E", fe,
                static_cast<double>(static_cast<float>(static_cast<double>(10.0f) * fe / 100.0)),
                fl);
  // The column heading is checked one line above the line found, so first has to be at least 1.
  ASSERT_GE(first, 1);
  EXPECT_EQ(l[static_cast<size_t>(first - 1)],
            "    ENERGY     SPECTRAL               UNCERTAINTY        F(E)*E");
  EXPECT_EQ(l[static_cast<size_t>(first + 2)], want);
  EXPECT_NE(s.console().find(" NO COVARIANCE AVAILABLE, COVARIANCE MATRIX TAKEN AS DIAGONAL\n WITH "
                             "X.XX % CONTRIBUTION.   GIVE X.XX \n\n"),
            std::string::npos);
}

TEST(Rdflu, FluenceFileWithItsUncertaintiesAndCovarianceFile) {
  // The group values of flu6.flu add up to 5.4E12, the norm expected in FNORM and in the listing.
  // Group 1 becomes 1.0E12 / 5.4E12, about 0.185.
  const double phi[6] = {1.0E12, 5.0E11, 8.0E11, 1.0E12, 1.5E12, 6.0E11};
  const double unc[6] = {1.0E11, 1.0E11, 1.2E11, 1.0E11, 1.2E11, 1.2E11};
  // IVARF = 2: the file's absolute uncertainties as relative ones.
  {
    Session s("2\nflu6.flu\n2\n");
    s.d.KG = 6;  // boundaries come from the file
    RDFLU(s.rt, s.d);
    const KledonData& d = s.d;
    EXPECT_EQ(d.IFLUX, 1);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(d.e(k), kBounds[k - 1]);
    EXPECT_FLOAT_EQ(d.FNORM, 5.4E12f);
    EXPECT_NEAR(sum_f0(d), 1.0, 1e-15);
    // F0 and U are 64-bit, read from the lines as written: 1.0E12 is not
    // its nearest 32-bit real 999999995904.
    std::vector<double> diag(6);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(d.f0(k + 1), phi[k] / 5.4E12, 1e-15 * phi[k] / 5.4E12);
      // The file holds absolute uncertainties: group 1 has 1.0E11 / 1.0E12 = 0.1, so 0.01 on the
      // diagonal, and group 2 has 0.2, so 0.04. Normalising the fluence does not change these
      // ratios.
      const double rel = unc[k] / phi[k];
      diag[static_cast<size_t>(k)] = rel * rel;
    }
    const auto r = rows36(s);
    for (int k = 0; k < 6; ++k)
      EXPECT_DOUBLE_EQ(r[static_cast<size_t>(k)][static_cast<size_t>(k)],
                       diag[static_cast<size_t>(k)]);
    expect_diagonal(r, diag);
    const auto l = s.listing();
    EXPECT_GE(find_line(l, " HEADLINE INPUT FLUENCE FILE 14: "), 0);
    EXPECT_GE(find_line(l, " NORM OF INPUT FLUENCE:   5.4000D+12 NORMALIZED TO 1.0"), 0);
  }
  // IVARF = 1: the fluence covariance file.
  {
    Session s("2\nflu6.flu\n1\nflu6.flucov\n");
    s.d.KG = 6;
    RDFLU(s.rt, s.d);
    const auto r = rows36(s);
    const float pct[6] = {10.0f, 20.0f, 15.0f, 10.0f, 8.0f, 20.0f};
    auto sdk = [&](int k) {
      // Divides in 64 bits and then rounds to 32. Rounding in another order could change the last
      // places compared below.
      return static_cast<double>(static_cast<float>(static_cast<double>(pct[k]) / 100.0));
    };
    EXPECT_DOUBLE_EQ(r[0][0], 1000.0 * sdk(0) * sdk(0) / 1000.0);
    // Correlations are stored times 1000, so 500 is 0.5 and the element is 0.5 x 0.2 x 0.1 = 0.01.
    // The pair of groups 6 and 5 below tests a negative one: -0.1 x 0.2 x 0.08 = -0.0016.
    EXPECT_DOUBLE_EQ(r[1][0], 500.0 * sdk(1) * sdk(0) / 1000.0);
    EXPECT_DOUBLE_EQ(r[0][1], 500.0 * sdk(0) * sdk(1) / 1000.0);
    EXPECT_DOUBLE_EQ(r[5][4], -100.0 * sdk(5) * sdk(4) / 1000.0);
    EXPECT_EQ(r[5][0], 0.0);
    const auto l = s.listing();
    EXPECT_GE(find_line(l, " COVARIANCE MATRIX OF FLUENCE FROM: flu6.flucov         "), 0);
    EXPECT_GE(find_line(l, " NUMBER OF GROUPS FROM COVARIANCE-FILE:    6"), 0);
  }
}

TEST(Rdflu, FluenceFileByTheMeaningOfModeAndMev) {
  // Per unit lethargy (MODE 3) on energies in eV (MEV 0): group values
  // F0 = value x ln(E(K+1)/E(K)), boundaries in MeV.
  const std::string file =
      "LETHARGY\n    3,   0,\n    1,   2,   2, 2.00000E+07,    1\n"
      "   1.0000E+06,  2.0000E+00,  2.0000E-01,\n   1.0000E+07,  1.0000E+00,  5.0000E-01,\n";
  Session s("2\nleth.flu\n2\n");
  s.write("leth.flu", file);
  // The group count must be set beforehand and agree with the file, because RDFLU compares the
  // two. The boundaries are taken from the file, the topmost, 2.0E+07 eV, from its head line.
  s.d.KG = 2;
  RDFLU(s.rt, s.d);
  const KledonData& d = s.d;
  EXPECT_FLOAT_EQ(d.e(1), 1.0f);
  EXPECT_FLOAT_EQ(d.e(2), 10.0f);
  EXPECT_FLOAT_EQ(d.e(3), 20.0f);
  // Value 2.0 over ln(10/1) gives about 4.605, and value 1.0 over ln(20/10) about 0.693, so the
  // normalised first group is near 0.869.
  const double g1 = 2.0 * std::log(10.0);
  const double g2 = 1.0 * std::log(2.0);
  EXPECT_NEAR(d.f0(1), g1 / (g1 + g2), 1e-6);
  const auto r = rows36(s);
  // The conversion multiplies a value and its uncertainty by the same lethargy width, so the
  // relative uncertainty is still 0.2 / 2.0 = 0.1, squared 0.01.
  EXPECT_NEAR(r[0][0], 0.01, 1e-8);  // 0.2 / 2.0 relative
  EXPECT_NEAR(r[1][1], 0.25, 1e-8);  // 0.5 / 1.0

  // Per keV (MODE 1) on energies in keV (MEV 2): group values
  // value x 1000 x width in MeV, the norm in absolute units.
  Session t("2\nkev.flu\n2\n");
  t.write("kev.flu",
          "PER KEV\n    1,   2,\n    1,   2,   2, 2.00000E+04,    1\n"
          "   1.0000E+03,  2.0000E+00,  2.0000E-01,\n   1.0000E+04,  1.0000E+00,  5.0000E-01,\n");
  t.d.KG = 2;
  RDFLU(t.rt, t.d);
  EXPECT_FLOAT_EQ(t.d.e(1), 1.0f);
  EXPECT_FLOAT_EQ(t.d.e(2), 10.0f);
  EXPECT_FLOAT_EQ(t.d.e(3), 20.0f);
  // Group 1 is 2.0 x 1000 x 9 MeV = 18000 and group 2 is 1.0 x 1000 x 10 MeV = 10000. The norm is
  // 28000, and F0(1) is 18000 / 28000, about 0.643.
  EXPECT_FLOAT_EQ(t.d.FNORM, 2.0E3f * 9.0f + 1.0E3f * 10.0f);
  EXPECT_DOUBLE_EQ(t.d.f0(1), 18000.0 / 28000.0);
  const auto rt = rows36(t);
  EXPECT_DOUBLE_EQ(rt[0][0], 0.1 * 0.1);
  EXPECT_DOUBLE_EQ(rt[1][1], 0.5 * 0.5);
}

TEST(Rdflu, ModeratedReactorSpectrum) {
  // IRAC = 1 selects the moderated spectrum and IVARF = 2 the uncertainties that go with it.
  // Unlike the 1/E case, the resulting covariance is not diagonal.
  Session s("1\n2\n");
  set_groups(s.d);
  RDFLU(s.rt, s.d);
  const KledonData& d = s.d;
  // Independent evaluation of the spectrum and of its covariance rows.
  const int kg = 6;
  std::vector<double> t(kg), f(kg);
  double st = 0.0;
  for (int k = 0; k < kg; ++k) {
    // The geometric mean stands for the energy of the group and is rounded to 32 bits before use;
    // for group 5 it is sqrt(1 x 5), about 2.236 MeV.
    const float em =
        static_cast<float>(std::sqrt(static_cast<double>(kBounds[k + 1]) * kBounds[k]));
    t[static_cast<size_t>(k)] = (static_cast<double>(kBounds[k + 1]) - kBounds[k]) *
                                std::sqrt(static_cast<double>(em)) *
                                std::exp(-em / 1.2899999618530273);
    st += t[static_cast<size_t>(k)];
  }
  // The source part is scaled to sum 1 before the tails are formed, because the slowed-down part
  // is added to it on that scale.
  for (double& v : t) v /= st;
  double fs = 0.0;
  for (int k = 0; k < kg; ++k) {
    double tail = 0.0;
    // The tail is the source in group k and above, so the lowest group gets the full sum of 1.
    // Multiplied by the lethargy width, it gives the 1/E part of the group.
    for (int l = k; l < kg; ++l) tail += t[static_cast<size_t>(l)];
    f[static_cast<size_t>(k)] = t[static_cast<size_t>(k)] +
                                std::log(static_cast<double>(kBounds[k + 1]) / kBounds[k]) * tail;
    fs += f[static_cast<size_t>(k)];
  }
  for (int k = 0; k < kg; ++k) EXPECT_NEAR(d.f0(k + 1), f[static_cast<size_t>(k)] / fs, 1e-14);
  const auto r = rows36(s);
  for (int k = 0; k < kg; ++k) {
    for (int j = 0; j < kg; ++j) {
      double sum = 0.0;
      // A source group l contributes to group k if it is at or above it, so a pair (k,j) shares
      // the groups from the higher of the two upwards.
      for (int l = std::max(k, j); l < kg; ++l) {
        const float a = static_cast<float>(kBounds[k + 1] - static_cast<double>(kBounds[k]) +
                                           (l == k ? 1.0 : 0.0));
        const float b = static_cast<float>(kBounds[j + 1] - static_cast<double>(kBounds[j]) +
                                           (l == j ? 1.0 : 0.0));
        sum += t[static_cast<size_t>(l)] * t[static_cast<size_t>(l)] * a * b;
      }
      // f is not yet divided by fs here, which keeps it on the same scale as the sum above. Using
      // the normalised values would need a matching factor in the numerator.
      const double want = sum / (f[static_cast<size_t>(k)] * f[static_cast<size_t>(j)]);
      EXPECT_NEAR(r[static_cast<size_t>(k)][static_cast<size_t>(j)], want, 1e-12 * std::fabs(want))
          << k << "," << j;
    }
  }
  EXPECT_GE(find_line(s.listing(), " ********** MODERATED REACTOR SPECTRUM"), 0);
}

// IVARF = 3 reads pairs of a left energy in MeV and a percentage, ended by a pair with 0 %. A
// group crossed by an interval boundary gets the mean of the percentages, weighted by the widths
// covered.
TEST(Rdflu, IntervalsTypedAtTheConsole) {
  struct Case {
    const char* answers;
    std::vector<double> pct;  // per group
  };
  // The closing pair does two jobs: with energy 0 the last interval extends to the top boundary,
  // and with a positive energy it ends there, leaving the rest at 0 %.
  const Case cases[] = {
      // One pair from the lowest boundary: 5 % everywhere.
      {"1.0E-10,5.0\n0.0,0.0\n", {5, 5, 5, 5, 5, 5}},
      // Two intervals meeting inside group 5 ([1,5] MeV): (10*2 + 20*2)/4.
      {"1.0E-10,10.0\n3.0,20.0\n0.0,0.0\n", {10, 10, 10, 10, 15, 20}},
      // The first interval reaches down to E(1); the closing pair at 12.5 MeV
      // with 0 %: group 6 [5,20] covered over 7.5 of 15 MeV.
      {"1.0E-3,10.0\n12.5,0.0\n", {10, 10, 10, 10, 10, 5}},
      // Nothing typed but the closing pair: 0 %.
      {"0.0,0.0\n", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Session s(std::string("0\n3\n") + c.answers);
    set_groups(s.d);
    RDFLU(s.rt, s.d);
    const auto r = rows36(s);
    // The diagonal holds squared relative uncertainties, so the root times 100 gives the
    // percentage back: 0.0225 is 15 %.
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(std::sqrt(r[static_cast<size_t>(k)][static_cast<size_t>(k)]) * 100.0,
                  c.pct[static_cast<size_t>(k)], 1e-5)
          << k;
  }
  // A left energy that does not rise above the one before: a stop naming
  // both (equal, falling, and a closing pair below the last left energy).
  const std::pair<const char*, const char*> refused[] = {
      {"1.0E-10,10.0\n3.0,20.0\n1.0,5.0\n0.0,0.0\n",
       " IVARF=3: LEFT ENERGY  1.000E+00 MEV DOES NOT EXCEED THE PREVIOUS ONE,  3.000E+00 MEV"},
      {"1.0E-3,10.0\n1.0E-3,20.0\n0.0,0.0\n",
       " IVARF=3: LEFT ENERGY  1.000E-03 MEV DOES NOT EXCEED THE PREVIOUS ONE,  1.000E-03 MEV"},
      {"5.0,10.0\n2.0,0.0\n",
       " IVARF=3: LEFT ENERGY  2.000E+00 MEV DOES NOT EXCEED THE PREVIOUS ONE,  5.000E+00 MEV"},
  };
  // The pairs have to rise strictly in energy. The last case shows that a closing pair with a
  // positive energy is held to this rule too, while a closing 0.0,0.0 is accepted after any of the
  // earlier energies.
  for (const auto& [answers, message] : refused) {
    SCOPED_TRACE(answers);
    Session s(std::string("0\n3\n") + answers);
    set_groups(s.d);
    expect_data_stop([&] { RDFLU(s.rt, s.d); });
    EXPECT_EQ(s.listing().back(), message);
  }
  // 100 pairs including the closing one fit; a 101st is refused.
  std::string many = "0\n3\n";
  // Left energies of 1.0E-10, 2.0E-10 and so on up to 9.9E-9 rise strictly and stay distinct with
  // three decimals, so these pairs pass the order check.
  for (int i = 0; i < 99; ++i) {
    char pair[40];
    std::snprintf(pair, sizeof pair, "%.3e,5.0\n", 1.0e-10 * (i + 1));
    many += pair;
  }
  Session ok(many + "0.0,0.0\n");
  set_groups(ok.d);
  RDFLU(ok.rt, ok.d);
  // The additional pair at 1.0 MeV lies above all the others, so its energy is in order and the
  // number of pairs is what has to be refused.
  Session bad(many + "1.0,5.0\n0.0,0.0\n");
  set_groups(bad.d);
  expect_io_error([&] { RDFLU(bad.rt, bad.d); }, "100");
}

TEST(Rdflu, RefusedChoicesAndFiles) {
  // A complete file on 5 groups, refused just because KG is 6. It is in the same format as the
  // 6-group files below: MODE and MEV, then the head line ending in the flag for uncertainties,
  // then a line for each group.
  const std::string flu5 =
      "FIVE\n    2,   1,\n    1,   5,   5, 2.00000E+01,    1\n"
      "   1.0E-10, 1.0, 0.1,\n   1.0E-6, 1.0, 0.1,\n   1.0E-3, 1.0, 0.1,\n   1.0E-1, 1.0, 0.1,\n   "
      "1.0, 1.0, 0.1,\n";
  // Group 3 has value 0 and uncertainty 0, so the ratio IVARF = 2 needs would be 0 / 0.
  const std::string zero =
      "ZERO\n    2,   1,\n    1,   6,   6, 2.00000E+01,    1\n"
      "   1.0E-10, 1.0, 0.1,\n   1.0E-6, 1.0, 0.1,\n   1.0E-3, 0.0, 0.0,\n   1.0E-1, 1.0, 0.1,\n   "
      "1.0, 1.0, 0.1,\n   5.0, 1.0, 0.1,\n";
  // The last number of the head line is 0 and the third column is missing, so the spectrum can be
  // read but IVARF = 2 finds nothing to use.
  const std::string twocol =
      "TWO\n    2,   1,\n    1,   6,   6, 2.00000E+01,    0\n"
      "   1.0E-10, 1.0,\n   1.0E-6, 1.0,\n   1.0E-3, 1.0,\n   1.0E-1, 1.0,\n   1.0, 1.0,\n   5.0, "
      "1.0,\n";
  // Ends after the MODE line, so the mode has to be refused before any group is read.
  const std::string mode0 = "POINT\n    0,   1,\n";
  // Ends after the count, so the comparison with KG must come before the standard deviations are
  // read; otherwise a read error would be reported.
  const std::string cov5 = "COV5\n    5\n";
  struct Case {
    const char* what;
    std::string answers;
    std::string file;  // written as in.flu
    std::string cov;   // written as in.cov
    std::string last;  // last listing line
  };
  // The answers stop at the question where the fault is met. The other-group-count and
  // point-values cases, for example, give no IVARF, because the stop is due while the spectrum
  // file is being read.
  const Case cases[] = {
      {"IRAC 3", "3\n", "", "", " IRAC=    3 IS NOT 0, 1 OR 2: NO PRIOR SPECTRUM"},
      {"IVARF 4", "0\n4\n", "", "",
       " IVARF=    4 IS NOT 0, 1, 2 OR 3: NO COVARIANCE OF THE PRIOR FLUENCE"},
      {"other group count", "2\nin.flu\n", flu5, "", ""},
      {"point values", "2\nin.flu\n", mode0, "", " NO GROUP AVERAGES AS INPUT, MODE=    0"},
      {"zero group value", "2\nin.flu\n2\n", zero, "",
       " IVARF=2: GROUP    3 OF THE SPECTRUM INPUT FILE HAS A ZERO VALUE, NO RELATIVE UNCERTAINTY"},
      {"no uncertainties", "2\nin.flu\n2\n", twocol, "",
       " IVARF=2: THE SPECTRUM INPUT FILE HOLDS NO UNCERTAINTIES"},
      {"covariance on other groups", "0\n1\nin.cov\n", "", cov5,
       " NUMBER OF GROUPS OF FLUENCE COVARIANCE FILE    5 NOT EQUALS KG=    6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(c.answers);
    if (!c.file.empty()) s.write("in.flu", c.file);
    if (!c.cov.empty()) s.write("in.cov", c.cov);
    set_groups(s.d);
    expect_data_stop([&] { RDFLU(s.rt, s.d); });
    const auto l = s.listing();
    // An empty last marks the group count case, whose message is followed by an empty line and so
    // is not at the end of the listing.
    if (c.last.empty()) {
      // The group count check: its line and the empty line after it.
      ASSERT_GE(l.size(), 2u);
      EXPECT_EQ(l[l.size() - 2],
                " NUMBER KG1 OF GROUPS IN FLUX FILE NOT EQUALS KG KG1=    5 KG=    6");
      EXPECT_EQ(l.back(), "");
    } else {
      EXPECT_EQ(l.back(), c.last);
    }
  }
  // A calculated prior per unit lethargy on a structure that starts at 0 MeV.
  for (const char* irac : {"0\n", "1\n"}) {
    Session s(irac);
    set_groups(s.d);
    // The 1/E part needs ln(E(2)/E(1)), which has no finite value for a lowest boundary of 0. Both
    // calculated priors contain that part, so both must refuse it.
    s.d.e(1) = 0.0f;
    expect_data_stop([&] { RDFLU(s.rt, s.d); });
    EXPECT_NE(s.listing().back().find("LOWEST GROUP BOUNDARY 0.000E+00 MEV IS NOT ABOVE ZERO"),
              std::string::npos)
        << s.listing().back();
  }
  // A fault in the fluence covariance file before its correlations: the
  // message on the console; in the correlations: an error of input.
  {
    Session s("0\n1\nin.cov\n");
    // Here the count agrees with KG but the standard deviations are missing. This fault is looked
    // for on the console, not in the listing as in the cases above.
    s.write("in.cov", "SHORT\n    6\n");
    set_groups(s.d);
    expect_data_stop([&] { RDFLU(s.rt, s.d); });
    EXPECT_NE(s.console().find(" ERROR READING COVARIANCE FLUENCE FILE\n"), std::string::npos);
  }
  {
    Session s("0\n1\nin.cov\n");
    // The first 300 characters hold the headline, the count and the standard deviations and end
    // among the correlations. If flu6.flucov is laid out differently, this length has to be chosen
    // anew, or the cut tests the other kind of fault.
    s.write("in.cov", testkit::read_file(testing::data_path("flu6.flucov")).substr(0, 300));
    set_groups(s.d);
    expect_io_error([&] { RDFLU(s.rt, s.d); }, "UNIT 28");
  }
}

}  // namespace
}  // namespace vorn::adjust
