// Numerics of the coarse-group covariance program: see collapse.h.
#include "covariance/collapse.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn::covariance {

namespace {

// One piece of a fine group inside a coarse group.
struct Piece {
  int k = 0;        // the fine group
  double ea = 0.0;  // lower and upper end, eV
  double eb = 0.0;
  double phi = 0.0;  // weighting fluence of the piece
  int m = 0;         // first table interval to look at
  double a = 0.0;    // sigma * phi (relative types) or phi (absolute types)
};

// One part of a piece inside a table interval k.
struct Slice {
  int k = 0;
  double x = 0.0, y = 0.0;  // the part [x, y]
  double p = 0.0;           // its share of the piece
  int l = 0;                // first interval of the second table (LB 3, 4), 0: none
};

bool uses_second_table(int lb) { return lb == 3 || lb == 4; }
bool absolute_type(int lb) { return lb == 0 || lb == 8; }

// The pieces of coarse group i that the table can reach.
std::vector<Piece> pieces(const Jurn7mGroups& g, const Jurn7mResponse& r, const NiTable& t, int i) {
  std::vector<Piece> out;
  const bool second = uses_second_table(t.LB);
  const double top = t.e(t.NE);
  const double bottom = t.e(1);
  for (int k = g.jlow(i); k <= g.jhigh(i); ++k) {
    Piece p;
    p.k = k;
    p.ea = std::max<double>(g.ef(k), g.ec(i));
    p.eb = std::min<double>(g.ef(k + 1), g.ec(i + 1));
    if (p.ea >= top) break;
    if (second && p.ea >= t.e2(t.LTP)) break;
    if (!(p.eb > bottom)) continue;
    if (second && !(p.eb > t.e2(1))) continue;
    // A piece reaching below the table starts at its first interval.
    p.m = std::max(interval_index(t.EENDF, t.NE, p.ea), 1);
    p.phi = static_cast<double>(g.w(k)) * (p.eb - p.ea) /
            (static_cast<double>(g.ef(k + 1)) - static_cast<double>(g.ef(k)));
    p.a = absolute_type(t.LB) ? p.phi : static_cast<double>(r.sig(k)) * p.phi;
    out.push_back(p);
  }
  return out;
}

// The parts of a piece in the table's intervals.
std::vector<Slice> slices(const NiTable& t, const Piece& pc) {
  std::vector<Slice> out;
  for (int k = pc.m; k <= t.NE - 1; ++k) {
    if (t.e(k) > pc.eb) break;
    Slice q;
    q.k = k;
    q.x = std::max<double>(t.e(k), pc.ea);
    q.y = std::min<double>(t.e(k + 1), pc.eb);
    if (!(q.y > q.x)) continue;
    q.p = (q.y - q.x) / (pc.eb - pc.ea);
    if (uses_second_table(t.LB)) {
      const int l = interval_index(t.E2, t.LTP, q.x);
      // Below the second table: its first interval; above it: none.
      q.l = l > 0 ? l : (q.x < t.e2(1) ? 1 : 0);
    }
    out.push_back(q);
  }
  return out;
}

// Share of the part [x, y] in interval l of the second table.
double second_share(const NiTable& t, const Slice& q, int l) {
  return (std::min<double>(t.e2(l + 1), q.y) - std::max<double>(t.e2(l), q.x)) / (q.y - q.x);
}

// The term of two parts of the same first-table interval or, for LB 2 and
// 5, of any two intervals.
double term(const NiTable& t, const Slice& q1, const Slice& q2) {
  const double pp = q1.p * q2.p;
  switch (t.LB) {
    case 0:
    case 1:
      return static_cast<double>(t.f(q1.k)) * pp;
    case 2:
      return static_cast<double>(t.f(q1.k)) * static_cast<double>(t.f(q2.k)) * pp;
    case 5:
      return static_cast<double>(t.s(q1.k, q2.k)) * pp;
    case 8:
      if (q1.x == q2.x && q1.y == q2.y)
        return (static_cast<double>(t.e(q1.k + 1)) - static_cast<double>(t.e(q1.k))) *
               static_cast<double>(t.f(q1.k)) * pp / (q1.y - q1.x);
      return 0.0;
    case 3:
    case 4: {
      if (q1.l == 0 || q2.l == 0) return 0.0;
      double sum = 0.0;
      for (int l = q1.l; l <= t.LTP - 1; ++l) {
        if (t.e2(l) > q1.y) break;
        if (t.f2(l) == 0.0f) continue;
        const double s1 = second_share(t, q1, l);
        if (t.LB == 3) {
          // The second part in the same interval l.
          if (l < q2.l || t.e2(l) > q2.y) continue;
          sum += static_cast<double>(t.f(q1.k)) * static_cast<double>(t.f2(l)) * s1 *
                 second_share(t, q2, l) * pp;
          continue;
        }
        for (int l2 = q2.l; l2 <= t.LTP - 1; ++l2) {
          if (t.e2(l2) > q2.y) break;
          if (t.f2(l2) == 0.0f) continue;
          sum += static_cast<double>(t.f(q1.k)) * static_cast<double>(t.f2(l)) *
                 static_cast<double>(t.f2(l2)) * s1 * second_share(t, q2, l2) * pp;
        }
      }
      return sum;
    }
    default:
      return 0.0;
  }
}

// G of a pair of pieces: the sum of the terms of their parts.
double pair_sum(const NiTable& t, const std::vector<Slice>& p1, const std::vector<Slice>& p2) {
  const bool any_pair = t.LB == 2 || t.LB == 5;
  double g = 0.0;
  for (const Slice& a : p1)
    for (const Slice& b : p2)
      if (any_pair || a.k == b.k) g += term(t, a, b);
  return g;
}

}  // namespace

int interval_index(const std::vector<float>& t, int n, double x) {
  if (n < 1 || x < t[0] || x >= t[static_cast<size_t>(n - 1)]) return 0;
  // The last k with T(k) <= x.
  const auto it = std::upper_bound(t.begin(), t.begin() + n, x,
                                   [](double v, float e) { return v < static_cast<double>(e); });
  return static_cast<int>(it - t.begin());
}

void overlap_ranges(Jurn7mGroups& g) {
  g.JLOW.assign(static_cast<size_t>(g.NGUSER), 1);
  g.JHIGH.assign(static_cast<size_t>(g.NGUSER), 0);
  for (int i = 1; i <= g.NGUSER; ++i) {
    int lo = 0, hi = -1;
    for (int k = 1; k <= g.NF; ++k) {
      if (g.ef(k) < g.ec(i + 1) && g.ef(k + 1) > g.ec(i)) {
        if (lo == 0) lo = k;
        hi = k;
      }
    }
    if (lo > 0) {
      g.JLOW[static_cast<size_t>(i - 1)] = lo;
      g.JHIGH[static_cast<size_t>(i - 1)] = hi;
    }
  }
}

std::vector<int> groups_beyond_fine(const Jurn7mGroups& g) {
  std::vector<int> out;
  for (int i = 1; i <= g.NGUSER; ++i)
    if (g.ec(i) < g.ef(1) || g.ec(i + 1) > g.ef(g.MPL1)) out.push_back(i);
  return out;
}

std::vector<float> one_over_e_weights(const std::vector<float>& ef) {
  std::vector<float> w(ef.size() > 0 ? ef.size() - 1 : 0);
  for (size_t k = 0; k < w.size(); ++k)
    w[k] =
        static_cast<float>(std::log(static_cast<double>(ef[k + 1]) / static_cast<double>(ef[k])));
  return w;
}

void floor_weights(std::vector<float>& w) {
  float sum = 0.0f;
  for (float x : w) sum += x;
  for (float& x : w)
    if (!(x > 0.0f)) x = static_cast<float>(1.0E-12 * static_cast<double>(sum));
}

Jurn7mResponse coarse_response(const Jurn7mGroups& g, const std::string& name, int32_t mat,
                               int32_t mt, std::vector<float> sigma) {
  Jurn7mResponse r;
  r.name = name;
  r.mat = mat;
  r.mt = mt;
  r.sigma = std::move(sigma);
  r.sigma.resize(static_cast<size_t>(g.NF), 0.0f);
  r.WS.resize(static_cast<size_t>(g.NF));
  for (int k = 1; k <= g.NF; ++k)
    r.WS[static_cast<size_t>(k - 1)] =
        static_cast<float>(static_cast<double>(g.w(k)) * static_cast<double>(r.sig(k)));
  r.WS2 = r.WS;

  const size_t n = static_cast<size_t>(g.NGUSER);
  r.PHI.assign(n, 0.0f);
  r.R.assign(n, 0.0f);
  r.XS.assign(n, 0.0f);
  r.IFG = 1;
  r.ILG = g.NGUSER;
  for (int i = 1; i <= g.NGUSER; ++i) {
    float phi = 0.0f, resp = 0.0f;
    for (int k = g.jlow(i); k <= g.jhigh(i); ++k) {
      const double lo = std::max<double>(g.ef(k), g.ec(i));
      const double hi = std::min<double>(g.ef(k + 1), g.ec(i + 1));
      const double share =
          (hi - lo) / (static_cast<double>(g.ef(k + 1)) - static_cast<double>(g.ef(k)));
      phi = static_cast<float>(static_cast<double>(phi) + static_cast<double>(g.w(k)) * share);
      resp = static_cast<float>(static_cast<double>(resp) +
                                static_cast<double>(r.WS[static_cast<size_t>(k - 1)]) * share);
    }
    const size_t ix = static_cast<size_t>(i - 1);
    r.PHI[ix] = phi;
    r.R[ix] = resp;
    // No weighting fluence, no cross section.
    r.XS[ix] = phi != 0.0f ? static_cast<float>(static_cast<double>(resp) / phi) : 0.0f;
    if (resp == 0.0f && i == r.IFG) r.IFG = i + 1;
    if (resp != 0.0f) r.ILG = i;
  }
  return r;
}

void collapse_table(const Jurn7mGroups& g, const Jurn7mResponse& r, const NiTable& t,
                    CoarseCovariance& cov) {
  if (t.NE < 2) return;  // no interval
  std::vector<std::vector<Piece>> pc(static_cast<size_t>(g.NGUSER) + 1);
  std::vector<std::vector<std::vector<Slice>>> pt(static_cast<size_t>(g.NGUSER) + 1);
  for (int i = r.IFG; i <= r.ILG; ++i) {
    pc[static_cast<size_t>(i)] = pieces(g, r, t, i);
    for (const Piece& p : pc[static_cast<size_t>(i)])
      pt[static_cast<size_t>(i)].push_back(slices(t, p));
  }
  for (int i = r.IFG; i <= r.ILG; ++i) {
    for (int i2 = r.IFG; i2 <= i; ++i2) {
      double sumx = 0.0;
      const auto& p1 = pc[static_cast<size_t>(i)];
      const auto& p2 = pc[static_cast<size_t>(i2)];
      for (size_t a = 0; a < p1.size(); ++a)
        for (size_t b = 0; b < p2.size(); ++b) {
          const double gsum =
              pair_sum(t, pt[static_cast<size_t>(i)][a], pt[static_cast<size_t>(i2)][b]);
          sumx += p1[a].a * gsum * p2[b].a;
        }
      if (r.r(i) != 0.0f && r.r(i2) != 0.0f)
        cov.at(i, i2) =
            static_cast<float>(static_cast<double>(cov.at(i, i2)) +
                               sumx / (static_cast<double>(r.r(i)) * static_cast<double>(r.r(i2))));
      cov.at(i2, i) = cov.at(i, i2);
    }
  }
}

}  // namespace vorn::covariance
