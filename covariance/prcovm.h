// The correlation print of the coarse-group covariance program: a
// reaction's coarse covariance matrix listed as relative standard
// deviations in per cent and the lower triangle of the correlation matrix
// in per cent, with each group's lower energy boundary and cross section.
//
// The table, after two empty lines:
//   " ",2A4," CORRELATION MATRIX (",I3," * ",I3,")",10X,"LOWER TRIANGLE"
//   (an empty line)
//   " GROUP",1X,"REL.S",1X,2A4,4X,2A4      energy heading, quantity
//   "  NO","    % ",2X,2A4,4X,2A4          energy unit (8 characters), unit
//   per group I = IFG..ILG:
//   I3,F8.2,1P,E11.3,1P,E11.3,2X,29(I3),/,35X,29I3
//       I, 100*SD(I), EC(I), XS(I), then the correlations C(IFG..I)
// and an empty line.  SD(I) is the square root of |COV(I,I)|, C(J) the
// nearest integer of 100*COV(I,J)/(SD(I)*SD(J)), 0 when either SD is 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/units.h"
#include "covariance/jurn7m_frame.h"

namespace vorn::covariance {

// The nearest 32-bit integer of a 32-bit real, halfway going away from
// zero: the integer part of x + 0.5 for x > 0, of x - 0.5 for x < 0.
// Values beyond the range of a 32-bit integer give its largest or least.
int32_t IRND(float x);

// Lists the matrix of groups IFG..ILG on the unit.  The texts are 8, 8, 8
// and 10 characters: the quantity, its unit, the energy heading and the
// energy unit.  ec: the coarse boundaries (eV), xs: the cross sections, both
// indexed from group 1.
void PRCOVM(core::Runtime& rt, int unit, int ifg, int ilg, std::string_view quantity,
            std::string_view quantity_unit, std::string_view energy_heading,
            std::string_view energy_unit, const CoarseCovariance& cov, const std::vector<float>& ec,
            const std::vector<float>& xs);

}  // namespace vorn::covariance
