// The unformatted fluence covariance file FLUCVB: the absolute covariance
// matrix of a group fluence, as the adjustment (KLEDON) and the Monte Carlo
// estimation (VEXOL) write it.
//
// Layout, one unformatted record per item line:
//   record 1         N, the number of groups; the first group, 1; the last
//                    group, N (three 32-bit integers)
//   records 2..N+1   row K of the covariance, K = 1..N: N 64-bit reals, the
//                    covariances of group K with groups 1..N
// The values are covariances of group fluences (integrals over the groups),
// in the unit of the fluence squared; the matrix is symmetric up to rounding.
#pragma once

#include <cstdint>
#include <vector>

#include "core/units.h"

namespace vorn::adjust {

inline constexpr int kFlucvbMaxGroups = 100;

// Writes the file on the open unformatted unit from its current position:
// record 1 (n, 1, n), then the n rows of the matrix cov, which is stored
// column by column with leading dimension ld (element (k, l), 1-based, at
// cov[(k-1) + (l-1)*ld]).
void write_flucvb(core::Runtime& rt, int unit, int n, const double* cov, int ld);

// A fluence covariance read back.
struct FluenceCovariance {
  int32_t n = 0;             // number of groups
  int32_t first = 0;         // first group (1 as written)
  int32_t last = 0;          // last group (n as written)
  std::vector<double> rows;  // n*n values, row by row: rows[(k-1)*n + (l-1)]
  double operator()(int k, int l) const { return rows[(k - 1) * n + (l - 1)]; }
};

// Reads the file from the unit's current position (the caller rewinds it
// when it was just written).  The group count is checked against 1..max_groups
// (outside: IoError naming the limit); a missing or short row record is an
// IoError naming the unit, the file and the record.
FluenceCovariance read_flucvb(core::Runtime& rt, int unit, int max_groups = kFlucvbMaxGroups);

}  // namespace vorn::adjust
