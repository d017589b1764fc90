// BRANOK: dialogue, input, the collapse of the fluence and of every
// reaction, and the output files.
#include "collapse/branok.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "collapse/coarse.h"
#include "core/errors.h"
#include "core/format.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"
#include "unfold/findrx.h"

namespace vorn::collapse {

namespace {

using core::fixed;
using core::Values;

// A foil thinner than this (atoms per barn) does not shield itself.
constexpr float kSelfShieldingLimit = 1.0E-20f;
// Thicknesses at or below this are no cover or no foil in the listing.
constexpr float kReportLimit = 1.0E-8f;
// Group values at or below this are not plotted at the low-energy end.
constexpr float kPlotThreshold = 1.0E-24f;
// Start of the search for the smallest positive value of a plot.
constexpr float kSmallestStart = 1.0E25f;

// A prompt on the console: its lines, then an empty line.
void prompt(core::Runtime& rt, std::initializer_list<const char*> lines) {
  for (const char* l : lines) rt.write_line(kConsoleUnit, l);
  rt.write_line(kConsoleUnit, "");
}

// A file name answered on the console (A20).
std::string ask_name(core::Runtime& rt) {
  return rt.read_text(kConsoleUnit, core::kFileNameLength);
}

// The listing line that echoes a file name: the label blank-filled to 44
// characters, then the name as A20.
void echo_name(core::Runtime& rt, std::string_view label, const std::string& name) {
  rt.write_line(kListingUnit, fixed(label, 44) + fixed(name, core::kFileNameLength));
}

// A stop raised by a shared reader has put its message on the listing;
// BRANOK also shows it on the console.
template <class F>
auto echo_stops(core::Runtime& rt, F&& f) {
  try {
    return f();
  } catch (const core::DataStop& s) {
    if (!s.text().empty()) rt.write_line(core::kStar, " " + s.text());
    throw;
  }
}

// ------------------------------------------------------------ held output

// A plot data set, held until the run has passed every check (Y = Z in all
// of BRANOK's data sets; control 2, 3 and 5 are 1, the real control 1.0,
// title 2 twenty blanks).
struct HeldPlot {
  std::vector<float> x;
  std::vector<float> y;
  int32_t control1 = 0;
  int32_t control4 = 0;
  std::string title1;
};

// Everything that goes to units 17, 25, 26 and the plot data file.
struct HeldOutput {
  std::vector<float> per_mev;  // coarse fluence per MeV
  std::vector<float> plotted;  // third column of unit 17
  library::Library matrix;     // the coarse response matrix
  std::vector<HeldPlot> plots;
};

// The plot of a histogram from its first group above 1.0E-24: X the lower
// boundaries from there and the upper boundary of the last group.  A
// histogram without such a group is one point at the top boundary.
HeldPlot histogram_plot(std::span<const float> bounds, std::span<const float> chosen_by,
                        std::span<const float> values) {
  const size_t n = values.size();
  size_t first = n;
  for (size_t j = 0; j < n; ++j)
    if (chosen_by[j] > kPlotThreshold) {
      first = j;
      break;
    }
  HeldPlot p;
  p.x.assign(bounds.begin() + static_cast<long>(first), bounds.begin() + static_cast<long>(n) + 1);
  p.y.assign(n - first + 1, 0.0f);
  for (size_t j = first; j < n; ++j) p.y[j - first] = values[j];
  p.control1 = first == 0 ? 4 : 2;
  return p;
}

// A value for a data file must be a finite 32-bit real.
void require_finite(core::Runtime& rt, float v, const std::string& file, const std::string& item,
                    int group) {
  if (std::isfinite(v)) return;
  core::data_stop(rt, kStopTo,
                  " " + file + ": " + item + " OF GROUP " + std::to_string(group) +
                      " IS NOT A FINITE 32-BIT REAL. STOP");
}

// The coarse-group fluence file (unit 17), a fluence file whose readers
// take it like any other: the activity file's headline, MODE 1 (per MeV),
// MEV 1, line 3 without IUN, then per coarse group its lower boundary, the
// fluence per MeV and the value plotted (the fluence per MeV where it is
// positive, else the smallest positive one; not an uncertainty).
void write_coarse_fluence(core::Runtime& rt, int unit, const std::string& headline,
                          std::span<const float> ESAIL, std::span<const float> per_mev,
                          std::span<const float> plotted) {
  spectra::FluenceValues v;
  v.headline = headline;
  v.mode = 1;
  v.mev = 1;
  v.top = ESAIL[per_mev.size()];
  v.energies = ESAIL.first(per_mev.size());
  v.values = per_mev;
  v.third = plotted;
  spectra::write_fluence_file(rt, unit, spectra::kBranokLayout, v);
}

void write_held(core::Runtime& rt, const BranokData& d, const HeldOutput& out) {
  write_coarse_fluence(rt, kCoarseFluUnit, d.headline, d.ESAIL, out.per_mev, out.plotted);
  library::write_xslibf(rt, kLibfUnit, out.matrix);
  library::write_xslibb(rt, kLibbUnit, out.matrix, library::kCoverCodeBytesBuilder);
  const std::string blanks(spectra::kPlotTitleLength, ' ');
  for (const HeldPlot& p : out.plots) {
    spectra::PlotSet set;
    set.x = p.x;
    set.y = p.y;
    set.z = p.y;
    set.n = static_cast<int32_t>(p.x.size());
    set.control1 = p.control1;
    set.control4 = p.control4;
    set.title1 = p.title1;
    set.title2 = blanks;
    spectra::WRPLOT(rt, set);
  }
}

// ------------------------------------------------------------ steps

void ask_weighting_name(core::Runtime& rt, BranokData& d) {
  for (const char* l : {" GIVE NAME OF WEIGHTING FUNCTION. E.G. DOSE-EQU",
                        " THE CROSS SECTION OF THIS NAME SHOULD BE ONE OF THE INPUT",
                        " 2A4-INPUT, ATTENTION ! CAPITAL LETTERS !"})
    rt.write_line(kConsoleUnit, l);
  std::string name;
  rt.read(kConsoleUnit, "A8", {core::Text{&name, core::kNameLength}});
  d.weighting_name = fixed(name, core::kNameLength);
  rt.write_line(kListingUnit, " GROUP STRUCTURE WEIGHTED WITH THE CROSS SECTION OF");
  rt.write_line(kListingUnit, " " + d.weighting_name);
}

// Collapse of the weighting onto the coarse groups, with its plot data sets
// and the coarse fluence file's values.
void collapse_fluence(core::Runtime& rt, BranokData& d, HeldOutput& out) {
  const size_t mpl1 = d.E.size();
  const size_t kg = static_cast<size_t>(d.KG);
  d.PHIC = COLLAP(d.E, d.phi, d.ESAIL);

  // Fine fluence, zeros replaced by the smallest positive value.
  float smallest = kSmallestStart;
  for (float v : d.phi)
    if (v > 0.0f && v < smallest) smallest = v;
  std::vector<float> fine_y(mpl1, 0.0f);
  for (size_t j = 0; j + 1 < mpl1; ++j) fine_y[j] = d.phi[j] > 0.0f ? d.phi[j] : smallest;
  // The titles are 14 characters; the rest of the 20-character field is
  // zero bytes.
  const std::string fine_title = std::string("LOG FINE FLUX ") + std::string(6, '\0');
  out.plots.push_back({d.E, fine_y, 4, 1, fine_title});
  out.plots.push_back({d.E, fine_y, 4, 0, fine_title});

  out.per_mev.assign(kg, 0.0f);
  out.plotted.assign(kg, 0.0f);
  float smallest_c = kSmallestStart;
  for (size_t k = 0; k < kg; ++k) {
    const double w = static_cast<double>(d.ESAIL[k + 1]) - static_cast<double>(d.ESAIL[k]);
    out.per_mev[k] = static_cast<float>(static_cast<double>(d.PHIC[k]) / w);
    require_finite(rt, out.per_mev[k], "FILE 17", "COARSE FLUENCE PER MEV",
                   static_cast<int>(k) + 1);
    if (out.per_mev[k] > 0.0f && out.per_mev[k] < smallest_c) smallest_c = out.per_mev[k];
  }
  for (size_t k = 0; k < kg; ++k)
    out.plotted[k] = out.per_mev[k] > 0.0f ? out.per_mev[k] : smallest_c;

  // The coarse plot's arrays are the fine plot's: the value at KG+1 is the
  // fine plot's there.
  std::vector<float> coarse_y(kg + 1, 0.0f);
  std::copy(out.plotted.begin(), out.plotted.end(), coarse_y.begin());
  coarse_y[kg] = kg < mpl1 ? fine_y[kg] : 0.0f;
  out.plots.push_back(
      {d.ESAIL, coarse_y, 0, 1, std::string("LOG COARSE FLU") + std::string(6, '\0')});
}

double sum_of(std::span<const float> v) {
  double s = 0.0;
  for (float x : v) s += x;
  return s;
}

void list_coarse_structure(core::Runtime& rt, const BranokData& d) {
  rt.write_line(kListingUnit, " ");
  rt.write_line(kListingUnit, " " + d.headline);
  rt.write_line(kListingUnit, "");
  rt.write(kListingUnit, R"(" NG=",I5)", {d.KG});
  rt.write_line(kListingUnit, "");
  rt.write_line(kListingUnit, " ESAIL(I),PHI(I)...");
  rt.write_line(kListingUnit, "");
  // Five pairs to a line, each line followed by an empty one.
  for (int32_t k0 = 0; k0 < d.KG; k0 += 5) {
    Values v;
    for (int32_t k = k0; k < std::min(d.KG, k0 + 5); ++k)
      v.add(d.ESAIL[static_cast<size_t>(k)]).add(d.PHIC[static_cast<size_t>(k)]);
    rt.write(kListingUnit, R"(" ",10E11.4)", v);
    rt.write_line(kListingUnit, "");
  }
}

void list_name_table(core::Runtime& rt, const BranokData& d) {
  for (const char* l : {" ", " INPUT NAMES   SHIELDING  SHIELDING    SELF-SHIELDING",
                        "               MATERIAL   THICKNESS    THICKNESS",
                        "                          (PER BARN)   (PER BARN)", " ", ""})
    rt.write_line(kListingUnit, l);
  for (const NameEntry& e : d.names) {
    Values v{e.name.substr(0, 4), e.name.substr(4, 4), e.COVSYM};
    // Without thicknesses the line ends after the cover symbol.
    if (std::fabs(e.COVTHK) > kReportLimit || std::fabs(e.FOLTHK) > kReportLimit)
      v.add(e.COVTHK).add(e.FOLTHK);
    rt.write(kListingUnit, R"("  ",2A4,7X,A2,6X,1P,E12.4,2X,E12.4)", v);
  }
}

// The shielding lines of a reaction, after its fine-group loop.
void list_shielding(core::Runtime& rt, const BranokData& d, const NameEntry& e,
                    const ReactionCollapse& rc) {
  if (d.IGEOM == 0 || !(e.COVTHK >= kReportLimit || e.FOLTHK >= kReportLimit)) return;
  if (d.IGEOM == 1) rt.write_free(kListingUnit, {" BEAM INCIDENCE"});
  if (d.IGEOM == 2) rt.write_free(kListingUnit, {" ISOTROPIC INCIDENCE"});
  if (e.COVTHK > kReportLimit) rt.write(kListingUnit, R"("  SHIELDING BY ",A2,/)", {e.COVSYM});
  if (e.FOLTHK > kReportLimit) rt.write_free(kListingUnit, {" FOIL SELF-SHIELDED"});
  // The mean shielding factor: shielded over unshielded rate (asterisks
  // when there is no unshielded rate).
  const float mean = rc.T / rc.U;
  rt.write(kListingUnit,
           R"(" ",/," COVER         : THICKNESS OF THE COVER=",1P,E12.5," PER BARN",/,)"
           R"(" SELF-SHIELDING: THICKNESS OF THE FOIL =",E12.5," PER BARN",/,)"
           R"(" SHIELDING FACTOR: ",E12.4,/)",
           {e.COVTHK, e.FOLTHK, mean});
}

// The shielding of an entry: its cover on the file (the last cover whose
// code is its cover symbol) and its foil, with the message when the cover
// is not on the file.
ReactionShielding shielding_of(core::Runtime& rt, const BranokData& d, const NameEntry& e) {
  ReactionShielding sh;
  sh.IGEOM = d.IGEOM;
  sh.COVTHK = e.COVTHK;
  sh.FOLTHK = e.FOLTHK;
  sh.self_shielded = std::fabs(e.FOLTHK) > kSelfShieldingLimit;
  for (const library::Cover& c : d.covers)
    if (c.code == e.COVSYM) sh.cover_xs = &c.values;
  if (e.COVSYM != "  " && sh.cover_xs == nullptr)
    rt.write(kListingUnit,
             R"(" COVER MATERIAL ",A2," NOT ON CROSS SECTION FILE,",/,)"
             R"(" NO COVER ASSUMED",/)",
             {e.COVSYM});
  return sh;
}

// What the closing lines need.
struct LoopSummary {
  int missing = 0;  // entries not on the cross-section file
  int dropped = 0;  // reactions with all coarse values zero
  int32_t K1min = 0;
};

LoopSummary collapse_reactions(core::Runtime& rt, const BranokData& d, HeldOutput& out) {
  LoopSummary sum;
  sum.K1min = d.KG;
  const int32_t m = d.M();
  int32_t k = 0;
  library::Reaction r;
  for (size_t i = 0; i < d.names.size(); ++i) {
    const NameEntry& e = d.names[i];
    rt.write_line(kListingUnit, " " + std::string(52, '*'));
    const bool found = unfold::FINDRX(rt, e.name, d.NL, k, d.NSKIP);
    if (!unfold::read_found_reaction(rt, found, m, r)) {
      ++sum.missing;
      continue;
    }
    rt.write(kListingUnit, R"(" ",/," REACTION: ",A8," MAT=",I6," MT=",I4,/)",
             {e.name, r.mat, r.mt});

    const ReactionShielding sh = shielding_of(rt, d, e);
    const ReactionCollapse rc = collapse_reaction(d.E, d.phi, r.values, d.ESAIL, d.PHIC, sh);
    list_shielding(rt, d, e, rc);

    rt.write(kListingUnit,
             R"(" ",/," *** FINE SPECTRUM****  ",A8,/," <SIG>=",E12.5,"   <PHI>=",E12.4,/)",
             {e.name, rc.T / rc.V, rc.V});
    HeldPlot fine = histogram_plot(d.E, r.values, r.values);
    fine.control4 = 0;
    fine.title1 = e.name;
    out.plots.push_back(fine);
    if (sh.any()) {
      std::vector<float> shielded(static_cast<size_t>(m));
      for (size_t j = 0; j < shielded.size(); ++j)
        shielded[j] = static_cast<float>(static_cast<double>(r.values[j]) * rc.F[j]);
      HeldPlot p = histogram_plot(d.E, r.values, shielded);
      p.control1 = 0;
      p.control4 = 0;
      p.title1 = "SHIELDED";
      out.plots.push_back(p);
    }

    rt.write(kListingUnit,
             R"(" ",/," *** COARSE SPECTRUM****  ",A8,/," <SIG>=",E12.5,"   <PHI>=",E12.4,/)",
             {e.name, rc.Tc / rc.Vc, rc.Vc});
    if (rc.K1 == 0) {
      rt.write(kListingUnit, R"(" ALL CROSS SECTION VALUES ARE ZERO  REACTION",I5)",
               {static_cast<int>(i) + 1});
      ++sum.dropped;
      continue;
    }
    sum.K1min = std::min(sum.K1min, rc.K1);

    rt.write_line(kListingUnit, " ");
    rt.write(kListingUnit, R"(" ",A8,2X,A16,"MAT=",I5,"  MT=",I5)",
             {e.name, r.long_name, r.mat, r.mt});
    Values pairs;
    for (int32_t g = 0; g < d.KG; ++g) {
      require_finite(rt, rc.S[static_cast<size_t>(g)], "FILES 25 AND 26",
                     "CROSS SECTION OF " + e.name, g + 1);
      pairs.add(d.ESAIL[static_cast<size_t>(g)]).add(rc.S[static_cast<size_t>(g)]);
    }
    rt.write(kListingUnit, R"(" ",1P,6E10.3)", pairs);

    library::Reaction coarse = r;
    coarse.values = rc.S;
    out.matrix.reactions.push_back(std::move(coarse));
    HeldPlot cp = histogram_plot(d.ESAIL, rc.S, rc.S);
    cp.control1 = 0;
    cp.control4 = 1;
    cp.title1 = "COARSE VALUES";
    out.plots.push_back(cp);
  }
  return sum;
}

}  // namespace

// ================================================================= RDFLUF

FluenceRead RDFLUF(core::Runtime& rt, int unit, int max_groups) {
  spectra::FluenceFile f;
  spectra::read_fluence_headline(rt, unit, f);
  rt.write_line(kListingUnit, " ");
  rt.write(kListingUnit, R"(" HEADLINE INPUT FILE ",I3," :")", {unit});
  rt.write_line(kListingUnit, " " + f.headline);
  rt.write_line(kListingUnit, "");
  spectra::read_fluence_modes(rt, unit, f);
  if (f.mode == 0)
    core::data_stop(rt, kStopTo, R"(" NO GROUP FLUENCE VALUES IN FILE ",I4," , MODE=",I4)",
                    {unit, f.mode});
  // Energies in MeV and values per MeV, by the file's own MODE and MEV.
  const spectra::FluenceGroups g = echo_stops(rt, [&] {
    spectra::check_fluence_mode(rt, f);
    spectra::FluenceReadOptions opt;
    opt.min_groups = 1;
    opt.max_groups = max_groups;
    spectra::read_fluence_counts(rt, unit, f, opt);
    spectra::read_fluence_data(rt, unit, f, opt);
    return *spectra::fluence_groups(rt, f);
  });
  FluenceRead out;
  out.N = f.n;
  out.E = g.boundaries;
  out.V = g.per_mev;
  out.headline = f.headline;
  out.file = std::move(f);
  return out;
}

// ================================================================= OPENCL

void OPENCL(core::Runtime& rt, BranokData& d) {
  rt.open(kConsoleUnit, "CON");
  prompt(rt, {" GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):"});
  rt.open(kListingUnit, ask_name(rt), core::Status::Unknown);
  for (const char* l : {" *************************************************", " ",
                        " PROGRAMM BRANOK (NEPRAL)", " UPDATED 1987", " ", " "})
    rt.write_line(kListingUnit, l);

  prompt(rt, {" MFEIN=0 : 1/E WEIGHTING OF CROSS SECTIONS",
              " MFEIN=1  RUN WITH INPUT WEIGHTING SPECTRUM ", " GIVE MFEIN"});
  rt.read_free(kConsoleUnit, {&d.MFEIN});
  if (d.MFEIN == 0) {
    rt.write_line(kListingUnit, " MFEIN=0  (1/E WEIGHTING)");
    rt.write_line(kListingUnit, "");
  } else {
    prompt(rt, {" NAME OF FILE 51, FINE GROUP FLUENCE (WEIGHTING) ?"});
    const std::string name = ask_name(rt);
    rt.open(kWeightingUnit, name, core::Status::Old);
    echo_name(rt, " INPUT FINE GROUP FLUENCE FROM FILE:", name);
  }

  prompt(rt, {" NAME OF FILE 15, BINARY CROSS SECTION INPUT FILE ?",
              "  ( NORMALLY A 640 GROUP RESPONSE MATRIX FILE) "});
  std::string name = ask_name(rt);
  rt.open(kXsUnit, name, core::Status::Old, core::Form::Unformatted);
  echo_name(rt, " BINARY CROSS SECTION INPUT FILE:", name);

  prompt(rt, {" NAME OF FILE 25, FORMATTED OUTPUT RESPONSE MATRIX ?"});
  name = ask_name(rt);
  rt.open(kLibfUnit, name, core::Status::New);
  echo_name(rt, " OUTPUT RESPONSE MATRIX FILE:", name);

  prompt(rt, {" NAME OF FILE 26, UNFORMATTED OUTPUT RESPONSE MATRIX ?"});
  name = ask_name(rt);
  rt.open(kLibbUnit, name, core::Status::New, core::Form::Unformatted);
  echo_name(rt, " UNFORMATTED OUTPUT RESPONSE MATRIX FILE:", name);

  prompt(rt, {" NAME OF FILE 16, ACTIVITY FILE", "  FOR INPUT OF THE REACTION NAMES  ?"});
  name = ask_name(rt);
  rt.open(kActivityUnit, name, core::Status::Old);
  echo_name(rt, " ACTIVITY INPUT FILE:", name);

  prompt(rt, {" NAME OF FILE 17, NEW OUTPUT COARSE GROUP FLUENCE ?",
              " (IN THE NEW ENERGY STRUCTURE ) "});
  name = ask_name(rt);
  rt.open(kCoarseFluUnit, name, core::Status::New);
  echo_name(rt, " OUTPUT NEW COARSE GROUP FLUENCE FILE:", name);

  prompt(rt,
         {" ", " MMODE=1 : THE NEW COARSE GROUP STRUCTURE IS GIVEN BY FILE 18,",
          "           THE NAME OF THIS FILE IS ASKED IF MMODE=1",
          " MMODE=2 : THE NEW GROUP STRUCTURE IS EVALUATED FROM THE FINE ",
          "           STRUCTURE FILE 51, SO THAT THE GROUP FLUENCE RATE  ",
          "           FLUX*DE (DE: ENERGY INTERVAL)                      ",
          "           IN EACH GROUP IS THE SAME, THE NUMBER OF THE NEW   ",
          "           GROUPS IS ASKED FROM THE TERMINAL                  ",
          " MMODE=3 : THE NEW GROUP STRUCTURE IS EVALUATED SIMILAR AS IN ",
          "           THE CASE MMODE=2, BUT NOW THE VALUES FLUX*DE*H(E)  ",
          "           (H(E): WEIGHTING FUNCTION (DOSIS CONVERSIONFACTOR) ",
          "           THE NAME OF H(E) IS ASKED LATER)", "           ARE EQUAL FOR ALL GROUPS. ",
          " MMODE=4 : THE COARSE GROUP STRUCTURE IS CALCULATED BY INPUT ",
          "           VALUES ASKED FROM TERMINAL", " GIVE MMODE !"});
  rt.read_free(kConsoleUnit, {&d.MMODE});
  rt.write(kListingUnit, R"(" MMODE=",I4)", {d.MMODE});
  rt.write_line(kListingUnit, "");
  if (d.MMODE < 1 || d.MMODE > 4)
    core::data_stop(rt, kStopTo, R"(" MMODE=",I6," IS NOT 1, 2, 3 OR 4. STOP")", {d.MMODE});

  if (d.MMODE == 1) {
    prompt(rt, {" NAME OF FILE 18, OLD FLUENCE FILE FOR ENERGIES ?",
                " (FOR THE NEW ENERGY STRUCTURE ) "});
    name = ask_name(rt);
    rt.open(kEnergiesUnit, name, core::Status::Old);
    rt.write_line(kListingUnit, " ENERGIES FROM FILE 18:   " + fixed(name, core::kFileNameLength));
  }
}

// ================================================================= RDACTB

void RDACTB(core::Runtime& rt, BranokData& d) {
  const measure::CoverActFile f = measure::read_cover_actfil(rt, kActivityUnit, kMaxReactionLines);
  d.headline = f.headline;
  for (const char* l :
       {" ", " ", " HEAD LINE OF THE ACTIVITY FILE:", "  ALSO WRITTEN TO FLUENCE FILE 17"})
    rt.write_line(kListingUnit, l);
  rt.write_line(kListingUnit, " " + d.headline);
  d.IGEOM = f.IGEOM;

  const int32_t na = static_cast<int32_t>(f.lines.size());
  measure::TailReadSpec spec;
  spec.max_names = kMaxNames - na;
  spec.reference = false;
  spec.lenient_names = false;
  const measure::ActTail tail = measure::read_tail(rt, kActivityUnit, spec);

  d.names.clear();
  for (int32_t i = 0; i < na; ++i) {
    const measure::CoverRxLine& l = f.lines[static_cast<size_t>(i)];
    // A thickness is an amount of matter: a negative one is no cover or foil
    // the factors can describe.
    if (l.COVTHK < 0.0f || l.FOLTHK < 0.0f)
      core::data_stop(
          rt, kStopTo,
          R"(" LINE",I4," OF FILE 16 (",A8,"): NEGATIVE ",A," THICKNESS",1P,E11.3,". STOP")",
          {i + 3, l.rx.name, l.COVTHK < 0.0f ? "COVER" : "FOIL",
           l.COVTHK < 0.0f ? l.COVTHK : l.FOLTHK});
    NameEntry e;
    e.name = l.rx.name;
    e.COVSYM = l.COVSYM;
    e.COVTHK = l.COVTHK;
    e.FOLTHK = l.FOLTHK;
    d.names.push_back(e);
  }
  for (const std::string& n : tail.names) {
    NameEntry e;
    e.name = fixed(n, core::kNameLength);
    d.names.push_back(e);
  }
}

// ================================================================= RDXSHD

void RDXSHD(core::Runtime& rt, BranokData& d) {
  library::BinaryHeader h =
      library::read_b_header_records(rt, kXsUnit, library::kMaxBoundaries, kMaxCovers);
  d.E = std::move(h.boundaries);
  d.covers = std::move(h.covers);
  d.NL = h.nl;
  d.NSKIP = 2 * static_cast<int32_t>(d.covers.size()) + 4;
  if (const int g = library::non_ascending_group(d.E); g != 0)
    core::data_stop(rt, kStopTo, R"(" GROUP",I5," OF FILE 15: BOUNDARIES NOT ASCENDING. STOP")",
                    {g});
  if (d.MFEIN == 1) {
    if (d.file51.n != d.M())
      core::data_stop(rt, kStopTo,
                      R"(" FILE 51 HAS",I5," GROUPS, THE CROSS SECTION FILE 15",I5,". STOP")",
                      {d.file51.n, d.M()});
    // The values of file 51 group by group on the boundaries of file 15: the
    // group fluences by the file's MODE on these groups, per MeV of their
    // widths, so that the weights are the file's even where its energies are
    // rounded text.
    const std::vector<float> g =
        echo_stops(rt, [&] { return *spectra::group_fluences_on(rt, d.file51, d.E); });
    d.phi.resize(g.size());
    for (size_t j = 0; j < g.size(); ++j)
      d.phi[j] = static_cast<float>(static_cast<double>(g[j]) /
                                    (static_cast<double>(d.E[j + 1]) - d.E[j]));
  } else {
    if (!(d.E[0] > 0.0f))
      core::data_stop(
          rt, kStopTo,
          R"(" 1/E WEIGHTING NEEDS A LOWEST BOUNDARY ABOVE 0, E(1)=",1P,E12.4,". STOP")", {d.E[0]});
    d.phi = inverse_e_weights(d.E);
  }
}

// ================================================================= the run

void BRANOK(core::Runtime& rt) {
  BranokData d;
  OPENCL(rt, d);
  if (d.MMODE == 3) ask_weighting_name(rt, d);
  if (d.MFEIN != 0) d.file51 = RDFLUF(rt, kWeightingUnit, kMaxFineGroups).file;
  RDACTB(rt, d);
  RDXSHD(rt, d);

  build_coarse_structure(rt, d);
  rt.write_line(kListingUnit, " ");
  rt.write(kListingUnit, R"(" KG=",I5," COARSE GROUPS")", {d.KG});

  HeldOutput out;
  collapse_fluence(rt, d, out);
  const double norm = sum_of(d.PHIC);
  rt.write_line(kListingUnit, " ");
  rt.write(kListingUnit, R"(" NORM OF COARSE GROUP SPECTRUM: ",1P,E12.4)", {norm});

  // The header of file 15 again: the reaction loop starts before reaction 1.
  rt.rewind(kXsUnit);
  (void)library::read_b_header_records(rt, kXsUnit, library::kMaxBoundaries, kMaxCovers);
  list_coarse_structure(rt, d);

  out.matrix.boundaries = d.ESAIL;
  list_name_table(rt, d);
  const LoopSummary s = collapse_reactions(rt, d, out);

  rt.write(kListingUnit, R"(" SPECTRUMINTEGRAL=",E12.5)", {norm});
  if (s.missing > 0 || s.K1min != 1) {
    rt.write(kListingUnit, R"(" 0 NR. OF GROUPS CONTAIN ZERO VAL.=",I3)", {s.K1min - 1});
    rt.write(kListingUnit, R"(" REAL     NUMBER OF GROUPS ",I3)", {d.KG - s.K1min + 1});
  }
  if (s.missing > 0 || s.dropped > 0 || s.K1min != 1)
    rt.write_line(kConsoleUnit, " REACTIONS OR GROUPS");

  // Every check has passed: the result files and the plot data sets.
  write_held(rt, d, out);
}

}  // namespace vorn::collapse
