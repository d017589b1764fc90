// DOLMIR: the response matrix converter.  See dolmir.h.
//
// Units of the run:
//    5  the console "CON"                    6  the listing
//   15  the response matrix file (old)      16  the formatted library (new)
//   17  the binary library (new)            38  the point fluence file (old)
//   39  the group fluence file (new)        29  MVORN 2: the group fluence
//                                               file of the structure (old),
//                                               closed once read; then
//                                               PLOTOB, through WRPLOT
//
// The group fluence file (unit 39) is a fluence file of MODE 1, MEV 1 on
// the output groups, in spectra::kDolmirLayout:
//   line 1    the point fluence file's headline (20A4)
//   line 2    " ",2(I4,",")                      1, 1
//   line 3    " ",3(I4,","),1P,E12.4,", ",I4     I1 of file 38, M, M, top, 0
//   M lines   " ",1P,E12.4,","," ",2(E12.4,",")  lower boundary, group
//             fluence per MeV normalised to an integral of 1000, and the
//             same value before the normalisation (not an uncertainty,
//             although line 3 says IUN 0)
//
// Every file is read and every value that goes into a file checked before
// anything is written to units 16, 17, 39 or PLOTOB, so that a run that
// stops leaves no half-written result and an earlier PLOTOB as it was.
#include "response/dolmir.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/stop.h"
#include "core/text.h"
#include "library/pseudo.h"
#include "library/xslib.h"
#include "response/intseg.h"
#include "response/rspfil.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"
#include "spectra/zunt.h"

namespace vorn::response {

namespace {

using core::Runtime;
using core::Status;
using core::Values;

constexpr int kConsole = core::kConsoleUnit;
constexpr int kListing = core::kListingUnit;
constexpr int kResponseUnit = 15;
constexpr int kFormattedUnit = 16;
constexpr int kBinaryUnit = 17;
constexpr int kEnergiesUnit = 29;
constexpr int kPointUnit = 38;
constexpr int kGroupUnit = 39;

constexpr int kNameWidth = core::kFileNameLength;  // file names typed at the console
constexpr int kMaxGroups = spectra::kVornGroups;
constexpr double kNormalTotal = 1000.0;  // integral of the group fluence file

using core::fixed;

// The 80-character headline as the 20 words of a 20A4 list.
Values words(const std::string& headline) { return core::words(headline, core::kHeadlineWords); }

// Stop after a message about the data: the message on the listing and the
// console, exit 1.
[[noreturn]] void data_stop(Runtime& rt, const std::string& line) {
  core::data_stop(rt, core::StopTo::Both, line);
}
[[noreturn]] void data_stop(Runtime& rt, std::string_view layout, const Values& list) {
  core::data_stop(rt, core::StopTo::Both, layout, list);
}

// A step of the fluence-file reader, whose own stops (energies that do not
// ascend, a MODE outside 0..3) put their message on the listing: here it
// goes to the console as well.
template <class Step>
void fluence_step(Runtime& rt, Step step) {
  try {
    step();
  } catch (const core::DataStop& s) {
    const std::string& t = s.text();
    rt.write_line(core::kStar, t.rfind(' ', 0) == 0 ? t : " " + t);
    throw;
  }
}

// ---------------------------------------------------------------- dialogue

struct Answers {
  int32_t mvorn = 0;
  std::string response, formatted, point, binary, group, energies;
};

void console(Runtime& rt, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) rt.write_line(core::kStar, l);
  rt.write_line(core::kStar, "");
}

std::string ask_name(Runtime& rt) { return rt.read_text(kConsole, kNameWidth); }

Answers dialogue(Runtime& rt) {
  Answers a;
  rt.open(kConsole, "CON", Status::Unknown);
  console(rt, {" GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):"});
  const std::string listing = ask_name(rt);
  rt.open(kListing, listing, Status::Unknown);
  rt.write(kListing, R"~(" PROGRAM DOLMIR (VERSION 11.87)"//)~");

  console(rt, {" MVORN=0: ENERGY STRUCTURE FROM THE RESPONSE MATRIX FILE,",
               " MVORN=1: VORN-II ENERGY STRUCTURE OF 640 GROUPS,",
               " MVORN=2: ENERGY STRUCTURE FROM A GROUP FLUENCE FILE", " GIVE MVORN !"});
  rt.read_free(kConsole, {&a.mvorn});
  switch (a.mvorn) {
    case 0:
      rt.write_line(kListing, " MVORN=0: ENERGY STRUCTURE FROM RESPONSE MATRIX FILE");
      break;
    case 1:
      rt.write_line(kListing, " MVORN=1: VORN-II ENERGY STRUCTURE OF 640 GROUPS,");
      break;
    case 2:
      rt.write_line(kListing, " MVORN=2: ENERGY STRUCTURE FROM A GROUP FLUENCE FILE");
      break;
    default:
      // Any other answer would mix the response file's points with an
      // integration meant for another structure.
      data_stop(rt, R"(" MVORN=",I4," IS NOT 0, 1 OR 2: NO ENERGY STRUCTURE")", {a.mvorn});
  }

  console(rt, {" NAME OF INPUT RESPONSE MATRIX FILE ?  ", " E.G. RESPDAT"});
  a.response = ask_name(rt);
  rt.write(kListing, R"(" NAME OF INPUT RESPONSE MATRIX FILE: "/" FILE 15: ",A20/)",
           {fixed(a.response, kNameWidth)});

  console(rt, {" NAME OF NEW FORMATTED OUTPUT RESPONSE MATRIX FILE?"});
  a.formatted = ask_name(rt);
  rt.write(kListing, R"(" NAME OF OUTPUT FORMATTED RESPONSE MATRIX FILE 16: ",A20//)",
           {fixed(a.formatted, kNameWidth)});
  rt.open(kResponseUnit, a.response, Status::Old);
  rt.open(kFormattedUnit, a.formatted, Status::New);

  console(rt, {" NAME OF INPUT FLUENCE FILE ? ",
               " E.G. SOPRIN.OUT FROM A SOPRIN-RUN, THIS FILE IS NOT ",
               " TAKEN FOR THE CALCULATION OF THE GROUP STRUCTURE !!!!!"});
  a.point = ask_name(rt);

  console(rt, {" NAME OF binary output response function file ?"});
  a.binary = ask_name(rt);
  rt.open(kBinaryUnit, a.binary, Status::New, core::Form::Unformatted);
  rt.write(kListing, R"(" name of output binary response matrix file 17   :",A20//)",
           {fixed(a.binary, kNameWidth)});

  rt.open(kPointUnit, a.point, Status::Old);
  console(rt, {" NAME OF OUTPUT FLUENCE FILE ? (GROUP FLUENCE VALUES)",
               " OF THE FILE " + fixed(a.point, kNameWidth) + " IN THE NEW STRUCTURE",
               " E.G. DOLMIR.640"});
  a.group = ask_name(rt);
  rt.open(kGroupUnit, a.group, Status::New);
  rt.write(kListing,
           R"(" "/" INPUT POINT FLUENCE FILE 38: ",A20/)"
           R"(" OUTPUT CONVERTED SPECTRAL GROUP FLUENCE FILE 39: ",A20)",
           {fixed(a.point, kNameWidth), fixed(a.group, kNameWidth)});

  if (a.mvorn == 2) {
    console(rt,
            {" ENERGIES FROM A GROUP FLUENCE FILE", " NAME OF THE FLUENCE FILE CONTAINING ENERGIES",
             " IN THE NEW STRUCTURE", " (GROUP FLUENCE VALUES !)"});
    a.energies = ask_name(rt);
    rt.open(kEnergiesUnit, a.energies, Status::Old);
    rt.write(kListing, R"(" "/" ENERGIES FROM THE GROUP FLUENCE FILE 29: ",A20)",
             {fixed(a.energies, kNameWidth)});
  }
  return a;
}

// ---------------------------------------------------------------- fluence files

spectra::FluenceReadOptions fluence_limits() {
  spectra::FluenceReadOptions opt;
  opt.min_groups = 1;
  opt.max_groups = kMaxGroups;
  return opt;
}

void list_headline(Runtime& rt, int unit, const std::string& headline) {
  rt.write(kListing, R"(" "/" HEADLINE FLUENCE FILE )" + std::to_string(unit) + R"(:"/" ",20A4/)",
           words(headline));
}

// The group fluence file that gives the structure (MVORN 2): its groups in
// MeV and its group values (integrals over the groups) by its own MODE and
// MEV.  Unit 29 is closed afterwards, so that the plot data file can take it.
spectra::FluenceGroups read_energies_file(Runtime& rt) {
  spectra::FluenceFile f;
  fluence_step(rt, [&] { spectra::read_fluence_headline(rt, kEnergiesUnit, f); });
  list_headline(rt, kEnergiesUnit, f.headline);
  fluence_step(rt, [&] { spectra::read_fluence_modes(rt, kEnergiesUnit, f); });
  if (f.mode == 0) data_stop(rt, R"(" NO GROUP FLUENCE VALUES IN FILE 29, MODE=",I4)", {f.mode});
  std::optional<spectra::FluenceGroups> g;
  fluence_step(rt, [&] {
    spectra::check_fluence_mode(rt, f);
    spectra::read_fluence_counts(rt, kEnergiesUnit, f, fluence_limits());
    spectra::read_fluence_data(rt, kEnergiesUnit, f, fluence_limits());
    g = spectra::fluence_groups(rt, f);
  });
  rt.close(kEnergiesUnit);
  return std::move(*g);
}

// The point fluence file (unit 38): values per unit energy of MODE 1, taken
// as point values per MeV at the geometric midpoints of its groups.
struct PointFluence {
  spectra::FluenceFile file;
  std::vector<float> boundaries;  // N+1, MeV
  std::vector<float> per_mev;     // N
  std::vector<float> midpoints;   // N, MeV
};

PointFluence read_point_fluence(Runtime& rt) {
  PointFluence p;
  spectra::FluenceFile& f = p.file;
  fluence_step(rt, [&] { spectra::read_fluence_headline(rt, kPointUnit, f); });
  list_headline(rt, kPointUnit, f.headline);
  fluence_step(rt, [&] { spectra::read_fluence_modes(rt, kPointUnit, f); });
  if (f.mode != 1) data_stop(rt, R"(" NO SPECTRAL group VALUES ON FILE 38, MODE=",I4)", {f.mode});
  fluence_step(rt, [&] { spectra::read_fluence_counts(rt, kPointUnit, f, fluence_limits()); });
  // The interpolation between the points needs a second point.
  if (f.n < 2)
    data_stop(rt, R"(" POINT FLUENCE FILE 38 HAS",I4," POINT: TWO AT LEAST ARE NEEDED")", {f.n});
  std::optional<spectra::FluenceGroups> g;
  fluence_step(rt, [&] {
    spectra::read_fluence_data(rt, kPointUnit, f, fluence_limits());
    g = spectra::fluence_groups(rt, f);
  });
  p.boundaries = std::move(g->boundaries);
  p.per_mev = std::move(g->per_mev);
  p.midpoints = spectra::group_midpoints(p.boundaries);
  return p;
}

// ---------------------------------------------------------------- response file

// The response file with the checks of its energies: at least two points,
// positive and strictly ascending (they give the file's own groups).
ResponseFile read_responses(Runtime& rt) {
  ResponseFile r = read_response_file(rt, kResponseUnit);
  const int np = static_cast<int>(r.energies.size());
  if (np < 2)
    data_stop(rt,
              R"(" RESPONSE MATRIX FILE 15 HAS NP=",I4,)"
              R"(" ENERGY POINTS: TWO AT LEAST ARE NEEDED")",
              {np});
  if (const int j = first_bad_energy(r.energies); j > 0) {
    const float e = r.energies[static_cast<size_t>(j - 1)];
    data_stop(
        rt,
        R"(" RESPONSE MATRIX FILE 15: ENERGY POINT",I4," (",1P,E12.4,)"
        R"(" EV) IS ",A)",
        {j, e,
         !(e > 0.0f) ? std::string("NOT POSITIVE") : std::string("NOT ABOVE THE POINT BEFORE IT")});
  }
  return r;
}

// ---------------------------------------------------------------- checks

// A value that goes into a file must be a finite 32-bit real.  index names
// what the values are counted by (GROUP, POINT).
void check_finite(Runtime& rt, std::span<const float> v, const std::string& file,
                  const std::string& item, const char* index = "GROUP") {
  for (size_t j = 0; j < v.size(); ++j)
    if (!std::isfinite(v[j]))
      data_stop(rt, " VALUE BEYOND THE RANGE OF 32-BIT REALS IN " + file + ": " + item + ", " +
                        index + " " + std::to_string(j + 1));
}

double width(std::span<const float> b, size_t j) {
  return static_cast<double>(b[j + 1]) - static_cast<double>(b[j]);
}

// ---------------------------------------------------------------- listing

// The responses as read, in blocks of up to 9: a heading with the short
// names (a short last block ends after its last name and has no unit line),
// then one line per point with its index, its energy in eV and the values.
void list_responses(Runtime& rt, const ResponseFile& r) {
  rt.write(kListing, R"(" "/" ",80("*")/" ",20A4/)", words(r.headline));
  const size_t nr = r.responses.size();
  const size_t np = r.energies.size();
  for (size_t first = 0; first < nr; first += 9) {
    const size_t last = std::min(nr, first + 9);
    Values names;
    for (size_t i = first; i < last; ++i) names.add(r.responses[i].short_name);
    rt.write(kListing, R"(" ","  ","  ENERGY  ",9(" ",A8," ")/" ","    EV"/)", names);
    for (size_t j = 0; j < np; ++j) {
      Values line{static_cast<int>(j + 1), r.energies[j]};
      for (size_t i = first; i < last; ++i) line.add(r.responses[i].values[j]);
      rt.write(kListing, R"(" ",I2,1P,10E10.3)", line);
    }
  }
  rt.write(kListing, R"(" "//" REACTION NAMES FROM THE RESPONSE MATRIX FILE:"//)");
  for (const Response& x : r.responses) rt.write(kListing, R"(" "/" ",A16)", {x.long_name});
}

// A plot array of n values and a last value of 0.0 (n+1 points).
std::vector<float> plot_values(std::span<const float> v) {
  std::vector<float> y(v.begin(), v.end());
  y.push_back(0.0f);
  return y;
}

}  // namespace

void DOLMIR(Runtime& rt) {
  // ---- dialogue
  const Answers ans = dialogue(rt);

  // ---- every input read and checked
  std::optional<spectra::FluenceGroups> energies;
  if (ans.mvorn == 2) energies = read_energies_file(rt);
  const PointFluence pf = read_point_fluence(rt);
  const ResponseFile rf = read_responses(rt);
  const std::vector<float> e_mev = ev_to_mev(rf.energies);
  const std::vector<float> own = point_boundaries(e_mev);
  // As the output structure (MVORN 0) the file's own groups must have a width.
  if (const int k = library::non_ascending_group(own); ans.mvorn == 0 && k > 0)
    data_stop(rt, " RESPONSE MATRIX FILE 15: ENERGY POINTS SO CLOSE THAT THEIR GROUP BOUNDARIES" +
                      std::string(" DO NOT ASCEND AT GROUP ") + std::to_string(k));

  // ---- the output structure
  std::vector<float> b;
  if (ans.mvorn == 0)
    b = own;
  else if (ans.mvorn == 1)
    b = spectra::vorn_boundaries();
  else
    b = energies->boundaries;
  const int m = static_cast<int>(b.size()) - 1;
  const size_t mz = static_cast<size_t>(m);

  // ---- the point fluence on the output groups, normalised to 1000
  const std::vector<float> g = GRPAVG(pf.midpoints, pf.per_mev, b);
  double s = 0.0;
  for (size_t j = 0; j < mz; ++j) s += static_cast<double>(g[j]) * width(b, j);
  if (!(s > 0.0) || !std::isfinite(s))
    data_stop(rt,
              R"(" THE CONVERTED SPECTRUM HAS NO FLUENCE ON THE OUTPUT)"
              R"( GROUPS (INTEGRAL",1P,E12.4,"): NOTHING TO NORMALIZE")",
              {s});
  std::vector<float> gn(mz);
  for (size_t j = 0; j < mz; ++j)
    gn[j] = static_cast<float>(static_cast<double>(g[j]) * kNormalTotal / s);
  const std::string file39 = "FILE 39 (" + ans.group + ")";
  check_finite(rt, g, file39, "GROUP FLUENCE");
  check_finite(rt, gn, file39, "NORMALIZED GROUP FLUENCE");
  check_finite(rt, pf.per_mev, "PLOTOB", "POINT FLUENCE OF FILE 38");
  double norm = 0.0;
  for (size_t j = 0; j < mz; ++j) norm += static_cast<double>(gn[j]) * width(b, j);

  // ---- the reaction table: the responses on the output groups, then the
  // 13 pseudo-responses
  library::Library lib;
  lib.boundaries = b;
  for (const Response& r : rf.responses) {
    check_finite(rt, r.values, "PLOTOB", "INPUT VALUES OF " + r.short_name, "POINT");
    library::Reaction x;
    x.short_name = r.short_name;
    x.long_name = r.long_name;
    x.unit_text = fixed("", library::kUnitTextLen);
    x.values = ans.mvorn == 0 ? r.values : GRPAVG(e_mev, r.values, b);
    lib.reactions.push_back(std::move(x));
  }
  for (library::PseudoReaction& p :
       library::pseudo_reactions(b, m, m, library::PseudoSpelling::Converter)) {
    library::Reaction x;
    x.short_name = p.short_name;
    x.long_name = p.long_name;
    x.unit_text = fixed("", library::kUnitTextLen);
    x.values = std::move(p.values);
    lib.reactions.push_back(std::move(x));
  }
  for (const library::Reaction& x : lib.reactions)
    check_finite(rt, x.values, "FILE 16 (" + ans.formatted + ")", "REACTION " + x.short_name);

  // ---- plot data sets of the two fluences and the group fluence file
  const std::string untitled(spectra::kPlotTitleLength, ' ');  // title 2 of the fluences
  const std::vector<float> y1 = plot_values(pf.per_mev);
  const std::string point_title = fixed(ans.point, kNameWidth);
  spectra::WRPLOT(rt, {.x = pf.boundaries,
                       .y = y1,
                       .z = y1,
                       .n = static_cast<int32_t>(pf.boundaries.size()),
                       .control1 = -2,
                       .title1 = point_title,
                       .title2 = untitled});

  spectra::write_fluence_file(rt, kGroupUnit, spectra::kDolmirLayout,
                              {.headline = pf.file.headline,
                               .mode = 1,
                               .mev = 1,
                               .top = b[mz],
                               .iun = 0,
                               .i1 = pf.file.i1,
                               .energies = std::span<const float>(b).first(mz),
                               .values = gn,
                               .third = g});

  const std::vector<float> y2 = plot_values(g);
  const std::string group_title = fixed(ans.group, kNameWidth);
  spectra::WRPLOT(
      rt, {.x = b, .y = y2, .z = y2, .n = m + 1, .title1 = group_title, .title2 = untitled});
  rt.write(kListing, R"(" "/" NORM OF OUTPUT FLUENCE :",1P,E12.4)", {norm});

  // ---- the responses as read
  list_responses(rt, rf);

  // ---- the structure and the library
  if (ans.mvorn == 1)
    rt.write(kListing, R"(" "/" VORN-STRUCTURE :"/" MPL1 =",I10/" M =",I13/)", {m + 1, m});
  else if (ans.mvorn == 0)
    rt.write(kListing, R"(" "/" ENERGY STRUCTURE :"/" MPL1 =",I10/" M =",I13/)", {m + 1, m});
  const int32_t nl = static_cast<int32_t>(lib.reactions.size());
  rt.write(kListing,
           R"(" ------------------------------------"/" NL =",I5/)"
           R"(" ------------------------------------")",
           {nl});
  library::write_xslibf(rt, kFormattedUnit, lib);
  library::write_xslibb(rt, kBinaryUnit, lib, library::kCoverCodeBytesBuilder);

  const size_t nr = rf.responses.size();
  const std::string output_title = fixed("OUTPUT VALUES", kNameWidth);
  const std::string input_title = fixed("INPUT VALUES", kNameWidth);
  for (size_t i = 0; i < lib.reactions.size(); ++i) {
    const library::Reaction& x = lib.reactions[i];
    rt.write(kListing, "I5,5X,A8,2X,A16", {static_cast<int>(i + 1), x.short_name, x.long_name});

    // Reaction rates with the normalised group fluence and, for MVORN 2,
    // with the group values of file 29.
    double rate = 0.0, rate29 = 0.0;
    for (size_t j = 0; j < mz; ++j) {
      rate += static_cast<double>(x.values[j]) * width(b, j) * static_cast<double>(gn[j]);
      if (energies) rate29 += static_cast<double>(x.values[j]) * energies->group[j];
    }
    if (ans.mvorn == 2)
      rt.write(kListing,
               R"(" REACTION EVENTS FOR FILE 38 AND FILE 39 :  ",1P,E12.4/)"
               R"("                             FOR FILE 29 :  ",E12.4/" ",5("------------")/)",
               {static_cast<float>(rate), static_cast<float>(rate29)});
    else
      rt.write(kListing, R"(" REACTION EVENTS:  ",1P,E12.4/" ",5("------------")/)",
               {static_cast<float>(rate)});

    const std::string title2 = fixed(x.short_name, kNameWidth);
    const std::vector<float> y3 = plot_values(x.values);
    spectra::WRPLOT(rt, {.x = b,
                         .y = y3,
                         .z = y3,
                         .n = m + 1,
                         .control1 = 2,
                         .control4 = 0,
                         .title1 = output_title,
                         .title2 = title2});
    if (i < nr) {
      const std::vector<float> y4 = plot_values(rf.responses[i].values);
      spectra::WRPLOT(rt, {.x = own,
                           .y = y4,
                           .z = y4,
                           .n = static_cast<int32_t>(own.size()),
                           .control3 = 3,
                           .title1 = input_title,
                           .title2 = title2});
    }
  }
  rt.endfile(kFormattedUnit);
}

}  // namespace vorn::response
