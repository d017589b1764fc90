/*
 * Works out effective cross sections relative to a reference reaction, and from them damage
 * parameters with their weighted mean, all for the prior fluence. One EffsigResult is handed
 * along: effsig_rates fills rates and ratios, effsig_xs_sums supplies the optional cross-section
 * sums, effsig_covariances adds the rest and list_effsig prints it. EFFSIG runs these in order and
 * stops after the heading when no reference is found. The flags iref, defined and inverted tell
 * later steps which values can be used. COVAFL must have filled COVF, and COVA must still be
 * relative.
 */
#include "adjust/effsig.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "adjust/covafl.h"
#include "adjust/lines.h"
#include "adjust/matinv.h"
#include "adjust/prcorr.h"
#include "adjust/rowsums.h"
#include "adjust/scratch.h"
#include "core/text.h"
#include "core/vectors.h"

namespace vorn::adjust {

namespace {

constexpr int LD = kEffsigLd;

// Element (i, j) of a matrix of leading dimension LD, 1-based.
double& at(std::vector<double>& m, int i, int j) { return m[(i - 1) + (j - 1) * LD]; }

void title(core::Runtime& rt, const char* text) {
  lines::put(rt, " ");
  lines::rule(rt, '-', 72);
  lines::put(rt, text);
  lines::empty(rt);
}

void explanation(core::Runtime& rt, const std::string& ref) {
  using lines::empty;
  using lines::put;
  put(rt, " ");
  lines::rule(rt, '*', 72);
  empty(rt);
  put(rt, " EFFECTIVE CROSS SECTIONS RELATED TO " + ref);
  empty(rt);
  put(rt, " THE EFFECTIVE CROSS SECTION FOR A RECTION I IS THE RATIO:");
  empty(rt);
  put(rt, " SIGEFFI=INTEGRAL(SIGI(E)*F(E)*DE) / INTEGRAL(SIGD(E)*F(E)*DE)");
  empty(rt);
  put(rt, " WITH SIGI(E) = CROSS SECTION OF THE REACTION I CONSIDERED");
  put(rt, "      SIGD(E) = PSEUDO CROSS SECTION, IN THE PRESENT CASE IS");
  put(rt, "                SIGD(E) RELATED TO " + ref);
  empty(rt);
  put(rt, " SIGEFF IS INDEPENDENT FROM THE NORMALIZATION FACTOR");
  empty(rt);
  put(rt, " THE RESULTS GIVEN HERE ARE CORRECT IN THE SENSE OF A");
  put(rt, " LINEAR LEAST SQUARES ADJUSTMENT WITHOUT ADJUSTING THE ");
  put(rt, " FLUENCE. COMPARE THE RESULTS WITH THOSE OF THE FINAL OUTPUT");
  lines::rule(rt, '-', 72);
  empty(rt);
}

}  // namespace

// With no reference the vectors stay empty, so a caller has to test iref before it uses the rest.
EffsigResult effsig_rates(const KledonData& d) {
  const int ka = d.KA;
  const int kg = d.KG;
  const int nd = d.ND;
  EffsigResult e;
  // List entry nd + 1 holds the reference name. Both names are brought to the same length before
  // comparing, and of several equal entries the last one wins.
  for (int i = 1; i <= nd; ++i)
    if (core::fixed(d.list(i), core::kNameLength) == core::fixed(d.list(nd + 1), core::kNameLength))
      e.iref = i;
  if (e.iref == 0) return e;
  e.ref = core::fixed(d.list(nd + 1), core::kNameLength);

  // Rates of the prior and effective cross sections.
  for (int k = 1; k <= kg; ++k) e.sd0 += d.crossd(e.iref, k) * d.f0(k);
  e.rate.assign(static_cast<size_t>(ka) + 1, 0.0);
  e.sig.assign(static_cast<size_t>(ka) + 1, 0.0);
  e.defined = e.sd0 != 0.0;
  for (int i = 1; i <= ka; ++i) {
    double s = 0.0;
    for (int k = 1; k <= kg; ++k) s += d.cross(i, k) * d.f0(k);
    e.rate[i] = s;
    // One zero rate is enough to leave the whole result undefined, because the covariances divide
    // by R(I)*R(J) and the damage parameters by SIGEFF.
    if (s == 0.0) e.defined = false;
  }
  if (e.defined)
    for (int i = 1; i <= ka; ++i) e.sig[i] = e.rate[i] / e.sd0;
  return e;
}

// Same walk through the interleaved blocks as ww_xs_part, but with the prior F0 and with sums in
// 64 bits.
VORN_WIDE_VECTORS std::vector<double> effsig_xs_sums(const KledonData& d, const AdjustWork& w) {
  std::vector<double> sums(static_cast<size_t>(d.KA) + 1, 0.0);
  std::vector<double> s;
  for (const XsBlockSet& set : w.xs_blocks.sets) {
    const size_t m = set.reactions.size();
    s.assign(m, 0.0);
    double* sp = s.data();
    const double* v = set.values.data();
    // Each reaction's sum takes its terms L by L, M by M within L; the
    // reactions of a set advance side by side.
    for (int l = set.K0; l <= set.ILG; ++l)
      for (int mm = set.K0; mm <= set.ILG; ++mm, v += m) {
        const double f = d.f0(l) * d.f0(mm);
        for (size_t r = 0; r < m; ++r) sp[r] += f * v[r];
      }
    for (size_t r = 0; r < m; ++r) sums[static_cast<size_t>(set.reactions[r])] = sp[r];
  }
  return sums;
}

void effsig_covariances(const KledonData& d, const AdjustWork& w, std::span<const double> xs_sums,
                        EffsigResult& e) {
  const int ka = d.KA;
  const int kg = d.KG;
  const size_t size = static_cast<size_t>(LD) * LD;
  e.xs_part.assign(size, 0.0);
  e.fluence_part.assign(size, 0.0);
  const std::vector<double>& r = e.rate;
  const std::vector<double>& sig = e.sig;
  if (e.defined) {
    // Fluence part: the sensitivity of SIGEFF(I) to the fluence is
    // (CROSS(I,K) - CROSSD(D,K)*SIGEFF(I)) / R(I).  sv holds them group by
    // group, sv[(K-1)*KA + I-1]; covt is COVF row by row, covt[(K-1)*KG + L-1].
    // For each I the products SI(K)*COVF(K,L) are formed once and the sums of
    // all J advance together, K by K and L by L within K.
    const size_t nka = static_cast<size_t>(ka);
    const size_t nkg = static_cast<size_t>(kg);
    std::vector<double> sv(nkg * nka), covt(nkg * nkg), t(nkg * nkg), row(nka);
    // These sensitivities weighted with F0 sum to R(I) - SIGEFF(I)*SD0 = 0 for each reaction, so
    // an error common to all groups in proportion to F0 cancels. That is how SIGEFF stays
    // independent of the normalisation.
    for (int k = 1; k <= kg; ++k)
      for (int i = 1; i <= ka; ++i)
        sv[(k - 1) * nka + (i - 1)] = d.cross(i, k) - d.crossd(e.iref, k) * sig[i];
    for (int l = 1; l <= kg; ++l)
      for (int k = 1; k <= kg; ++k) covt[(k - 1) * nkg + (l - 1)] = w.covf(k, l);
    for (int i = 1; i <= ka; ++i) {
      for (size_t k = 0; k < nkg; ++k) {
        const double si = sv[k * nka + (i - 1)];
        for (size_t l = 0; l < nkg; ++l) t[k * nkg + l] = si * covt[k * nkg + l];
      }
      row_sums(t.data(), kg, kg, sv.data(), nka, nka, row.data());
      // Dividing by both rates gives the relative covariance directly: SIGEFF(I)*SD0 equals R(I),
      // so neither factor has to appear on its own.
      for (int j = 1; j <= ka; ++j) at(e.fluence_part, i, j) = row[j - 1] / (r[i] * r[j]);
    }
    // Cross-section part: the diagonal from each reaction's own block.
    if (!xs_sums.empty())
      for (int i = 1; i <= ka; ++i) at(e.xs_part, i, i) = xs_sums[i] / (r[i] * r[i]);
  }
  e.total = e.fluence_part;
  if (e.defined)
    for (int i = 1; i <= ka; ++i)
      for (int j = 1; j <= ka; ++j) at(e.total, i, j) = at(e.total, i, j) + at(e.xs_part, i, j);

  // Damage parameters.
  const double undef = std::nan("");
  e.damage.assign(static_cast<size_t>(ka) + 1, 0.0);
  e.damage_pct.assign(static_cast<size_t>(ka) + 1, 0.0);
  e.damage_cov.assign(size, 0.0);
  std::vector<double>& v = e.damage_cov;
  // For a ratio of independent quantities the relative covariances add: 3 % on ACT and 4 % on
  // SIGEFF give 0.0009 + 0.0016 = 0.0025, which is 5 %.
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) at(v, i, j) = at(e.total, i, j) + d.cova(i, j);
  for (int i = 1; i <= ka; ++i) {
    e.damage[i] = e.defined ? d.act(i) / sig[i] : undef;
    e.damage_pct[i] = e.defined ? 100.0 * std::sqrt(std::fabs(at(v, i, i))) : undef;
  }

  // Their weighted mean.
  e.mean = e.mean_pct = e.chi = undef;
  // inverted is still true here, so the listing shows undefined values without reporting a failed
  // inversion.
  if (!e.defined) return;
  const std::vector<double>& dmg = e.damage;
  // Working copy: it is made absolute and then inverted in place, while damage_cov has to stay
  // relative for the listing.
  std::vector<double> wt = v;
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) at(wt, i, j) = dmg[i] * dmg[j] * at(wt, i, j);
  e.inverted = invert_matrix(wt.data(), ka, LD);
  if (!e.inverted) return;
  double sw = 0.0, swd = 0.0;
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) {
      // Each damage parameter is weighted by the sum over its column of the inverse. Without
      // correlations, values 10 and 20 with variances 1 and 4 have weights 1 and 0.25 and the mean
      // 15/1.25 = 12.
      sw += at(wt, i, j);
      swd += at(wt, i, j) * dmg[j];
    }
  e.mean = ratio(swd, sw);
  // 1/sqrt(sw) is the absolute standard deviation of the mean: sw = 4 and a mean of 5 give 0.5, or
  // 10 %.
  e.mean_pct = ratio(100.0, std::sqrt(std::fabs(sw)) * e.mean);
  double c = 0.0;
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) c += at(wt, i, j) * (dmg[i] - e.mean) * (dmg[j] - e.mean);
  e.chi = ratio(c, ka - 1);
}

void list_effsig_head(core::Runtime& rt, const EffsigResult& e) {
  if (e.iref == 0) {
    lines::put(rt, " NO EFFECTIVE CROSS SECTIONS TO BE CALCULATED");
    lines::empty(rt);
    return;
  }
  explanation(rt, e.ref);
}

void list_effsig(core::Runtime& rt, const KledonData& d, const EffsigResult& e) {
  using lines::empty;
  using lines::put;
  const int ka = d.KA;
  const std::string& ref = e.ref;
  // PRCORR is given its values from index 0 while these vectors start at 1, hence the shifted
  // pointers here and for damage.
  const double* sig = e.sig.data() + 1;
  if (e.defined) {
    if (d.ICOVC != 0) {
      title(rt, " REL. COVARIANCE MATRIX OF SIGEFF, (CROSS SECTION PART):");
      PRCORR(rt, ka, e.xs_part.data(), sig, LD, 0);
    }
    title(rt, " REL. COVARIANCE MATRIX OF SIGEFF, (FLUENCE PART):");
    PRCORR(rt, ka, e.fluence_part.data(), sig, LD, 0);
    title(rt, " REL. COVARIANCE MATRIX OF SIGEFF, (ALL PARTS):");
    PRCORR(rt, ka, e.total.data(), sig, LD, 0);
  }

  empty(rt, 2);
  lines::rule(rt, '-', 72);
  empty(rt);
  put(rt, " DAMAGE PARAMETERS AS THE RESULTS OF:");
  empty(rt);
  put(rt, " " + ref + "(I) =  ACT(I)/SIGEFF(I), I=NUMBER OF THE REACTION");
  empty(rt);
  put(rt, "  I  REACTION     VALUE FOR    UNCERTAINTY      SIGEFF(I)");
  put(rt, "     CODE         " + ref);
  empty(rt, 2);
  const double undef = std::nan("");
  for (int i = 1; i <= ka; ++i) {
    // A scale factor such as 1P stays in force in a Fortran format until it is changed; 0P before
    // F12.3 keeps the percentage from being printed ten times too large.
    rt.write(core::kListingUnit, R"(" ",I2,2X,A8,3X,1P,E12.4,0P,F12.3," %",4X,1P,E12.4)",
             {i, core::fixed(d.rxname(i), core::kNameLength), e.damage[i], e.damage_pct[i],
              e.defined ? e.sig[i] : undef});
  }

  empty(rt, 2);
  if (e.defined) {
    put(rt, " COVARIANCE VALUES OF THE DAMAGE PARAMATERS:");
    empty(rt);
    PRCORR(rt, ka, e.damage_cov.data(), e.damage.data() + 1, LD, 0);
  }

  put(rt, " ");
  put(rt, " WEIGHTED MEAN VALUE:");
  empty(rt);
  if (!e.inverted) matinv_failed(rt);
  put(rt, " ");
  put(rt, " MEAN OF " + ref);
  rt.write(core::kListingUnit, R"(" MEAN: ",1P,E12.4," +-",0P,F12.4," %")", {e.mean, e.mean_pct});
  empty(rt, 2);
  rt.write(core::kListingUnit,
           R"(" CHI**2 FOR THIS ADJUSTMENT : ",1P,E12.4," PER DEGREE OF FREEDOM")", {e.chi});
  empty(rt);
  put(rt, " END OF CALCULATION OF THE EFFECTIVE CROSS SECTION");
  put(rt, " AND THE WEIGHTED DAMAGE PARAMETER");
  put(rt, " ");
  lines::rule(rt, '*', 72);
  empty(rt);
  put(rt, " CONTINUE WITH FLUENCE ADJUSTMENT:");
}

void EFFSIG(core::Runtime& rt, const KledonData& d, AdjustWork& w) {
  EffsigResult e = effsig_rates(d);
  list_effsig_head(rt, e);
  if (e.iref == 0) return;
  std::vector<double> xs_sums;
  // An undefined result needs no blocks, so the unit is not read for it. Blocks loaded here are
  // found ready by WWMAT later.
  if (e.defined && d.ICOVC != 0) {
    load_xs_blocks(rt, d, w);
    xs_sums = effsig_xs_sums(d, w);
  }
  effsig_covariances(d, w, xs_sums, e);
  list_effsig(rt, d, e);
}

}  // namespace vorn::adjust
