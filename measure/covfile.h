// The covariance files of activities (ACTCOV) and of the prior fluence
// (FLUCOV), and the lower triangle of correlations they carry.
//
// Both files hold a matrix as standard deviations in per cent and the lower
// triangle of its correlation coefficients times 1000, as integers, row by
// row: element (r, c), c <= r, stands at position r(r-1)/2 + c, so a matrix
// of n rows has n(n+1)/2 integers.  The covariance of r and c is the integer
// divided by 1000 times the two standard deviations.
//
// ACTCOV:                               FLUCOV:
//   20A4        headline                  20A4        headline
//   I5          NA                        I5          NG
//   1P,8E10.3   NA standard deviations    1P,8E10.3   NG+1 group boundaries in MeV
//   16I5        NA(NA+1)/2 integers       1P,8E10.3   NG standard deviations
//                                         16I5        NG(NG+1)/2 integers
//                                         20A4        comment lines (at least one)
// Counts are read in free form.  The standard deviations and the integers run
// on over as many lines as they need; the rows of the triangle do not start
// new lines.
//
// The readers of the solving programs differ in their layouts and in which
// faults they answer with a message of their own; the options below carry
// that.  A fault in a part that the caller answers with its own message is
// thrown as CovReadError (an IoError, so a caller that does not catch it ends
// with exit 2 and the line); the caller catches it, writes its message and
// stops with exit 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/units.h"

namespace vorn::measure {

inline constexpr std::string_view kSdLayout = "1P,8E10.3";  // as written
inline constexpr std::string_view kTriangleLayout = "16I5";

// The lower triangle of a symmetric matrix of correlation integers
// (correlation coefficient times 1000).
class Triangle {
 public:
  Triangle() = default;
  // n rows, n(n+1)/2 zeros.
  explicit Triangle(int n);

  // n(n+1)/2.
  static size_t size_for(int n) {
    return n <= 0 ? 0 : static_cast<size_t>(n) * static_cast<size_t>(n + 1) / 2;
  }
  // 1-based position of element (r, c) in the stored order, r and c either
  // way round (1-based): max(r,c)(max(r,c)-1)/2 + min(r,c).
  static size_t position(int r, int c);

  int order() const { return n_; }
  // Element (r, c), 1-based, either way round.
  int32_t at(int r, int c) const;
  int32_t& at(int r, int c);

  // The integers in stored order (size_for(order())).
  std::vector<int32_t>& values() { return v_; }
  const std::vector<int32_t>& values() const { return v_; }

  // The covariance of r and c from standard deviations sd_r of r and sd_c
  // of c: integer(r, c) * sd_r * sd_c / 1000, evaluated in T in this order.
  template <class T>
  T covariance(int r, int c, T sd_r, T sd_c) const {
    return static_cast<T>(at(r, c)) * sd_r * sd_c / static_cast<T>(1000);
  }

 private:
  int n_ = 0;
  std::vector<int32_t> v_;
};

// A fault while reading a part of a covariance file that the reader answers
// with its own message.
class CovReadError : public core::IoError {
 public:
  using core::IoError::IoError;
};

// Writers of the parts (the unit stays open).
void write_sds(core::Runtime& rt, int unit, std::span<const float> values);  // 1P,8E10.3
void write_triangle(core::Runtime& rt, int unit, const Triangle& t);         // 16I5

// Readers of the parts.  A fault (end of file, a field that is not a number)
// throws CovReadError naming the unit, the file and the line.
// The headline: 80 characters.
std::string read_cov_headline(core::Runtime& rt, int unit);
// A count in free form, checked against min..max (outside: core check_count,
// a plain IoError).
int32_t read_cov_count(core::Runtime& rt, int unit, const std::string& what, int min, int max);
// n reals with a layout ("8E10.3", "1P,8E10.3", "10(8E10.3,/)").
std::vector<float> read_cov_reals(core::Runtime& rt, int unit, int n, std::string_view layout);
// The n(n+1)/2 integers of a triangle of n rows (16I5).
Triangle read_cov_triangle(core::Runtime& rt, int unit, int n);

// ---- ACTCOV ----
struct ActCov {
  std::string headline;
  // The count as read (KAC); the writer writes sd.size().
  int32_t n = 0;
  // Standard deviations in per cent.  As read: max(n, expected) values, those
  // after the n read being 0.
  std::vector<float> sd;
  // As read: the triangle of the expected number of rows.
  Triangle corr;
};

// headline (20A4), sd.size() (I5), sd (1P,8E10.3), corr (16I5).
void write_actcov(core::Runtime& rt, int unit, const ActCov& cov);

struct ActCovReadSpec {
  // The layout of the standard deviations: "8E10.3" (KLEDON),
  // "10(8E10.3,/)" (VEXOL).
  std::string_view sd_layout = "8E10.3";
  // The caller's store of standard deviations: a count outside
  // 0..max_count is an error of input.
  int max_count = 30;
};

// Reads ACTCOV for a caller with `expected` activities: headline, the count,
// count standard deviations, and expected(expected+1)/2 integers (the triangle
// follows the caller's count, not the file's).  Every read fault throws
// CovReadError.  The caller compares cov.n with expected itself.
ActCov read_actcov(core::Runtime& rt, int unit, int expected, const ActCovReadSpec& spec);

// ---- FLUCOV ----
struct FluCov {
  std::string headline;
  int32_t n = 0;                      // NG (the writer writes sd.size())
  std::vector<float> bounds;          // NG+1 group boundaries in MeV
  std::vector<float> sd;              // NG standard deviations in per cent
  Triangle corr;                      // NG rows
  std::vector<std::string> comments;  // lines after the triangle (not read back)
};

// headline (20A4), NG (I5), bounds (1P,8E10.3), sd (1P,8E10.3), corr
// (16I5), then every comment line (20A4).
void write_flucov(core::Runtime& rt, int unit, const FluCov& cov);

struct FluCovReadSpec {
  std::string_view real_layout = "8E10.3";
  // The caller's group store: NG outside 0..max_groups is an error of input.
  int max_groups = 100;
  // Whether a fault in the triangle is a CovReadError (true) or a plain
  // IoError (false: KLEDON answers faults of the headline, the count, the
  // boundaries and the standard deviations with its message, not those of
  // the integers).
  bool guard_triangle = false;
};

// Reads FLUCOV up to its triangle; the comment lines are not read.
FluCov read_flucov(core::Runtime& rt, int unit, const FluCovReadSpec& spec);

// 0 when bounds ascend strictly, else the 1-based number of the first group
// whose upper boundary is not above its lower one.
int first_non_ascending(std::span<const float> bounds);

}  // namespace vorn::measure
