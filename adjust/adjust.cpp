/*
 * Fits a fluence and a scale factor to measured activities by repeated weighted least squares,
 * then forms the covariance of the result. The stages share one AdjustWork and depend on their
 * order: the start fills B0, BF, F and COVAI, the normalisation turns these into CACT, and the
 * pass loop rebuilds WW from the actual values before each solution. A pass overwrites F, BF and
 * CACT for its successor. The output covariance then reads WW, QVEC, SBQ, G and C as the last pass
 * left them, so nothing may rebuild WW in between.
 */
#include "adjust/adjust.h"

#include <cmath>
#include <span>
#include <string>

#include "adjust/covafl.h"
#include "adjust/effsig.h"
#include "adjust/lines.h"
#include "adjust/matinv.h"
#include "adjust/results.h"
#include "adjust/rowsums.h"
#include "core/errors.h"
#include "core/stop.h"
#include "core/text.h"
#include "core/values.h"
#include "spectra/plotob.h"

namespace vorn::adjust {

namespace {

using lines::empty;
using lines::put;

// A line of the activity tables: I, name, measured, calculated and a third
// value (standard deviation or difference in per cent); a value the input
// leaves undefined lists as asterisks.
void activity_row(core::Runtime& rt, int i, const std::string& name, double measured, double calc,
                  double third) {
  rt.write(core::kListingUnit, R"(" ",I4,2X,A8,1P,2E12.4,0P,F12.4)",
           {i, core::fixed(name, core::kNameLength), measured, calc, third});
}

// Messages before a stop about the data go to the listing.
constexpr core::StopTo kStopTo = core::StopTo::Listing;

}  // namespace

// The matrices are allocated once at their largest dimensions, whatever KA and KG are. Routines
// that take a raw pointer therefore need the actual order and the fixed step kActDim as separate
// arguments.
AdjustWork::AdjustWork()
    : COVF(static_cast<size_t>(kMaxGroups) * kMaxGroups, 0.0),
      CRCOVF(static_cast<size_t>(kMaxAct) * kMaxGroups, 0.0),
      COVAF(static_cast<size_t>(kActDim) * kActDim, 0.0),
      COVAI(static_cast<size_t>(kActDim) * kActDim, 0.0),
      WW(static_cast<size_t>(kActDim) * kActDim, 0.0),
      WWRED(static_cast<size_t>(kActDim) * kActDim, 0.0),
      COVOUT(static_cast<size_t>(kMaxGroups) * kMaxGroups, 0.0) {}

// Fitting C uses up one degree of freedom: 30 activities leave 29 with NGRIM = 0 and 30 otherwise.
// A single activity with NGRIM = 0 leaves 0, so a caller that divides by the result has to cope
// with that.
int degrees_of_freedom(const KledonData& d, int ngrim) { return d.KA - (ngrim == 0 ? 1 : 0); }

void check_adjustment_inputs(core::Runtime& rt, const KledonData& d) {
  for (int i = 1; i <= d.KA; ++i) {
    if (d.act(i) == 0.0)
      core::data_stop(rt, kStopTo,
                      " MEASURED ACTIVITY OF REACTION " +
                          core::fixed(d.rxname(i), core::kNameLength) +
                          " IS ZERO: NO ADJUSTMENT POSSIBLE");
    // The sum is carried in long double and tested after rounding to double, so a total too small
    // for a double counts as zero too.
    long double s = 0.0L;
    for (int k = 1; k <= d.KG; ++k) s += static_cast<long double>(d.cross(i, k)) * d.f0(k);
    if (static_cast<double>(s) == 0.0)
      core::data_stop(rt, kStopTo,
                      " ACTIVITY OF REACTION " + core::fixed(d.rxname(i), core::kNameLength) +
                          " CALCULATED FROM THE INPUT FLUENCE IS ZERO: NO ADJUSTMENT POSSIBLE");
  }
}

bool chi_converged(double chi, double chiold) {
  if (chiold == 0.0) return chi == 0.0;
  // From 12.0 to 12.001 the relative change is 8.3E-5 and the passes have converged; from 12.0 to
  // 12.002 it is 1.7E-4 and they have not. A NaN compares false, so the passes then run on to
  // NITER.
  return std::fabs(chi / chiold - 1.0) < 1.0E-4;
}

// Changes d as well as w: COVA goes in relative and comes out absolute. A second call on the same
// d would multiply by the activities again.
void adjust_start(core::Runtime& rt, KledonData& d, AdjustWork& w) {
  const int ka = d.KA;

  COVAFL(rt, d, w);

  put(rt, " ");
  put(rt, " REACTION EVENTS FROM INPUT FLUENCE");
  put(rt, " WITH UNCERTAINTIES RESULTING FROM INPUT FLUENCE COVARIANCE");
  put(rt, " ");
  put(rt, " IF THE INPUT FLUENCE IS NOT NORMALIZED TO THE LEVEL OF THE");
  put(rt, " ACTIVITIES, MEASURED AND CALCULATED VALUES MAY DIFFER");
  empty(rt);
  put(rt, "  I   REACTION    MEASURED   CALCULATED   STAND. DEV.(%)");
  put(rt, std::string(55, ' '));
  empty(rt);
  for (int i = 1; i <= ka; ++i) {
    const float calc = static_cast<float>(w.B0[i - 1] * d.FNORM);
    // The absolute value keeps the root real if a variance comes out negative. The percentage
    // refers to calc after its rounding to float, the number printed beside it.
    const double sdp = ratio(100.0 * d.FNORM * std::sqrt(std::fabs(w.covaf(i, i))), calc);
    activity_row(rt, i, d.rxname(i), d.act(i), calc,
                 std::isfinite(sdp) ? static_cast<double>(static_cast<float>(sdp)) : sdp);
  }

  for (int k = 1; k <= d.KG; ++k) w.F[k - 1] = d.f0(k);

  // EFFSIG works on the relative COVA, so it has to run before the loop below makes the matrix
  // absolute.
  EFFSIG(rt, d, w);

  for (int i = 1; i <= ka; ++i) {
    // With BF equal to B0 the correction term in the first adjust_pass vanishes, and that pass
    // works on the measured activities themselves.
    w.BF[i - 1] = w.B0[i - 1];
    for (int j = 1; j <= ka; ++j) {
      // Activities of 100 and 200 with a relative covariance of 0.0004 give 100 * 200 * 0.0004 =
      // 8. COVAI takes a copy because the inversion overwrites its matrix, while COVA keeps the
      // absolute covariance.
      d.cova(i, j) = d.act(i) * d.act(j) * d.cova(i, j);
      w.covai(i, j) = d.cova(i, j);
    }
  }
  MATINV(rt, w.COVAI.data(), ka, kActDim);
}

// Needs B0 and the inverted COVAI from adjust_start. The factor is the weighted least-squares
// scale between B0 and the activities, using the activity covariance alone. With one activity of
// 300 and B0 = 100 the weight cancels and C = 3.
void adjust_normalisation(const KledonData& d, AdjustWork& w, int ngrim) {
  w.NGRIM = ngrim;
  if (ngrim == 1) {
    w.COUT1 = 1.0;
  } else {
    double s1 = 0.0, s2 = 0.0;
    for (int i = 1; i <= d.KA; ++i)
      for (int j = 1; j <= d.KA; ++j) {
        s1 += w.B0[i - 1] * w.covai(i, j) * d.act(j);
        s2 += w.B0[i - 1] * w.B0[j - 1] * w.covai(i, j);
      }
    w.COUT1 = s1 / s2;
  }
  w.CACT = w.COUT1;
}

// The loop in adjust_passes raises ITER before comparing it with NITER for equality. ITER must
// therefore start at 0 and NITER be at least 1, or the two would not meet.
void adjust_set_iterations(core::Runtime& rt, AdjustWork& w, int niter) {
  w.ITER = 0;
  if (niter < 1) {
    rt.write(core::kListingUnit, R"(" NUMBER OF ITERATIONS",I5," IS LESS THAN 1: TAKEN AS 1")",
             {niter});
    niter = 1;
  }
  w.NITER = niter;
}

// Expects WW freshly built by WWMAT and leaves its inverse there, so a second call without WWMAT
// would invert the inverse. On a fault it returns before F, BF and CACT change, and the numbers in
// the result keep their zeros.
PassResult adjust_pass(const KledonData& d, AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;
  PassResult r;
  r.iter = w.ITER;

  if (!invert_matrix(w.WW.data(), ka, kActDim)) {
    r.fault = PassResult::Fault::Singular;
    return r;
  }

  // WW(-1) applied to the corrected activities and to BF.
  for (int i = 1; i <= ka; ++i) {
    double p = 0.0, q = 0.0;
    for (int j = 1; j <= ka; ++j) {
      // When C equals CACT the BF terms cancel in PVEC - C*QVEC, leaving the weighted residual ACT
      // - C*B0 against the prior. With ACT = 300, CACT = 3, B0 = 100 and BF = 95 the corrected
      // activity is 285, which is 3 * 95.
      p += w.ww(i, j) * (d.act(j) - w.CACT * (w.B0[j - 1] - w.BF[j - 1]));
      q += w.ww(i, j) * w.BF[j - 1];
    }
    w.PVEC[i - 1] = p;
    w.QVEC[i - 1] = q;
  }
  w.SBQ = 0.0;
  w.SBP = 0.0;
  for (int i = 1; i <= ka; ++i) w.SBQ += w.BF[i - 1] * w.QVEC[i - 1];
  for (int i = 1; i <= ka; ++i) w.SBP += w.BF[i - 1] * w.PVEC[i - 1];
  // The test covers every NGRIM, since adjust_output_covariance divides by SBQ even when C is not
  // fitted here.
  if (w.SBQ == 0.0) {
    r.fault = PassResult::Fault::NoWeight;
    return r;
  }

  if (w.NGRIM == 0) {
    // SBP/SBQ is the weighted fit of C, and 1/SBQ its variance. For SBQ = 400 and C = 2 the
    // variance is 0.0025, the standard deviation 0.05 and the percentage 2.5.
    w.C = w.SBP / w.SBQ;
    w.VARC = 1.0 / w.SBQ;
    r.sdc = static_cast<float>(std::sqrt(w.VARC));
    const double pct = ratio(r.sdc * 100.0, w.C);
    r.sdc_pct = std::isfinite(pct) ? static_cast<float>(pct) : pct;
  } else {
    w.C = w.CACT;
    w.VARC = 0.0;
  }

  // Adjusted fluence of the pass.
  for (int k = 1; k <= kg; ++k) {
    double s = 0.0;
    for (int j = 1; j <= ka; ++j) s += w.crcovf(j, k) * (w.PVEC[j - 1] - w.C * w.QVEC[j - 1]);
    // The correction is added to the prior f0, not to the F of the previous pass, so corrections
    // do not pile up from pass to pass. Its factor is CACT, the value the pass is linearised at,
    // not the new C.
    w.G[k - 1] = d.f0(k) + w.CACT * s;
  }
  for (int i = 1; i <= ka; ++i) {
    double s = 0.0;
    for (int k = 1; k <= kg; ++k) s += w.G[k - 1] * d.cross(i, k);
    w.B[i - 1] = s;
  }
  // The residuals use the new B and C, but the weights are still the inverse formed from the
  // fluence and factor the pass started with.
  w.CHI = 0.0;
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j)
      w.CHI += (d.act(i) - w.B[i - 1] * w.C) * (d.act(j) - w.B[j - 1] * w.C) * w.ww(i, j);
  const double chidof = ratio(w.CHI, degrees_of_freedom(d, w.NGRIM));
  r.chidof = std::isfinite(chidof) ? static_cast<float>(chidof) : chidof;
  for (int i = 1; i <= ka; ++i) {
    r.calc[i - 1] = static_cast<float>(w.B[i - 1] * w.C);
    // The divisor is nonzero once check_adjustment_inputs has passed. A measured 200 against a
    // calculated 190 gives +5, so a positive difference means the calculation is too low.
    r.diff[i - 1] = static_cast<float>(100.0 * (d.act(i) - r.calc[i - 1]) / d.act(i));
  }

  // Plot values per MeV, then the pass's results become the actual values.
  for (int k = 1; k <= kg; ++k) {
    // plot1 shows the fluence the pass started from, so it must be taken before F is overwritten
    // below.
    w.plot1[k - 1] = static_cast<float>(w.F[k - 1] / d.width(k));
    w.plot2[k - 1] = static_cast<float>(w.G[k - 1] / d.width(k));
  }
  for (int k = 1; k <= kg; ++k) w.F[k - 1] = w.G[k - 1];
  for (int i = 1; i <= ka; ++i) w.BF[i - 1] = w.B[i - 1];
  w.CACT = w.C;
  r.c = w.C;
  r.chi = w.CHI;
  return r;
}

void list_pass(core::Runtime& rt, const KledonData& d, const AdjustWork& w, const PassResult& r) {
  if (w.NGRIM == 0) {
    empty(rt);
    put(rt, " NORMALIZATION FACTOR:");
    rt.write(core::kListingUnit, R"(" C   =",1P,D12.4)", {r.c});
    rt.write(core::kListingUnit, R"("    +-",1P,E12.4,"    +-",0P,F12.2,"%")", {r.sdc, r.sdc_pct});
  }
  // Early convergence still ends on a pass numbered NITER, so the closing table appears in a
  // shortened run too.
  if (r.iter == 1 || r.iter == w.NITER) {
    put(rt, " ");
    put(rt, " NORMALIZATION FACTOR C IS ITERATED IF NGRIM=0");
    rt.write(core::kListingUnit, R"(" PRESENT VALUE C=",1P,D12.4)", {r.c});
    empty(rt);
    put(rt, "  I   REACTION    MEASURED   CALCULATED   DIFFERENCE(%)");
    put(rt, "                             USING C  ");
    empty(rt);
    for (int i = 1; i <= d.KA; ++i)
      activity_row(rt, i, d.rxname(i), d.act(i), r.calc[i - 1], r.diff[i - 1]);
  }
  empty(rt);
  put(rt, " CHI-VALUE FOR ACTIVITY DIFFERENCES: ");
  rt.write(core::kListingUnit, R"(" CHI=",1P,E12.4," PER DEGREE OF FREEDOM")", {r.chidof});
  empty(rt);
}

// Each turn builds WW, solves, lists, plots and then decides whether to go on. Pass numbers can
// jump, so the count of passes made is the size of w.passes, not ITER.
void adjust_passes(core::Runtime& rt, KledonData& d, AdjustWork& w) {
  const int kg = d.KG;
  const std::string title2 = "FLUX PER DLNE";

  do {
    ++w.ITER;
    const int iter = w.ITER;
    const int niter = w.NITER;

    if (iter == niter && w.NGRIM == 0) {
      empty(rt);
      lines::rule(rt, '-', 72);
      put(rt, " RESULTS FOR THE LAST ITERATION:");
    }

    WWMAT(rt, d, w, d.ICOVC, w.CACT, iter, niter);

    if (iter == 1) {
      empty(rt, 2);
      lines::rule(rt, '-', 72);
      empty(rt);
      if (w.NGRIM == 0) rt.write_free(core::kListingUnit, {"NON-LINEAR ITERATION RUN:"});
      if (w.NGRIM == 1) rt.write_free(core::kListingUnit, {"GRIM-DA RUN WITH C = 1.0"});
      if (w.NGRIM == 2) rt.write_free(core::kListingUnit, {"GRIM-DA RUN, C CALCULATED ONCE"});
      empty(rt);
      rt.write(core::kListingUnit, R"(" NGRIM=",I4)", {w.NGRIM});
      rt.write(core::kListingUnit, R"(" COUT1 USED HERE: ",1P,E12.4)",
               {static_cast<float>(w.COUT1)});
      put(rt, " COUT1: NORMALIZATION FACTOR FOR THE FIRST ITERATION");
      empty(rt);
    }
    if (iter != niter) {
      empty(rt);
      lines::rule(rt, '*', 72);
      rt.write(core::kListingUnit, R"(" ITERATION NO.: ",I4)", {iter});
      empty(rt);
    }

    const PassResult r = adjust_pass(d, w);
    // adjust_pass does no output of its own, so its faults are reported here, ahead of the listing
    // and plots that would use its results.
    if (r.fault == PassResult::Fault::Singular) matinv_failed(rt);
    if (r.fault == PassResult::Fault::NoWeight)
      core::data_stop(
          rt, kStopTo,
          " SBQ = 0.0: THE CALCULATED ACTIVITIES HAVE NO WEIGHT, NO ADJUSTMENT POSSIBLE");
    list_pass(rt, d, w, r);

    // KG groups have KG+1 boundaries, so the spans reach one element beyond the KG values that
    // adjust_pass writes; the plot arrays must have room for it.
    const std::span<const float> x(d.E.data(), static_cast<size_t>(kg) + 1);
    const std::span<const float> y1(w.plot1.data(), static_cast<size_t>(kg) + 1);
    const std::span<const float> y2(w.plot2.data(), static_cast<size_t>(kg) + 1);
    // ITPREV holds the number of the pass really made before this one. After a jump from pass 5 to
    // pass 20, iter - 1 would wrongly name pass 19.
    const std::string title_in =
        iter == 1 ? std::string("INPUT FLUX") : core::format_line(R"("RUN NO.:  ",I4)", {w.ITPREV});
    spectra::WRPLOT(rt, {.x = x,
                         .y = y1,
                         .z = y1,
                         .n = kg + 1,
                         .control1 = -2,
                         .control4 = 0,
                         .title1 = title_in,
                         .title2 = title2});
    w.ITPREV = iter;
    const std::string title_out =
        iter < niter ? core::format_line(R"("RUN NO.:  ",I4)", {iter}) : std::string("LAST RUN");
    spectra::WRPLOT(rt, {.x = x,
                         .y = y2,
                         .z = y1,
                         .n = kg + 1,
                         .control1 = 0,
                         .title1 = title_out,
                         .title2 = title2});

    w.passes.push_back(PassRecord{iter, r.c, r.chi});

    // Convergence: the relative change of chi-square below 1.0E-4 makes the
    // next pass the last one.  A previous chi-square of 0 has converged when
    // the new one is 0 too.
    if (iter > 1) {
      // With NITER = 20 and convergence at pass 5, ITER becomes 19 and the next turn is pass 20,
      // the sixth made. The bound on iter matters: without it a converged last pass would set ITER
      // back and be repeated.
      if (chi_converged(w.CHI, w.CHIOLD) && iter < niter - 1) w.ITER = niter - 1;
    }
    w.CHIOLD = w.CHI;
  } while (w.ITER != w.NITER);
}

void adjust_output_covariance(const KledonData& d, AdjustWork& w) {
  const int ka = d.KA;
  const int kg = d.KG;
  const double c = w.C;

  // Takes out of the weights the part spent on fitting C. Applied to the BF the last pass started
  // from, WWRED gives QVEC - QVEC * SBQ / SBQ = 0.
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j)
      w.wwred(i, j) = w.ww(i, j) - w.QVEC[j - 1] * w.QVEC[i - 1] / w.SBQ;

  // COVOUT(K,L) = COVF(K,L) - C*C * SUM_I SUM_J CRCOVF(I,K)*W(I,J)*CRCOVF(J,L),
  // the sum I by I and J by J within I.  For each K the products
  // CRCOVF(I,K)*W(I,J) are formed once, and the sums of all L advance
  // together over ct, CRCOVF row by row (ct[(J-1)*KG + L-1]).
  const std::vector<double>& wm = w.NGRIM == 0 ? w.WWRED : w.WW;
  const size_t nka = static_cast<size_t>(ka);
  const size_t nkg = static_cast<size_t>(kg);
  std::vector<double> ct(nka * nkg), t(nka * nka), row(nkg);
  for (int l = 1; l <= kg; ++l)
    for (int j = 1; j <= ka; ++j) ct[(j - 1) * nkg + (l - 1)] = w.crcovf(j, l);
  for (int k = 1; k <= kg; ++k) {
    for (int i = 1; i <= ka; ++i)
      for (int j = 1; j <= ka; ++j)
        t[(i - 1) * nka + (j - 1)] =
            w.crcovf(i, k) * wm[(i - 1) + static_cast<size_t>(j - 1) * kActDim];
    row_sums(t.data(), ka, ka, ct.data(), nkg, nkg, row.data());
    for (int l = 1; l <= kg; ++l) {
      w.covout(k, l) = w.covf(k, l) - c * c * row[l - 1];
      // A fixed C only rescales the covariance to the absolute fluence. With C = 2, COVF = 0.04
      // and a sum of 0.005, the line above gives 0.02 and this one 0.08.
      if (w.NGRIM != 0) w.covout(k, l) = w.covout(k, l) * c * c;
    }
  }

  if (w.NGRIM == 0) {
    // CFQ is completed for all groups first, because each element below needs it at both K and L.
    for (int k = 1; k <= kg; ++k) {
      double s = 0.0;
      for (int j = 1; j <= ka; ++j) s += w.crcovf(j, k) * w.QVEC[j - 1];
      w.CFQ[k - 1] = s;
    }
    // Covariance of the product C*G when C is fitted: the scaled covariance of G, plus G*G times
    // the variance 1/SBQ of C, less the two terms from the correlation between C and G.
    for (int k = 1; k <= kg; ++k)
      for (int l = 1; l <= kg; ++l)
        w.covout(k, l) = c * c * w.covout(k, l) + w.G[k - 1] * w.G[l - 1] / w.SBQ -
                         c * c * (w.CFQ[l - 1] * w.G[k - 1] + w.CFQ[k - 1] * w.G[l - 1]) / w.SBQ;
  }

  for (int k = 1; k <= kg; ++k) {
    const double v = w.covout(k, k);
    // A negative variance is listed as a negative deviation instead of NaN: -0.0004 gives -0.02.
    w.SDPHI[k - 1] = v < 0.0 ? -std::sqrt(-v) : std::sqrt(v);
    w.PHIOUT[k - 1] = c * w.G[k - 1];
  }
}

void run_adjustment(core::Runtime& rt, KledonData& d) {
  check_adjustment_inputs(rt, d);

  AdjustWork w;
  adjust_start(rt, d, w);

  const int con = core::kConsoleUnit;
  rt.write_line(con, " ");
  rt.write_line(con, " NGRIM=0 : ITERATION, NORMALIZATION CONSTANT IS CALCULATED");
  rt.write_line(con, "            IN EACH ITERATION");
  rt.write_line(con, "      =1 : GRIMDA RUN WITH C=1, YOU MUST BE SURE THAT");
  rt.write_line(con, "           THE ACTIVITIES AND THE INPUT FLUENCE ARE AT THE");
  rt.write_line(con, "           SAME POWER LEVEL");
  rt.write_line(con, "      =2 : GRIMDA RUN, C IS CALCULATED ONCE");
  rt.write_line(con, " GIVE NGRIM");
  rt.write_line(con, "");
  int32_t ngrim = 0;
  rt.read_free(con, {&ngrim});
  adjust_normalisation(d, w, ngrim);

  // With NGRIM other than 0 no number is asked for, and the run makes a single pass.
  int32_t niter = 1;
  if (ngrim == 0) {
    rt.write_line(con, " GIVE NUMBER OF ITERATIONS");
    rt.write_line(con, "");
    rt.read_free(con, {&niter});
  }
  adjust_set_iterations(rt, w, niter);

  adjust_passes(rt, d, w);
  adjust_output_covariance(d, w);
  final_results(rt, d, w);
}

}  // namespace vorn::adjust
