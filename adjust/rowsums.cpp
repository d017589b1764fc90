/*
 * Splits the output columns into blocks of 32, 16, 4 or 1, each making its own full pass over t
 * with its running sums in a local array. The split therefore leaves the order of terms within a
 * sum unchanged, and the blocks write disjoint columns of out.
 */
#include "adjust/rowsums.h"

#include <vector>

#include "core/vectors.h"

namespace vorn::adjust {

namespace {

// The sums of columns c0..c0+W-1.
template <int W>
[[gnu::always_inline]] inline void block(const double* t, int na, int nb, const double* y,
                                         size_t ldy, size_t c0, double* out) {
  double s[W] = {};
  const double* tp = t;
  for (int a = 0; a < na; ++a)
    for (int b = 0; b < nb; ++b, ++tp) {
      const double tv = *tp;
      const double* yp = y + static_cast<size_t>(b) * ldy + c0;
      for (int c = 0; c < W; ++c) s[c] += tv * yp[c];
    }
  // Stored once, after the loops, so na or nb of 0 yields zeros.
  for (int c = 0; c < W; ++c) out[c0 + c] = s[c];
}

}  // namespace

VORN_WIDE_VECTORS void row_sums(const double* t, int na, int nb, const double* y, size_t ldy,
                                size_t nc, double* out) {
  constexpr size_t kWide = 32;
  size_t c0 = 0;
  for (; c0 + kWide <= nc; c0 += kWide) block<kWide>(t, na, nb, y, ldy, c0, out);
  // With nc = 55 the wide block leaves 23 columns, which are padded here; with nc = 39 the 7 left
  // go as 4, 1, 1, 1.
  if (nc - c0 > 16) {
    // The last columns padded with zeros to a full row of sums; the sums of
    // the padding are dropped.
    const size_t rem = nc - c0;
    std::vector<double> pad(static_cast<size_t>(nb) * kWide, 0.0);
    for (int b = 0; b < nb; ++b)
      for (size_t c = 0; c < rem; ++c)
        pad[static_cast<size_t>(b) * kWide + c] = y[static_cast<size_t>(b) * ldy + c0 + c];
    double sums[kWide];
    block<kWide>(t, na, nb, pad.data(), kWide, 0, sums);
    for (size_t c = 0; c < rem; ++c) out[c0 + c] = sums[c];
    return;
  }
  for (; c0 + 16 <= nc; c0 += 16) block<16>(t, na, nb, y, ldy, c0, out);
  for (; c0 + 4 <= nc; c0 += 4) block<4>(t, na, nb, y, ldy, c0, out);
  for (; c0 < nc; ++c0) block<1>(t, na, nb, y, ldy, c0, out);
}

}  // namespace vorn::adjust
