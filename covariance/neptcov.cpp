// Readers of NEPT.COV (see neptcov.h for the layout).
#include "covariance/neptcov.h"

#include <span>

#include "measure/readfault.h"

namespace vorn::covariance {

namespace {

// Each reader prepares its destination, passes references to it to read_or_fail, and hands back
// what the formatted read stored there. A failed read goes to the shared fault routine with a text
// saying what was expected. The unit's position carries over between calls, so the readers must be
// called in the order of the file's lines.
constexpr std::string_view kTitleLayout = "A80";
constexpr std::string_view kCountLayout = "I5";
constexpr std::string_view kReactionHeadLayout = "2A4,2X,I10";
constexpr std::string_view kValuesLayout = "10F8.3";

void read_or_fail(core::Runtime& rt, int unit, std::string_view layout, const core::InRefs& refs,
                  const std::string& what) {
  const core::ReadResult r = rt.try_read(unit, layout, refs);
  if (!r.ok()) measure::detail::fault(rt, unit, r, what);
}

}  // namespace

std::string read_nept_title(core::Runtime& rt, int unit) {
  std::string title;
  read_or_fail(rt, unit, kTitleLayout, {core::Text{&title, 80}}, "THE TITLE");
  return title;
}

int32_t read_nept_count(core::Runtime& rt, int unit, const std::string& what) {
  int32_t n = 0;
  read_or_fail(rt, unit, kCountLayout, {&n}, what);
  return n;
}

void read_nept_reaction_head(core::Runtime& rt, int unit, std::string& name, int32_t& n) {
  std::string w1, w2;
  n = 0;
  read_or_fail(rt, unit, kReactionHeadLayout, {core::Text{&w1, 4}, core::Text{&w2, 4}, &n},
               "A REACTION NAME AND ITS NUMBER OF GROUPS");
  name = w1 + w2;
}

std::vector<float> read_nept_values(core::Runtime& rt, int unit, int n, const std::string& what) {
  // Sizing comes first because the read fills existing elements; n must not be negative, since the
  // cast would turn it into a huge length.
  std::vector<float> v(static_cast<size_t>(n), 0.0f);
  core::InRefs refs;
  // One reference covers the whole vector, so a single READ runs over several lines: n = 25 takes
  // 10, 10 and 5 values.
  refs.add(std::span<float>(v));
  read_or_fail(rt, unit, kValuesLayout, refs, what);
  return v;
}

}  // namespace vorn::covariance
