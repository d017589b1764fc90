/*
 * Writes a column-stored covariance matrix as one header record and one record per row, and reads
 * such a file back into row-by-row storage.
 */
#include "adjust/flucvb.h"

#include <span>

#include "core/errors.h"
#include "core/record.h"

namespace vorn::adjust {

void write_flucvb(core::Runtime& rt, int unit, int n, const double* cov, int ld) {
  core::Record head;
  head.i32(n).i32(1).i32(n);
  rt.write_record(unit, head);
  for (int k = 1; k <= n; ++k) {
    core::Record row;
    // Stepping l moves by ld, since a row lies across the stored columns.
    for (int l = 1; l <= n; ++l) row.f64(cov[(k - 1) + static_cast<size_t>(l - 1) * ld]);
    rt.write_record(unit, row);
  }
}

FluenceCovariance read_flucvb(core::Runtime& rt, int unit, int max_groups) {
  FluenceCovariance c;
  {
    auto head = rt.read_items(unit);
    c.n = head.i32();
    c.first = head.i32();
    c.last = head.i32();
  }
  // The count is checked before it sizes the storage, so a damaged header cannot ask for a
  // negative or huge matrix.
  core::check_count(unit, rt.file_name(unit), "groups of the fluence covariance", c.n, 1,
                    max_groups);
  c.rows.assign(static_cast<size_t>(c.n) * c.n, 0.0);
  for (int k = 1; k <= c.n; ++k) {
    auto row = rt.read_items(unit);
    row.f64s(std::span<double>(c.rows.data() + static_cast<size_t>(k - 1) * c.n,
                               static_cast<size_t>(c.n)));
  }
  return c;
}

}  // namespace vorn::adjust
