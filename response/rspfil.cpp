// Reader and writer of the response matrix file: see rspfil.h.
#include "response/rspfil.h"

#include <cmath>

#include "core/errors.h"
#include "core/text.h"
#include "library/xslib.h"

namespace vorn::response {

namespace {

// write_response_file spells these widths out again in its A80, A8 and A16 formats, so a change
// has to be made in both places.
constexpr int kHeadlineLength = core::kHeadlineLength;
constexpr int kShortNameLength = core::kNameLength;
constexpr int kLongNameLength = library::kLongNameLen;

using core::fixed;

// Does not return, so the read helpers below can use their value right after the status test. An
// end of file is reported by the last line read, as the expected line does not exist.
[[noreturn]] void fault(core::Runtime& rt, int unit, const core::ReadResult& r,
                        const std::string& what) {
  std::string msg =
      r.status == core::ReadStatus::End
          ? "END OF FILE AFTER LINE " + std::to_string(rt.record_number(unit)) + ", EXPECTED " +
                what
          : "CANNOT READ " + what + " AT LINE " + std::to_string(rt.record_number(unit));
  if (!r.detail.empty()) msg += " (" + r.detail + ")";
  rt.fail(unit, msg);
}

template <class T>
T read_number(core::Runtime& rt, int unit, const std::string& what) {
  T v{};
  const core::ReadResult r = rt.try_read_free(unit, {&v});
  if (!r.ok()) fault(rt, unit, r, what);
  return v;
}

// The name comes back at its full width, which the comparison with kDoseEquivalentName relies on:
// a short name of DOSE-EQ gains a blank and does not match.
std::string read_name(core::Runtime& rt, int unit, int len, const std::string& what) {
  std::string s;
  const core::ReadResult r = rt.try_read(unit, "A" + std::to_string(len), {core::Text{&s, len}});
  if (!r.ok()) fault(rt, unit, r, what);
  return fixed(s, len);
}

}  // namespace

ResponseFile read_response_file(core::Runtime& rt, int unit) {
  const std::string file = rt.file_name(unit);
  ResponseFile f;
  f.headline = read_name(rt, unit, kHeadlineLength, "THE HEADLINE");

  const int32_t np = read_number<int32_t>(rt, unit, "NP, THE NUMBER OF ENERGY POINTS");
  // The check has to come before the resize, where a negative NP would turn into a huge unsigned
  // size.
  core::check_count(unit, file, "NUMBER OF ENERGY POINTS NP (LINE 2)", np, 0, kMaxPoints);
  f.energies.resize(static_cast<size_t>(np));
  for (int32_t j = 0; j < np; ++j)
    f.energies[static_cast<size_t>(j)] =
        read_number<float>(rt, unit, "ENERGY " + std::to_string(j + 1) + " (EV)");

  const int32_t nr = read_number<int32_t>(rt, unit, "NR, THE NUMBER OF RESPONSES");
  core::check_count(unit, file,
                    "NUMBER OF RESPONSES NR (LINE " + std::to_string(rt.record_number(unit)) + ")",
                    nr, 0, kMaxResponses);
  for (int32_t i = 0; i < nr; ++i) {
    const std::string which = "RESPONSE " + std::to_string(i + 1);
    Response r;
    r.short_name = read_name(rt, unit, kShortNameLength, "SHORT NAME OF " + which);
    r.long_name = read_name(rt, unit, kLongNameLength, "LONG NAME OF " + which);
    const bool dose = r.short_name == kDoseEquivalentName;
    r.values.resize(static_cast<size_t>(np));
    for (int32_t j = 0; j < np; ++j) {
      float v = read_number<float>(rt, unit, "VALUE " + std::to_string(j + 1) + " OF " + which);
      if (dose)
        v = static_cast<float>(static_cast<double>(v) * static_cast<double>(kDoseEquivalentFactor));
      r.values[static_cast<size_t>(j)] = v;
    }
    f.responses.push_back(std::move(r));
  }
  return f;
}

void write_response_file(core::Runtime& rt, int unit, const ResponseFile& f) {
  rt.write(unit, "A80", {fixed(f.headline, kHeadlineLength)});
  rt.write_free(unit, {static_cast<int>(f.energies.size())});
  // One write per value gives each its own line, as read_number takes one line per number.
  for (float e : f.energies) rt.write_free(unit, {e});
  rt.write_free(unit, {static_cast<int>(f.responses.size())});
  for (const Response& r : f.responses) {
    rt.write(unit, "A8", {fixed(r.short_name, kShortNameLength)});
    rt.write(unit, "A16", {fixed(r.long_name, kLongNameLength)});
    for (float v : r.values) rt.write_free(unit, {v});
  }
}

int first_bad_energy(std::span<const float> energies) {
  for (size_t j = 0; j < energies.size(); ++j) {
    // The negated comparisons also catch a NaN, which would pass a plain test for <= 0. Energies
    // 1, 10, 5 give 3; an empty table gives 0.
    if (!(energies[j] > 0.0f)) return static_cast<int>(j) + 1;
    if (j > 0 && !(energies[j] > energies[j - 1])) return static_cast<int>(j) + 1;
  }
  return 0;
}

// With strictly ascending points, group J holds point J and no other. Below two points there is no
// ratio to extend, and NP+1 zeros come back.
std::vector<float> point_boundaries(std::span<const float> e) {
  const size_t np = e.size();
  std::vector<float> b(np + 1, 0.0f);
  if (np < 2) return b;
  auto mid = [&](size_t i, size_t j) {
    return std::sqrt(static_cast<double>(e[i]) * static_cast<double>(e[j]));
  };
  // Puts the first point at the geometric middle of its group: points 1.0E-6 and 1.0E-5 have their
  // midpoint at 3.162E-6, so B(1) = 1.0E-12 / 3.162E-6 = 3.162E-7.
  b[0] = static_cast<float>(static_cast<double>(e[0]) * e[0] / mid(0, 1));
  for (size_t i = 1; i < np; ++i) b[i] = static_cast<float>(mid(i - 1, i));
  b[np] = static_cast<float>(static_cast<double>(e[np - 1]) * e[np - 1] / mid(np - 2, np - 1));
  return b;
}

// The product is formed in 64 bits and rounded once to 32; order and count stay those of the
// input.
std::vector<float> ev_to_mev(std::span<const float> energies) {
  std::vector<float> out(energies.size());
  for (size_t j = 0; j < energies.size(); ++j)
    out[j] = static_cast<float>(static_cast<double>(energies[j]) * static_cast<double>(1.0E-6f));
  return out;
}

}  // namespace vorn::response
