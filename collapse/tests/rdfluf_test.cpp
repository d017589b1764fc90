// RDFLUF: one spectrum written in every MODE and MEV of the fluence file
// reads back as the same boundaries in MeV and the same values per MeV; a
// file of point values and a MODE outside the table stop the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collapse/branok.h"
#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/units.h"
#include "spectra/flufil.h"

namespace vorn::collapse {
namespace {

using testkit::ScratchDir;

// Six boundaries enclose five groups, kPerMeV[i] lying between kE[i] and kE[i + 1]. The widths run
// from 0.009 to 17.5 MeV, so a value left as the integral over its group, 45 instead of 5.0e3 in
// the first, would miss the tolerance.
const std::vector<float> kE = {1.0E-3f, 0.01f, 0.5f, 1.0f, 2.5f, 20.0f};
const std::vector<float> kPerMeV = {5.0e3f, 40.0f, 2.0f, 0.75f, 3.0e-2f};

TEST(Rdfluf, EveryModeAndEnergyUnitReadsAsValuesPerMeV) {
  ScratchDir dir("rdfluf");
  for (const int mode : {1, 2, 3}) {
    for (const int mev : {0, 1, 2}) {
      const std::string label = "MODE " + std::to_string(mode) + " MEV " + std::to_string(mev);
      const auto path = dir / ("f" + std::to_string(mode) + std::to_string(mev));
      {
        // The writing Runtime is destroyed at the end of this block, before a second one opens the
        // same path for reading.
        core::Runtime rt;
        rt.open(6, (dir / "w.lst").string(), core::Status::Unknown);
        rt.open(15, path.string(), core::Status::New);
        std::vector<float> flux = kPerMeV;
        spectra::WRFLUF(rt, 15, kE, flux, flux, 6, 5, "SPECTRUM " + label, mode, mev, 0);
      }
      core::Runtime rt;
      rt.open(6, (dir / "r.lst").string(), core::Status::Unknown);
      rt.open(51, path.string(), core::Status::Old);
      const FluenceRead f = RDFLUF(rt, 51, 640);
      // Unit 6 is closed first because its listing is read back from disk below.
      rt.close(6);
      // A wrong group count ends the test here, before the loops index E and V by the expected
      // sizes.
      ASSERT_EQ(f.N, 5) << label;
      for (size_t i = 0; i < kE.size(); ++i)
        EXPECT_NEAR(f.E[i], kE[i], 5E-6 * kE[i]) << label << " boundary " << i + 1;
      for (size_t i = 0; i < kPerMeV.size(); ++i)
        EXPECT_NEAR(f.V[i], kPerMeV[i], 1E-4 * kPerMeV[i]) << label << " group " << i + 1;
      const auto lst = testkit::read_lines(dir / "r.lst");
      ASSERT_GE(lst.size(), 4U);
      EXPECT_EQ(lst[1], " HEADLINE INPUT FILE  51 :");
      // Only the fixed start is compared, since the label after it changes with MODE and MEV.
      EXPECT_EQ(lst[2].substr(0, 9), " SPECTRUM");
      EXPECT_EQ(lst[3], "");
    }
  }
}

TEST(Rdfluf, PointValuesAndUnknownModesStop) {
  ScratchDir dir("rdfluf");
  // The second line of each text begins with MODE: 0 must list the whole message, 4 need only be
  // named.
  for (const auto& [text, listed] : std::vector<std::pair<std::string, std::string>>{
           {"P\n 0, 1,\n 1, 1, 1, 2.0\n 1.0, 1.0,\n",
            " NO GROUP FLUENCE VALUES IN FILE   18 , MODE=   0"},
           {"P\n 4, 1,\n 1, 1, 1, 2.0\n 1.0, 1.0,\n", "MODE=4"}}) {
    testkit::write_file(dir / "f", text);
    core::Runtime rt;
    rt.open(6, (dir / "r.lst").string(), core::Status::Unknown);
    rt.open(18, (dir / "f").string(), core::Status::Old);
    try {
      // A return from RDFLUF is a failure, and an exception other than DataStop passes the catch
      // and fails the test too.
      RDFLUF(rt, 18, 100);
      ADD_FAILURE() << text;
    } catch (const core::DataStop& s) {
      EXPECT_EQ(s.code(), 1);
    }
    rt.close(6);
    EXPECT_NE(testkit::read_file(dir / "r.lst").find(listed), std::string::npos) << listed;
  }
}

}  // namespace
}  // namespace vorn::collapse
