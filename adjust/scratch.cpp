/*
 * Each writer packs its values into one record and the matching reader takes them back in the same
 * order, so the two must change together. Nothing here positions a unit: a caller reads in the
 * order of the writes, a header first and then its rows.
 */
#include "adjust/scratch.h"

#include <string>

#include "adjust/kledon_data.h"
#include "core/record.h"

namespace vorn::adjust {

void write_block_header(core::Runtime& rt, const XsBlockHeader& h) {
  core::Record r;
  r.i32(h.NRO).i32(h.K0).i32(h.ILG);
  rt.write_record(kUnitXsblocks, r);
}

XsBlockHeader read_block_header(core::Runtime& rt) {
  core::RecordReader rd = rt.read_items(kUnitXsblocks);
  XsBlockHeader h;
  h.NRO = rd.i32();
  h.K0 = rd.i32();
  h.ILG = rd.i32();
  return h;
}

XsBlockHeader read_block_header(core::Runtime& rt, int reaction, int kg) {
  const XsBlockHeader h = read_block_header(rt);
  // A block without rows has ILG below K0 and skips the range test: K0 = 6 with ILG = 5 passes for
  // kg = 5.
  if (h.ILG >= h.K0 && (h.K0 < 1 || h.ILG > kg))
    rt.fail(kUnitXsblocks, "cross-section covariance block of reaction " +
                               std::to_string(reaction) + " has groups " + std::to_string(h.K0) +
                               " to " + std::to_string(h.ILG) + " outside 1 to " +
                               std::to_string(kg));
  return h;
}

void write_rows_head(core::Runtime& rt, int32_t kg) {
  core::Record r;
  r.i32(kg).i32(1).i32(kg);
  rt.write_record(kUnitFlurows, r);
}

int32_t read_rows_head(core::Runtime& rt) {
  core::RecordReader rd = rt.read_items(kUnitFlurows);
  // The two values after the group count are not taken.
  return rd.i32();
}

void write_row(core::Runtime& rt, int unit, std::span<const double> row) {
  core::Record r;
  r.f64s(row);
  rt.write_record(unit, r);
}

void read_row(core::Runtime& rt, int unit, std::span<double> row) {
  core::RecordReader rd = rt.read_items(unit);
  rd.f64s(row);
}

}  // namespace vorn::adjust
