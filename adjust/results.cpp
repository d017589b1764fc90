#include "adjust/results.h"

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "adjust/flucvb.h"
#include "adjust/lines.h"
#include "adjust/prcorr.h"
#include "adjust/rowsums.h"
#include "core/stop.h"
#include "core/sum32.h"
#include "core/text.h"
#include "core/values.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"

namespace vorn::adjust {

namespace {

using lines::empty;
using lines::put;

// A value listed as a 32-bit real; an undefined value stays undefined (and
// prints as asterisks).
double f32(double v) { return std::isfinite(v) ? static_cast<double>(static_cast<float>(v)) : v; }

const char* const kTableHeading =
    "     I              MEASURED   SIGMA(%)  CALCULATED  SIGMA(%)  DIFF-ACT (%)";

// One line of the activity tables; a value the input leaves undefined lists
// as asterisks.
void activity_line(core::Runtime& rt, int i, const std::string& name, double act, double pm,
                   double calc, double pc, double diff) {
  rt.write(core::kListingUnit, R"(" ",I5,2X,A8,1P,D12.4,2X,0P,F7.3,1P,D12.4,2X,0P,2F9.3)",
           {i, core::fixed(name, core::kNameLength), act, pm, calc, pc, diff});
}

}  // namespace

FinalResults final_compute(const KledonData& d, const AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;
  FinalResults r;
  for (int i = 1; i <= ka; ++i) {
    double s = 0.0;
    for (int k = 1; k <= kg; ++k) s += d.cross(i, k) * w.PHIOUT[k - 1];
    r.bout[i - 1] = s;
  }
  float chi = 0.0f;
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j)
      chi =
          static_cast<float>(static_cast<double>(chi) +
                             (d.act(i) - r.bout[i - 1]) * (d.act(j) - r.bout[j - 1]) * w.ww(i, j));
  r.chiout = chi;
  r.dof = degrees_of_freedom(d, w.NGRIM);
  r.chidof = f32(ratio(chi, r.dof));

  r.norm = core::sum32(static_cast<size_t>(kg), [&](size_t k) { return w.PHIOUT[k]; });
  for (int k = 1; k <= kg; ++k) {
    const double phi = w.PHIOUT[k - 1];
    r.per_mev[k - 1] = static_cast<float>(phi / d.width(k));
    r.sd_per_mev[k - 1] = static_cast<float>(w.SDPHI[k - 1] / d.width(k));
    r.pct[k - 1] = f32(ratio(w.SDPHI[k - 1] * 100.0, phi));
    r.per_lethargy[k - 1] = f32(phi / std::log(static_cast<double>(d.e(k + 1)) / d.e(k)));
  }
  return r;
}

void final_results(core::Runtime& rt, const KledonData& d, AdjustWork& w) {
  const int kg = d.KG;
  const FinalResults r = final_compute(d, w);
  w.BOUT = r.bout;
  w.CHIOUT = r.chiout;
  w.plot1 = r.per_mev;
  w.plot2 = r.sd_per_mev;

  put(rt, " ");
  put(rt, " CHI-VALUE OUTPUT (AFTER ADJUSTMENT OF THE  ACTIVITIES): ");
  put(rt, " WITH  C       :    NORMALIZATION FACTOR,");
  put(rt, " ACT(I)        :    MEASURED ACTIVITIES,");
  put(rt, " B(I)   = SUM (CROSS(I,L) * G(L))");
  put(rt, " G(J)          :    ADJUSTED FLUENCE.");
  empty(rt);
  put(rt, " CHI**2 = SUM (ACT(I)-C*B(I)) * WW(-1)(I,J) * (ACT(J)-C*B(J))");
  empty(rt);
  put(rt, " WW(-1)        :    INVERSE OF WEIGHTING MATRIX.");
  empty(rt);
  rt.write(core::kListingUnit, R"~(" CHI**2=",1P,E12.4," PER DEGREE OF FREEDOM (",I4,")")~",
           {r.chidof, r.dof});
  empty(rt, 2);

  // The adjusted fluence and its standard deviation per MeV go into the
  // fluence file as 32-bit reals: divided by the width of a narrow group, a
  // value beyond their range stops the run, naming the group, before either
  // output file is written.
  for (int k = 1; k <= kg; ++k)
    if (!(std::fabs(w.PHIOUT[k - 1] / d.width(k)) <= std::numeric_limits<float>::max()) ||
        !(std::fabs(w.SDPHI[k - 1] / d.width(k)) <= std::numeric_limits<float>::max()))
      core::data_stop(rt, core::StopTo::Listing,
                      R"(" ADJUSTED FLUENCE PER MEV OF GROUP",I4," OR ITS STANDARD DEVIATION)"
                      R"( IS BEYOND THE RANGE OF 32-BIT REALS")",
                      {k});

  write_flucvb(rt, kUnitCovout, kg, w.COVOUT.data(), kMaxGroups);

  put(rt, " ");
  put(rt, " RESULTS:");
  put(rt, " ");
  put(rt, std::string(" ") + "     " + "      EL    " + "FLUX PER DE " + " GROUP FLUX  " +
              "  PER DLNE        +-");
  empty(rt, 2);
  for (int k = 1; k <= kg; ++k)
    rt.write(
        core::kListingUnit, R"(" ",I4,E12.4,1P,3E12.4,0P,F10.2,"%")",
        {k, d.e(k), r.per_mev[k - 1], f32(w.PHIOUT[k - 1]), r.per_lethargy[k - 1], r.pct[k - 1]});

  rt.rewind(kUnitFluout);
  spectra::write_fluence_file(rt, kUnitFluout, spectra::kKledonLayout,
                              {.headline = d.HEADLINE,
                               .top = d.e(kg + 1),
                               .energies = std::span<const float>(d.E.data(), kg),
                               .values = w.plot1,
                               .third = w.plot2});

  spectra::WRPLOT(rt, {.x = std::span<const float>(d.E.data(), static_cast<size_t>(kg) + 1),
                       .y = std::span<const float>(w.plot1.data(), static_cast<size_t>(kg) + 1),
                       .z = std::span<const float>(w.plot2.data(), static_cast<size_t>(kg) + 1),
                       .n = kg + 1,
                       .control1 = -2,
                       .control2 = -1,
                       .title1 = "OUTPUT FLUX",
                       .title2 = "FINAL RESULT"});

  empty(rt, 2);
  put(rt, " ");
  rt.write(core::kListingUnit, R"~(" NORM (PHI-OUT) OF THE FLUENCE =",1P,E12.4)~", {r.norm});
  empty(rt, 2);

  FINRES(rt, d, w);
}

FinresResult finres_compute(const KledonData& d, const AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;
  const int nd = d.ND;
  FinresResult r;

  // ---- standard deviations of the output fluence ----
  r.sdf.assign(static_cast<size_t>(kg) + 1, 0.0);
  r.pct_fluence.assign(static_cast<size_t>(kg) + 1, 0.0);
  for (int k = 1; k <= kg; ++k) {
    r.sdf[k] = std::sqrt(std::fabs(w.covout(k, k)));
    r.pct_fluence[k] = f32(ratio(r.sdf[k] * 100.0, w.PHIOUT[k - 1]));
  }

  // ---- adjusted activities ----
  r.covadj.assign(static_cast<size_t>(kActDim) * kActDim, 0.0);
  auto adj = [&](int i, int j) -> double& {
    return r.covadj[(i - 1) + static_cast<size_t>(j - 1) * kActDim];
  };
  // COVADJ(I,J) = COVA(I,J) - SUM_L SUM_M COVA(I,L)*WWRED(L,M)*COVA(M,J), the
  // sum L by L and M by M within L: for each I the products
  // COVA(I,L)*WWRED(L,M) are formed once and the sums of all J advance
  // together over COVA row by row (cr[(M-1)*KA + J-1]).
  const size_t nka = static_cast<size_t>(ka);
  {
    std::vector<double> cr(nka * nka), t(nka * nka), row(nka);
    for (int j = 1; j <= ka; ++j)
      for (int m = 1; m <= ka; ++m) cr[(m - 1) * nka + (j - 1)] = d.cova(m, j);
    for (int i = 1; i <= ka; ++i) {
      for (int l = 1; l <= ka; ++l)
        for (int m = 1; m <= ka; ++m) t[(l - 1) * nka + (m - 1)] = d.cova(i, l) * w.wwred(l, m);
      row_sums(t.data(), ka, ka, cr.data(), nka, nka, row.data());
      for (int j = 1; j <= ka; ++j) adj(i, j) = d.cova(i, j) - row[j - 1];
    }
  }
  r.pct_adjusted.assign(static_cast<size_t>(ka) + 1, 0.0);
  for (int i = 1; i <= ka; ++i) {
    const float v = static_cast<float>(adj(i, i));
    const float sd = v < 0.0f ? -std::sqrt(-v) : std::sqrt(v);
    r.pct_adjusted[i] = f32(ratio(sd * 100.0, w.BOUT[i - 1]));
  }

  // ---- responses of the activity and dose reactions to the output fluence ----
  const int nt = ka + nd;
  r.nt = nt;
  // The cross sections of activity and dose reactions group by group,
  // xt[(K-1)*NT + I-1], I = 1..KA the activity reactions, KA+1..NT the dose
  // reactions: the choice between the two is made here once.
  const size_t nnt = static_cast<size_t>(nt);
  const size_t nkg = static_cast<size_t>(kg);
  std::vector<double> xt(nkg * nnt);
  for (int k = 1; k <= kg; ++k)
    for (int i = 1; i <= nt; ++i)
      xt[(k - 1) * nnt + (i - 1)] = i <= ka ? d.cross(i, k) : d.crossd(i - ka, k);
  r.resp.assign(static_cast<size_t>(nt) + 1, 0.0);
  r.sdr.assign(static_cast<size_t>(nt) + 1, 0.0);
  std::vector<double> covrsp(static_cast<size_t>(nt + 1) * (nt + 1), 0.0);
  auto crs = [&](int l, int m) -> double& { return covrsp[static_cast<size_t>(l) * (nt + 1) + m]; };
  for (int i = 1; i <= nt; ++i) {
    double s = 0.0;
    for (int k = 1; k <= kg; ++k) s += xt[(k - 1) * nnt + (i - 1)] * w.PHIOUT[k - 1];
    r.resp[i] = s;
  }
  // COVRSP(L,M) = SUM_P SUM_Q XS(L,P)*COVOUT(P,Q)*XS(M,Q), M >= L, the sum P by
  // P and Q by Q within P: for each L the products XS(L,P)*COVOUT(P,Q) are
  // formed once (over COVOUT row by row, cvt[(P-1)*KG + Q-1]) and the sums of
  // all M advance together.
  {
    std::vector<double> cvt(nkg * nkg), t(nkg * nkg), row(nnt);
    for (int q = 1; q <= kg; ++q)
      for (int p = 1; p <= kg; ++p) cvt[(p - 1) * nkg + (q - 1)] = w.covout(p, q);
    for (int l = 1; l <= nt; ++l) {
      for (size_t p = 0; p < nkg; ++p) {
        const double x = xt[p * nnt + (l - 1)];
        for (size_t q = 0; q < nkg; ++q) t[p * nkg + q] = x * cvt[p * nkg + q];
      }
      row_sums(t.data(), kg, kg, xt.data() + (l - 1), nnt, nnt - (l - 1), row.data());
      for (int m = l; m <= nt; ++m) crs(l, m) = row[m - l];
      r.sdr[l] = std::sqrt(std::fabs(crs(l, l)));
    }
  }
  r.icr.assign(static_cast<size_t>(nt + 1) * (nt + 1), 0);
  for (int l = 1; l <= nt; ++l)
    for (int m = l; m <= nt; ++m) {
      crs(m, l) = crs(l, m);
      const int c = correlation_code(crs(l, m), r.sdr[l], r.sdr[m], 0.5);
      r.icr[static_cast<size_t>(l) * (nt + 1) + m] = c;
      r.icr[static_cast<size_t>(m) * (nt + 1) + l] = c;
    }
  r.pr.assign(static_cast<size_t>(nt) + 1, 0.0);
  for (int i = 1; i <= nt; ++i) r.pr[i] = f32(ratio(r.sdr[i] * 100.0, r.resp[i]));
  return r;
}

void list_finres(core::Runtime& rt, const KledonData& d, const AdjustWork& w,
                 const FinresResult& r) {
  const int ka = d.KA;
  const int kg = d.KG;
  const int nt = r.nt;

  // ---- covariance and correlation of the output fluence ----
  put(rt, " ");
  put(rt, " OUTPUT COVARIANCE OF FLUENCE:");
  empty(rt);
  put(rt, " ");
  put(rt, " CORRELATION MATRIX:");
  empty(rt);
  put(rt, "  I  STANDARD     CORRELATION COEFFICIENTS TIMES 100");
  put(rt, "     DEVIATION");
  empty(rt, 2);
  for (int k = 1; k <= kg; ++k) {
    core::Values v{k, static_cast<float>(r.pct_fluence[k])};
    for (int l = 1; l <= k; ++l) v.add(correlation_code(w.covout(k, l), r.sdf[k], r.sdf[l], 0.04));
    rt.write(core::kListingUnit, R"(" ",I2,F7.2," %   ",16I4,/4(15X,16I4,/))", v);
  }

  // ---- adjusted activities ----
  empty(rt, 2);
  lines::rule(rt, '-', 72);
  put(rt, "  FINAL RESULTS OF ADJUSTED ACTIVITIES:");
  empty(rt);
  put(rt, " ");
  empty(rt);
  put(rt, kTableHeading);
  empty(rt);
  for (int i = 1; i <= ka; ++i) {
    const double bout = w.BOUT[i - 1];
    activity_line(rt, i, d.rxname(i), f32(d.act(i)), f32(d.sact(i) * 100.0), f32(bout),
                  r.pct_adjusted[i], f32(100.0 * (d.act(i) - bout) / d.act(i)));
  }
  empty(rt);
  put(rt, " COVARIANCE MATRIX OF THE ADJUSTED ACTIVITIES:");
  empty(rt);
  PRCORR(rt, ka, r.covadj.data(), w.BOUT.data(), kActDim, 1);

  // ---- responses of the activity and dose reactions to the output fluence ----
  put(rt, " ");
  lines::rule(rt, '=', 72);
  put(rt, " FINAL RESULTS OF ACTIVITIES:");
  empty(rt);
  put(rt, " ");
  put(rt, " (FOR THE FOLLOWING RESULTS ONLY THE COVARIANCE MATRIX");
  put(rt, " OF THE OUTPUT FLUENCE IS TAKEN INTO ACCOUNT)");
  put(rt, " THAT MEANS: IN THE OUTPUT UNCERTAINTY OF THE ACTIVITIES");
  put(rt, " THE CROSS SECTION UNCERTAINTIES AND THE COVARIANCE MATRIX");
  put(rt, " BETWEEN CROSS SECTION AND OUTPUT FLUENCE ARE NEGLECTED");
  put(rt, " ");
  empty(rt);
  put(rt, kTableHeading);
  empty(rt);
  for (int i = 1; i <= nt; ++i) {
    if (i <= ka) {
      activity_line(rt, i, d.rxname(i), f32(d.act(i)), f32(d.sact(i) * 100.0), f32(r.resp[i]),
                    r.pr[i], f32(100.0 * (d.act(i) - r.resp[i]) / d.act(i)));
    } else {
      rt.write(core::kListingUnit, R"(" ",I5,2X,A8,21X,1P,D12.4,2X,0P,F9.3)",
               {i, core::fixed(d.list(i - ka), core::kNameLength), f32(r.resp[i]), r.pr[i]});
    }
  }

  put(rt, " ");
  empty(rt);
  put(rt, " CORRELATION MATRIX");
  empty(rt);
  put(rt, "  I           UNCERTAINTY (%)      CORRELATION MATRIX*100");
  empty(rt);
  for (int i = 1; i <= nt; ++i) {
    core::Values v{i, core::fixed(i <= ka ? d.rxname(i) : d.list(i - ka), core::kNameLength),
                   static_cast<float>(r.pr[i])};
    for (int j = 1; j <= i; ++j) v.add(r.icr[static_cast<size_t>(i) * (nt + 1) + j]);
    rt.write(core::kListingUnit, R"(" ",I3,2X,A8,F8.2,2X,13I4,/," ",23X,13I4,/," ",23X,13I4)", v);
  }
}

void FINRES(core::Runtime& rt, const KledonData& d, const AdjustWork& w) {
  list_finres(rt, d, w, finres_compute(d, w));
}

}  // namespace vorn::adjust
