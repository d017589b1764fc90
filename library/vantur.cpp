// VANTUR: the library builder.  See vantur.h.
//
// Units of the run:
//    5  the console "CON"              6  the listing
//   15  the ENDF-6 tape (old)         16  the formatted library (new)
//   17  the binary library (new)      19  the reaction-name file (old)
//   38  the fluence file (old)        29  PLOTOB, through WRPLOT
//
// The reaction-name file: see vantur.h.
#include "library/vantur.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/stop.h"
#include "core/sum32.h"
#include "core/text.h"
#include "library/endf_tape.h"
#include "library/pseudo.h"
#include "library/xs_search.h"
#include "library/xslib.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"
#include "spectra/zunt.h"

namespace vorn::library {

namespace {

using core::Runtime;
using core::Status;
using core::Values;

using core::kConsoleUnit;
using core::kListingUnit;
constexpr int kTapeUnit = 15;
constexpr int kFormattedUnit = 16;
constexpr int kBinaryUnit = 17;
constexpr int kNamesUnit = 19;
constexpr int kFluenceUnit = 38;

constexpr int kMpl1 = spectra::kVornBoundaries;  // 641
constexpr int kM = spectra::kVornGroups;         // 640
constexpr float kPlotThreshold = 1.0E-10f;       // first plotted group: value above this

// A file name read from the console (20 characters).
std::string ask_name(Runtime& rt) { return rt.read_text(kConsoleUnit, core::kFileNameLength); }

// Messages before a stop about the data go to the listing and the console.
constexpr core::StopTo kStopTo = core::StopTo::Both;

// ---------------------------------------------------------------- fluence

struct Fluence {
  std::vector<float> phi;  // per MeV on the 640 groups, normalised
};

Fluence read_fluence(Runtime& rt, const std::string& name, std::span<const float> el) {
  spectra::FluenceFile f;
  spectra::FluenceReadOptions opt;
  opt.min_groups = 0;
  opt.max_groups = kM;

  spectra::read_fluence_headline(rt, kFluenceUnit, f);
  rt.write(kListingUnit, R"(" "/" HEADLINE FLUENCE FILE 38:"/" ",20A4/)",
           core::words(f.headline, core::kHeadlineWords));

  spectra::read_fluence_modes(rt, kFluenceUnit, f);
  if (f.mode == 0) {
    core::data_stop(rt, core::StopTo::Listing, R"(" NO GROUP VALUES ON FILE 38, MODE=",I4)",
                    {f.mode});
  }
  spectra::check_fluence_mode(rt, f);  // MODE outside 0..3: a stop

  spectra::read_fluence_counts(rt, kFluenceUnit, f, opt);
  if (f.n != kM)
    core::data_stop(rt, kStopTo,
                    " FLUENCE FILE 38 HAS " + std::to_string(f.n) + " GROUPS, THE LIBRARY HAS " +
                        std::to_string(kM) + " GROUPS");
  spectra::read_fluence_data(rt, kFluenceUnit, f, opt);

  // Values per MeV, by the file's own MODE and MEV.
  std::optional<spectra::FluenceGroups> g = spectra::fluence_groups(rt, f);
  const int n = g->n;

  // Plot data set of the input fluence: N+1 boundaries, N values.
  {
    std::vector<float> y(static_cast<size_t>(n) + 1, 0.0f);
    std::vector<float> z(static_cast<size_t>(n) + 1, 0.0f);
    for (int i = 0; i < n; ++i) y[i] = g->per_mev[i];
    spectra::WRPLOT(rt, {.x = g->boundaries,
                         .y = y,
                         .z = z,
                         .n = n + 1,
                         .control1 = -2,
                         .title1 = core::fixed(name, core::kFileNameLength),
                         .title2 = "INPUT FLUX PER DLNE "});
  }

  // Normalisation on the library's structure, the sum held in a 32-bit real.
  Fluence out;
  out.phi.assign(static_cast<size_t>(kM), 0.0f);
  for (int i = 0; i < n; ++i) out.phi[i] = g->per_mev[i];
  auto norm = [&]() {
    return core::sum32(static_cast<size_t>(kM), [&](size_t i) {
      return static_cast<double>(out.phi[i]) *
             (static_cast<double>(el[i + 1]) - static_cast<double>(el[i]));
    });
  };
  const float s = norm();
  rt.write(kListingUnit, R"(" NORM OF INPUT FLUENCE: ",1P,E12.5)", {s});
  for (float& p : out.phi) p = static_cast<float>(static_cast<double>(p) / s);
  const float s2 = norm();
  // A fluence of norm zero lists its norm as asterisks.
  rt.write(kListingUnit, R"(" "/" NORMALIZED TO NORM OF OUTPUT FLUENCE :",1P,E12.4)", {s2});
  return out;
}

// ---------------------------------------------------------------- names

}  // namespace

void read_names(Runtime& rt, int unit, std::vector<ReactionItem>& reactions,
                std::vector<CoverItem>& covers) {
  const std::string file = rt.file_name(unit);
  std::string headline;
  rt.read(unit, "A80", {core::Text{&headline, 80}});
  rt.write(kListingUnit, R"(" "/" HEADLINE ACTIVITY FILE:"/" ",20A4/)",
           core::words(headline, core::kHeadlineWords));

  int32_t nr = 0;
  rt.read_free(unit, {&nr});
  core::check_count(unit, file, "NUMBER OF REACTIONS", nr, 0, kMaxTapeReactions);
  for (int32_t i = 0; i < nr; ++i) {
    ReactionItem r;
    rt.read(unit, "A8,21X,I6,1X,I4,12X,A16",
            {core::Text{&r.short_name, kShortNameLen}, &r.mat, &r.mt,
             core::Text{&r.long_name, kLongNameLen}});
    r.short_name = core::fixed(r.short_name, kShortNameLen);
    r.long_name = core::fixed(r.long_name, kLongNameLen);
    const Values echo{r.short_name, r.long_name, r.mat, r.mt};
    rt.write(kListingUnit, R"(" ",A8,1X,A16,1X,2I4)", echo);
    rt.write(core::kStar, R"(" ",A8,1X,A16,1X,2I4)", echo);
    reactions.push_back(std::move(r));
  }

  rt.write(kListingUnit, R"(" "," COVER REACTIONS:"/)");
  int32_t nc = 0;
  rt.read_free(unit, {&nc});
  core::check_count(unit, file, "NUMBER OF COVERS", nc, 0, kMaxCovers);
  for (int32_t i = 0; i < nc; ++i) {
    CoverItem c;
    rt.read(unit, "A2,1X,I4,1X,I3", {core::Text{&c.code, kCoverCodeLen}, &c.mat, &c.mt});
    c.code = core::fixed(c.code, kCoverCodeLen);
    rt.write(kListingUnit, R"(" ",A2,1X,I4,1X,I4)", {c.code, c.mat, c.mt});
    covers.push_back(std::move(c));
  }
}

namespace {

// ---------------------------------------------------------------- output

// Plot data set of one cover or reaction: from the first group above
// 1.0E-10 to group 640, lower boundaries and the top of the last group.
void plot_values(Runtime& rt, std::span<const float> el, std::span<const float> v,
                 const std::string& title1, const std::string& title2) {
  int first = kM;  // 0-based index of the first plotted group
  for (int j = 0; j < kM; ++j)
    if (v[j] > kPlotThreshold) {
      first = j;
      break;
    }
  const int k = kM - first;  // groups taken
  std::vector<float> x(static_cast<size_t>(k) + 1), y(static_cast<size_t>(k) + 1, 0.0f);
  for (int i = 0; i <= k; ++i) x[i] = el[first + i];
  for (int i = 0; i < k; ++i) y[i] = v[first + i];
  const int32_t control1 = k == kM ? 4 : 2;
  spectra::WRPLOT(rt, {.x = x,
                       .y = y,
                       .z = y,
                       .n = k + 1,
                       .control1 = control1,
                       .title1 = title1,
                       .title2 = title2});
}

std::vector<float> times(std::span<const float> v, float factor) {
  std::vector<float> out(v.begin(), v.end());
  for (float& x : out) x = scale_value(x, factor);
  return out;
}

// ---------------------------------------------------------------- steps

// What the dialogue leaves besides the open units.
struct Answers {
  std::string fluence_name;
  float factor = 0.0f;  // for the binary library
};

// The file names (each unit opened as it is named) and the factor.
Answers dialogue(Runtime& rt) {
  rt.open(kConsoleUnit, "CON", Status::Unknown);
  rt.write(core::kStar, R"(" GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):"/)");
  const std::string listing = ask_name(rt);
  rt.open(kListingUnit, listing, Status::Unknown);
  rt.write(
      kListingUnit,
      R"~(" PROGRAM VANTUR (VERSION 12-90)"/" THE PROGRAM CREATES A FORMATTED CS-LIBRARY FROM")~"
      R"(/" THE IRDF TAPE"//)");

  rt.write(core::kStar, R"(" NAME OF INPUT IRDF FILE ?  "/" E.G. IRDF "/)");
  const std::string tape_name = ask_name(rt);
  rt.write(kListingUnit, R"(" NAME OF INPUT IRDF FILE: "/" FILE 15: ",A20/)",
           {core::fixed(tape_name, core::kFileNameLength)});

  rt.write(core::kStar, R"(" NAME OF NEW FORMATTED OUTPUT CROSS SECTION FILE?"/)");
  const std::string xslibf_name = ask_name(rt);
  rt.write(kListingUnit, R"(" NAME OF OUTPUT FORMATTED CROSS SECTION FILE 16: ",A20//)",
           {core::fixed(xslibf_name, core::kFileNameLength)});
  rt.open(kTapeUnit, tape_name, Status::Old);
  rt.open(kFormattedUnit, xslibf_name, Status::New);

  rt.write(core::kStar, R"(" NAME OF INPUT FLUENCE FILE ? GROUP VALUES !         ")"
                        R"~(/" E.G. W1.U35 (ATTENTION ! YOU NEED 640 GROUPS IN THE FILE)")~"
                        R"(/" THIS FILE IS TAKEN FOR THE CALCULATION OF REACTION RATES"/)");
  Answers a;
  a.fluence_name = ask_name(rt);
  rt.open(kFluenceUnit, a.fluence_name, Status::Old);

  rt.write(core::kStar, R"(" NAME OF INPUT FILE FOR THE REACTION NAMES?"/)");
  const std::string names_name = ask_name(rt);
  rt.write(kListingUnit, R"(" NAME OF INPUT FILE FOR THE REACTION NAMES: ",A20//)",
           {core::fixed(names_name, core::kFileNameLength)});
  rt.open(kNamesUnit, names_name, Status::Old);

  rt.write(core::kStar, R"(" NAME OF FILE 17, OUTPUT BINARY CROSS SECTION FILE ?"/)");
  const std::string xslibb_name = ask_name(rt);
  rt.open(kBinaryUnit, xslibb_name, Status::New, core::Form::Unformatted);
  rt.write(kListingUnit, R"(" OUTPUT CROSS SECTION BINARY FILE: ",A20)",
           {core::fixed(xslibb_name, core::kFileNameLength)});

  // The factor for the binary library.
  rt.write(core::kStar, R"("  GIVE FACTOR FOR MULTIPLICATION WITH ALL"/)"
                        R"(" CROSS SECTIONS IN THE BINARY OUTPUT FILE"/)");
  rt.read_free(kConsoleUnit, {&a.factor});
  rt.write(kListingUnit,
           R"(" "/" ALL CROSS SECTIONS IN THE BINARY OUTPUT FILE ARE"," MULTIPLIED WITH ",)"
           R"(1P,E11.5/)",
           {a.factor});
  return a;
}

// The covers and reactions wanted, from the reaction-name file.
struct Items {
  std::vector<ReactionItem> reactions;
  std::vector<CoverItem> covers;
};

// The tape's sections: covers from its start, then the reactions.  The
// boundaries el take the tape's point energies; the result tells which
// reaction set each boundary last (-1: the structure's own).
std::vector<int> read_tape_sections(Runtime& rt, std::vector<float>& el, Items& items) {
  EndfTape tape(rt, kTapeUnit);
  for (CoverItem& c : items.covers) {
    XsSection s = find_xs_section(tape, c.mat, c.mt, core::kStar);
    c.values.assign(static_cast<size_t>(kM), 0.0f);
    align_to_structure(s, c.values, {});
  }
  tape.rewind();
  std::vector<int> set_by(static_cast<size_t>(kMpl1), -1);
  for (size_t i = 0; i < items.reactions.size(); ++i) {
    ReactionItem& r = items.reactions[i];
    XsSection s = find_xs_section(tape, r.mat, r.mt, core::kStar);
    r.values.assign(static_cast<size_t>(kM), 0.0f);
    align_to_structure(s, r.values, el);
    for (int j = kMaxPoints - s.np; j < kM; ++j) set_by[j] = static_cast<int>(i);
  }
  return set_by;
}

// The boundaries written into the library must ascend strictly; a tape
// whose point energies make them fall or repeat is refused before anything
// is written.
void check_boundaries(Runtime& rt, std::span<const float> el, const Items& items,
                      const std::vector<int>& set_by) {
  auto source = [&](int j) {
    const int i = set_by[j];
    if (i < 0) return std::string("THE 640-GROUP STRUCTURE");
    const ReactionItem& r = items.reactions[i];
    return "MAT=" + std::to_string(r.mat) + " MT=" + std::to_string(r.mt);
  };
  if (el[0] < 0.0f)
    core::data_stop(
        rt, kStopTo,
        " NEGATIVE LOWER BOUNDARY OF GROUP 1 FROM THE TAPE'S POINT ENERGIES (" + source(0) + ")");
  for (int j = 1; j < kMpl1; ++j)
    if (!(el[j] > el[j - 1]))
      core::data_stop(rt, kStopTo,
                      " GROUP BOUNDARIES DO NOT ASCEND AT GROUP " + std::to_string(j) + ": " +
                          core::format_line("1P,E13.6", {el[j - 1]}) + " (" + source(j - 1) +
                          ") TO" + core::format_line("1P,E13.6", {el[j]}) + " (" + source(j) + ")");
}

// The pseudo-reactions on the boundaries as they now stand, after the
// reactions of the tape.
void add_pseudo_reactions(std::span<const float> el, std::vector<ReactionItem>& reactions) {
  for (PseudoReaction& p : pseudo_reactions(el, kM, kM, PseudoSpelling::Builder)) {
    ReactionItem r;
    r.short_name = p.short_name;
    r.long_name = p.long_name;
    r.values = std::move(p.values);
    reactions.push_back(std::move(r));
  }
}

// The binary library holds the group values times the factor in 32-bit
// reals: a product beyond their range stops the run before either library
// is written (the formatted one holds the values as they are).
void check_products(Runtime& rt, const Items& items, float factor) {
  auto check = [&](std::span<const float> v, std::string owner) {
    owner.erase(owner.find_last_not_of(' ') + 1);
    for (size_t g = 0; g < v.size(); ++g)
      if (!(std::fabs(static_cast<long double>(factor) * v[g]) <=
            std::numeric_limits<float>::max()))
        core::data_stop(rt, kStopTo,
                        " " + owner + ", GROUP " + std::to_string(g + 1) +
                            ": VALUE TIMES FACTOR IS OUT OF THE RANGE OF 32-BIT REALS");
  };
  for (const CoverItem& c : items.covers) check(c.values, "COVER " + c.code);
  for (const ReactionItem& r : items.reactions) check(r.values, "REACTION " + r.short_name);
}

// Both libraries item by item, with the reaction rates of the fluence and
// the plot data sets.
void write_libraries(Runtime& rt, std::span<const float> el, const Items& items, const Fluence& flu,
                     float factor) {
  rt.write(kListingUnit, R"(" "/" VORN-STRUCTURE :"/" MPL1 =",I10/" M =",I13/)", {kMpl1, kM});

  write_f_count(rt, kFormattedUnit, kMpl1);
  write_b_count(rt, kBinaryUnit, kMpl1);
  write_f_values(rt, kFormattedUnit, el);
  write_b_values(rt, kBinaryUnit, el);
  write_f_count(rt, kFormattedUnit, static_cast<int32_t>(items.covers.size()));
  write_b_count(rt, kBinaryUnit, static_cast<int32_t>(items.covers.size()));

  for (const CoverItem& c : items.covers) {
    write_f_cover_code(rt, kFormattedUnit, c.code);
    write_b_cover_code(rt, kBinaryUnit, c.code, kCoverCodeBytesBuilder);
    plot_values(rt, el, c.values, core::fixed(c.code, core::kFileNameLength),
                "COVER CROSS SECTION ");
    write_f_values(rt, kFormattedUnit, c.values);
    write_b_values(rt, kBinaryUnit, times(c.values, factor));
  }

  const int32_t nl = static_cast<int32_t>(items.reactions.size());
  write_f_count(rt, kFormattedUnit, nl);
  write_b_count(rt, kBinaryUnit, nl);
  rt.write(kListingUnit,
           R"(" ------------------------------------"/" NL =",I5/)"
           R"(" ------------------------------------")",
           {nl});

  const std::string blank_unit(kUnitTextLen, ' ');
  for (int32_t ir = 1; ir <= nl; ++ir) {
    const ReactionItem& r = items.reactions[ir - 1];
    write_f_names(rt, kFormattedUnit, r.short_name, r.long_name);
    write_b_names(rt, kBinaryUnit, r.short_name, r.long_name);
    rt.write(kListingUnit, "I5,5X,A8,2X,A16", {ir, r.short_name, r.long_name});
    write_f_reaction_header(rt, kFormattedUnit, 0.0f, blank_unit, r.mat, r.mt);
    write_b_reaction_header(rt, kBinaryUnit, 0.0f, blank_unit, r.mat, r.mt);

    // Reaction rate with the normalised fluence, summed in a 32-bit real.
    const float rate = core::sum32(static_cast<size_t>(kM), [&](size_t j) {
      return static_cast<double>(r.values[j]) *
             (static_cast<double>(el[j + 1]) - static_cast<double>(el[j])) *
             static_cast<double>(flu.phi[j]);
    });
    // A fluence of norm zero lists the rate as asterisks.
    rt.write(kListingUnit, R"(" REACTION EVENTS:  ",1P,E12.4/" ",5("------------")/)", {rate});

    write_f_values(rt, kFormattedUnit, r.values);
    write_b_values(rt, kBinaryUnit, times(r.values, factor));
    const std::string title2 =
        core::format_line(R"("MAT=",I4," MT=",I3)", {r.mat, r.mt}) + std::string(5, ' ');
    plot_values(rt, el, r.values, core::fixed(r.short_name, core::kFileNameLength), title2);
  }
}

}  // namespace

void VANTUR(Runtime& rt) {
  const Answers a = dialogue(rt);
  std::vector<float> el(static_cast<size_t>(kMpl1));  // the 640-group structure
  spectra::ZUNT(el);
  const Fluence flu = read_fluence(rt, a.fluence_name, el);
  Items items;
  read_names(rt, kNamesUnit, items.reactions, items.covers);
  const std::vector<int> set_by = read_tape_sections(rt, el, items);
  check_boundaries(rt, el, items, set_by);
  add_pseudo_reactions(el, items.reactions);
  check_products(rt, items, a.factor);
  write_libraries(rt, el, items, flu, a.factor);
  // The run's end closes every unit.
}

}  // namespace vorn::library
