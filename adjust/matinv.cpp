#include "adjust/matinv.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/stop.h"

namespace vorn::adjust {

namespace {
// Element (i, j), 1-based, of a column-major matrix.
inline double& at(double* a, int ndim, int i, int j) {
  return a[static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(ndim)];
}
}  // namespace

bool ROWSCL(double* a, double* w, int n, int ndim) {
  for (int i = 1; i <= n; ++i) {
    // The largest element of the row by signed value.
    double wi = at(a, ndim, i, 1);
    for (int j = 2; j <= n; ++j) {
      if (at(a, ndim, i, j) >= wi) wi = at(a, ndim, i, j);
    }
    w[i - 1] = wi;
    if (wi == 0.0) return false;
    for (int j = 1; j <= n; ++j) at(a, ndim, i, j) = at(a, ndim, i, j) / wi;
  }
  return true;
}

int GAUJOR(double* a, int kd, int ndim) {
  const int n = kd;
  if (n > kMatinvMax) throw std::invalid_argument("GAUJOR: order above 40");
  // lb[i]: column in which row i was pivoted; la[j]: row in which column j
  // was pivoted; 0 = not yet.
  std::array<int, kMatinvMax + 1> lb{};
  std::array<int, kMatinvMax + 1> la{};

  for (int step = 1; step <= n; ++step) {
    // Full pivot search over the rows and columns not yet pivoted.
    double big = 0.0;
    int ir = 0;
    int ic = 0;
    for (int i = 1; i <= n; ++i) {
      if (lb[i] != 0) continue;
      double rowmax = 0.0;
      int jmax = 0;
      for (int j = 1; j <= n; ++j) {
        if (la[j] != 0) continue;
        const double v = std::fabs(at(a, ndim, i, j));
        // The first of equal values wins.
        if (jmax == 0 || v > rowmax) {
          rowmax = v;
          jmax = j;
        }
      }
      if (jmax != 0 && rowmax > big) {
        big = rowmax;
        ir = i;
        ic = jmax;
      }
    }
    if (big - kMatinvPivotMin <= 0.0) return 0;

    // Exchange step with the pivot p = A(IR,IC).
    const double p = at(a, ndim, ir, ic);
    for (int l = 1; l <= n; ++l) {
      if (l != ic) at(a, ndim, ir, l) = -at(a, ndim, ir, l) / p;
    }
    at(a, ndim, ir, ic) = 1.0 / p;
    for (int j = 1; j <= n; ++j) {
      if (j == ir) continue;
      const double ajc = at(a, ndim, j, ic);
      for (int l = 1; l <= n; ++l) {
        if (l != ic) at(a, ndim, j, l) = at(a, ndim, j, l) + ajc * at(a, ndim, ir, l);
      }
      at(a, ndim, j, ic) = ajc * at(a, ndim, ir, ic);
    }
    lb[ir] = ic;
    la[ic] = ir;
  }

  // Undo the pivot order: rows by LB, columns by LA.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (lb[j] == i) {
        lb[j] = lb[i];
        lb[i] = i;
        for (int l = 1; l <= n; ++l) std::swap(at(a, ndim, i, l), at(a, ndim, j, l));
      }
      if (la[j] == i) {
        la[j] = la[i];
        la[i] = i;
        for (int l = 1; l <= n; ++l) std::swap(at(a, ndim, l, i), at(a, ndim, l, j));
      }
    }
  }
  return kd;
}

void COLSCL(double* a, const double* w, int n, int ndim) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) at(a, ndim, i, j) = at(a, ndim, i, j) / w[j - 1];
  }
}

bool invert_matrix(double* a, int n, int ndim) {
  if (n > kMatinvMax || ndim < n)
    throw std::invalid_argument("MATINV: order above 40 or above its leading dimension");
  std::array<double, kMatinvMax> w{};
  if (!ROWSCL(a, w.data(), n, ndim)) return false;
  int kd = n;
  kd = GAUJOR(a, kd, ndim);
  if (kd == 0) return false;
  COLSCL(a, w.data(), n, ndim);
  return true;
}

void matinv_failed(core::Runtime& rt) {
  const int kd = 0;
  core::data_stop(rt, core::StopTo::Listing, R"(" MATRIXINVERSION FAILS, KD=",I5)", {kd});
}

void MATINV(core::Runtime& rt, double* a, int n, int ndim) {
  if (!invert_matrix(a, n, ndim)) matinv_failed(rt);
}

}  // namespace vorn::adjust
