// Records of KLEDON's two scratch units (layouts in kledon_data.h):
// unit 35, the absolute cross-section covariance blocks, and unit 36, the
// rows of the relative covariance of the prior fluence.
#pragma once

#include <cstdint>
#include <span>

#include "core/units.h"

namespace vorn::adjust {

// Header of one block of unit 35: NRO rows of NRO values for the groups
// K0..ILG follow (NRO = ILG - K0 + 1, 0 for a block without rows).
struct XsBlockHeader {
  int32_t NRO = 0;
  int32_t K0 = 0;
  int32_t ILG = 0;
};

void write_block_header(core::Runtime& rt, const XsBlockHeader& h);
// The next header of unit 35; IoError at the end of the unit or when the
// record is short.
XsBlockHeader read_block_header(core::Runtime& rt);
// The same for the block of activity reaction `reaction`, whose rows must
// lie in groups 1..kg when it has any: IoError naming the reaction else.
XsBlockHeader read_block_header(core::Runtime& rt, int reaction, int kg);

// Record 1 of unit 36: KG, 1, KG.
void write_rows_head(core::Runtime& rt, int32_t kg);
// Reads record 1 of unit 36 back and returns its group count.
int32_t read_rows_head(core::Runtime& rt);

// One row record of 64-bit reals on unit 35 or 36.
void write_row(core::Runtime& rt, int unit, std::span<const double> row);
// Reads the next row record into row (exactly row.size() values taken from
// the record's start); IoError at the end or when the record is shorter.
void read_row(core::Runtime& rt, int unit, std::span<double> row);

}  // namespace vorn::adjust
