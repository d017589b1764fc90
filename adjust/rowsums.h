// Several double sums over one sequence of terms, side by side.
//
// The covariance sums of the adjustment have the shape
//   S(C) = SUM_A SUM_B T(A,B) * Y(B,C),   C = 0..NC-1,
// T(A,B) a product formed once for all C (for example CRCOVF(I,K)*W(I,J)),
// each S(C) summed in double with its terms in the order A, then B.  The
// sums of different C are independent, so a row of them is kept in
// registers and advanced together; every S(C) adds the same terms in the
// same order as a sum made alone, so each one rounds as that sum does.
#pragma once

#include <cstddef>

namespace vorn::adjust {

// out[c] = SUM_{a<na} SUM_{b<nb} t[a*nb + b] * y[b*ldy + c], c = 0..nc-1,
// each sum from 0 in the order of a, then b.
void row_sums(const double* t, int na, int nb, const double* y, size_t ldy, size_t nc, double* out);

}  // namespace vorn::adjust
