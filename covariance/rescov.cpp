// RESCOV: the collapse of an XSC1 matrix onto the coarse groups (see
// rescov.h).
#include "covariance/rescov.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/stop.h"
#include "core/text.h"
#include "library/xslib.h"

namespace vorn::covariance {

namespace {

// The reaction rate in [xa, xb]: the sum over the fine groups K = 1..NF of
// WS(K) times the share of fine group K in [xa, xb].  The fine groups end at
// NF, also when [xa, xb] reaches above the top fine boundary.
float rate(const RescovFrame& f, std::span<const float> ws, double xa, double xb) {
  float s = 0.0f;
  for (int k = 1; k <= f.nf; ++k) {
    const double lo = f.ef[static_cast<size_t>(k - 1)];
    const double hi = f.ef[static_cast<size_t>(k)];
    if (hi <= xa) continue;
    if (lo >= xb) break;
    const double share = (std::min(hi, xb) - std::max(lo, xa)) / (hi - lo);
    s = static_cast<float>(static_cast<double>(s) + ws[static_cast<size_t>(k - 1)] * share);
  }
  return s;
}

// One overlap of an XSC1 group with a coarse group, and its reaction rate.
struct Piece {
  int j;
  float rate;
};

// The XSC1 groups J that overlap coarse group i, in ascending order: J is
// skipped while X(J+1) <= EC(I), the walk ends at the first J with
// X(J) >= EC(I+1).
std::vector<Piece> pieces(const Xsc1Matrix& m, const RescovFrame& f, std::span<const float> ws,
                          int i) {
  std::vector<Piece> out;
  const double ec_lo = f.ec[static_cast<size_t>(i - 1)];
  const double ec_hi = f.ec[static_cast<size_t>(i)];
  for (int j = 1; j <= m.n; ++j) {
    const double x_lo = m.x[static_cast<size_t>(j - 1)];
    const double x_hi = m.x[static_cast<size_t>(j)];
    if (x_hi <= ec_lo) continue;
    if (x_lo >= ec_hi) break;
    out.push_back({j, rate(f, ws, std::max(x_lo, ec_lo), std::min(x_hi, ec_hi))});
  }
  return out;
}

}  // namespace

void add_xsc1_collapse(const Xsc1Matrix& m, const RescovFrame& f, CovView cov) {
  if (f.ilg < f.ifg) return;
  // The overlaps of every coarse group, computed once: SA with the first
  // copy of WS, SB with the second.
  std::vector<std::vector<Piece>> sa, sb;
  for (int i = f.ifg; i <= f.ilg; ++i) {
    sa.push_back(pieces(m, f, f.ws, i));
    sb.push_back(pieces(m, f, f.ws2, i));
  }
  for (int i = f.ifg; i <= f.ilg; ++i) {
    const float ri = f.r[static_cast<size_t>(i - 1)];
    for (int i2 = f.ifg; i2 <= f.ilg; ++i2) {
      const float ri2 = f.r[static_cast<size_t>(i2 - 1)];
      for (const Piece& a : sa[static_cast<size_t>(i - f.ifg)]) {
        float t = 0.0f;
        for (const Piece& b : sb[static_cast<size_t>(i2 - f.ifg)])
          t = static_cast<float>(static_cast<double>(t) +
                                 static_cast<double>(m.at(a.j, b.j)) * b.rate);
        if (ri != 0.0f && ri2 != 0.0f) {
          float& c = cov(i, i2);
          c = static_cast<float>(static_cast<double>(c) +
                                 static_cast<double>(a.rate) * t / (static_cast<double>(ri) * ri2));
        }
      }
    }
  }
}

void RESCOV(core::Runtime& rt, int xsc1_unit, int ixsc1, int32_t mat, std::string_view name,
            const RescovFrame& f, CovView cov) {
  if (ixsc1 != 1) return;
  const Xsc1Search s = SECRP(rt, xsc1_unit, mat, name);
  if (!s.found) return;
  const Xsc1Matrix m = read_xsc1_matrix(rt, xsc1_unit, s.nrc, s.n);
  if (const int k = library::non_ascending_group(m.x); k != 0) {
    core::data_stop(rt, core::StopTo::Listing,
                    " XSC1 REACTION " + core::fixed(name, kXsc1NameLength) + ", GROUP " +
                        std::to_string(k) + ": BOUNDARIES DO NOT ASCEND");
  }
  add_xsc1_collapse(m, f, cov);
}

}  // namespace vorn::covariance
