#include "adjust/effsig.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "adjust/lines.h"
#include "adjust/matinv.h"
#include "adjust/prcorr.h"
#include "adjust/scratch.h"
#include "core/text.h"

namespace vorn::adjust {

namespace {

constexpr int LD = kMaxAct;  // leading dimension of the local matrices

struct Local {
  std::vector<double> x = std::vector<double>(LD * LD, 0.0);  // cross-section part
  std::vector<double> z = std::vector<double>(LD * LD, 0.0);  // total
  std::vector<double> v = std::vector<double>(LD * LD, 0.0);  // damage parameters
  double& X(int i, int j) { return x[(i - 1) + (j - 1) * LD]; }
  double& Z(int i, int j) { return z[(i - 1) + (j - 1) * LD]; }
  double& V(int i, int j) { return v[(i - 1) + (j - 1) * LD]; }
};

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

void EFFSIG(core::Runtime& rt, const KledonData& d, const AdjustWork& w) {
  using lines::empty;
  using lines::put;
  const int ka = d.KA;
  const int kg = d.KG;
  const int nd = d.ND;

  int iref = 0;
  for (int i = 1; i <= nd; ++i)
    if (core::fixed(d.list(i), core::kNameLength) == core::fixed(d.list(nd + 1), core::kNameLength))
      iref = i;
  if (iref == 0) {
    put(rt, " NO EFFECTIVE CROSS SECTIONS TO BE CALCULATED");
    empty(rt);
    return;
  }
  const std::string ref = core::fixed(d.list(nd + 1), core::kNameLength);
  explanation(rt, ref);

  // Rates of the prior and effective cross sections.
  double sd0 = 0.0;
  for (int k = 1; k <= kg; ++k) sd0 += d.crossd(iref, k) * d.f0(k);
  std::vector<double> r(static_cast<size_t>(ka) + 1, 0.0), sig(static_cast<size_t>(ka) + 1, 0.0);
  bool defined = sd0 != 0.0;
  for (int i = 1; i <= ka; ++i) {
    double s = 0.0;
    for (int k = 1; k <= kg; ++k) s += d.cross(i, k) * d.f0(k);
    r[i] = s;
    if (s == 0.0) defined = false;
  }

  Local m;
  if (defined) {
    for (int i = 1; i <= ka; ++i) sig[i] = r[i] / sd0;

    // Fluence part: the sensitivity of SIGEFF(I) to the fluence is
    // (CROSS(I,K) - CROSSD(D,K)*SIGEFF(I)) / R(I).
    std::vector<double> si(static_cast<size_t>(kg) + 1), sj(static_cast<size_t>(kg) + 1);
    for (int i = 1; i <= ka; ++i) {
      for (int k = 1; k <= kg; ++k) si[k] = d.cross(i, k) - d.crossd(iref, k) * sig[i];
      for (int j = 1; j <= ka; ++j) {
        for (int l = 1; l <= kg; ++l) sj[l] = d.cross(j, l) - d.crossd(iref, l) * sig[j];
        double s = 0.0;
        for (int k = 1; k <= kg; ++k)
          for (int l = 1; l <= kg; ++l) s += si[k] * w.covf(k, l) * sj[l];
        m.Z(i, j) = s / (r[i] * r[j]);
      }
    }

    // Cross-section part: the diagonal from each reaction's own block.
    if (d.ICOVC != 0) {
      rt.rewind(kUnitXsblocks);
      std::vector<double> buf(static_cast<size_t>(kg) + 1, 0.0);
      for (int i = 1; i <= ka; ++i) {
        for (int j = 1; j <= ka; ++j) m.X(i, j) = 0.0;
        const XsBlockHeader h = read_block_header(rt);
        if (h.ILG >= h.K0 && (h.K0 < 1 || h.ILG > kg))
          rt.fail(kUnitXsblocks, "cross-section covariance block of reaction " + std::to_string(i) +
                                     " has groups " + std::to_string(h.K0) + " to " +
                                     std::to_string(h.ILG) + " outside 1 to " + std::to_string(kg));
        double s = 0.0;
        for (int l = h.K0; l <= h.ILG; ++l) {
          read_row(
              rt, kUnitXsblocks,
              std::span<double>(buf.data() + (h.K0 - 1), static_cast<size_t>(h.ILG - h.K0 + 1)));
          for (int mm = h.K0; mm <= h.ILG; ++mm) s += d.f0(l) * d.f0(mm) * buf[mm - 1];
        }
        m.X(i, i) = s / (r[i] * r[i]);
      }
      put(rt, " ");
      lines::rule(rt, '-', 72);
      put(rt, " REL. COVARIANCE MATRIX OF SIGEFF, (CROSS SECTION PART):");
      empty(rt);
      PRCORR(rt, ka, m.x.data(), sig.data() + 1, LD, 0);
    }

    put(rt, " ");
    lines::rule(rt, '-', 72);
    put(rt, " REL. COVARIANCE MATRIX OF SIGEFF, (FLUENCE PART):");
    empty(rt);
    PRCORR(rt, ka, m.z.data(), sig.data() + 1, LD, 0);

    for (int i = 1; i <= ka; ++i)
      for (int j = 1; j <= ka; ++j) m.Z(i, j) = m.Z(i, j) + m.X(i, j);
    put(rt, " ");
    lines::rule(rt, '-', 72);
    put(rt, " REL. COVARIANCE MATRIX OF SIGEFF, (ALL PARTS):");
    empty(rt);
    PRCORR(rt, ka, m.z.data(), sig.data() + 1, LD, 0);
  }

  // Damage parameters.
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

  std::vector<double> dmg(static_cast<size_t>(ka) + 1, 0.0);
  const double undef = std::nan("");
  for (int i = 1; i <= ka; ++i)
    for (int j = 1; j <= ka; ++j) m.V(i, j) = m.Z(i, j) + d.cova(i, j);
  for (int i = 1; i <= ka; ++i) {
    dmg[i] = defined ? d.act(i) / sig[i] : undef;
    const double pct = defined ? 100.0 * std::sqrt(std::fabs(m.V(i, i))) : undef;
    put(rt, " " + lines::fi(i, 2) + "  " + core::fixed(d.rxname(i), core::kNameLength) + "   " +
                lines::fe(dmg[i], 12, 4) + lines::ff(pct, 12, 3) + " %" + "    " +
                lines::fe(defined ? sig[i] : undef, 12, 4));
  }

  empty(rt, 2);
  if (defined) {
    put(rt, " COVARIANCE VALUES OF THE DAMAGE PARAMATERS:");
    empty(rt);
    PRCORR(rt, ka, m.v.data(), dmg.data() + 1, LD, 0);
  }

  put(rt, " ");
  put(rt, " WEIGHTED MEAN VALUE:");
  empty(rt);

  double mean = undef, pct = undef, chi = undef;
  if (defined) {
    for (int i = 1; i <= ka; ++i)
      for (int j = 1; j <= ka; ++j) m.V(i, j) = dmg[i] * dmg[j] * m.V(i, j);
    MATINV(rt, m.v.data(), ka, LD);
    double sw = 0.0, swd = 0.0;
    for (int i = 1; i <= ka; ++i)
      for (int j = 1; j <= ka; ++j) {
        sw += m.V(i, j);
        swd += m.V(i, j) * dmg[j];
      }
    mean = lines::ratio(swd, sw);
    pct = lines::ratio(100.0, std::sqrt(std::fabs(sw)) * mean);
    double c = 0.0;
    for (int i = 1; i <= ka; ++i)
      for (int j = 1; j <= ka; ++j) c += m.V(i, j) * (dmg[i] - mean) * (dmg[j] - mean);
    chi = lines::ratio(c, ka - 1);
  }
  put(rt, " ");
  put(rt, " MEAN OF " + ref);
  put(rt, " MEAN: " + lines::fe(mean, 12, 4) + " +-" + lines::ff(pct, 12, 4) + " %");
  empty(rt, 2);
  put(rt, " CHI**2 FOR THIS ADJUSTMENT : " + lines::fe(chi, 12, 4) + " PER DEGREE OF FREEDOM");
  empty(rt);
  put(rt, " END OF CALCULATION OF THE EFFECTIVE CROSS SECTION");
  put(rt, " AND THE WEIGHTED DAMAGE PARAMETER");
  put(rt, " ");
  lines::rule(rt, '*', 72);
  empty(rt);
  put(rt, " CONTINUE WITH FLUENCE ADJUSTMENT:");
}

}  // namespace vorn::adjust
