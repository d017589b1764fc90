// The correlation print: see prcovm.h.
#include "covariance/prcovm.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/text.h"

namespace vorn::covariance {

int32_t IRND(float x) {
  double v = 0.0;
  if (x > 0.0f)
    v = std::trunc(static_cast<double>(x) + 0.5);
  else if (x < 0.0f)
    v = std::trunc(static_cast<double>(x) - 0.5);
  // The limits are applied before the cast, because converting an out-of-range double to an
  // integer is undefined.
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (!(v >= lo)) return std::numeric_limits<int32_t>::min();  // NaN too
  if (v > hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

void PRCOVM(core::Runtime& rt, int unit, int ifg, int ilg, std::string_view quantity,
            std::string_view quantity_unit, std::string_view energy_heading,
            std::string_view energy_unit, const CoarseCovariance& cov, const std::vector<float>& ec,
            const std::vector<float>& xs) {
  using core::fixed;
  const int n = ilg - ifg + 1;
  rt.write_line(unit, "");
  rt.write_line(unit, "");
  rt.write(unit, R"~(" ",A8," CORRELATION MATRIX (",I3," * ",I3,")",10X,"LOWER TRIANGLE")~",
           {fixed(quantity, 8), n, n});
  rt.write_line(unit, "");
  rt.write(unit, R"(" GROUP",1X,"REL.S",1X,A8,4X,A8)",
           {fixed(energy_heading, 8), fixed(quantity, 8)});
  rt.write(unit, R"("  NO","    % ",2X,A8,4X,A8)",
           {fixed(energy_unit, 8), fixed(quantity_unit, 8)});

  // Indexed by group number itself, slot 0 unused, whereas ec and xs are read at i - 1.
  std::vector<float> sd(static_cast<size_t>(std::max(ilg, 0)) + 1, 0.0f);
  for (int i = ifg; i <= ilg; ++i)
    sd[static_cast<size_t>(i)] = static_cast<float>(std::sqrt(std::fabs(cov.at(i, i))));
  for (int i = ifg; i <= ilg; ++i) {
    const float si = sd[static_cast<size_t>(i)];
    core::Values line{i, static_cast<float>(100.0 * si), ec[static_cast<size_t>(i - 1)],
                      xs[static_cast<size_t>(i - 1)]};
    for (int j = ifg; j <= i; ++j) {
      const float sj = sd[static_cast<size_t>(j)];
      int32_t c = 0;
      // A zero deviation would divide by zero, so its correlations stay 0. Otherwise, covariance
      // 0.0003 with deviations 0.02 and 0.03 gives 50.
      if (si != 0.0f && sj != 0.0f)
        c = IRND(static_cast<float>(100.0 * static_cast<double>(cov.at(i, j)) /
                                    (static_cast<double>(si) * static_cast<double>(sj))));
      line.add(c);
    }
    // Correlations 30 to 58 go on a second line; 35X equals the leading widths 3+8+11+11+2, which
    // keeps the columns aligned.
    rt.write(unit, "I3,F8.2,1P,E11.3,1P,E11.3,2X,29(I3),/,35X,29I3", line);
  }
  rt.write_line(unit, "");
}

}  // namespace vorn::covariance
