#include "adjust/covafl.h"

#include <span>
#include <string>
#include <vector>

#include "adjust/lines.h"
#include "adjust/prcorr.h"
#include "adjust/scratch.h"

namespace vorn::adjust {

void COVAFL(core::Runtime& rt, const KledonData& d, AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;

  for (int i = 1; i <= ka; ++i) {
    long double s = 0.0L;
    for (int k = 1; k <= kg; ++k) s += static_cast<long double>(d.cross(i, k)) * d.f0(k);
    w.B0[i - 1] = static_cast<double>(s);
  }

  // The rows of R as the prior-fluence routine wrote them, KG values each.
  rt.rewind(kUnitFlurows);
  (void)read_rows_head(rt);
  std::vector<double> row(static_cast<size_t>(kg));
  for (int k = 1; k <= kg; ++k) {
    read_row(rt, kUnitFlurows, row);
    for (int l = 1; l <= kg; ++l) w.covf(k, l) = d.f0(l) * row[l - 1] * d.f0(k);
    for (int i = 1; i <= ka; ++i) {
      long double s = 0.0L;
      for (int l = 1; l <= kg; ++l)
        s += static_cast<long double>(d.cross(i, l)) * static_cast<long double>(w.covf(k, l));
      w.crcovf(i, k) = static_cast<double>(s);
    }
  }

  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) {
      long double s = 0.0L;
      for (int k = 1; k <= kg; ++k)
        s += static_cast<long double>(w.crcovf(i, k)) * static_cast<long double>(d.cross(j, k));
      w.covaf(i, j) = static_cast<double>(s);
    }

  lines::rule(rt, '-', 72);
  lines::put(rt, " COVARIANCE MATRIX OF ACTIVITIES");
  lines::put(rt, " INPUT FLUENCE PART:");
  lines::empty(rt);
  PRCORR(rt, ka, w.COVAF.data(), w.B0.data(), kActDim, 1);
}

std::vector<float> read_ww_xs_part(core::Runtime& rt, const KledonData& d, const AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;
  std::vector<float> xs(static_cast<size_t>(ka) + 1, 0.0f);
  rt.rewind(kUnitXsblocks);
  std::vector<double> buf(static_cast<size_t>(kg) + 1, 0.0);
  for (int i = 1; i <= ka; ++i) {
    float s = 0.0f;
    const XsBlockHeader h = read_block_header(rt, i, kg);
    for (int k = h.K0; k <= h.ILG; ++k) {
      read_row(rt, kUnitXsblocks,
               std::span<double>(buf.data() + (h.K0 - 1), static_cast<size_t>(h.ILG - h.K0 + 1)));
      for (int l = h.K0; l <= h.ILG; ++l)
        s = static_cast<float>(static_cast<double>(s) + buf[l - 1] * w.F[l - 1] * w.F[k - 1]);
    }
    xs[i] = s;
  }
  return xs;
}

void ww_matrix(const KledonData& d, AdjustWork& w, std::span<const float> xs, double cact) {
  const int ka = d.KA;
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) {
      const double x = !xs.empty() && i == j ? static_cast<double>(xs[i]) : 0.0;
      w.ww(i, j) = d.cova(i, j) + (w.covaf(i, j) + x) * cact * cact;
    }
}

void WWMAT(core::Runtime& rt, const KledonData& d, AdjustWork& w, int icovc, double cact, int iter,
           int niter) {
  const int ka = d.KA;
  const bool list = iter == 1 || iter == niter;

  std::vector<float> xs;
  if (icovc != 0) {
    xs = read_ww_xs_part(rt, d, w);
    if (list) {
      std::vector<double> part(static_cast<size_t>(kActDim) * kActDim, 0.0);
      for (int i = 1; i <= ka; ++i) part[(i - 1) + static_cast<size_t>(i - 1) * kActDim] = xs[i];
      lines::rule(rt, '-', 72);
      lines::put(rt, " COVARIANCE MATRIX OF ACTIVITIES, CROSS SECTION PART:");
      lines::put(rt, " (CALCULATED WITH THE ACTUAL FLUENCE VALUES)");
      lines::empty(rt);
      PRCORR(rt, ka, part.data(), w.BF.data(), kActDim, 1);
    }
  }

  ww_matrix(d, w, xs, cact);

  if (list) {
    lines::rule(rt, '-', 72);
    lines::put(rt, " WEIGHTING MATRIX WW OF ACTIVITIES :");
    lines::put(rt, " (CALCULATED WITH THE ACTUAL FLUENCE AND THE ACTUAL NORMALIZATION CONSTANT)");
    lines::put(rt, " WITH  C       :  NORMALIZATION FACTOR,");
    lines::put(rt, " COVA(I,J)     :  COVARIANCE MATRIX OF MEASURED ACTIVITIES,");
    lines::put(rt, " COVF(L,M)     :  COVARIANCE MATRIX OF ACTUAL FLUENCE,");
    lines::put(rt, " COVS(I,J,L,M) :  COVARIANCE MATRIX OF CROSS SECTIONS,");
    lines::put(rt, " F(L)          :  ACTUAL FLUENCE,");
    lines::put(rt, " CROSS(I,L)    :  CROSS SECTION FOR REACTION I,");
    lines::empty(rt, 2);
    lines::put(rt, " WW(I,J)=COVA(I,J)+C*C*SUM(CROSS(I,L)*COVF(L,M)*CROSS(J,M)");
    lines::put(rt, "                          +F(L)*COVS(I,J,L,M)*F(M))");
    lines::empty(rt);
    lines::put(rt, "                           (SUM OVER L, M)");
    lines::empty(rt);
    lines::put(rt, " VALUES OF THE WEIGHTING MATRIX:");
    lines::empty(rt);
    PRCORR(rt, ka, w.WW.data(), d.ACT.data(), kActDim, 1);
  }
}

}  // namespace vorn::adjust
