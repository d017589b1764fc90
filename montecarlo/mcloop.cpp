/*
 * Turns the activities, weight matrix and responses in VexolData into a quadratic form, lets
 * run_walk move the group fluences under it, and writes out the means and their covariance. MCLOOP
 * counts on V holding the weight matrix already and on both result units being open. WalkState
 * carries spectrum, form product and chi-square into the walk and brings the last state back.
 * FINRMC works from what it reads back, so the final tables show the rounded file values; it
 * overwrites NG, E, PHI and CALC, and whatever needs the start values must come before it.
 */
#include "montecarlo/mcloop.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "adjust/flucvb.h"
#include "adjust/prcorr.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/stop.h"
#include "core/text.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "montecarlo/inputs.h"
#include "montecarlo/walk.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"

namespace vorn::montecarlo {

using core::Runtime;

namespace {

constexpr int L = core::kListingUnit;
constexpr int kCon = core::kConsoleUnit;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The second plot title, which the program never sets.
const std::string kTitle2(20, ' ');

// A zero divisor gives NaN, which the listing shows as a field of asterisks, so a table row is
// still written when one of its values has no meaning, such as a percentage of a measured activity
// of 0.
double quotient(double num, double den) { return den != 0.0 ? num / den : kNaN; }

// One WRITE to the console and then to the listing (or the other way).
void both(Runtime& rt, int first, int second, std::string_view layout, const core::Values& v = {}) {
  rt.write(first, layout, v);
  rt.write(second, layout, v);
}

// A loop parameter below 1 gives no end to the walk or no divisor.
void check_loop_parameter(Runtime& rt, const char* name, int32_t value) {
  if (value >= 1) return;
  core::data_stop(
      rt, core::StopTo::Listing,
      " " + std::string(name) + " = " + std::to_string(value) + ": IT MUST BE AT LEAST 1");
}

// S13: a value that goes into a data file must be finite.
void check_finite(Runtime& rt, const std::string& file, const std::string& item, int group,
                  double v) {
  // The limit is the largest float, about 3.4E38, although the covariance is held in double: 1E39
  // is finite as a double and is still refused.
  if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) return;
  const std::string msg = "FILE " + file + ": " + item + " OF GROUP " + std::to_string(group) +
                          " HAS NO FINITE VALUE; THE FILE IS NOT WRITTEN";
  core::data_stop(rt, core::StopTo::Listing, " " + msg);
}

// A spectrum per MeV and its scatter over the group boundaries: the plot
// data sets of the loop ends and of the result.
spectra::PlotSet plot_set(const VexolData& d, const std::vector<float>& y,
                          const std::vector<float>& z, std::string_view title1) {
  spectra::PlotSet p;
  p.n = d.NG + 1;
  p.x = std::span<const float>(d.E.data(), static_cast<size_t>(p.n));
  p.y = y;
  p.z = z;
  p.control1 = -2;
  p.control2 = -1;
  p.title1 = title1;
  p.title2 = kTitle2;
  return p;
}

void list_loop_end(Runtime& rt, const VexolData& d, const LoopReport& r) {
  both(
      rt, kCon, L,
      R"(" ",/," ****************************************",/," ","L=",I7," MLAUF=",I7," YES=",F8.3," %  YES1=",F8.3," %  NO=",F8.3," %",/," CHI2=   ",F12.3," CHI4=",F12.3,/," SIG(CHI2)=",F12.3,/)",
      {r.l, static_cast<long long>(r.mlauf), r.yes, r.yes1, r.no, r.chi2, r.chi4, r.sigchi});
  both(
      rt, L, kCon,
      R"(" ",/," DOSIS-VALUES:",/,/,"     I",12X,"CALCULATED    MC-BIAS% ","  STD. DEVIATION % "," MC-BIAS OF STD DEV.%",/)");
  for (int i = 1; i <= d.ND; ++i) {
    const size_t s = static_cast<size_t>(i - 1);
    if (r.dose_negative_variance[s]) {
      rt.write(L, R"(" ATTENTION!  AT I=",I5," NEGATIVE VARIANCE",/)", {i});
    }
    core::Values v{i};
    core::add_words(v, d.DNAME[s], 2);
    v.add(r.dose_mean[s]).add(r.dose_bias[s]).add(r.dose_sd[s]).add(r.dose_spread[s]);
    both(rt, kCon, L, R"(" ",I5,2X,2A4,1P,E12.4,0P,F12.2,4X,0P,2(F12.2,2X))", v);
  }
  rt.write(L, R"(" ",/," NORM=",1P,E12.5)", {r.norm});
}

void list_start(Runtime& rt, const VexolData& d, const QuadForm& f, const WalkState& w,
                const LoopParams& lp, float delt, float tempe1) {
  PRCOMP(rt, d);
  // Chi-square worked out straight from the differences and the weights in V, as a second way
  // beside CHI1 below. With 2.0 measured, 1.9 calculated and a weight of 100 (deviation 0.1), one
  // activity adds 0.1 * 0.1 * 100 = 1. The sum is rounded to float after each term, so the loop
  // order bears on the last digits.
  float chi = 0.0f;
  for (int i = 1; i <= d.NA; ++i) {
    for (int j = 1; j <= d.NA; ++j) {
      const double di = static_cast<double>(d.act(i)) - static_cast<double>(d.calc(i));
      const double dj = static_cast<double>(d.act(j)) - static_cast<double>(d.calc(j));
      chi = static_cast<float>(static_cast<double>(chi) + di * dj * static_cast<double>(d.v(i, j)));
    }
  }
  rt.write(L, R"(" ",/,/," FIRST CHI-VALUE:",F12.5)", {chi});
  // The state holds half the chi-square, hence the factor 2.
  rt.write(L, R"(" ",/," CHI1=",F12.3)", {2.0 * w.q});
  rt.write(
      L,
      R"(" ",/," USED PARAMETERS:",/," ML1  =",I7,/," ML2  =",I7,/," MXMO =",I7,/," DELT =",F13.5,/," TEMPE1 =",F12.4,/)",
      {lp.ml1, lp.ml2, lp.mxmo, delt, tempe1});
  rt.write(L, R"(" ",/," FIRST DOSIS VALUES:")");
  for (int i = 1; i <= d.ND; ++i) {
    core::Values v{i};
    core::add_words(v, d.DNAME[static_cast<size_t>(i - 1)], 2);
    v.add(w.dcur[static_cast<size_t>(i - 1)]);
    rt.write(L, R"(" ",I5,2X,2A4,2X,1P,E12.5)", v);
  }
  // Groups without a step scale: the walk keeps them at their start value.
  for (int k = 1; k <= f.ng; ++k) {
    if (f.D[static_cast<size_t>(k - 1)] == 0.0) {
      rt.write(
          L,
          R"(" GROUP",I4,": NO ACTIVITY REACTION RESPONDS TO IT (A(K,K)=0), IT KEEPS ITS START VALUE")",
          {k});
    }
  }
}

}  // namespace

// ==================================================================== PRCOMP

void PRCOMP(Runtime& rt, const VexolData& d) {
  rt.write(
      L,
      R"(" ",/,/,"     I",14X,"MEASURED   CALCULATED","       DIFFERENCE % "," REL. UNCERTAINTY %",/)");
  for (int i = 1; i <= d.NA; ++i) {
    core::Values v{i};
    core::add_words(v, d.RXNAME[static_cast<size_t>(i - 1)], 2);
    const double a = d.act(i);
    v.add(d.act(i)).add(d.calc(i));
    // Both percentages refer to the measured activity: 2.0 measured, 1.9 calculated and a
    // deviation of 0.1 give 5.00 for the difference and for the uncertainty.
    v.add(quotient(100.0 * (a - static_cast<double>(d.calc(i))), a));
    v.add(quotient(100.0 * static_cast<double>(d.sd(i)), a));
    rt.write(L, R"(" ",I5,2X,2A4,1P,2E12.4,4X,0P,2(F12.2,2X))", v);
  }
}

// ==================================================================== MCLOOP

void MCLOOP(Runtime& rt, VexolData& d) {
  // The generator starts from the same number in each call, so equal answers and equal input files
  // give the same walk.
  Randm rng;  // XRAN = 0.2
  for (const char* l :
       {" ", " ML1:   NUMBER OF MC-RUNS IN ONE LOOP", " ML2:   NUMBER OF MC LOOPS",
        " MXMO:  NUMBER OF PARTIAL LOOPS BEFORE COMPARING CHI**2",
        " DELT:  SHIFT-VALUE FOR FLUENCE (E.G. 0.1)", " ", " GIVE ML1,ML2,MXMO,DELT", ""}) {
    rt.write_line(kCon, l);
  }
  LoopParams lp;
  float delt = 0.0f;
  rt.read_free(kCon, {&lp.ml1, &lp.ml2, &lp.mxmo, &delt});
  check_loop_parameter(rt, "ML1", lp.ml1);
  check_loop_parameter(rt, "ML2", lp.ml2);
  check_loop_parameter(rt, "MXMO", lp.mxmo);
  rt.write_line(kCon, " GIVE  TEMPERATURPARAMETER");
  float tempe1 = 0.0f;
  rt.read_free(kCon, {&tempe1});

  const int ng = d.NG;
  QuadForm f = build_quadform(d.NA, ng, d.V.data(), kVDim, d.SIGMA.data(), kSigmaDim, d.ACT.data());
  DoseResponses resp;
  resp.nd = d.ND;
  resp.ng = ng;
  // The dose responses are packed group by group, ND values to a group: with ND = 2 the second
  // response of group 3 lies at (3 - 1) * 2 + 1 = 5.
  resp.dcs.assign(static_cast<size_t>(d.ND) * static_cast<size_t>(ng), 0.0f);
  for (int k = 1; k <= ng; ++k)
    for (int i = 1; i <= d.ND; ++i)
      resp.dcs[static_cast<size_t>((k - 1) * d.ND + (i - 1))] = d.dcs(i, k);

  WalkState w;
  w.phi8.assign(static_cast<size_t>(ng), 0.0);
  for (int k = 1; k <= ng; ++k) w.phi8[static_cast<size_t>(k - 1)] = d.phi(k);
  w.ap.assign(static_cast<size_t>(ng), 0.0);
  // The product has to be formed from phi8 before CHIQF reads it; spectrum, product and chi-square
  // then describe the same state when the walk starts.
  form_product(f, w.phi8.data(), w.ap.data());
  w.q = CHIQF(f.C0, w.ap.data(), f.B.data(), w.phi8.data(), ng);
  w.dcur.assign(static_cast<size_t>(d.ND), 0.0f);
  dose_values(resp, d.PHI.data(), w.dcur.data());
  w.izog.assign(static_cast<size_t>(ng), 0);

  list_start(rt, d, f, w, lp, delt, tempe1);
  // The start value is rounded to single precision after it has been listed; moving this line
  // ahead of list_start could change the last digits of CHI1.
  w.q = static_cast<float>(w.q);

  std::vector<double> widths(static_cast<size_t>(ng));
  for (int k = 1; k <= ng; ++k) widths[static_cast<size_t>(k - 1)] = d.width(k);
  MoveParams mp;
  mp.delt = delt;
  mp.tempe1 = tempe1;

  // The callback writes the statistics, the plot data set and the new temperature parameter, in
  // that order. The walk changes w in place: its spectrum and izog are read again afterwards.
  const WalkResults res = run_walk(rng, mp, lp, f, resp, w, widths, d.NA, [&](const LoopReport& r) {
    list_loop_end(rt, d, r);
    const std::string title1 = "RUN NO.  " + core::edit_integer(r.l, 4);
    spectra::WRPLOT(rt, plot_set(d, r.y, r.z, title1));
    rt.write(
        L,
        R"~(" LAMBDA=",1P,E12.4," (NEW TEMPERATURPARAMETER)",/," **************************************************")~",
        {r.lambda});
  });

  // ---- the end of the walk ----
  for (int k = 1; k <= ng; ++k) d.phi(k) = static_cast<float>(w.phi8[static_cast<size_t>(k - 1)]);

  // Nothing that is not finite goes into the two files.
  for (int k = 1; k <= ng; ++k) {
    // The checks for both files are finished before the first is written, so a bad deviation in
    // the last group also holds back the covariance.
    for (int l = 1; l <= ng; ++l) {
      check_finite(rt, d.covariance_out_name, "COVARIANCE WITH GROUP " + std::to_string(l), k,
                   res.cov[static_cast<size_t>((k - 1) + (l - 1) * ng)]);
    }
    check_finite(rt, d.spectrum_out_name, "FLUENCE", k, res.per_mev[static_cast<size_t>(k - 1)]);
    check_finite(rt, d.spectrum_out_name, "STANDARD DEVIATION", k,
                 res.total[static_cast<size_t>(k - 1)]);
  }
  adjust::write_flucvb(rt, kUnitFlucvb, ng, res.cov.data(), ng);
  rt.rewind(kUnitFlucvb);

  rt.write(L, R"(" ",/," ",/," RESULTS:",/)");
  rt.write(
      L,
      R"(" ",/," ","          EL          NEW   ","      SIG      SIG-REL.    MC-BIAS     IZOG   ","  GROUP FLUX  MAX. SHIFT",/," ",33X,"ABSOLUT        %           % ",/)");
  rt.rewind(kUnitSpectrum);
  // The group lines carry the lower boundaries, and the upper end of the last group goes into the
  // head as top. Values and deviations are per MeV here, while the covariance on unit 41 belongs
  // to whole groups.
  spectra::write_fluence_file(
      rt, kUnitSpectrum, spectra::kVexolLayout,
      {.headline = d.HEADLINE,
       .top = d.e(ng + 1),
       .energies = std::span<const float>(d.E.data(), static_cast<size_t>(ng)),
       .values = res.per_mev,
       .third = res.total});
  std::vector<float> ynew(static_cast<size_t>(ng) + 1, 0.0f);
  std::vector<float> ztot(static_cast<size_t>(ng) + 1, 0.0f);
  for (int k = 1; k <= ng; ++k) {
    const size_t s = static_cast<size_t>(k - 1);
    ynew[s] = res.per_mev[s];
    ztot[s] = res.total[s];
    // The largest step of the group: none for a group without a scale.
    const double shift = quotient(static_cast<double>(delt), f.D[s]);
    rt.write(L, R"(" ",I4,1P,3E12.4,0P,2F12.4,I7,2X,1P,2E12.4)",
             {k, d.e(k), res.per_mev[s], res.total[s], res.rel_sd[s], res.bias[s],
              static_cast<long long>(w.izog[s]), res.mean[s], shift});
  }
  spectra::WRPLOT(rt, plot_set(d, ynew, ztot, "RESULTING FLUENCE"));
  rt.write(L, R"(/,/," ","NORM=",1P,E12.4,/," ","CHI*2=",E12.5,"  CHI*4=",E12.5)",
           {res.norm, res.chi2, res.chi4});
  // FINRMC rewinds unit 41 itself but reads unit 14 from where it stands, so unit 14 must be at
  // its start here.
  rt.rewind(kUnitSpectrum);
  FINRMC(rt, d);
}

// ==================================================================== FINRMC

void FINRMC(Runtime& rt, VexolData& d) {
  spectra::FluenceReadOptions opt;
  opt.min_groups = 1;
  opt.max_groups = kMaxGroups;
  const spectra::FluenceFile f = spectra::read_fluence_file(rt, kUnitSpectrum, opt);
  d.HEADLINE = core::fixed(f.headline, core::kHeadlineLength);
  // The file gives the fluence per MeV, while PHI holds group values: a group from 0.1 to 0.5 MeV
  // with 4.0 per MeV becomes 4.0 * 0.4 = 1.6.
  const spectra::FluenceGroups g = *spectra::fluence_groups(rt, f);
  d.NG = g.n;
  const int ng = d.NG;
  for (int k = 1; k <= ng + 1; ++k) d.e(k) = g.boundaries[static_cast<size_t>(k - 1)];
  for (int k = 1; k <= ng; ++k) d.phi(k) = g.group[static_cast<size_t>(k - 1)];

  rt.rewind(kUnitFlucvb);
  const adjust::FluenceCovariance c = adjust::read_flucvb(rt, kUnitFlucvb, kMaxGroups);
  const int nc = c.n;
  std::vector<double> cov(static_cast<size_t>(nc) * static_cast<size_t>(nc));
  for (int k = 1; k <= nc; ++k)
    for (int l = 1; l <= nc; ++l) cov[static_cast<size_t>((k - 1) + (l - 1) * nc)] = c(k, l);
  std::vector<double> x(static_cast<size_t>(nc), 0.0);
  for (int k = 1; k <= nc && k <= ng; ++k) x[static_cast<size_t>(k - 1)] = d.phi(k);

  rt.write(L, R"(" ",/," OUTPUT COVARIANCE OF FLUENCE:",/)");
  adjust::PRCORR(rt, nc, cov.data(), x.data(), nc, 1, adjust::kPrcorrVexol, L);

  // The responses: activity reactions 1..NA, then the dose reactions.
  const int na = d.NA;
  const int nt = d.NA + d.ND;
  // One common numbering spares the sums below separate cases. With NA = 3, i = 3 is the last
  // activity reaction and i = 4 reads the first row of the dose responses.
  auto r = [&](int i, int k) { return i <= na ? d.sigma(i, k) : d.dcs(i - na, k); };
  auto name = [&](int i) {
    return i <= na ? d.RXNAME[static_cast<size_t>(i - 1)]
                   : d.DNAME[static_cast<size_t>(i - na - 1)];
  };
  // The sums run over the groups both files have, which keeps the index into cov inside its nc by
  // nc values.
  const int n = std::min(ng, nc);
  for (int i = 1; i <= nt; ++i) {
    float s = 0.0f;
    for (int k = 1; k <= n; ++k)
      s = static_cast<float>(static_cast<double>(s) +
                             static_cast<double>(d.phi(k)) * static_cast<double>(r(i, k)));
    d.calc(i) = s;
  }
  std::vector<float> cr(static_cast<size_t>(nt) * static_cast<size_t>(nt > 0 ? nt : 0));
  for (int i = 1; i <= nt; ++i) {
    for (int j = 1; j <= nt; ++j) {
      // Carries the group covariance over to the responses by summing cov(k,l) * r(i,k) * r(j,l).
      // One group of variance 0.04 with responses 2 and 3 gives 0.16 and 0.36 on the diagonal and
      // 0.24 between them. The effort grows with nt * nt * n * n: 16 million terms for 40
      // responses and 100 groups.
      double s = 0.0;
      for (int k = 1; k <= n; ++k) {
        for (int l = 1; l <= n; ++l) {
          s += cov[static_cast<size_t>((k - 1) + (l - 1) * nc)] * static_cast<double>(r(i, k)) *
               static_cast<double>(r(j, l));
        }
      }
      cr[static_cast<size_t>((i - 1) + (j - 1) * nt)] = static_cast<float>(s);
    }
  }
  // The deviations are the roots of the diagonal, found at (i - 1) * (nt + 1): i = 3 of 5 lies at
  // 12. The absolute value keeps a variance that rounding has pushed below 0 from giving NaN. The
  // example above gives 0.4 and 0.6.
  std::vector<double> sr(static_cast<size_t>(nt));
  for (int i = 1; i <= nt; ++i)
    sr[static_cast<size_t>(i - 1)] =
        std::sqrt(std::fabs(static_cast<double>(cr[static_cast<size_t>((i - 1) * (nt + 1))])));

  rt.write(
      L,
      R"~(" ",/,/,"  FINAL RESULTS OF ACTIVITIES:",/,/," ",/,/,"     I",14X,"MEASURED   REL. UNCERTAINTY ","  CALCULATED    REL. UNCERT.(%)",/)~");
  for (int i = 1; i <= nt; ++i) {
    core::Values v{i};
    core::add_words(v, name(i), 2);
    const double ri = d.calc(i);
    const double rel = quotient(100.0 * sr[static_cast<size_t>(i - 1)], ri);
    if (i <= na) {
      const double a = d.act(i);
      v.add(d.act(i))
          .add(quotient(100.0 * static_cast<double>(d.sd(i)), a))
          .add(d.calc(i))
          .add(rel);
      rt.write(L, R"(" ",I5,2X,2A4,1P,E12.4,2X,0P,F12.2,6X,1P,E12.4,2X,0P,F12.2)", v);
    } else {
      v.add(d.calc(i)).add(rel);
      // The 32 blanks take the place of the two measured columns, 12 + 2 + 12 + 6, so the
      // calculated values line up with those of the activities.
      rt.write(L, R"(" ",I5,2X,2A4,32X,1P,E12.4,2X,0P,F12.2)", v);
    }
  }
  rt.write(
      L,
      R"(" ",/,/," CORRELATION MATRIX",/,/,"  I",14X,"REL UNCERTAINTY (%)      CORRELATION MATRIX*100",/)");
  for (int i = 1; i <= nt; ++i) {
    core::Values v{i};
    core::add_words(v, name(i), 2);
    v.add(quotient(100.0 * sr[static_cast<size_t>(i - 1)], d.calc(i)));
    for (int j = 1; j <= i; ++j) {
      // In the example above the correlation is 0.24 / (0.4 * 0.6) = 1. The matrix is symmetric,
      // so the lower triangle up to j = i is enough.
      v.add(adjust::correlation_code(cr[static_cast<size_t>((i - 1) + (j - 1) * nt)],
                                     sr[static_cast<size_t>(i - 1)], sr[static_cast<size_t>(j - 1)],
                                     0.5));
    }
    // The layout has room for 20 + 20 = 40 numbers. Its second line starts with 20 blanks because
    // the leading fields of the first are 1 + 3 + 2 + 8 + 1 + 5 wide.
    rt.write(L, R"(" ",I3,2X,2A4,1X,F5.2,20I4,/," ",19X,20I4)", v);
  }
}

}  // namespace vorn::montecarlo
