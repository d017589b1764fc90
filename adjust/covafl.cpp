/*
 * Builds the covariance of the activities in stages and keeps each stage in AdjustWork for the
 * next. COVAFL fills the prior activities and the fluence part once; WWMAT then combines that part
 * with the measured covariance and, if cross-section covariances are in use, with a diagonal part
 * recomputed from the current fluence. The blocks behind that diagonal are read on first demand
 * and regrouped so that reactions with equal group ranges are summed together. COVAFL has to come
 * before WWMAT, and F0 must already be normalised when it runs.
 */
#include "adjust/covafl.h"

#include <span>
#include <string>
#include <vector>

#include "adjust/lines.h"
#include "adjust/prcorr.h"
#include "adjust/scratch.h"
#include "core/vectors.h"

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
    // Row k of the relative matrix becomes absolute by both fluences: F0 values 0.2 and 0.5 with a
    // relative covariance of 0.04 give 0.004.
    for (int l = 1; l <= kg; ++l) w.covf(k, l) = d.f0(l) * row[l - 1] * d.f0(k);
    // CRCOVF for group k needs only row k of COVF, so it is finished in the same pass over the
    // unit.
    for (int i = 1; i <= ka; ++i) {
      long double s = 0.0L;
      for (int l = 1; l <= kg; ++l)
        s += static_cast<long double>(d.cross(i, l)) * static_cast<long double>(w.covf(k, l));
      w.crcovf(i, k) = static_cast<double>(s);
    }
  }

  // Both halves are summed separately and nothing is mirrored, so (i,j) and (j,i) may differ in
  // the last digits.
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

void load_xs_blocks(core::Runtime& rt, const KledonData& d, AdjustWork& w) {
  XsBlockStore& st = w.xs_blocks;
  // EFFSIG and WWMAT both ask for the blocks; whichever comes second finds them here and leaves
  // the unit alone.
  if (st.loaded) return;
  const int ka = d.KA;
  const int kg = d.KG;
  // Each reaction's block as read, rows of NRO values.
  std::vector<XsBlockHeader> heads(static_cast<size_t>(ka));
  std::vector<std::vector<double>> blocks(static_cast<size_t>(ka));
  rt.rewind(kUnitXsblocks);
  std::vector<double> buf(static_cast<size_t>(kg) + 1, 0.0);
  for (int i = 1; i <= ka; ++i) {
    const XsBlockHeader h = read_block_header(rt, i, kg);
    heads[i - 1] = h;
    // K0 = 3 and ILG = 7 give 5 rows of 5 values; a block without rows has K0 = ILG + 1 and gives
    // 0.
    const size_t n = h.ILG >= h.K0 ? static_cast<size_t>(h.ILG - h.K0 + 1) : 0;
    std::vector<double>& b = blocks[i - 1];
    b.reserve(n * n);
    for (int k = h.K0; k <= h.ILG; ++k) {
      const std::span<double> row(buf.data() + (h.K0 - 1), n);
      read_row(rt, kUnitXsblocks, row);
      b.insert(b.end(), row.begin(), row.end());
    }
  }
  // Reactions of equal groups together, interleaved.
  st.sets.clear();
  for (int i = 1; i <= ka; ++i) {
    const XsBlockHeader& h = heads[i - 1];
    if (h.ILG < h.K0) continue;  // no rows: its sum is 0
    XsBlockSet* set = nullptr;
    for (XsBlockSet& s : st.sets)
      if (s.K0 == h.K0 && s.ILG == h.ILG) set = &s;
    if (set == nullptr) {
      st.sets.push_back(XsBlockSet{h.K0, h.ILG, {}, {}});
      // The pointer is taken after push_back, which may move the sets already stored.
      set = &st.sets.back();
    }
    set->reactions.push_back(i);
  }
  for (XsBlockSet& s : st.sets) {
    const size_t m = s.reactions.size();
    const size_t nn = static_cast<size_t>(s.ILG - s.K0 + 1) * static_cast<size_t>(s.ILG - s.K0 + 1);
    s.values.assign(nn * m, 0.0);
    for (size_t r = 0; r < m; ++r) {
      const std::vector<double>& b = blocks[static_cast<size_t>(s.reactions[r] - 1)];
      // Element q of the block of the r-th reaction goes to q*m + r: with 3 reactions, element 2
      // of the second one (r = 1) lands at 7. The summing loops rely on this and step by m per
      // element.
      for (size_t q = 0; q < nn; ++q) s.values[q * m + r] = b[q];
    }
  }
  // Set last, so that a read that throws leaves the store unloaded and the next call starts again
  // from the rewind.
  st.loaded = true;
}

// Reactions that are in no set keep the 0 they start with. v moves through the values in storage
// order, so the k and l loops cannot be exchanged without changing the index.
VORN_WIDE_VECTORS std::vector<float> ww_xs_part(const KledonData& d, const AdjustWork& w) {
  std::vector<float> xs(static_cast<size_t>(d.KA) + 1, 0.0f);
  std::vector<float> s;
  for (const XsBlockSet& set : w.xs_blocks.sets) {
    const size_t m = set.reactions.size();
    s.assign(m, 0.0f);
    float* sp = s.data();
    const double* v = set.values.data();
    // Each reaction's 32-bit sum takes its terms K by K, L by L within K,
    // as a sum over its block alone; the M sums advance side by side.
    for (int k = set.K0; k <= set.ILG; ++k) {
      const double fk = w.F[k - 1];
      for (int l = set.K0; l <= set.ILG; ++l, v += m) {
        const double fl = w.F[l - 1];
        for (size_t r = 0; r < m; ++r)
          sp[r] = static_cast<float>(static_cast<double>(sp[r]) + v[r] * fl * fk);
      }
    }
    for (size_t r = 0; r < m; ++r) xs[static_cast<size_t>(set.reactions[r])] = sp[r];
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
    load_xs_blocks(rt, d, w);
    // The blocks stay the same between passes but w.F does not, so this part is summed anew each
    // time.
    xs = ww_xs_part(d, w);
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
