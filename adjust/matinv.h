// Inversion of a square matrix of 64-bit reals in place, shared by KLEDON
// and VEXOL.
//
// The rows are first scaled by their largest element (by signed value),
// the scaled matrix is inverted by Gauss-Jordan exchange steps with full
// pivoting, and the scaling is undone on the columns of the inverse.  A
// pivot search that finds no element above 1.0E-8 is a failure.
//
// Matrices are stored column by column with leading dimension ndim
// (ndim >= n): element (i, j), 1-based, is a[(i-1) + (j-1)*ndim].
#pragma once

#include "core/units.h"

namespace vorn::adjust {

inline constexpr int kMatinvMax = 40;  // largest order
inline constexpr double kMatinvPivotMin = 1.0E-8;

// Scales row I by W(I), its largest element by signed value.  Returns
// false (and leaves the matrix as it is from that row on) when a row's
// largest element is 0, so that the row cannot be scaled.
bool ROWSCL(double* a, double* w, int n, int ndim);

// Inverts the n x n matrix (n = kd on entry) in place; returns kd
// unchanged on success and 0 when no pivot above 1.0E-8 remains (the
// matrix is then left partly transformed).
int GAUJOR(double* a, int kd, int ndim);

// Divides column J by W(J).
void COLSCL(double* a, const double* w, int n, int ndim);

// ROWSCL, GAUJOR, COLSCL.  Returns false when the matrix cannot be inverted
// (a row that cannot be scaled, or a failed pivot search, or n < 1).
bool invert_matrix(double* a, int n, int ndim);

// The inversion as the programs call it: on failure writes
// " MATRIXINVERSION FAILS, KD=" with KD (I5, 0 at that point) to the
// listing unit and stops the run (exit 1).
void MATINV(core::Runtime& rt, double* a, int n, int ndim);

// The stop of MATINV after a failed inversion, for a caller that inverted
// with invert_matrix: the message on the listing, exit 1.
[[noreturn]] void matinv_failed(core::Runtime& rt);

}  // namespace vorn::adjust
