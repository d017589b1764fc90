#include "adjust/results.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "adjust/flucvb.h"
#include "adjust/lines.h"
#include "adjust/prcorr.h"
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

// " ",I5,2X,2A4,1P,D12.4,2X,0P,F7.3,1P,D12.4,2X,0P,2F9.3
void activity_line(core::Runtime& rt, int i, const std::string& name, double act, double pm,
                   double calc, double pc, double diff) {
  put(rt, " " + lines::fi(i, 5) + "  " + core::fixed(name, core::kNameLength) +
              lines::fe(act, 12, 4, 1, 'D') + "  " + lines::ff(pm, 7, 3) +
              lines::fe(calc, 12, 4, 1, 'D') + "  " + lines::ff(pc, 9, 3) + lines::ff(diff, 9, 3));
}

}  // namespace

void final_results(core::Runtime& rt, const KledonData& d, AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;

  for (int i = 1; i <= ka; ++i) {
    double s = 0.0;
    for (int k = 1; k <= kg; ++k) s += d.cross(i, k) * w.PHIOUT[k - 1];
    w.BOUT[i - 1] = s;
  }
  float chi = 0.0f;
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j)
      chi =
          static_cast<float>(static_cast<double>(chi) +
                             (d.act(i) - w.BOUT[i - 1]) * (d.act(j) - w.BOUT[j - 1]) * w.ww(i, j));
  w.CHIOUT = chi;
  const int dof = degrees_of_freedom(d, w.NGRIM);
  const double chidof = f32(lines::ratio(chi, dof));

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
  put(rt,
      " CHI**2=" + lines::fe(chidof, 12, 4) + " PER DEGREE OF FREEDOM (" + lines::fi(dof, 4) + ")");
  empty(rt, 2);

  write_flucvb(rt, kUnitCovout, kg, w.COVOUT.data(), kMaxGroups);

  put(rt, " ");
  put(rt, " RESULTS:");
  put(rt, " ");
  put(rt, std::string(" ") + "     " + "      EL    " + "FLUX PER DE " + " GROUP FLUX  " +
              "  PER DLNE        +-");
  empty(rt, 2);

  const float norm = core::sum32(static_cast<size_t>(kg), [&](size_t k) { return w.PHIOUT[k]; });
  for (int k = 1; k <= kg; ++k) {
    const double phi = w.PHIOUT[k - 1];
    const float fe = static_cast<float>(phi / d.width(k));
    const float se = static_cast<float>(w.SDPHI[k - 1] / d.width(k));
    w.plot1[k - 1] = fe;
    w.plot2[k - 1] = se;
    const double pct = f32(lines::ratio(w.SDPHI[k - 1] * 100.0, phi));
    const double fl = f32(phi / std::log(static_cast<double>(d.e(k + 1)) / d.e(k)));
    put(rt, " " + lines::fi(k, 4) + lines::fe(d.e(k), 12, 4, 0) + lines::fe(fe, 12, 4) +
                lines::fe(f32(phi), 12, 4) + lines::fe(fl, 12, 4) + lines::ff(pct, 10, 2) + "%");
  }

  rt.rewind(kUnitFluout);
  spectra::write_fluence_file(rt, kUnitFluout, spectra::kKledonLayout,
                              {.headline = d.HEADLINE,
                               .mode = 1,
                               .mev = 1,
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
  put(rt, " NORM (PHI-OUT) OF THE FLUENCE =" + lines::fe(norm, 12, 4));
  empty(rt, 2);

  FINRES(rt, d, w);
}

void FINRES(core::Runtime& rt, const KledonData& d, const AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;
  const int nd = d.ND;

  // ---- covariance and correlation of the output fluence ----
  put(rt, " ");
  put(rt, " OUTPUT COVARIANCE OF FLUENCE:");
  empty(rt);
  std::vector<double> sdf(static_cast<size_t>(kg) + 1, 0.0);
  for (int k = 1; k <= kg; ++k) sdf[k] = std::sqrt(std::fabs(w.covout(k, k)));
  put(rt, " ");
  put(rt, " CORRELATION MATRIX:");
  empty(rt);
  put(rt, "  I  STANDARD     CORRELATION COEFFICIENTS TIMES 100");
  put(rt, "     DEVIATION");
  empty(rt, 2);
  for (int k = 1; k <= kg; ++k) {
    const double p = f32(lines::ratio(sdf[k] * 100.0, w.PHIOUT[k - 1]));
    core::Values v;
    v.add(k);
    if (std::isfinite(p))
      v.add(static_cast<float>(p));
    else
      v.add(std::string(7, '*'));
    for (int l = 1; l <= k; ++l) v.add(correlation_code(w.covout(k, l), sdf[k], sdf[l], 0.04));
    rt.write(core::kListingUnit,
             std::isfinite(p) ? R"(" ",I2,F7.2," %   ",16I4,/4(15X,16I4,/))"
                              : R"(" ",I2,A7," %   ",16I4,/4(15X,16I4,/))",
             v);
  }

  // ---- adjusted activities ----
  std::vector<double> covadj(static_cast<size_t>(kActDim) * kActDim, 0.0);
  auto adj = [&](int i, int j) -> double& {
    return covadj[(i - 1) + static_cast<size_t>(j - 1) * kActDim];
  };
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) {
      double s = 0.0;
      for (int l = 1; l <= ka; ++l)
        for (int m = 1; m <= ka; ++m) s += d.cova(i, l) * w.wwred(l, m) * d.cova(m, j);
      adj(i, j) = d.cova(i, j) - s;
    }

  empty(rt, 2);
  lines::rule(rt, '-', 72);
  put(rt, "  FINAL RESULTS OF ADJUSTED ACTIVITIES:");
  empty(rt);
  put(rt, " ");
  empty(rt);
  put(rt, kTableHeading);
  empty(rt);
  for (int i = 1; i <= ka; ++i) {
    const float v = static_cast<float>(adj(i, i));
    const float sd = v < 0.0f ? -std::sqrt(-v) : std::sqrt(v);
    const double bout = w.BOUT[i - 1];
    activity_line(rt, i, d.rxname(i), f32(d.act(i)), f32(d.sact(i) * 100.0), f32(bout),
                  f32(lines::ratio(sd * 100.0, bout)), f32(100.0 * (d.act(i) - bout) / d.act(i)));
  }
  empty(rt);
  put(rt, " COVARIANCE MATRIX OF THE ADJUSTED ACTIVITIES:");
  empty(rt);
  PRCORR(rt, ka, covadj.data(), w.BOUT.data(), kActDim, 1);

  // ---- responses of the activity and dose reactions to the output fluence ----
  const int nt = ka + nd;
  auto xs = [&](int i, int k) -> double { return i <= ka ? d.cross(i, k) : d.crossd(i - ka, k); };
  std::vector<double> resp(static_cast<size_t>(nt) + 1, 0.0), sdr(static_cast<size_t>(nt) + 1, 0.0);
  std::vector<double> covrsp(static_cast<size_t>(nt + 1) * (nt + 1), 0.0);
  auto crs = [&](int l, int m) -> double& { return covrsp[static_cast<size_t>(l) * (nt + 1) + m]; };
  for (int i = 1; i <= nt; ++i) {
    double s = 0.0;
    for (int k = 1; k <= kg; ++k) s += xs(i, k) * w.PHIOUT[k - 1];
    resp[i] = s;
  }
  for (int l = 1; l <= nt; ++l) {
    for (int m = l; m <= nt; ++m) {
      double s = 0.0;
      for (int p = 1; p <= kg; ++p)
        for (int q = 1; q <= kg; ++q) s += xs(l, p) * w.covout(p, q) * xs(m, q);
      crs(l, m) = s;
    }
    sdr[l] = std::sqrt(std::fabs(crs(l, l)));
  }
  std::vector<int> icr(static_cast<size_t>(nt + 1) * (nt + 1), 0);
  for (int l = 1; l <= nt; ++l)
    for (int m = l; m <= nt; ++m) {
      crs(m, l) = crs(l, m);
      const int c = correlation_code(crs(l, m), sdr[l], sdr[m], 0.5);
      icr[static_cast<size_t>(l) * (nt + 1) + m] = c;
      icr[static_cast<size_t>(m) * (nt + 1) + l] = c;
    }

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
  std::vector<double> pr(static_cast<size_t>(nt) + 1, 0.0);
  for (int i = 1; i <= nt; ++i) {
    pr[i] = f32(lines::ratio(sdr[i] * 100.0, resp[i]));
    if (i <= ka) {
      activity_line(rt, i, d.rxname(i), f32(d.act(i)), f32(d.sact(i) * 100.0), f32(resp[i]), pr[i],
                    f32(100.0 * (d.act(i) - resp[i]) / d.act(i)));
    } else {
      put(rt, " " + lines::fi(i, 5) + "  " + core::fixed(d.list(i - ka), core::kNameLength) +
                  std::string(21, ' ') + lines::fe(f32(resp[i]), 12, 4, 1, 'D') + "  " +
                  lines::ff(pr[i], 9, 3));
    }
  }

  put(rt, " ");
  empty(rt);
  put(rt, " CORRELATION MATRIX");
  empty(rt);
  put(rt, "  I           UNCERTAINTY (%)      CORRELATION MATRIX*100");
  empty(rt);
  for (int i = 1; i <= nt; ++i) {
    core::Values v;
    v.add(i);
    v.add(core::fixed(i <= ka ? d.rxname(i) : d.list(i - ka), core::kNameLength));
    const bool ok = std::isfinite(pr[i]);
    if (ok)
      v.add(static_cast<float>(pr[i]));
    else
      v.add(std::string(8, '*'));
    for (int j = 1; j <= i; ++j) v.add(icr[static_cast<size_t>(i) * (nt + 1) + j]);
    rt.write(core::kListingUnit,
             ok ? R"(" ",I3,2X,A8,F8.2,2X,13I4,/," ",23X,13I4,/," ",23X,13I4)"
                : R"(" ",I3,2X,A8,A8,2X,13I4,/," ",23X,13I4,/," ",23X,13I4)",
             v);
  }
}

}  // namespace vorn::adjust
