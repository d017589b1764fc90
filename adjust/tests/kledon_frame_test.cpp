// KLEDON end to end: the program run on the 6-group input set with its
// answers on standard input; the banner, the order of the dialogue and of
// the listing, the output files, and the runs that stop before them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adjust/tests/fixture.h"
#include "core/testkit/testkit.h"

namespace vorn::adjust {
namespace {

namespace fs = std::filesystem;
using testing::find_line;
using testing::has_text;

const std::vector<std::string> kBanner = {
    " ",
    "",
    "*************************************************************",
    " PROGRAM KLEDON, UPDATED 11-90                 *",
    "",
    " ************************************************************",
    " MODIFIED GRIMDA-PROGRAM                                    *",
    " WITH SPECIAL NORMALIZATION                                 *",
    " NON LINEAR CALCULATION POSSIBLE                            *",
    " ************************************************************"};

// The answers of a complete run: listing, activities (IVAR), cross sections
// (ICOVC), prior (IRAC, IVARF and their files), output names, then the
// adjustment's own answers.
std::string answers(const std::string& listing, const std::string& activity_part,
                    const std::string& xs_part, const std::string& prior_part,
                    const std::string& outputs = "out.flu\nout.cov\n",
                    const std::string& adjust_part = "0\n3\n") {
  return listing + "\n" + activity_part + xs_part + prior_part + outputs + adjust_part;
}

// Exit code of a run that got through the inputs: 0 once the adjustment is
// built, 1 while its entry only says that it is not.
int expected_exit(const std::vector<std::string>& listing) {
  return has_text(listing, "ADJUSTMENT NOT BUILT YET") ? 1 : 0;
}

TEST(KledonFrame, CompleteInputSet) {
  testkit::ScratchDir dir("kledon-frame");
  testing::copy_fixture(dir.path());
  const auto r =
      testkit::run_program("kledon",
                           answers("kledon.lst", "act6.act\n1.0\n1\nact6.cov\n",
                                   "xs6.bin\n1\nxs6.xsccov\n", "2\nflu6.flu\n1\nflu6.flucov\n"),
                           dir.path());
  const auto l = testkit::read_lines(dir / "kledon.lst");
  ASSERT_EQ(r.exit_code, expected_exit(l)) << r.err;
  ASSERT_GE(l.size(), kBanner.size());
  for (size_t i = 0; i < kBanner.size(); ++i) EXPECT_EQ(l[i], kBanner[i]);

  // The readers' parts of the listing, in the order of the run.
  const char* order[] = {" INFORMATION ON INPUT ACTIVITIES:",
                         " INPUT ACTIVITY FILE: act6.act            ",
                         " INPUT REACTIONS WITH STANDARD DEVIATIONS:",
                         " COVARIANCE MATRIX OF ACTIVITIES FROM: act6.cov            ",
                         " RELATIVE COVARIANCE MATRIX OF INPUT ACTIVITIES:",
                         " BINARY CROSS SECTION INPUT FILE:  xs6.bin             ",
                         " COVARIANCE MATRIX OF X-SECTIONS FROM: xs6.xsccov          ",
                         " NAME OF SPECTRUM INPUT FILE: flu6.flu            ",
                         " COVARIANCE MATRIX OF FLUENCE FROM: flu6.flucov         ",
                         " INPUT NORMALIZED SPECTRAL FLUENCE AND STANDARD DEVIATION:",
                         " NORM OF INPUT FLUENCE:   5.4000D+12 NORMALIZED TO 1.0"};
  int at = 0;
  for (const char* text : order) {
    const int next = find_line(l, text, at);
    EXPECT_GE(next, at) << text;
    if (next >= 0) at = next;
  }
  // The output files were opened as new files.
  EXPECT_TRUE(fs::exists(dir / "out.flu"));
  EXPECT_TRUE(fs::exists(dir / "out.cov"));
  if (r.exit_code == 0) {
    const std::vector<std::string> tail = {
        " ",
        " NAME OF ABSOLUTE SPECTRUM OUTPUT FLUX-FILE out.flu             ",
        " ",
        " NAME OF ABSOLUTE SPECTRUM OUTPUT COV-F-FILE: out.cov             ",
        " ",
        " END OF CALCULATION ",
        std::string(72, '-')};
    ASSERT_GE(l.size(), tail.size());
    for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(l[l.size() - tail.size() + i], tail[i]);
  }

  // The dialogue: every prompt followed by an empty line, in this order.
  const char* prompts[] = {" GIVE NAME OF PRINTER FILE OR LPT1\n\n",
                           " GIVE NAME OF ACTIVITY FILE\n\n",
                           " GIVE FACTOR FOR MULTIPLICATION WITH ACTIVITIES\n\n",
                           " GIVE IVAR !\n\n",
                           " GIVE NAME OF ACTIVITY FORMATTED COVARIANCE FILE\n\n",
                           " NAME OF FILE 15, BINARY CROSS SECTION FILE\n  (E.G. CROSSBIN ?\n\n",
                           " GIVE ICOVC !\n\n",
                           " GIVE NAME OF FORMATTED COVARIANCE FILE OF X-SECTIONS\n\n",
                           " GIVE IRAC\n\n",
                           " NAME OF SPECTRUM INPUT FILE?\n\n",
                           " GIVE IVARF !\n\n",
                           " GIVE NAME OF FORMATTED COVARIANCE FILE OF FLUENCE\n\n",
                           " NAME OF SPECTRUM OUTPUT ABSOLUT FLUX-FILE\n\n",
                           " NAME OF ABSOLUTE SPECTRUM OUTPUT COV-F-FILE?\n\n"};
  size_t pos = 0;
  for (const char* p : prompts) {
    const size_t next = r.out.find(p, pos);
    EXPECT_NE(next, std::string::npos) << p;
    if (next != std::string::npos) pos = next;
  }
}

TEST(KledonFrame, EveryPriorChoiceEndToEnd) {
  struct Case {
    const char* what;
    std::string prior;
    const char* line;  // a line the listing must hold
  };
  const Case cases[] = {
      {"1/E, its own 100 %", "0\n2\n", " ********* ARBITRARY SPECTRUM, 1/E USED"},
      {"1/E, 10 %", "0\n0\n10.0\n", " ********* ARBITRARY SPECTRUM, 1/E USED"},
      {"moderated spectrum", "1\n2\n", " ********** MODERATED REACTOR SPECTRUM"},
      {"fluence file, its uncertainties", "2\nflu6.flu\n2\n",
       " NAME OF SPECTRUM INPUT FILE: flu6.flu            "},
      {"fluence file, intervals", "2\nflu6.flu\n3\n1.0E-10,10.0\n1.0,20.0\n0.0,0.0\n",
       " NAME OF SPECTRUM INPUT FILE: flu6.flu            "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::ScratchDir dir("kledon-prior");
    testing::copy_fixture(dir.path());
    const auto r = testkit::run_program(
        "kledon",
        answers("LPT1", "act6.act\n1.0\n0\n", "xs6.bin\n0\n", c.prior, "out.flu\nout.cov\n", "1\n"),
        dir.path());
    // "LPT1" is a listing file of that name.
    const auto l = testkit::read_lines(dir / "LPT1");
    EXPECT_EQ(r.exit_code, expected_exit(l)) << r.err;
    EXPECT_GE(find_line(l, c.line), 0);
    EXPECT_GE(find_line(l, " INPUT NORMALIZED SPECTRAL FLUENCE AND STANDARD DEVIATION:"), 0);
    EXPECT_GE(find_line(l, " NO COVARIANCE INFORMATION ON CROSS SECTIONS"), 0);
  }
}

TEST(KledonFrame, ExistingOutputFileStopsAfterTheInputs) {
  testkit::ScratchDir dir("kledon-exists");
  testing::copy_fixture(dir.path());
  testkit::write_file(dir / "out.cov", "KEEP ME\n");
  const auto r = testkit::run_program(
      "kledon", answers("kledon.lst", "act6.act\n1.0\n0\n", "xs6.bin\n0\n", "0\n2\n"), dir.path());
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("out.cov"), std::string::npos) << r.err;
  EXPECT_EQ(testkit::read_file(dir / "out.cov"), "KEEP ME\n");
  // All inputs were read and listed; nothing was adjusted, and the output
  // fluence file that the run created and left empty is removed.
  const auto l = testkit::read_lines(dir / "kledon.lst");
  EXPECT_GE(find_line(l, " INPUT NORMALIZED SPECTRAL FLUENCE AND STANDARD DEVIATION:"), 0);
  EXPECT_EQ(r.out.find("GIVE NGRIM"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out.flu"));
}

TEST(KledonFrame, InputFaultsStopBeforeTheOutputFiles) {
  struct Case {
    const char* what;
    std::string answers;
    int exit_code;
    const char* last;  // last listing line, or nullptr
  };
  const Case cases[] = {
      {"reaction missing from the cross-section file", "kledon.lst\nmiss.act\n1.0\n0\nxs6.bin\n", 1,
       " ACTIVITY REACTION CU63NA   NOT ON CROSS SECTION FILE: NO ADJUSTMENT POSSIBLE"},
      {"IRAC outside its table", "kledon.lst\nact6.act\n1.0\n0\nxs6.bin\n0\n7\n", 1,
       " IRAC=    7 IS NOT 0, 1 OR 2: NO PRIOR SPECTRUM"},
      {"answers run out", "kledon.lst\nact6.act\n1.0\n", 2, nullptr},
      {"activity file missing", "kledon.lst\nnone.act\n", 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::ScratchDir dir("kledon-fault");
    testing::copy_fixture(dir.path());
    testkit::write_file(
        dir / "miss.act",
        "H\n    2\nFE54NP   2.600E+11     2.000\nCU63NA   1.000E+10     4.000\n    0\nFE54NP\n");
    const auto r = testkit::run_program("kledon", c.answers, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    const auto l = testkit::read_lines(dir / "kledon.lst");
    for (size_t i = 0; i < kBanner.size() && i < l.size(); ++i) EXPECT_EQ(l[i], kBanner[i]);
    if (c.last != nullptr) {
      ASSERT_FALSE(l.empty());
      EXPECT_EQ(l.back(), c.last);
    } else {
      EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(r.out.find("NAME OF SPECTRUM OUTPUT ABSOLUT FLUX-FILE"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out.flu"));
  }
}

}  // namespace
}  // namespace vorn::adjust
