// MATINV against an independent check: the product of the inverse with the
// original matrix must be the identity, for orders 1 to 40, symmetric
// positive definite (covariance-like) and general matrices, stored with a
// leading dimension larger than the order.  And the failures.
#include "adjust/matinv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "adjust/tests/fixture.h"
#include "core/errors.h"

namespace vorn::adjust {
namespace {

struct Matrix {
  int n;
  int ndim;
  std::vector<double> a;
  Matrix(int n_, int ndim_) : n(n_), ndim(ndim_), a(static_cast<size_t>(ndim_ * ndim_), 0.0) {}
  double& operator()(int i, int j) { return a[static_cast<size_t>((i - 1) + (j - 1) * ndim)]; }
  double operator()(int i, int j) const { return a[static_cast<size_t>((i - 1) + (j - 1) * ndim)]; }
};

// Largest deviation of inv * orig from the identity.
double identity_error(const Matrix& orig, const Matrix& inv) {
  double worst = 0.0;
  for (int i = 1; i <= orig.n; ++i) {
    for (int j = 1; j <= orig.n; ++j) {
      long double s = 0.0L;
      for (int k = 1; k <= orig.n; ++k) s += static_cast<long double>(inv(i, k)) * orig(k, j);
      worst = std::max(worst, std::fabs(static_cast<double>(s) - (i == j ? 1.0 : 0.0)));
    }
  }
  return worst;
}

// A covariance matrix of relative activities: standard deviations of a few
// per cent, correlations decaying with distance.
Matrix covariance(int n, int ndim, std::mt19937& gen) {
  std::uniform_real_distribution<double> sd(0.01, 0.08);
  std::vector<double> s(static_cast<size_t>(n));
  for (double& v : s) v = sd(gen);
  Matrix m(n, ndim);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      m(i, j) = std::pow(0.6, std::abs(i - j)) * s[static_cast<size_t>(i - 1)] *
                s[static_cast<size_t>(j - 1)];
    }
  }
  return m;
}

Matrix general(int n, int ndim, std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix m(n, ndim);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) m(i, j) = u(gen) + (i == j ? 2.0 : 0.0);
  }
  return m;
}

TEST(Matinv, InvertsCovarianceAndGeneralMatricesOfOrders1To40) {
  std::mt19937 gen(12345);
  for (int n = 1; n <= 40; ++n) {
    for (int kind = 0; kind < 2; ++kind) {
      const int ndim = 40;
      Matrix orig = kind == 0 ? covariance(n, ndim, gen) : general(n, ndim, gen);
      // Marks outside the n x n part must survive untouched.
      if (n < ndim) orig(n + 1, 1) = 777.0;
      Matrix inv = orig;
      ASSERT_TRUE(invert_matrix(inv.a.data(), n, ndim)) << "order " << n << " kind " << kind;
      EXPECT_LT(identity_error(orig, inv), 1e-9) << "order " << n << " kind " << kind;
      if (n < ndim) {
        EXPECT_EQ(inv(n + 1, 1), 777.0);
      }
      if (kind == 0) {
        // The inverse of a symmetric matrix is symmetric up to rounding.
        double scale = 0.0;
        for (double v : inv.a) scale = std::max(scale, std::fabs(v));
        for (int i = 1; i <= n; ++i) {
          for (int j = 1; j < i; ++j) EXPECT_NEAR(inv(i, j), inv(j, i), 1e-10 * scale);
        }
      }
    }
  }
}

TEST(Matinv, LeadingDimensionOfThirtyAndTheOrderItself) {
  std::mt19937 gen(7);
  for (int ndim : {30, 12}) {
    Matrix orig = general(12, ndim, gen);
    Matrix inv = orig;
    ASSERT_TRUE(invert_matrix(inv.a.data(), 12, ndim));
    EXPECT_LT(identity_error(orig, inv), 1e-10);
  }
}

TEST(Matinv, SmallCasesGiveTheReciprocals) {
  // 1 x 1: 1/a for any a, also below the pivot limit before scaling.
  for (double a : {4.0, -0.25, 1.0e-12}) {
    double m[1] = {a};
    ASSERT_TRUE(invert_matrix(m, 1, 1));
    EXPECT_DOUBLE_EQ(m[0], 1.0 / a);
  }
  // Diagonal: the reciprocals.
  Matrix d(4, 4);
  const double diag[] = {2.0, 0.5, 8.0, 1.0e-6};
  for (int i = 1; i <= 4; ++i) d(i, i) = diag[i - 1];
  ASSERT_TRUE(invert_matrix(d.a.data(), 4, 4));
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j) EXPECT_DOUBLE_EQ(d(i, j), i == j ? 1.0 / diag[i - 1] : 0.0);
  }
}

TEST(Matinv, RowScalingUsesTheLargestElementBySignedValue) {
  // Row 1 is (-4, 2, -1): largest by signed value 2, not -4.
  Matrix m(3, 3);
  const double v[3][3] = {{-4, 2, -1}, {1, 3, 0}, {0, 1, 5}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = v[i - 1][j - 1];
  double w[3];
  ASSERT_TRUE(ROWSCL(m.a.data(), w, 3, 3));
  EXPECT_EQ(w[0], 2.0);
  EXPECT_EQ(w[1], 3.0);
  EXPECT_EQ(w[2], 5.0);
  EXPECT_EQ(m(1, 1), -2.0);
}

TEST(Matinv, SingularMatrixAndUnscalableRowFail) {
  // Two equal rows.
  Matrix s(3, 40);
  const double v[3][3] = {{1, 2, 3}, {1, 2, 3}, {0, 1, 4}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) s(i, j) = v[i - 1][j - 1];
  EXPECT_FALSE(invert_matrix(s.a.data(), 3, 40));
  // A row whose largest element by signed value is 0 cannot be scaled.
  Matrix z(2, 2);
  z(1, 1) = 0.0;
  z(1, 2) = -1.0;
  z(2, 1) = 1.0;
  z(2, 2) = 1.0;
  EXPECT_FALSE(invert_matrix(z.a.data(), 2, 2));
  // A zero matrix and order 0.
  Matrix zero(3, 3);
  EXPECT_FALSE(invert_matrix(zero.a.data(), 3, 3));
  double dummy[1] = {1.0};
  EXPECT_FALSE(invert_matrix(dummy, 0, 1));
}

TEST(Matinv, PivotLimitOnTheRowScaledMatrix) {
  // (1, 1; 1, 1 + delta): after the row scaling and the first exchange step
  // the last pivot is delta / (1 + delta), compared with 1.0E-8.  A scale of
  // the whole matrix does not change the outcome.
  struct Case {
    double delta;
    double scale;
    bool inverted;
  };
  const Case cases[] = {
      {2.0e-8, 1.0, true}, {0.5e-8, 1.0, false}, {2.0e-8, 1.0e-6, true}, {0.5e-8, 1.0e6, false}};
  for (const Case& c : cases) {
    Matrix m(2, 40);
    m(1, 1) = m(1, 2) = m(2, 1) = c.scale;
    m(2, 2) = c.scale * (1.0 + c.delta);
    Matrix inv = m;
    EXPECT_EQ(invert_matrix(inv.a.data(), 2, 40), c.inverted) << c.delta << " " << c.scale;
    if (c.inverted) {
      // The exact inverse: (1 + delta, -1; -1, 1) / (delta * scale).
      const double f = 1.0 / (c.delta * c.scale);
      EXPECT_NEAR(inv(1, 1), (1.0 + c.delta) * f, 1e-6 * f);
      EXPECT_NEAR(inv(1, 2), -f, 1e-6 * f);
      EXPECT_NEAR(inv(2, 2), f, 1e-6 * f);
    }
  }
}

TEST(Matinv, FailureWritesItsLineAndStops) {
  testing::Session s("");
  for (int which = 0; which < 2; ++which) {
    Matrix m(2, 40);
    if (which == 0) {
      m(1, 1) = m(1, 2) = m(2, 1) = m(2, 2) = 1.0;  // singular
    } else {
      m(1, 2) = -1.0;  // row 1 without a positive element
      m(2, 1) = 1.0;
    }
    try {
      MATINV(s.rt, m.a.data(), 2, 40);
      FAIL() << "no stop";
    } catch (const core::DataStop& e) {
      EXPECT_EQ(e.code(), 1);
    }
  }
  const auto lines = s.listing();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " MATRIXINVERSION FAILS, KD=    0");
  EXPECT_EQ(lines[1], " MATRIXINVERSION FAILS, KD=    0");
}

}  // namespace
}  // namespace vorn::adjust
