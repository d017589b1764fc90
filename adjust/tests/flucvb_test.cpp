// The fluence covariance file: its records as an independent reader of
// Fortran records sees them, and the package's reader on good and broken
// files.
#include "adjust/flucvb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/record.h"
#include "core/testkit/testkit.h"
#include "core/units.h"

using namespace vorn;

namespace {

constexpr int LD = 7;  // a leading dimension larger than the order

// An unsymmetric test matrix, so that rows and columns cannot be mixed up.
double value(int k, int l) { return 1.0e20 * k + 1.0e18 * l + 0.125 * k * l; }

// Stores element (k,l) by columns at (k-1) + (l-1)*LD, so with LD = 7 element (2,3) is at index
// 15. Cells outside the n by n part keep -1, so a writer that stepped by n instead of LD would put
// visibly wrong numbers in the file.
std::vector<double> matrix(int n) {
  std::vector<double> a(static_cast<size_t>(LD) * LD, -1.0);
  for (int k = 1; k <= n; ++k)
    for (int l = 1; l <= n; ++l) a[(k - 1) + static_cast<size_t>(l - 1) * LD] = value(k, l);
  return a;
}

// Closes all units before returning, so the tests open a finished file with a runtime or record
// reader of their own.
void write_file(const std::string& path, int n) {
  core::Runtime rt;
  rt.open(34, path, core::Status::New, core::Form::Unformatted);
  const std::vector<double> a = matrix(n);
  adjust::write_flucvb(rt, 34, n, a.data(), LD);
  rt.close_all(false);
}

}  // namespace

TEST(Flucvb, RecordsAreTheCountsThenTheRows) {
  testkit::ScratchDir dir("flucvb");
  const std::string path = (dir / "cov.bin").string();
  write_file(path, 5);
  const auto recs = testkit::read_fortran_records(path);
  ASSERT_EQ(recs.size(), 6u);
  // Three 4-byte integers make 12 bytes: the order, the first group and the last group.
  ASSERT_EQ(recs[0].size(), 12u);
  EXPECT_EQ(testkit::get_i32(recs[0], 0), 5);
  EXPECT_EQ(testkit::get_i32(recs[0], 4), 1);
  EXPECT_EQ(testkit::get_i32(recs[0], 8), 5);
  for (int k = 1; k <= 5; ++k) {
    // A row is five 8-byte reals, 40 bytes, with l running along the record although the matrix in
    // memory runs down its columns.
    ASSERT_EQ(recs[k].size(), 40u);
    for (int l = 1; l <= 5; ++l)
      EXPECT_EQ(testkit::get_f64(recs[k], 8 * (l - 1)), value(k, l)) << k << "," << l;
  }
}

TEST(Flucvb, ReadBackGivesTheMatrix) {
  testkit::ScratchDir dir("flucvb");
  const std::string path = (dir / "cov.bin").string();
  write_file(path, 6);
  core::Runtime rt;
  rt.open(41, path, core::Status::Old, core::Form::Unformatted);
  const adjust::FluenceCovariance c = adjust::read_flucvb(rt, 41);
  EXPECT_EQ(c.n, 6);
  EXPECT_EQ(c.first, 1);
  EXPECT_EQ(c.last, 6);
  // Exact comparison holds because the 64-bit values go to the file and back without conversion.
  for (int k = 1; k <= 6; ++k)
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(c(k, l), value(k, l));
}

TEST(Flucvb, BrokenFilesAreErrorsOfInput) {
  testkit::ScratchDir dir("flucvb");
  struct Case {
    const char* what;
    int n;     // count in record 1
    int rows;  // row records written
    int len;   // values per row
  };
  // The first two cases have a valid count and fail in the rows; the last two write no rows, so
  // the count itself has to be refused.
  const Case cases[] = {
      {"short row", 3, 3, 2},
      {"missing row", 3, 2, 3},
      {"zero groups", 0, 0, 0},
      {"groups above the limit", 101, 0, 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = (dir / ("bad" + std::to_string(i++))).string();
    {
      // This runtime ends with its block, before another one opens the same path for reading.
      core::Runtime rt;
      rt.open(34, path, core::Status::New, core::Form::Unformatted);
      core::Record head;
      head.i32(c.n).i32(1).i32(c.n);
      rt.write_record(34, head);
      for (int r = 0; r < c.rows; ++r) {
        core::Record row;
        for (int l = 0; l < c.len; ++l) row.f64(1.0);
        rt.write_record(34, row);
      }
      rt.close_all(false);
    }
    core::Runtime rt;
    rt.open(41, path, core::Status::Old, core::Form::Unformatted);
    EXPECT_THROW(adjust::read_flucvb(rt, 41), core::IoError) << c.what;
  }
}
