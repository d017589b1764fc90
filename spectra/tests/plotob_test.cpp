// The plot data file read back by an independent reader of Fortran
// unformatted records.
#include "spectra/plotob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/testkit/testkit.h"

namespace vorn::spectra {
namespace {

namespace fs = std::filesystem;
using testkit::get_f32;
using testkit::get_i32;
using testkit::get_text;

// WRPLOT takes no file name and writes to PLOTOB in the working folder, so each test moves to a
// scratch folder of its own.
class Plotob : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(old_); }
  testkit::ScratchDir dir_{"spectra-plotob"};
  fs::path old_;
};

TEST_F(Plotob, DataSetsInCallOrderAndASecondRunReplacesTheFirst) {
  const std::vector<float> x = {1.0f, 2.0f, 3.0f};
  const std::vector<float> y = {10.0f, 20.0f, 0.0f};
  {
    core::Runtime rt;
    // control2 is left out here and must come out as its default of 1.
    WRPLOT(rt, {.x = x,
                .y = y,
                .z = y,
                .n = 3,
                .control1 = -2,
                .control3 = 2,
                .control4 = 3,
                .title1 = "A TITLE LONGER THAN TWENTY",
                .title2 = "SECOND",
                .control5 = 5});
    // Only the first 2 of the 3 elements are to be written, and the empty title must become 20
    // blanks.
    WRPLOT(rt, {.x = y, .y = x, .z = x, .n = 2, .control1 = 4, .title1 = "B", .title2 = ""});
    WRPLOT(rt, {.x = x,
                .y = x,
                .z = x,
                .n = 0,
                .control1 = 7,
                .control2 = 0,
                .control3 = 0,
                .control4 = 0,
                .title1 = "EMPTY",
                .title2 = "EMPTY",
                .control5 = 0});
    rt.close_all(false);
  }
  auto recs = testkit::read_fortran_records("PLOTOB");
  // Two records for each of the three calls: a header, then the arrays.
  ASSERT_EQ(recs.size(), 6u);
  // Six 4-byte numbers, two titles of 20 characters and one more number: 24 + 40 + 4 = 68 bytes.
  ASSERT_EQ(recs[0].size(), 68u);
  EXPECT_EQ(get_i32(recs[0], 0), 3);
  EXPECT_EQ(get_i32(recs[0], 4), -2);
  EXPECT_EQ(get_i32(recs[0], 8), 1);
  EXPECT_EQ(get_i32(recs[0], 12), 2);
  // A real 1.0 stands between control3 and control4, although the call passes no such value.
  EXPECT_EQ(get_f32(recs[0], 16), 1.0f);
  EXPECT_EQ(get_i32(recs[0], 20), 3);
  EXPECT_EQ(get_text(recs[0], 24, 20), "A TITLE LONGER THAN ");
  EXPECT_EQ(get_text(recs[0], 44, 20), "SECOND              ");
  EXPECT_EQ(get_i32(recs[0], 64), 5);
  // X, Y and Z follow each other without gaps, 3 * 3 * 4 = 36 bytes, so Y starts at byte 12 and Z
  // at byte 24.
  ASSERT_EQ(recs[1].size(), 36u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(get_f32(recs[1], 4 * i), x[i]);
    EXPECT_EQ(get_f32(recs[1], 12 + 4 * i), y[i]);
    EXPECT_EQ(get_f32(recs[1], 24 + 4 * i), y[i]);
  }
  ASSERT_EQ(recs[2].size(), 68u);
  EXPECT_EQ(get_i32(recs[2], 0), 2);
  EXPECT_EQ(get_i32(recs[2], 4), 4);
  EXPECT_EQ(get_text(recs[2], 44, 20), std::string(20, ' '));
  // With n = 2 the arrays are packed by n and not by their length, so Y starts at byte 8.
  ASSERT_EQ(recs[3].size(), 24u);
  EXPECT_EQ(get_f32(recs[3], 0), 10.0f);
  EXPECT_EQ(get_f32(recs[3], 8), 1.0f);
  EXPECT_EQ(get_f32(recs[3], 20), 2.0f);
  // With n = 0 the data record is still written, with no bytes in it, which keeps the records in
  // pairs.
  EXPECT_EQ(recs[5].size(), 0u);

  // The next run writes the file from its start.
  {
    // A new Runtime stands for a new run: its first call starts PLOTOB afresh, while later calls
    // on the same Runtime append.
    core::Runtime rt;
    WRPLOT(rt, {.x = x, .y = y, .z = y, .n = 1, .control1 = 4, .title1 = "NEXT", .title2 = "RUN"});
    rt.close_all(false);
  }
  recs = testkit::read_fortran_records("PLOTOB");
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(get_text(recs[0], 24, 20), "NEXT                ");
  EXPECT_EQ(recs[1].size(), 12u);
}

TEST_F(Plotob, ArraysShorterThanNAreRefused) {
  const std::vector<float> x = {1.0f, 2.0f};
  core::Runtime rt;
  // Three points are asked of arrays that hold two; the call must throw and not read past their
  // end.
  EXPECT_THROW(
      WRPLOT(rt, {.x = x, .y = x, .z = x, .n = 3, .control1 = 1, .title1 = "T", .title2 = "T"}),
      std::invalid_argument);
  EXPECT_THROW(
      WRPLOT(rt, {.x = x, .y = x, .z = x, .n = -1, .control1 = 1, .title1 = "T", .title2 = "T"}),
      std::invalid_argument);
  rt.close_all(false);
}

}  // namespace
}  // namespace vorn::spectra
