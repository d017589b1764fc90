// Coarse group structures, EQUGRP, COLLAP and the collapse of one reaction.
#include "collapse/coarse.h"

#include <algorithm>
#include <cmath>

#include "collapse/branok.h"
#include "collapse/shield.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/sum32.h"
#include "library/xslib.h"
#include "unfold/findrx.h"

namespace vorn::collapse {

namespace {

double width(std::span<const float> e, size_t j) {
  return static_cast<double>(e[j + 1]) - static_cast<double>(e[j]);
}

}  // namespace

// ================================================================= COLLAP

std::vector<float> COLLAP(std::span<const float> E, std::span<const float> X,
                          std::span<const float> ESAIL) {
  const size_t mpl1 = E.size();
  const size_t m = mpl1 - 1;
  const size_t kg = ESAIL.size() - 1;
  std::vector<float> Y(kg, 0.0f);
  size_t c = 0;  // cursor: a fine boundary index that only moves forward
  for (size_t k = 0; k < kg; ++k) {
    const double lo = ESAIL[k];
    const double hi = ESAIL[k + 1];
    // The coarse group lies wholly below the fine structure.
    if (static_cast<double>(E[c]) > hi) continue;
    // j0: the fine group that holds the lower coarse boundary (a boundary
    // equal to lo belongs to the group above it); -1 below E(1).
    size_t j = c;
    while (j < mpl1 && !(static_cast<double>(E[j]) > lo)) ++j;
    const long j0 = static_cast<long>(j) - 1;
    // j1: the first fine boundary at or above the upper coarse boundary.
    size_t j1 = static_cast<size_t>(j0 + 1);
    while (j1 < mpl1 && static_cast<double>(E[j1]) < hi) ++j1;
    double sum = 0.0;
    const size_t first = static_cast<size_t>(std::max(j0, 0L));
    const size_t last = std::min(j1, m);  // groups first..last-1 exist
    for (size_t g = first; g < last; ++g) {
      const double overlap =
          std::min(static_cast<double>(E[g + 1]), hi) - std::max(static_cast<double>(E[g]), lo);
      sum += static_cast<double>(X[g]) * overlap;
    }
    Y[k] = static_cast<float>(sum);
    // The fine group that holds the upper boundary; a coarse group that
    // ends on E(1) leaves the cursor at the first fine group.
    c = j1 > 0 ? std::min(j1 - 1, m) : 0;
  }
  return Y;
}

// ================================================================= EQUGRP

EqugrpResult EQUGRP(std::span<const float> E, std::span<const float> W, int32_t KG) {
  const size_t m = E.size() - 1;
  EqugrpResult res;
  res.ESAIL.assign(static_cast<size_t>(KG) + 1, 0.0f);
  for (size_t j = 0; j < m; ++j) res.TOTAL += width(E, j) * static_cast<double>(W[j]);
  if (!(res.TOTAL > 0.0)) return res;

  std::vector<double> R(m);
  for (size_t j = 0; j < m; ++j) R[j] = width(E, j) * static_cast<double>(W[j]) / res.TOTAL;

  res.ESAIL[0] = E[0];
  res.MI = 1;
  res.STEP = 1.0 / KG;
  double sum = 0.0;
  for (size_t j = 0; j < m; ++j) {
    sum += R[j];
    if (sum < res.STEP) continue;
    // The share below group j not yet in a coarse group; the first boundary
    // inside group j closes the coarse group it completes.
    sum -= R[j];
    const double top = E[j + 1];
    const double dE = width(E, j);
    double B = static_cast<double>(E[j]) + dE * (res.STEP - sum) / R[j];
    for (;;) {
      if (res.MI < KG + 1) {
        ++res.MI;
        res.ESAIL[static_cast<size_t>(res.MI) - 1] = static_cast<float>(B);
      }
      // The share of group j above B: further boundaries while it holds a
      // whole coarse share.
      const double Q = (top - B) * R[j] / dE;
      if (Q >= res.STEP) {
        B += (top - B) * res.STEP / Q;
        continue;
      }
      sum = Q;
      break;
    }
  }
  res.SUM = sum;
  // The top boundary is the top of the fine structure, whatever the
  // placement gave.
  res.ESAIL[static_cast<size_t>(KG)] = E[m];
  return res;
}

// ================================================================= intervals

void add_interval(std::vector<float>& ESAIL, int32_t P, float E1, float E2, int32_t NUMBER,
                  int32_t LIN) {
  if (LIN != 0 && LIN != 1) return;
  const size_t need = static_cast<size_t>(P) + static_cast<size_t>(NUMBER) + 1;
  if (ESAIL.size() < need) ESAIL.resize(need, 0.0f);
  const double e1 = E1;
  const double e2 = E2;
  for (int32_t i = 1; i <= NUMBER + 1; ++i) {
    double v;
    if (LIN == 0)
      v = (e2 - e1) * (i - 1) / NUMBER + e1;
    else
      v = e1 * std::exp((i - 1) * std::log(e2 / e1) / NUMBER);
    ESAIL[static_cast<size_t>(P + i - 1)] = static_cast<float>(v);
  }
  // The interval ends on its E2 exactly, so that the next one starts there.
  ESAIL[static_cast<size_t>(P + NUMBER)] = E2;
}

std::string interval_fault(float E1, float E2, int32_t NUMBER, int32_t LIN) {
  if (NUMBER < 1)
    return core::format_line(R"(" MMODE=4: NUMBER=",I6," GROUPS IN AN INTERVAL IS BELOW 1. STOP")",
                             {NUMBER});
  if (LIN != 0 && LIN != 1)
    return core::format_line(
        R"(" MMODE=4: LIN=",I6," IS NEITHER 0 (LINEAR) NOR 1 (LOGARITHMIC). STOP")", {LIN});
  if (!(E2 > E1))
    return core::format_line(R"(" MMODE=4: E2=",1P,E12.4," IS NOT ABOVE E1=",E12.4,". STOP")",
                             {E2, E1});
  if (LIN == 1 && !(E1 > 0.0f))
    return core::format_line(
        R"(" MMODE=4: LOGARITHMIC SUBINTERVALS NEED E1 ABOVE 0, E1=",1P,E12.4,". STOP")", {E1});
  return {};
}

// ================================================================= weighting

std::vector<float> inverse_e_weights(std::span<const float> E) {
  const size_t m = E.size() - 1;
  std::vector<double> g(m);
  double G = 0.0;
  for (size_t j = 0; j < m; ++j) {
    g[j] = std::log(static_cast<double>(E[j + 1]) / static_cast<double>(E[j])) / width(E, j);
    G += g[j];
  }
  std::vector<float> phi(m);
  for (size_t j = 0; j < m; ++j) phi[j] = static_cast<float>(g[j] / G);
  return phi;
}

// ================================================================= one reaction

ReactionCollapse collapse_reaction(std::span<const float> E, std::span<const float> phi,
                                   std::span<const float> sigma, std::span<const float> ESAIL,
                                   std::span<const float> PHIC, const ReactionShielding& sh) {
  const size_t m = E.size() - 1;
  ReactionCollapse rc;
  rc.F.assign(m, 1.0f);
  rc.P.assign(m, 0.0f);
  for (size_t j = 0; j < m; ++j) {
    const double s = sigma[j];
    if (sh.any()) {
      const float a = sh.cover_xs != nullptr
                          ? static_cast<float>(static_cast<double>((*sh.cover_xs)[j]) * sh.COVTHK)
                          : 0.0f;
      const float b = static_cast<float>(s * sh.FOLTHK);
      rc.F[j] = SHIELD(sh.IGEOM, a, b).total;
    }
    rc.P[j] = static_cast<float>(s * phi[j] * rc.F[j]);
  }
  // The rates and the fluence of the fine groups, summed in 32 bits.
  rc.U = core::sum32(m, [&](size_t j) { return width(E, j) * sigma[j] * phi[j]; });
  rc.T = core::sum32(m, [&](size_t j) { return width(E, j) * rc.P[j]; });
  rc.V = core::sum32(m, [&](size_t j) { return width(E, j) * phi[j]; });
  rc.R = COLLAP(E, rc.P, ESAIL);
  const size_t kg = rc.R.size();
  rc.S.assign(kg, 0.0f);
  for (size_t k = 0; k < kg; ++k) {
    rc.Tc += rc.R[k];
    rc.Vc += PHIC[k];
    // A coarse group without fluence (outside the fine structure, or a
    // weighting that is zero over it) has no average: its value is 0.
    if (PHIC[k] != 0.0f)
      rc.S[k] = static_cast<float>(static_cast<double>(rc.R[k]) / static_cast<double>(PHIC[k]));
  }
  for (size_t k = 0; k < kg; ++k)
    if (rc.S[k] > 0.0f) {
      rc.K1 = static_cast<int32_t>(k) + 1;
      break;
    }
  return rc;
}

// ================================================================= the structures

namespace {

void from_fluence_file(core::Runtime& rt, BranokData& d) {
  FluenceRead f = RDFLUF(rt, kEnergiesUnit, kMaxCoarseGroups);
  d.KG = f.N;
  d.ESAIL = std::move(f.E);
  // The file's values are replaced by the collapse of the weighting.
  d.PHIC = std::move(f.V);
  rt.rewind(kXsUnit);
}

void equal_weight(core::Runtime& rt, BranokData& d) {
  const int32_t m = d.M();
  std::vector<float> H(static_cast<size_t>(m), 0.0f);
  bool matched = false;
  int32_t k = 0;
  library::Reaction r;
  for (const NameEntry& entry : d.names) {
    const bool found = unfold::FINDRX(rt, entry.name, d.NL, k, d.NSKIP);
    if (!unfold::read_found_reaction(rt, found, m, r)) continue;
    // The weighting function is the entry whose whole name is the one asked
    // for; the last such entry wins.
    if (d.MMODE == 3 && entry.name == d.weighting_name) {
      H = r.values;
      matched = true;
    }
  }
  rt.rewind(kXsUnit);

  std::vector<float> W(static_cast<size_t>(m));
  for (size_t j = 0; j < W.size(); ++j)
    W[j] = d.MMODE == 2 ? d.phi[j] : static_cast<float>(static_cast<double>(d.phi[j]) * H[j]);

  rt.write_line(kConsoleUnit, " GIVE NUMBER OF COARSE GROUPS");
  int32_t kg = 0;
  rt.read_free(kConsoleUnit, {&kg});
  core::check_count(kConsoleUnit, rt.file_name(kConsoleUnit), "NUMBER OF COARSE GROUPS KG", kg, 1,
                    kMaxCoarseGroups);

  EqugrpResult res = EQUGRP(d.E, W, kg);
  if (!(res.TOTAL > 0.0)) {
    if (d.MMODE == 3 && !matched)
      core::data_stop(rt, kStopTo,
                      " WEIGHTING FUNCTION " + d.weighting_name +
                          " IS NONE OF THE INPUT REACTIONS ON FILE 15. STOP");
    core::data_stop(rt, kStopTo,
                    R"(" TOTAL WEIGHT OF THE FINE GROUPS NOT ABOVE 0:",1P,E12.4,". STOP")",
                    {res.TOTAL});
  }
  rt.write(kListingUnit, R"(" MI,STEP,SUM ",I5,E12.3,2X,E12.3,2X)", {res.MI, res.STEP, res.SUM});
  if (res.MI < kg)
    core::data_stop(rt, kStopTo,
                    R"(" ONLY",I5," OF",I5," BOUNDARIES OF EQUAL WEIGHT COULD BE PLACED. STOP")",
                    {res.MI, kg + 1});
  d.KG = kg;
  d.ESAIL = std::move(res.ESAIL);
}

void from_intervals(core::Runtime& rt, BranokData& d) {
  rt.rewind(kXsUnit);
  for (const char* l :
       {" ", " MMODE=4", " GIVE FIRST INTERVAL VALUES, E1, E2, NUMBER, LIN",
        " E1, E2: LEFT AND RIGHT BOUNDARY IN MEV,", " NUMBER: NUMBER OF GROUPS IN INTERVAL,",
        " LIN=0: LINEAR SUBINTERVALS, LIN=1: LOGARITHMIC SUBINTERVALS", " GIVE E1,E2,NUMBER,LIN"})
    rt.write_line(kConsoleUnit, l);
  float e1 = 0.0f, e2 = 0.0f;
  int32_t number = 0, lin = 0;
  rt.read_free(kConsoleUnit, {&e1, &e2, &number, &lin});
  int32_t p = 0;
  std::vector<float> esail;
  for (;;) {
    if (const std::string fault = interval_fault(e1, e2, number, lin); !fault.empty())
      core::data_stop(rt, kStopTo, fault);
    core::check_count(kConsoleUnit, rt.file_name(kConsoleUnit),
                      "NUMBER OF COARSE GROUPS KG (SUM OF THE NUMBERS)",
                      static_cast<long long>(p) + number, 1, kMaxCoarseGroups);
    add_interval(esail, p, e1, e2, number, lin);
    p += number;
    e1 = e2;
    for (const char* l : {" GIVE E2,NUMBER,LIN FOR NEXT INTERVAL", "E2: RIGHT BOUNDARY",
                          "OR GIVE 0.0,0,0 TO STOP THE INPUT"})
      rt.write_line(kConsoleUnit, l);
    rt.read_free(kConsoleUnit, {&e2, &number, &lin});
    if (e2 == 0.0f && number == 0) break;
  }
  d.KG = p;
  d.ESAIL = std::move(esail);
}

}  // namespace

void build_coarse_structure(core::Runtime& rt, BranokData& d) {
  switch (d.MMODE) {
    case 1:
      from_fluence_file(rt, d);
      break;
    case 2:
    case 3:
      equal_weight(rt, d);
      break;
    default:
      from_intervals(rt, d);
      break;
  }
  if (const int g = library::non_ascending_group(d.ESAIL); g != 0)
    core::data_stop(
        rt, kStopTo,
        R"(" COARSE GROUP",I5,": BOUNDARIES NOT ASCENDING (",1P,E12.4," TO ",E12.4,"). STOP")",
        {g, d.ESAIL[static_cast<size_t>(g) - 1], d.ESAIL[static_cast<size_t>(g)]});
}

}  // namespace vorn::collapse
