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

namespace rowsums_detail {

// The sums of columns c0..c0+W-1.
template <int W>
inline void block(const double* t, int na, int nb, const double* y, size_t ldy, size_t c0,
                  double* out) {
  double s[W] = {};
  const double* tp = t;
  for (int a = 0; a < na; ++a)
    for (int b = 0; b < nb; ++b, ++tp) {
      const double tv = *tp;
      const double* yp = y + static_cast<size_t>(b) * ldy + c0;
      for (int c = 0; c < W; ++c) s[c] += tv * yp[c];
    }
  for (int c = 0; c < W; ++c) out[c0 + c] = s[c];
}

}  // namespace rowsums_detail

// out[c] = SUM_{a<na} SUM_{b<nb} t[a*nb + b] * y[b*ldy + c], c = 0..nc-1,
// each sum from 0 in the order of a, then b.
inline void row_sums(const double* t, int na, int nb, const double* y, size_t ldy, size_t nc,
                     double* out) {
  size_t c0 = 0;
  for (; c0 + 16 <= nc; c0 += 16) rowsums_detail::block<16>(t, na, nb, y, ldy, c0, out);
  for (; c0 + 4 <= nc; c0 += 4) rowsums_detail::block<4>(t, na, nb, y, ldy, c0, out);
  for (; c0 < nc; ++c0) rowsums_detail::block<1>(t, na, nb, y, ldy, c0, out);
}

}  // namespace vorn::adjust
