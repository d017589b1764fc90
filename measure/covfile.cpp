// The covariance files of activities and of the fluence.
#include "measure/covfile.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "measure/actfil.h"
#include "measure/readfault.h"

namespace vorn::measure {

namespace {

// Raises the type that callers can catch apart from other input errors. A count out of range comes
// from check_count as a plain IoError and passes such a catch by.
[[noreturn]] void cov_fault(const core::Runtime& rt, int unit, const core::ReadResult& r,
                            const std::string& what) {
  throw CovReadError(rt.describe(unit) + ": " + detail::fault_text(rt, unit, r, what));
}

}  // namespace

// A negative n becomes order 0 with no integers, so n_ and the size of v_ agree. Three rows give 6
// zeros.
Triangle::Triangle(int n) : n_(n < 0 ? 0 : n), v_(size_for(n), 0) {}

// Swapping to the larger index first makes (2,3) and (3,2) the same element: 3*2/2 + 2 = 5. The
// indices are not checked here; at() does that before it calls.
size_t Triangle::position(int r, int c) {
  const size_t m = static_cast<size_t>(std::max(r, c));
  const size_t k = static_cast<size_t>(std::min(r, c));
  return m * (m - 1) / 2 + k;
}

int32_t Triangle::at(int r, int c) const {
  // The indices are tested, not the position, because a bad pair can still land inside the store:
  // (3,0) gives position 3, which belongs to (2,2).
  if (r < 1 || c < 1 || r > n_ || c > n_) throw std::out_of_range("Triangle::at");
  return v_[position(r, c) - 1];
}

// Setting (r,c) sets (c,r) as well, since both share one integer.
int32_t& Triangle::at(int r, int c) {
  if (r < 1 || c < 1 || r > n_ || c > n_) throw std::out_of_range("Triangle::at");
  return v_[position(r, c) - 1];
}

void write_sds(core::Runtime& rt, int unit, std::span<const float> values) {
  core::Values list;
  list.add(values);
  rt.write(unit, kSdLayout, list);
}

// The layout is reused every 16 integers regardless of rows. Six rows hold 21 integers, so the
// first line ends with the first integer of row 6 and the other five follow on the second.
void write_triangle(core::Runtime& rt, int unit, const Triangle& t) {
  core::Values list;
  list.add(t.values());
  rt.write(unit, kTriangleLayout, list);
}

std::string read_cov_headline(core::Runtime& rt, int unit) {
  std::string h(core::kHeadlineLength, ' ');
  const core::ReadResult r = rt.try_read(unit, "A80", {core::Text{&h, core::kHeadlineLength}});
  if (!r.ok()) cov_fault(rt, unit, r, "THE HEADLINE");
  return core::fixed(h, core::kHeadlineLength);
}

int32_t read_cov_count(core::Runtime& rt, int unit, const std::string& what, int min, int max) {
  int32_t n = 0;
  const core::ReadResult r = rt.try_read_free(unit, {&n});
  if (!r.ok()) cov_fault(rt, unit, r, what);
  core::check_count(unit, rt.file_name(unit), what, n, min, max);
  return n;
}

// The vector has its full size before the list is made, since the read stores straight into its
// elements. The layout must suit the way the file was written.
std::vector<float> read_cov_reals(core::Runtime& rt, int unit, int n, std::string_view layout) {
  std::vector<float> v(static_cast<size_t>(std::max(n, 0)), 0.0F);
  core::InRefs refs;
  refs.add(std::span<float>(v));
  const core::ReadResult r = rt.try_read(unit, layout, refs);
  if (!r.ok()) cov_fault(rt, unit, r, std::to_string(n) + " VALUES (" + std::string(layout) + ")");
  return v;
}

namespace {

// guarded chooses only the type of the error, CovReadError or a plain IoError; the read and the
// wording of what was expected are the same.
Triangle read_triangle_as(core::Runtime& rt, int unit, int n, bool guarded) {
  Triangle t(n);
  core::InRefs refs;
  refs.add(std::span<int32_t>(t.values()));
  const core::ReadResult r = rt.try_read(unit, kTriangleLayout, refs);
  if (!r.ok()) {
    const std::string what = std::to_string(Triangle::size_for(n)) + " CORRELATION INTEGERS (16I5)";
    if (guarded) cov_fault(rt, unit, r, what);
    detail::fault(rt, unit, r, what);
  }
  return t;
}

}  // namespace

Triangle read_cov_triangle(core::Runtime& rt, int unit, int n) {
  return read_triangle_as(rt, unit, n, true);
}

// The count is taken from sd alone, so corr must have as many rows as sd has values for the file
// to be read back.
void write_actcov(core::Runtime& rt, int unit, const ActCov& cov) {
  rt.write(unit, kHeadlineLayout, core::words(cov.headline, core::kHeadlineWords));
  rt.write(unit, kCountLayout, {static_cast<int>(cov.sd.size())});
  write_sds(rt, unit, cov.sd);
  write_triangle(rt, unit, cov.corr);
}

ActCov read_actcov(core::Runtime& rt, int unit, int expected, const ActCovReadSpec& spec) {
  ActCov c;
  c.headline = read_cov_headline(rt, unit);
  c.n = read_cov_count(rt, unit, "NUMBER OF ACTIVITIES OF THE COVARIANCE FILE", 0, spec.max_count);
  c.sd = read_cov_reals(rt, unit, c.n, spec.sd_layout);
  // Padding lets the caller index all its activities when the file has fewer. If the file has
  // more, say 7 against 5 expected, all 7 deviations are kept and the first 15 integers are read,
  // which are rows 1-5 because the triangle is stored row by row.
  if (static_cast<int>(c.sd.size()) < expected) c.sd.resize(static_cast<size_t>(expected), 0.0F);
  c.corr = read_cov_triangle(rt, unit, expected);
  return c;
}

// bounds must hold one value more than sd, because read_flucov derives both lengths from the one
// count written here.
void write_flucov(core::Runtime& rt, int unit, const FluCov& cov) {
  rt.write(unit, kHeadlineLayout, core::words(cov.headline, core::kHeadlineWords));
  rt.write(unit, kCountLayout, {static_cast<int>(cov.sd.size())});
  write_sds(rt, unit, cov.bounds);
  write_sds(rt, unit, cov.sd);
  write_triangle(rt, unit, cov.corr);
  for (const std::string& line : cov.comments)
    rt.write(unit, kHeadlineLayout, core::words(line, core::kHeadlineWords));
}

FluCov read_flucov(core::Runtime& rt, int unit, const FluCovReadSpec& spec) {
  FluCov c;
  c.headline = read_cov_headline(rt, unit);
  c.n = read_cov_count(rt, unit, "NUMBER OF GROUPS OF THE FLUENCE COVARIANCE FILE", 0,
                       spec.max_groups);
  c.bounds = read_cov_reals(rt, unit, c.n + 1, spec.real_layout);
  c.sd = read_cov_reals(rt, unit, c.n, spec.real_layout);
  c.corr = read_triangle_as(rt, unit, c.n, spec.guard_triangle);
  return c;
}

int first_non_ascending(std::span<const float> bounds) {
  // The negated comparison also stops at a NaN, which a plain <= would let through. For 1, 2, 2, 3
  // it returns 2, the group between the second and third boundary; fewer than two boundaries give
  // 0.
  for (size_t i = 1; i < bounds.size(); ++i)
    if (!(bounds[i] > bounds[i - 1])) return static_cast<int>(i);
  return 0;
}

}  // namespace vorn::measure
