// Listing of a covariance matrix: standard deviations in per cent and the
// lower triangle of the correlation coefficients times 100 as integers.
//
// KLEDON lists 16 coefficients to a line, VEXOL 20; they differ also in the
// rounding offset added before truncation, the headings and the precision of
// the standard deviations.  Both go through PRCORR with their variant.
#pragma once

#include "core/text.h"
#include "core/units.h"

namespace vorn::adjust {

struct PrcorrVariant {
  const char* heading;     // layout of the heading (one WRITE)
  const char* row;         // layout of one row: I, P, then the coefficients
  double offset;           // added to 100*corr before truncation toward zero
  bool sd_single;          // standard deviations rounded to 32-bit reals
  bool zero_x_zero;        // mode 1 with X(I) = 0 prints 0 (else asterisks)
  bool round_then_divide;  // 100*SD rounded to 32 bits before the division by X(I)
};

// KLEDON: 16 to a line, continuation lines after 15 blanks, offset 0.04.
extern const PrcorrVariant kPrcorrKledon;
// VEXOL: 20 to a line, continuation lines after 12 blanks, offset 0.4,
// 32-bit standard deviations, its own heading.
extern const PrcorrVariant kPrcorrVexol;

inline constexpr int kPrcorrMax = 100;  // largest order

// Correlation coefficient times 100 as listed: 0 when a standard deviation
// is 0, else the integer part (toward zero) of 100*cov/(sdj*sdi) + offset.
int correlation_code(double cov, double sdi, double sdj, double offset);

// Lists the n x n matrix cov (column by column, leading dimension ndim) on
// the listing unit.  mode = 1: cov is absolute and the listed standard
// deviation is relative to x(i); any other mode: cov is relative already
// and x is not used (may be null).
void PRCORR(core::Runtime& rt, int n, const double* cov, const double* x, int ndim, int mode,
            const PrcorrVariant& variant = kPrcorrKledon, int listing_unit = core::kListingUnit);

}  // namespace vorn::adjust
