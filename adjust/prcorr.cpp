/*
 * Lists a covariance matrix by taking the square roots of its diagonal first and then writing one
 * record per row from them. The percentage column is worked out apart from the coefficients, so
 * mode and x leave the coefficients unchanged. correlation_code is also used by the FINRES
 * listings with offsets of their own, so a change to it shows there too.
 */
#include "adjust/prcorr.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace vorn::adjust {

const PrcorrVariant kPrcorrKledon{
    R"(" ",/," CORRELATION MATRIX:",/,/,"  I  STANDARD  ","   CORRELATION COEFFICIENTS TIMES 100",/," ","    DEVIATION",/,/)",
    R"(" ",I2,F7.2," %   ",16I4,/,4(15X,16I4,/))",
    0.04,
    false,
    false,
    true,
};

const PrcorrVariant kPrcorrVexol{
    R"(" ",/," ","CORRELATION MATRIX",/,/," ","I   STANDARD  ","   CORRELATION COEFFICIENTS TIMES 100",/," ","    DEVIATION",/,/)",
    R"(" ",I2,F7.2," %",20I4,/,4(12X,20I4,/))",
    0.4,
    true,
    true,
    false,
};

int correlation_code(double cov, double sdi, double sdj, double offset) {
  if (sdi == 0.0 || sdj == 0.0) return 0;
  const double v = 100.0 * cov / (sdj * sdi) + offset;
  // A coefficient far outside -100..100 (a matrix that is no covariance)
  // still lists: bounded so that it prints as asterisks of its field.
  if (!(v < 99999.0)) return 99999;
  // NaN has already left through the negated test above, so the cast below only sees values that
  // fit an int.
  if (!(v > -99999.0)) return -99999;
  // For example, 49.7 before the offset lists as 50 with offset 0.4 but as 49 with 0.04.
  return static_cast<int>(std::trunc(v));
}

void PRCORR(core::Runtime& rt, int n, const double* cov, const double* x, int ndim, int mode,
            const PrcorrVariant& variant, int listing_unit) {
  if (n > kPrcorrMax || (n > 0 && ndim < n)) {
    throw std::invalid_argument("PRCORR: order above 100 or above its leading dimension");
  }
  auto c = [&](int i, int j) {
    return cov[static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(ndim)];
  };
  // With n of 0 or less this stays empty and only the heading is written.
  std::vector<double> sd(static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 1; i <= n; ++i) {
    // The absolute value keeps a negative diagonal element from turning the whole row into NaN.
    double s = std::sqrt(std::fabs(c(i, i)));
    if (variant.sd_single) s = static_cast<float>(s);
    sd[i - 1] = s;
  }

  rt.write(listing_unit, variant.heading);
  for (int i = 1; i <= n; ++i) {
    const double sdi = sd[i - 1];
    float p = static_cast<float>(100.0 * sdi);
    if (mode == 1) {
      const double xi = x[i - 1];
      if (xi == 0.0 && variant.zero_x_zero) {
        p = 0.0f;
      } else {
        p = variant.round_then_divide ? static_cast<float>(static_cast<double>(p) / xi)
                                      : static_cast<float>(100.0 * sdi / xi);
      }
    }
    // A percentage without a value (0/0, x/0) lists as asterisks.
    if (!std::isfinite(p)) p = std::numeric_limits<float>::max();
    core::Values row{i, p};
    // Only elements with j <= i are read here, so the upper triangle of cov has no effect.
    for (int j = 1; j <= i; ++j) {
      row.add(correlation_code(c(i, j), sdi, sd[j - 1], variant.offset));
    }
    rt.write(listing_unit, variant.row, row);
  }
}

}  // namespace vorn::adjust
