/*
 * Writes and reads the covariance block of one reaction at a time. A reader calls
 * read_xsccov_header, then xsccov_header_fault, and read_xsccov_rows last, because the group
 * limits on the first line alone set the size of the matrix. Read failures come back as a
 * ReadResult and faulty limits as a text, so the caller decides what to do.
 */
#include "covariance/xsccov.h"

#include <array>
#include <span>

#include "core/text.h"

namespace vorn::covariance {

void write_xsccov_block(core::Runtime& rt, int unit, const XsccovBlock& b) {
  core::Values head;
  core::add_words(head, b.name, 2).add(b.mat).add(b.mt).add(b.nguser).add(b.ifg).add(b.ilg);
  rt.write(unit, kXsccovHeaderLayout, head);
  const int n = b.rows();
  for (int j = 0; j < n; ++j) {
    core::Values row;
    // With IFG = 3 and ILG = 5, n is 3, and j = 1 (group 4) starts at values[3].
    row.add(std::span<const float>(b.values.data() + static_cast<size_t>(j) * n,
                                   static_cast<size_t>(n)));
    rt.write(unit, kXsccovRowWriteLayout, row);
  }
}

std::string xsccov_row_layout(int scale) { return scale == 1 ? "1P,8E10.3" : "8E10.3"; }

core::ReadResult read_xsccov_header(core::Runtime& rt, int unit, XsccovBlock& b) {
  std::array<std::string, 2> w{std::string(core::kWordLength, ' '),
                               std::string(core::kWordLength, ' ')};
  b.values.clear();
  core::ReadResult res =
      rt.try_read(unit, kXsccovHeaderLayout,
                  {core::Text{&w[0], core::kWordLength}, core::Text{&w[1], core::kWordLength},
                   &b.mat, &b.mt, &b.nguser, &b.ifg, &b.ilg});
  b.name = core::join_words(w);
  return res;
}

std::string xsccov_header_fault(const XsccovBlock& b, int ng) {
  if (b.nguser != ng) {
    return "NUMBER OF GROUPS " + std::to_string(b.nguser) + " NOT EQUAL TO " + std::to_string(ng);
  }
  const bool rows_in_range = b.ifg >= 1 && b.ilg <= ng && b.ifg <= b.ilg;
  // For ng = 3, IFG = 4 with ILG = 3 passes here, while IFG = 5 is refused.
  const bool no_rows = b.ilg < b.ifg && b.ifg >= 1 && b.ifg <= ng + 1 && b.ilg >= 0 && b.ilg <= ng;
  if (!rows_in_range && !no_rows) {
    return "FIRST AND LAST GROUP " + std::to_string(b.ifg) + ", " + std::to_string(b.ilg) +
           " NOT IN 1.." + std::to_string(ng);
  }
  return {};
}

core::ReadResult read_xsccov_rows(core::Runtime& rt, int unit, XsccovBlock& b, int scale) {
  const int n = b.rows();
  // The limits must be checked before this, as they set the allocation; after a failed read the
  // later rows stay zero.
  b.values.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0f);
  const std::string layout = xsccov_row_layout(scale);
  for (int j = 0; j < n; ++j) {
    core::InRefs refs;
    refs.add(
        std::span<float>(b.values.data() + static_cast<size_t>(j) * n, static_cast<size_t>(n)));
    core::ReadResult res = rt.try_read(unit, layout, refs);
    if (!res.ok()) return res;
  }
  return {};
}

}  // namespace vorn::covariance
