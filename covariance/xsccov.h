// The cross-section covariance file XSCCOV: the relative covariance matrices
// of the coarse-group cross sections of the activity reactions, one block per
// reaction, in the order of the reaction lines of the activity file the
// covariance program read.  No headline, no count, no end mark; no
// carriage-control characters.
//
// A block:
//   first line   2A4,2X,5I5   name (1-8), MAT (11-15), MT (16-20), NGUSER
//                             (21-25, the number of coarse groups), IFG
//                             (26-30) and ILG (31-35), the first and last
//                             group with a response
//   rows I = IFG..ILG         1P 8E10.3: the values for J = IFG..ILG, eight
//                             to a line, every row starting on a new line
// The value in row I, column J is cov(sI, sJ)/(sI*sJ), the diagonal the
// relative variances.  Rows and columns outside IFG..ILG are zero and not
// written.  A reaction without any response has IFG = NGUSER + 1,
// ILG = NGUSER: the block is its first line alone.
//
// The solving programs read the rows with different scale marks (one with
// 8E10.3, one with 1P,8E10.3, under which a value written without exponent is
// a tenth of its digits): the reader takes the scale as a parameter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/units.h"

namespace vorn::covariance {

inline constexpr std::string_view kXsccovHeaderLayout = "2A4,2X,5I5";
inline constexpr std::string_view kXsccovRowWriteLayout = "1P,8E10.3";

struct XsccovBlock {
  std::string name = std::string(8, ' ');  // 8 characters
  int32_t mat = 0;
  int32_t mt = 0;
  int32_t nguser = 0;  // number of coarse groups of the file
  int32_t ifg = 0;     // first group with a response
  int32_t ilg = 0;     // last group with a response (ilg < ifg: no rows)
  // The rows IFG..ILG, row by row, each holding the columns IFG..ILG.
  std::vector<float> values;

  int rows() const { return ilg >= ifg ? ilg - ifg + 1 : 0; }
  bool empty() const { return rows() == 0; }
  // Value of row j, column l (group numbers, IFG <= j, l <= ILG).
  float r(int j, int l) const { return values[(j - ifg) * rows() + (l - ifg)]; }
  float& r(int j, int l) { return values[(j - ifg) * rows() + (l - ifg)]; }
};

// Writes one block: the first line, then each row with 1P,8E10.3.
void write_xsccov_block(core::Runtime& rt, int unit, const XsccovBlock& b);

// The row layout a reader uses: scale 0 gives "8E10.3", scale 1 "1P,8E10.3".
std::string xsccov_row_layout(int scale);

// Reads the first line of a block into b (values cleared).
core::ReadResult read_xsccov_header(core::Runtime& rt, int unit, XsccovBlock& b);

// Checks a block's first line against the reader's ng groups: NGUSER must
// be ng, and IFG..ILG must lie in 1..ng, or describe a block without rows
// (ILG < IFG with IFG in 1..ng+1 and ILG in 0..ng, as written for a
// reaction without response: IFG = ng+1, ILG = ng).  Returns an empty text
// when the block is sound, else what is wrong (for the caller's message).
std::string xsccov_header_fault(const XsccovBlock& b, int ng);

// Reads the rows IFG..ILG of a block whose first line was read (and
// checked): one READ with the row layout per row.
core::ReadResult read_xsccov_rows(core::Runtime& rt, int unit, XsccovBlock& b, int scale);

}  // namespace vorn::covariance
