// Writer and reader of the fluence file.
#include "spectra/flufil.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>
#include <vector>

#include "core/errors.h"
#include "core/freeform.h"
#include "core/stop.h"
#include "core/text.h"
#include "core/values.h"

namespace vorn::spectra {

// ---------------------------------------------------------------- writing

void write_fluence_file(core::Runtime& rt, int unit, const FluenceLayout& layout,
                        const FluenceValues& v) {
  // The energies set the number of data lines. The other arrays may be longer, and their surplus
  // is not written. An empty third array is allowed and means a file of two columns.
  const size_t n = v.energies.size();
  if (v.values.size() < n || (!v.third.empty() && v.third.size() < n))
    throw std::invalid_argument("write_fluence_file: fewer values than energies");
  const int32_t groups = static_cast<int32_t>(n);

  rt.write(unit, "20A4", core::words(v.headline, core::kHeadlineWords));

  const core::Values modes{v.mode, v.mev};
  // An empty format string in the layout selects free-form output for that line; the same holds
  // for the counts line below.
  if (layout.modes.empty())
    rt.write_free(unit, modes);
  else
    rt.write(unit, layout.modes, modes);

  // The number of groups goes out twice, as the second and third items, which the reader takes as
  // I2 and N. IUN is added only for layouts that carry it, and the reader accepts the line with or
  // without it.
  core::Values counts{v.i1, groups, groups, v.top};
  if (layout.counts_iun) counts.add(v.iun);
  if (layout.counts.empty())
    rt.write_free(unit, counts);
  else
    rt.write(unit, layout.counts, counts);

  for (size_t i = 0; i < n; ++i) {
    if (v.third.empty())
      rt.write(unit, layout.data, {v.energies[i], v.values[i]});
    else
      rt.write(unit, layout.data, {v.energies[i], v.values[i], v.third[i]});
  }
}

// Turns fluence per MeV on boundaries in MeV into the form that mode asks for, then writes the
// file. Modes 0 and 1 give values per unit energy, 2 the group fluence and 3 values per unit
// lethargy. Mode 0 puts a mean energy on each line, the others the lower boundary of the group.
void WRFLUF(core::Runtime& rt, int unit, std::span<const float> el, std::span<const float> flux,
            std::span<const float> unc, int32_t size, int32_t n, std::string_view headline,
            int32_t mode, int32_t mev, int32_t iun) {
  // size only selects the top energy, el[size - 1], while n sets the number of groups. The top
  // energy closes the last group when size is n + 1.
  if (size < 1 || static_cast<size_t>(size) > el.size())
    throw std::invalid_argument("WRFLUF: size outside the boundary array");
  // n groups need n + 1 boundaries. The uncertainties are looked at only when iun is 1, so
  // otherwise unc may be empty.
  if (n < 0 || static_cast<size_t>(n) + 1 > el.size() || static_cast<size_t>(n) > flux.size() ||
      (iun == 1 && static_cast<size_t>(n) > unc.size()))
    throw std::invalid_argument("WRFLUF: arrays shorter than the number of groups");

  // Energy scale: energies in eV (MEV 0), keV (MEV 2), else MeV.
  float s = 1.0f;
  if (mev == 0) s = 1.0E6f;
  if (mev == 2) s = 1000.0f;

  const size_t count = static_cast<size_t>(n);
  // third stays empty unless iun is 1, and that is what makes write_fluence_file write two
  // columns.
  std::vector<float> energy(count), value(count), third(iun == 1 ? count : 0);
  for (size_t i = 0; i < count; ++i) {
    const float lo = el[i], hi = el[i + 1];
    // The difference is taken in 64 bits, so the width of a narrow group is not rounded to 32 bits
    // before it is used.
    const double w = static_cast<double>(hi) - lo;  // group width, MeV
    // Per MeV -> group fluence.
    float f = static_cast<float>(flux[i] * w);
    float u = iun == 1 ? static_cast<float>(unc[i] * w) : 0.0f;

    // Mode 0 takes the geometric mean of the boundaries: 1 and 4 MeV give 2 MeV, written as 2.0E6
    // in eV. The product is formed in a wider type because two small 32-bit energies such as
    // 1.0E-25 would multiply to zero.
    if (mode == 0)
      energy[i] = static_cast<float>(std::sqrt(static_cast<long double>(lo) * hi) * s);
    else
      energy[i] = lo * s;

    // Example in keV: 5 per MeV from 2 to 4 MeV is a group fluence of 10, and 10 / 2000 keV gives
    // 0.005 per keV. The group value was already rounded to 32 bits, so a shortcut of flux / s
    // could change the last digit written.
    if (mode < 2) {
      // Group fluence -> per unit energy of the file (MeV, eV or keV).
      const float d = static_cast<float>(w * s);
      f = static_cast<float>(static_cast<double>(f) / d);
      u = static_cast<float>(static_cast<double>(u) / d);
    } else if (mode == 3) {
      // Group fluence -> per unit lethargy.
      const double lethargy = std::log(static_cast<double>(hi) / lo);
      f = static_cast<float>(f / lethargy);
      u = static_cast<float>(u / lethargy);
    }
    value[i] = f;
    if (iun == 1) third[i] = u;
  }

  // Echo to the listing (the console when no listing is open).
  const int lst = rt.is_open(core::kListingUnit) ? core::kListingUnit : core::kStar;
  rt.write_line(lst, " ");
  rt.write_line(lst, " OUTPUT HEADLINE FLUENCE FILE:");
  rt.write(lst, R"(" ",20A4)", core::words(headline, core::kHeadlineWords));
  rt.write(lst, R"(" MODE=",I4," MEV=",I4)", {mode, mev});
  rt.write_line(lst, "");

  write_fluence_file(rt, unit, kWrflufLayout,
                     {.headline = headline,
                      .mode = mode,
                      .mev = mev,
                      .top = el[size - 1] * s,
                      .iun = iun,
                      .energies = energy,
                      .values = value,
                      .third = third});
}

// ---------------------------------------------------------------- reading

namespace {

// The next line of the file; the end of the file is an error naming what
// the line should have held.
std::string next_line(core::Runtime& rt, FluenceFile& f, const std::string& what) {
  // The line counter goes up before the end of the file is tested, so the message names the line
  // that is absent. The count is right only if one FluenceFile is carried through all the reading
  // steps.
  std::optional<std::string> line = rt.read_line(f.unit);
  ++f.line;
  if (!line)
    rt.fail(f.unit, "END OF FILE AT LINE " + std::to_string(f.line) + ", EXPECTED " + what);
  return *line;
}

// The same, each real read twice: as a 32-bit real into narrow[k] (k its
// place in the list; a value a 32-bit real cannot hold is refused, as
// every reader of the package refuses it) and as a 64-bit real into its
// variable.
core::ReadResult read_values(const std::string& line, const core::InRefs& refs,
                             std::vector<float>& narrow) {
  // narrow gets its full size before any address in it is taken, since growing it later would
  // leave the pointers in first dangling. Places that belong to integers stay 0, so an index into
  // narrow is the position in the whole list.
  narrow.assign(refs.refs().size(), 0.0f);
  core::InRefs first;
  for (size_t k = 0; k < refs.refs().size(); ++k) {
    if (std::holds_alternative<double*>(refs.refs()[k]))
      first.add(&narrow[k]);
    else
      first.add(refs.refs()[k]);
  }
  // The first pass sends each 64-bit target to its place in narrow and settles whether the line is
  // accepted. Only then does the second pass fill the caller's doubles, so a refused line leaves
  // them untouched. Reading the text twice also spares the 32-bit value a rounding by way of 64
  // bits.
  const core::ReadResult r = core::read_free_line(line, first);
  if (!r.ok()) return r;
  return core::read_free_line(line, refs);
}

[[noreturn]] void bad_line(core::Runtime& rt, const FluenceFile& f, const std::string& what,
                           const core::ReadResult& r) {
  std::string msg = "LINE " + std::to_string(f.line) + ": EXPECTED " + what;
  if (!r.detail.empty()) msg += " (" + r.detail + ")";
  rt.fail(f.unit, msg);
}

// A stop about the contents of the file: the message on the listing when one
// is open, then exit 1.
[[noreturn]] void data_stop(core::Runtime& rt, const FluenceFile& f, const std::string& what) {
  core::data_stop(
      rt, core::StopTo::Listing,
      " FLUENCE FILE, UNIT " + std::to_string(f.unit) + ", FILE " + f.file + ": " + what);
}

}  // namespace

// Has to come first: it is the only step that stores the file name, which the later messages about
// counts and contents use.
void read_fluence_headline(core::Runtime& rt, int unit, FluenceFile& f) {
  f.unit = unit;
  f.file = rt.file_name(unit);
  f.headline = core::fixed(next_line(rt, f, "THE HEADLINE"), core::kHeadlineLength);
}

// The two numbers are stored without a range check. check_fluence_mode tests MODE when the values
// are put to use, and energy_to_mev takes an MEV other than 0 or 2 as MeV.
void read_fluence_modes(core::Runtime& rt, int unit, FluenceFile& f) {
  f.unit = unit;
  const std::string line = next_line(rt, f, "MODE, MEV");
  const core::ReadResult r = core::read_free_line(line, {&f.mode, &f.mev});
  if (!r.ok()) bad_line(rt, f, "MODE, MEV", r);
}

void read_fluence_counts(core::Runtime& rt, int unit, FluenceFile& f,
                         const FluenceReadOptions& opt) {
  f.unit = unit;
  const char* what = "I1, I2, N, TOP ENERGY[, IUN]";
  const std::string line = next_line(rt, f, what);
  int32_t i1 = 0, i2 = 0, n = 0, iun = 0;
  double top = 0.0;
  std::vector<float> narrow;
  // Five values are tried first. For a line "1 3 3 20.0" that read runs out of values, the second
  // read takes four, and IUN is 0.
  core::ReadResult r = read_values(line, {&i1, &i2, &n, &top, &iun}, narrow);
  f.line3_values = 5;
  // Only running out of values leads to the second try. With another failure, such as an
  // unreadable item, the line is refused at once.
  if (r.status == core::ReadStatus::End) {
    // Writers that put no IUN: four values.
    iun = 0;
    r = read_values(line, {&i1, &i2, &n, &top}, narrow);
    f.line3_values = 4;
  }
  if (!r.ok()) bad_line(rt, f, what, r);
  // The fields are set only after a good read, so a refused line leaves no half-read counts in f.
  f.i1 = i1;
  f.i2 = i2;
  f.n = n;
  f.top = top;
  // Place 3 of the list, counted from 0, is the top energy; places 0 to 2 are the integers.
  f.top32 = narrow[3];
  f.iun = iun;
  // The limits are applied here because read_fluence_data sizes its arrays from this number.
  core::check_count(unit, f.file, "NUMBER OF GROUPS (LINE 3)", n, opt.min_groups, opt.max_groups);
}

// Needs the counts step before it: f.n sets how many lines are read, and the ascending check uses
// f.top32. A count of zero or less reads no line and leaves the arrays empty.
void read_fluence_data(core::Runtime& rt, int unit, FluenceFile& f, const FluenceReadOptions& opt) {
  f.unit = unit;
  const size_t n = f.n > 0 ? static_cast<size_t>(f.n) : 0;
  f.energies.assign(n, 0.0);
  f.values.assign(n, 0.0);
  f.uncertainties.clear();
  f.energies32.assign(n, 0.0f);
  f.values32.assign(n, 0.0f);
  f.uncertainties32.clear();
  std::vector<float> narrow;
  // 0 means the form is not known yet. The first data line settles it as 2 or 3 columns for the
  // whole file.
  f.columns = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* what = f.columns == 2   ? "ENERGY, VALUE"
                       : f.columns == 3 ? "ENERGY, VALUE, UNCERTAINTY"
                                        : "ENERGY, VALUE[, UNCERTAINTY]";
    const std::string line = next_line(rt, f, what);
    double e = 0.0, v = 0.0, u = 0.0;
    int got = 0;
    core::ReadResult r;
    // In a file of three columns a later line with only two values is an error, as the shorter
    // read is then not tried. In a file of two columns later lines are read for two values only.
    if (f.columns != 2) {
      r = read_values(line, {&e, &v, &u}, narrow);
      if (r.ok()) got = 3;
    }
    // Two values: the file's form, or the first data line has only two.
    if (f.columns == 2 || (f.columns == 0 && r.status == core::ReadStatus::End)) {
      r = read_values(line, {&e, &v}, narrow);
      if (r.ok()) got = 2;
    }
    if (got == 0) bad_line(rt, f, what, r);
    if (f.columns == 0) {
      f.columns = got;
      // The uncertainty arrays get their size only once three columns are found, so in a file of
      // two columns they stay empty.
      if (got == 3) {
        f.uncertainties.assign(n, 0.0);
        f.uncertainties32.assign(n, 0.0f);
      }
    }
    f.energies[i] = e;
    f.values[i] = v;
    // narrow holds the result of the last read, whichever form it had, so places 0 and 1 are valid
    // in both. Place 2 exists only after a read of three values.
    f.energies32[i] = narrow[0];
    f.values32[i] = narrow[1];
    if (f.columns == 3) {
      f.uncertainties[i] = u;
      f.uncertainties32[i] = narrow[2];
    }
  }
  if (opt.check_ascending) check_fluence_ascending(rt, f);
}

FluenceFile read_fluence_file(core::Runtime& rt, int unit, const FluenceReadOptions& opt) {
  FluenceFile f;
  // The order is that of the lines in the file, and each step relies on what the earlier ones left
  // in f.
  read_fluence_headline(rt, unit, f);
  read_fluence_modes(rt, unit, f);
  read_fluence_counts(rt, unit, f, opt);
  read_fluence_data(rt, unit, f, opt);
  return f;
}

// The loop runs one step past the last energy to compare it with the top energy. Energies 1, 2, 3
// with a top of 3 stop at group 3 with the note about the top energy. Between two energies the
// message names the upper one.
void check_fluence_ascending(core::Runtime& rt, const FluenceFile& f) {
  const size_t n = f.energies.size();
  for (size_t i = 1; i <= n; ++i) {
    // Compared as the 32-bit values the programs keep.
    const float below = f.energies32[i - 1];
    const float above = i < n ? f.energies32[i] : f.top32;
    // Written as a negation so that a NaN stops the run as well. Energies that differ in the file
    // but round to the same 32-bit value are also refused.
    if (!(above > below))
      data_stop(rt, f,
                "ENERGIES NOT ASCENDING AT GROUP " + std::to_string(i < n ? i + 1 : i) +
                    (i < n ? "" : " (TOP ENERGY)"));
  }
}

// ---------------------------------------------------------------- meaning

double energy_to_mev(int32_t mev) {
  // The factors are the inverse of the scale in WRFLUF: MEV 0 is eV, 2 is keV and any other value
  // MeV.
  if (mev == 0) return 1.0E-6;
  if (mev == 2) return 1.0E-3;
  return 1.0;
}

void check_fluence_mode(core::Runtime& rt, const FluenceFile& f) {
  if (f.mode < 0 || f.mode > 3)
    data_stop(rt, f, "MODE=" + std::to_string(f.mode) + " IS NOT 0, 1, 2 OR 3");
}

// Gives boundaries in MeV with both the group fluence and the fluence per MeV. Mode 0 returns
// nothing because its energies are points, not group boundaries; a mode out of range has stopped
// the run before that.
std::optional<FluenceGroups> fluence_groups(core::Runtime& rt, const FluenceFile& f) {
  check_fluence_mode(rt, f);
  if (f.mode == 0) return std::nullopt;
  const size_t n = f.energies.size();
  const double k = energy_to_mev(f.mev);
  const bool third = f.columns == 3 && f.uncertainties32.size() == n;

  FluenceGroups g;
  g.n = static_cast<int>(n);
  g.boundaries.resize(n + 1);
  for (size_t i = 0; i < n; ++i) g.boundaries[i] = static_cast<float>(f.energies32[i] * k);
  g.boundaries[n] = static_cast<float>(f.top32 * k);
  // Tested again on the scaled values because the check at reading is optional and rounding after
  // scaling can make close neighbours equal. From here on each width is above zero, so the
  // divisions below are defined.
  for (size_t i = 0; i < n; ++i)
    if (!(g.boundaries[i + 1] > g.boundaries[i]))
      data_stop(rt, f, "ENERGIES NOT ASCENDING AT GROUP " + std::to_string(i + 1));
  // Only the lowest boundary needs this test, since the others are known to lie above it.
  if (f.mode == 3 && n > 0 && !(g.boundaries[0] > 0.0f))
    data_stop(rt, f, "LOWEST ENERGY NOT POSITIVE, NO LETHARGY WIDTH OF GROUP 1");

  g.group.resize(n);
  g.per_mev.resize(n);
  if (third) {
    g.group_unc.resize(n);
    g.per_mev_unc.resize(n);
  }
  // A value of a narrow group can be beyond the range of a 32-bit real once
  // it is divided by the group's width: the run stops, naming the group.
  auto narrow = [&](double v, size_t i, const char* what) {
    // The negated comparison stops on a NaN too. Example: a group fluence of 1.0E38 over a width
    // of 1.0E-3 MeV is 1.0E41 per MeV, while a 32-bit real ends near 3.4E38.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
      data_stop(rt, f,
                std::string(what) + " OF GROUP " + std::to_string(i + 1) +
                    " IS BEYOND THE RANGE OF 32-BIT REALS");
    return static_cast<float>(v);
  };
  for (size_t i = 0; i < n; ++i) {
    const double lo = g.boundaries[i], hi = g.boundaries[i + 1];
    const double width = hi - lo;
    // Factor from the value as written to the group fluence.
    double to_group;
    // Example in keV: k is 1.0E-3, and 5 per keV from 2 to 4 MeV gives 5 * 2 / 1.0E-3 = 10000 for
    // the group, or 5000 per MeV. In mode 3 a value of 10 on the same group gives 10 * LN 2 =
    // 6.93.
    if (f.mode == 1)
      to_group = width / k;  // per unit energy of the file: per MeV is value/k
    else if (f.mode == 2)
      to_group = 1.0;
    else
      to_group = std::log(hi / lo);
    // The group value stays in 64 bits until both results are taken from it, so the value per MeV
    // does not carry the rounding of the stored group value.
    const double grp = f.values32[i] * to_group;
    g.group[i] = narrow(grp, i, "GROUP FLUENCE");
    g.per_mev[i] = narrow(grp / width, i, "FLUENCE PER MEV");
    if (third) {
      const double ugrp = f.uncertainties32[i] * to_group;
      g.group_unc[i] = narrow(ugrp, i, "UNCERTAINTY");
      g.per_mev_unc[i] = narrow(ugrp / width, i, "UNCERTAINTY PER MEV");
    }
  }
  return g;
}

// Uses the caller's boundaries in place of the file's energies. They have to be in MeV and
// ascending, as they are not tested for order here.
std::optional<std::vector<float>> group_fluences_on(core::Runtime& rt, const FluenceFile& f,
                                                    std::span<const float> boundaries) {
  check_fluence_mode(rt, f);
  if (f.mode == 0) return std::nullopt;
  const size_t n = f.values.size();
  // Boundaries beyond the first n + 1 are ignored.
  if (boundaries.size() < n + 1)
    throw std::invalid_argument("group_fluences_on: fewer boundaries than groups + 1");
  if (f.mode == 3 && n > 0 && !(boundaries[0] > 0.0f))
    data_stop(rt, f, "LOWEST ENERGY NOT POSITIVE, NO LETHARGY WIDTH OF GROUP 1");
  const double k = energy_to_mev(f.mev);
  std::vector<float> g(n);
  for (size_t i = 0; i < n; ++i) {
    const double lo = boundaries[i], hi = boundaries[i + 1];
    double to_group = 1.0;
    if (f.mode == 1)
      to_group = (hi - lo) / k;
    else if (f.mode == 3)
      to_group = std::log(hi / lo);
    g[i] = static_cast<float>(f.values32[i] * to_group);
  }
  return g;
}

// Treats each value as given per unit energy of the file, without looking at the mode, so it fits
// modes 0 and 1. Dividing by k turns 5 per keV into 5000 per MeV.
FluencePoints fluence_points(const FluenceFile& f) {
  const double k = energy_to_mev(f.mev);
  FluencePoints p;
  const size_t n = f.energies.size();
  p.energies.resize(n);
  p.per_mev.resize(n);
  for (size_t i = 0; i < n; ++i) {
    p.energies[i] = static_cast<float>(f.energies32[i] * k);
    p.per_mev[i] = static_cast<float>(f.values32[i] / k);
  }
  // Without a third column per_mev_unc stays empty, which tells the caller that there are no
  // uncertainties.
  if (f.columns == 3 && f.uncertainties32.size() == n) {
    p.per_mev_unc.resize(n);
    for (size_t i = 0; i < n; ++i) p.per_mev_unc[i] = static_cast<float>(f.uncertainties32[i] / k);
  }
  p.top = static_cast<float>(f.top32 * k);
  return p;
}

}  // namespace vorn::spectra
