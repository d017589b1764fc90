// An independent reference for the adjustment's tests: the textbook
// generalised least-squares update written with plain matrices and a small
// Gaussian elimination of its own.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace vorn::adjust::reference {

using Mat = std::vector<std::vector<double>>;

inline Mat zeros(int n, int m) {
  return Mat(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(m), 0.0));
}

inline Mat mul(const Mat& a, const Mat& b) {
  Mat c = zeros(static_cast<int>(a.size()), static_cast<int>(b[0].size()));
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b[0].size(); ++j)
      for (size_t k = 0; k < b.size(); ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

inline Mat transpose(const Mat& a) {
  Mat t = zeros(static_cast<int>(a[0].size()), static_cast<int>(a.size()));
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a[0].size(); ++j) t[j][i] = a[i][j];
  return t;
}

// Solves A X = B by Gaussian elimination with partial pivoting.
inline Mat solve(Mat a, Mat b) {
  const size_t n = a.size();
  for (size_t c = 0; c < n; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    std::swap(b[c], b[p]);
    for (size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      for (size_t k = 0; k < b[0].size(); ++k) b[r][k] -= f * b[c][k];
    }
  }
  for (size_t r = 0; r < n; ++r)
    for (size_t k = 0; k < b[0].size(); ++k) b[r][k] /= a[r][r];
  return b;
}

inline Mat column(const std::vector<double>& v) {
  Mat c = zeros(static_cast<int>(v.size()), 1);
  for (size_t i = 0; i < v.size(); ++i) c[i][0] = v[i];
  return c;
}

// A small adjustment problem: groups, reactions, the prior (summing to 1)
// with its relative covariance, activities with their relative covariance,
// and optionally each reaction's relative cross-section covariance.
struct Problem {
  int kg = 0, ka = 0;
  std::vector<float> e;                   // kg+1 boundaries
  std::vector<std::vector<float>> cross;  // [ka][kg]
  std::vector<double> f0;                 // kg
  Mat rflu;                               // kg x kg relative
  std::vector<double> act;                // ka
  Mat rcova;                              // ka x ka relative
  std::vector<Mat> rxs;                   // ka of kg x kg relative, empty: none

  Mat M() const {
    Mat m = zeros(kg, kg);
    for (int k = 0; k < kg; ++k)
      for (int l = 0; l < kg; ++l) m[k][l] = f0[k] * rflu[k][l] * f0[l];
    return m;
  }
  Mat S() const {
    Mat s = zeros(ka, kg);
    for (int i = 0; i < ka; ++i)
      for (int k = 0; k < kg; ++k) s[i][k] = cross[i][k];
    return s;
  }
  Mat V() const {
    Mat v = zeros(ka, ka);
    for (int i = 0; i < ka; ++i)
      for (int j = 0; j < ka; ++j) v[i][j] = act[i] * act[j] * rcova[i][j];
    return v;
  }
  // Variance of each reaction's activity from its own cross sections, at
  // the fluence f.
  std::vector<double> xs_variance(const std::vector<double>& f) const {
    std::vector<double> x(static_cast<size_t>(ka), 0.0);
    if (rxs.empty()) return x;
    for (int i = 0; i < ka; ++i)
      for (int k = 0; k < kg; ++k)
        for (int l = 0; l < kg; ++l)
          x[i] += f[k] * double(cross[i][k]) * double(cross[i][l]) * rxs[i][k][l] * f[l];
    return x;
  }
};

// The textbook update for activities C*S*phi with C held fixed: returns the
// adjusted normalised fluence and its covariance.
inline void textbook(const Problem& p, double c, Mat& phi, Mat& cov) {
  const Mat M = p.M(), S = p.S(), St = transpose(S);
  Mat W = mul(mul(S, M), St);
  const std::vector<double> xs = p.xs_variance(p.f0);
  const Mat V = p.V();
  for (int i = 0; i < p.ka; ++i)
    for (int j = 0; j < p.ka; ++j) W[i][j] = V[i][j] + c * c * (W[i][j] + (i == j ? xs[i] : 0.0));
  const Mat f0 = column(p.f0);
  Mat resid = column(p.act);
  const Mat sf0 = mul(S, f0);
  for (int i = 0; i < p.ka; ++i) resid[i][0] -= c * sf0[i][0];
  const Mat MSt = mul(M, St);
  const Mat upd = mul(MSt, solve(W, resid));
  phi = f0;
  for (int k = 0; k < p.kg; ++k) phi[k][0] += c * upd[k][0];
  const Mat red = mul(MSt, solve(W, transpose(MSt)));
  cov = M;
  for (int k = 0; k < p.kg; ++k)
    for (int l = 0; l < p.kg; ++l) cov[k][l] -= c * c * red[k][l];
}

// Least-squares factor of the prior's activities to the measured ones with
// the activity covariance alone.
inline double prior_factor(const Problem& p) {
  const Mat b0 = mul(p.S(), column(p.f0));
  const Mat vi_b = solve(p.V(), b0);
  double s1 = 0, s2 = 0;
  for (int i = 0; i < p.ka; ++i) {
    s1 += p.act[i] * vi_b[i][0];
    s2 += b0[i][0] * vi_b[i][0];
  }
  return s1 / s2;
}

}  // namespace vorn::adjust::reference
