// BRANOK end to end: the program run from answers on standard input on a
// small 8-group library, one run for each way of making the coarse
// structure, with the results checked against collapses worked out here in
// double precision from the fixture's own numbers; the stops, each with its
// exit code and no result file left; and the shipped iron tape collapsed
// onto the demo's 15 groups against the library made independently by the
// script in examples/coarse/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/text.h"
#include "core/units.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "spectra/flufil.h"
#include "unfold/findrx.h"

namespace vorn::collapse {
namespace {

namespace fs = std::filesystem;
using testkit::read_file;
using testkit::read_lines;
using testkit::run_program;
using testkit::ScratchDir;
using testkit::write_file;
using V = std::vector<double>;

// ------------------------------------------------------------ the fixture

// Fine groups (MeV) and the cover CD.
const std::vector<float> kE = {0.5f, 1, 2, 3, 4, 6, 8, 10, 12};
const std::vector<float> kCd = {2, 2, 1, 1, 0.5f, 0.5f, 0, 0};

struct FixtureReaction {
  const char* name;
  const char* long_name;
  int mat, mt;
  std::vector<float> sigma;
};
const std::vector<FixtureReaction> kReactions = {
    {"ONE", "UNIT CROSS SECT.", 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}},
    {"THRESH", "THRESHOLD REACT.", 2625, 103, {0, 0, 0, 0.5f, 1, 2, 2, 2}},
    {"ZERO", "NOTHING AT ALL", 3, 3, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"DOSE-EQU", "DOSE EQUIVALENT", 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"DOSE-XYZ", "OTHER DOSE", 0, 0, {8, 7, 6, 5, 4, 3, 2, 1}},
    {"FOIL", "FOIL BEHIND CD", 4931, 4, {10, 10, 5, 5, 1, 1, 1, 1}},
};
const FixtureReaction& reaction(const std::string& name) {
  for (const auto& r : kReactions)
    if (name == r.name) return r;
  throw std::runtime_error("no fixture reaction " + name);
}

library::Library fixture_library(std::vector<float> e = kE) {
  library::Library lib;
  lib.boundaries = std::move(e);
  lib.covers.push_back({"CD", kCd});
  for (const auto& f : kReactions) {
    library::Reaction r;
    r.short_name = core::fixed(f.name, core::kNameLength);
    r.long_name = core::fixed(f.long_name, 16);
    r.lam = 0.5f;
    r.unit_text = "BARN    ";
    r.mat = f.mat;
    r.mt = f.mt;
    r.values = f.sigma;
    lib.reactions.push_back(r);
  }
  return lib;
}

void write_library(const fs::path& p, const library::Library& lib, int code_bytes = 2) {
  core::Runtime rt;
  rt.open(15, p.string(), core::Status::Unknown, core::Form::Unformatted);
  library::write_xslibb(rt, 15, lib, code_bytes);
}

// Cover and foil of the entry FOIL, beam incidence.
constexpr float kCovthk = 0.1f;
constexpr float kFolthk = 0.05f;

struct ActOptions {
  int igeom = 1;
  float covthk = kCovthk;
  float folthk = kFolthk;
  std::string tail = " 4\nZERO\nMISSING\nDOSE-EQU\nDOSE-XYZ\n";
  std::string covsym = "CD";
};

// Reaction lines ONE, THRESH and FOIL (behind CD, self-shielded); the tail
// names ZERO, a name that is on no file, and the two dose functions.
std::string activity_text(const ActOptions& o = {}) {
  measure::CoverActFile f;
  f.headline = "BRANOK TEST FIXTURE";
  f.IGEOM = o.igeom;
  f.lines.resize(3);
  f.lines[0].rx.name = "ONE     ";
  f.lines[1].rx.name = "THRESH  ";
  f.lines[2].rx.name = "FOIL    ";
  f.lines[2].COVSYM = o.covsym;
  f.lines[2].COVTHK = o.covthk;
  f.lines[2].FOLTHK = o.folthk;
  ScratchDir tmp("branok-act");
  {
    core::Runtime rt;
    rt.open(8, (tmp / "a").string(), core::Status::New);
    measure::write_cover_actfil(rt, 8, f);
  }
  return read_file(tmp / "a") + o.tail;
}

// The fine weighting of file 51 as group fluences (MODE 2).
const std::vector<double> kGroupFluence = {1, 2, 4, 8, 4, 2, 1, 0.5};
std::string fine_fluence_text() {
  std::ostringstream s;
  s << "FINE WEIGHTING OF THE FIXTURE\n 2, 1,\n 1, 8, 8, 12.0, 0\n";
  for (size_t j = 0; j < kGroupFluence.size(); ++j)
    s << " " << kE[j] << ", " << kGroupFluence[j] << ",\n";
  return s.str();
}

// File 18: a structure reaching below and above the fine one.
const std::vector<float> kFile18 = {0.25f, 0.5f, 1.5f, 4, 12, 14};
std::string energies_text(const std::vector<float>& e = kFile18) {
  std::ostringstream s;
  s << std::setprecision(9) << std::uppercase;
  const size_t n = e.size() - 1;
  s << "COARSE ENERGIES\n 1, 1,\n 1, " << n << ", " << n << ", " << e.back() << "\n";
  for (size_t k = 0; k < n; ++k) s << " " << e[k] << ", 1.0,\n";
  return s.str();
}

void write_inputs(const ScratchDir& dir) {
  write_library(dir / "xs.bin", fixture_library());
  write_file(dir / "act.txt", activity_text());
  write_file(dir / "fine.flu", fine_fluence_text());
  write_file(dir / "e18.flu", energies_text());
}

// The answers of a run: listing, MFEIN (and file 51), files 15, 25, 26, 16,
// 17, MMODE (and file 18), then what the coarse structure asks.
std::string answers(int mfein, int mmode, const std::string& rest = "") {
  std::string a = "out.lst\n" + std::to_string(mfein) + "\n";
  if (mfein != 0) a += "fine.flu\n";
  a += "xs.bin\nout.xslibf\nout.xslibb\nact.txt\nout.flu\n" + std::to_string(mmode) + "\n";
  if (mmode == 1) a += "e18.flu\n";
  return a + rest;
}

// ------------------------------------------------------------ reference collapse

// The weighting per MeV: group fluence over width (file 51), or 1/E
// averaged over each group and normalised to a sum of 1.
V file_weight() {
  V phi;
  for (size_t j = 0; j < kGroupFluence.size(); ++j)
    phi.push_back(kGroupFluence[j] / (static_cast<double>(kE[j + 1]) - kE[j]));
  return phi;
}
V inverse_e_weight() {
  V g;
  double sum = 0;
  for (size_t j = 0; j + 1 < kE.size(); ++j) {
    g.push_back(std::log(static_cast<double>(kE[j + 1]) / kE[j]) /
                (static_cast<double>(kE[j + 1]) - kE[j]));
    sum += g.back();
  }
  for (double& x : g) x /= sum;
  return g;
}

// The integral of a histogram per MeV on the fine groups over [lo, hi].
double integral(const V& x, double lo, double hi) {
  double s = 0;
  for (size_t j = 0; j < x.size(); ++j) {
    const double a = std::max<double>(kE[j], lo), b = std::min<double>(kE[j + 1], hi);
    if (b > a) s += x[j] * (b - a);
  }
  return s;
}

// Beam incidence: exp(-a) (1 - exp(-b))/b in each fine group of FOIL
// (without its cover: a = 0).
V foil_factors(bool cover = true) {
  V f;
  const auto& s = reaction("FOIL").sigma;
  for (size_t j = 0; j < s.size(); ++j) {
    const double a = cover ? kCd[j] * static_cast<double>(kCovthk) : 0.0;
    const double b = s[j] * static_cast<double>(kFolthk);
    f.push_back(std::exp(-a) * (1 - std::exp(-b)) / b);
  }
  return f;
}

// S(K) of a reaction on the coarse boundaries: the reaction density
// integrated over K over the weighting integrated over K (0 without weight).
V coarse_values(const std::string& name, const V& phi, const std::vector<float>& esail,
                const V& factors = {}) {
  const auto& s = reaction(name).sigma;
  V p(phi.size());
  for (size_t j = 0; j < p.size(); ++j) p[j] = s[j] * phi[j] * (factors.empty() ? 1 : factors[j]);
  V out;
  for (size_t k = 0; k + 1 < esail.size(); ++k) {
    const double w = integral(phi, esail[k], esail[k + 1]);
    out.push_back(w > 0 ? integral(p, esail[k], esail[k + 1]) / w : 0.0);
  }
  return out;
}

// ------------------------------------------------------------ reading the results

library::Library read_libf(const fs::path& p) {
  core::Runtime rt;
  rt.open(25, p.string(), core::Status::Old);
  return library::read_xslibf(rt, 25);
}

// Unit 26 as the solving programs read it: its header, then each reaction
// found by FINDRX.
std::vector<float> find_in_libb(const fs::path& p, const std::string& name,
                                std::vector<float>* boundaries = nullptr) {
  core::Runtime rt;
  rt.open(6, (p.parent_path() / "findrx.lst").string(), core::Status::Unknown);
  rt.open(unfold::kXslibUnit, p.string(), core::Status::Old, core::Form::Unformatted);
  const library::BinaryHeader h = library::read_b_header_records(rt, unfold::kXslibUnit);
  if (boundaries != nullptr) *boundaries = h.boundaries;
  int32_t k = 0;
  const bool found = unfold::FINDRX(rt, name, h.nl, k, h.nskip());
  library::Reaction r;
  if (!unfold::read_found_reaction(rt, found, h.groups(), r)) return {};
  return r.values;
}

int count_lines_with(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(text) != std::string::npos;
  }));
}

std::vector<double> numbers_of(std::string line) {
  std::replace(line.begin(), line.end(), ',', ' ');
  std::istringstream in(line);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

void expect_near_rel(double got, double want, double tol, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), tol * std::max(std::fabs(want), 1E-30))
      << what << ": got " << got << ", want " << want;
}

// ------------------------------------------------------------ runs per MMODE

TEST(Branok, FluenceFileStructureWithFileWeighting) {
  ScratchDir dir("branok");
  write_inputs(dir);
  const auto r = run_program("branok", answers(1, 1), dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;

  const V phi = file_weight();
  const library::Library lib = read_libf(dir / "out.xslibf");
  EXPECT_EQ(lib.boundaries, kFile18);
  EXPECT_TRUE(lib.covers.empty());
  // The reactions written, in the order of the name list: ZERO is dropped,
  // MISSING is not on the file, and the count says so.
  std::vector<std::string> names;
  for (const auto& x : lib.reactions) names.push_back(x.short_name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"ONE     ", "THRESH  ", "FOIL    ", "DOSE-EQU", "DOSE-XYZ"}));
  EXPECT_EQ(testkit::read_fortran_records(dir / "out.xslibb").size(), 4U + 3 * 5);
  // The input file's names and header record are carried over.
  EXPECT_EQ(lib.reactions[2].long_name, "FOIL BEHIND CD  ");
  EXPECT_EQ(lib.reactions[2].lam, 0.5f);
  EXPECT_EQ(lib.reactions[2].unit_text, "BARN    ");
  EXPECT_EQ(lib.reactions[2].mat, 4931);
  EXPECT_EQ(lib.reactions[2].mt, 4);
  // A cross section of 1 is 1 wherever there is fluence; groups outside the
  // fine structure have none and get 0.
  EXPECT_EQ(lib.reactions[0].values, (std::vector<float>{0, 1, 1, 1, 0}));

  struct Check {
    std::string name;
    V want;
  };
  for (const Check& c : {Check{"THRESH", coarse_values("THRESH", phi, kFile18)},
                         Check{"FOIL", coarse_values("FOIL", phi, kFile18, foil_factors())},
                         Check{"DOSE-XYZ", coarse_values("DOSE-XYZ", phi, kFile18)}}) {
    const std::vector<float> got = find_in_libb(dir / "out.xslibb", c.name);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t k = 0; k < got.size(); ++k)
      expect_near_rel(got[k], c.want[k], 1E-6, c.name + " group " + std::to_string(k + 1));
  }

  // The coarse fluence file: the activity file's headline, MODE 1 and MEV
  // 1, four values on line 3, then energy, fluence per MeV and the plotted
  // value (the smallest positive one where the fluence is 0).
  const auto flu = read_lines(dir / "out.flu");
  ASSERT_EQ(flu.size(), 8U);
  EXPECT_EQ(flu[0], core::fixed("BRANOK TEST FIXTURE", core::kHeadlineLength));
  EXPECT_EQ(flu[1], "    1,   1,");
  EXPECT_EQ(flu[2], "    1,   5,   5,  1.4000E+01");
  EXPECT_EQ(flu[3], "  0.25000E+00,    0.00000E+00,    0.93750E+00,   ");
  V per_mev;
  for (size_t k = 0; k < 5; ++k)
    per_mev.push_back(integral(phi, kFile18[k], kFile18[k + 1]) / (kFile18[k + 1] - kFile18[k]));
  for (size_t k = 0; k < 5; ++k) {
    const std::vector<double> v = numbers_of(flu[3 + k]);
    ASSERT_EQ(v.size(), 3U);
    expect_near_rel(v[0], kFile18[k], 1E-5, "energy");
    expect_near_rel(v[1], per_mev[k], 1E-5, "fluence per MeV");
    expect_near_rel(v[2], per_mev[k] > 0 ? per_mev[k] : 0.9375, 1E-5, "plotted value");
  }

  // The fluence readers of the package take the file as any other.
  {
    core::Runtime rt;
    rt.open(14, (dir / "out.flu").string(), core::Status::Old);
    const spectra::FluenceFile f = spectra::read_fluence_file(rt, 14);
    const auto g = spectra::fluence_groups(rt, f);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->boundaries, kFile18);
    for (size_t k = 0; k < 5; ++k) expect_near_rel(g->per_mev[k], per_mev[k], 1E-5, "read back");
  }

  // Listing: both averages of the unit cross section are 1; the missing
  // entry is reported once; the closing lines count the groups without
  // values below the first one written, and the console says so.
  const auto lst = read_lines(dir / "out.lst");
  EXPECT_EQ(count_lines_with(lst, " <SIG>= 0.10000E+01"), 2);
  EXPECT_EQ(count_lines_with(lst, " REACTION MISSING    NOT ON CROSS SECTION FILE"), 1);
  EXPECT_EQ(count_lines_with(lst, " ALL CROSS SECTION VALUES ARE ZERO  REACTION    4"), 1);
  EXPECT_EQ(count_lines_with(lst, " COVER MATERIAL"), 0);
  EXPECT_EQ(count_lines_with(lst, "  BEAM INCIDENCE"), 1);
  EXPECT_EQ(count_lines_with(lst, " 0 NR. OF GROUPS CONTAIN ZERO VAL.=  1"), 1);
  EXPECT_EQ(count_lines_with(lst, " REAL     NUMBER OF GROUPS   4"), 1);
  EXPECT_NE(r.out.find("\n REACTIONS OR GROUPS\n"), std::string::npos);
}

// The order of the dialogue is what an answer file relies on: each prompt
// in its place, followed by an empty line; the listing echoes the answers.
TEST(Branok, DialogueAndItsEcho) {
  ScratchDir dir("branok");
  write_inputs(dir);
  const auto r = run_program("branok", answers(1, 1), dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> asked;
  std::istringstream out(r.out);
  std::string line;
  while (std::getline(out, line)) {
    for (const char* what : {"PRINTER FILE", "GIVE MFEIN", "FILE 51", "FILE 15", "FILE 25",
                             "FILE 26", "FILE 16", "FILE 17", "GIVE MMODE", "FILE 18"}) {
      const bool prompt = line.rfind(std::string(" NAME OF ") + what, 0) == 0 ||
                          line.rfind(std::string(" ") + what, 0) == 0 ||
                          line.rfind(std::string(" GIVE NAME OF ") + what, 0) == 0;
      if (prompt) asked.push_back(what);
    }
  }
  // Each prompt ends with an empty line.
  for (const char* p :
       {" GIVE MFEIN\n\n", " GIVE MMODE !\n\n", " (FOR THE NEW ENERGY STRUCTURE ) \n\n",
        " NAME OF FILE 26, UNFORMATTED OUTPUT RESPONSE MATRIX ?\n\n"})
    EXPECT_NE(r.out.find(p), std::string::npos) << p;
  EXPECT_EQ(asked,
            (std::vector<std::string>{"PRINTER FILE", "GIVE MFEIN", "FILE 51", "FILE 15", "FILE 25",
                                      "FILE 26", "FILE 16", "FILE 17", "GIVE MMODE", "FILE 18"}));
  const auto lst = read_lines(dir / "out.lst");
  const std::vector<std::string> head = {
      " *************************************************",
      " ",
      " PROGRAMM BRANOK (NEPRAL)",
      " UPDATED 1987",
      " ",
      " ",
      " INPUT FINE GROUP FLUENCE FROM FILE:        fine.flu            ",
      " BINARY CROSS SECTION INPUT FILE:           xs.bin              ",
      " OUTPUT RESPONSE MATRIX FILE:               out.xslibf          ",
      " UNFORMATTED OUTPUT RESPONSE MATRIX FILE:   out.xslibb          ",
      " ACTIVITY INPUT FILE:                       act.txt             ",
      " OUTPUT NEW COARSE GROUP FLUENCE FILE:      out.flu             ",
      " MMODE=   1",
      "",
      " ENERGIES FROM FILE 18:   e18.flu             ",
      " ",
      " HEADLINE INPUT FILE  51 :",
      " " + core::fixed("FINE WEIGHTING OF THE FIXTURE", core::kHeadlineLength),
      "",
  };
  ASSERT_GE(lst.size(), head.size());
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lst[i], head[i]) << "listing line " << i + 1;
}

TEST(Branok, PlotDataSetsOfARun) {
  ScratchDir dir("branok");
  write_inputs(dir);
  ASSERT_EQ(run_program("branok", answers(1, 1), dir.path()).exit_code, 0);
  const auto recs = testkit::read_fortran_records(dir / "PLOTOB");
  // Fine fluence twice, coarse fluence; per reaction found its fine values,
  // FOIL its shielded values, and the coarse values of each one written.
  ASSERT_EQ(recs.size(), 2U * (3 + 2 + 2 + 3 + 1 + 2 + 2));
  struct Head {
    size_t set;
    int n, control1, control4;
    std::string title1;
  };
  const std::string nul6(6, '\0');
  for (const Head& h : std::vector<Head>{
           {0, 9, 4, 1, "LOG FINE FLUX " + nul6},
           {1, 9, 4, 0, "LOG FINE FLUX " + nul6},
           {2, 6, 0, 1, "LOG COARSE FLU" + nul6},
           {3, 9, 4, 0, "ONE                 "},  // values from fine group 1
           {5, 6, 2, 0, "THRESH              "},  // from fine group 4
           {6, 4, 0, 1, "COARSE VALUES       "},  // from coarse group 3
           {7, 9, 4, 0, "FOIL                "},
           {8, 9, 0, 0, "SHIELDED            "},
           {10, 1, 2, 0, "ZERO                "},  // no value: one point at the top
       }) {
    const auto& rec = recs[2 * h.set];
    ASSERT_EQ(rec.size(), 68U);
    EXPECT_EQ(testkit::get_i32(rec, 0), h.n) << h.set;
    EXPECT_EQ(testkit::get_i32(rec, 4), h.control1) << h.set;
    EXPECT_EQ(testkit::get_i32(rec, 8), 1) << h.set;
    EXPECT_EQ(testkit::get_i32(rec, 12), 1) << h.set;
    EXPECT_EQ(testkit::get_f32(rec, 16), 1.0f) << h.set;
    EXPECT_EQ(testkit::get_i32(rec, 20), h.control4) << h.set;
    EXPECT_EQ(testkit::get_text(rec, 24, 20), h.title1) << h.set;
    EXPECT_EQ(testkit::get_text(rec, 44, 20), std::string(20, ' ')) << h.set;
    EXPECT_EQ(testkit::get_i32(rec, 64), 1) << h.set;
    EXPECT_EQ(recs[2 * h.set + 1].size(), 12U * static_cast<size_t>(h.n)) << h.set;
  }
  // THRESH from fine group 4: X = E(4..9), Y = its values.
  const auto& thresh = recs[11];
  EXPECT_EQ(testkit::get_f32(thresh, 0), 3.0f);
  EXPECT_EQ(testkit::get_f32(thresh, 4 * 5), 12.0f);
  EXPECT_EQ(testkit::get_f32(thresh, 4 * 6), 0.5f);
  // FOIL behind its cover: sigma times the factor of each group.
  const V f = foil_factors();
  for (size_t j = 0; j < 8; ++j)
    expect_near_rel(testkit::get_f32(recs[17], 4 * 9 + 4 * j), reaction("FOIL").sigma[j] * f[j],
                    1E-6, "shielded group " + std::to_string(j + 1));
  // ZERO: the one point is the top boundary.
  EXPECT_EQ(testkit::get_f32(recs[21], 0), 12.0f);
  // The coarse fluence plot: the coarse boundaries and the third column of
  // the coarse fluence file.
  EXPECT_EQ(testkit::get_f32(recs[5], 0), 0.25f);
  EXPECT_EQ(testkit::get_f32(recs[5], 4 * 6), 0.9375f);
}

TEST(Branok, EqualFluenceGroupsWithInverseEWeighting) {
  ScratchDir dir("branok");
  write_inputs(dir);
  const auto r = run_program("branok", answers(0, 2, "4\n"), dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
  std::vector<float> esail;
  EXPECT_EQ(find_in_libb(dir / "out.xslibb", "ONE     ", &esail), (std::vector<float>{1, 1, 1, 1}));
  ASSERT_EQ(esail.size(), 5U);
  EXPECT_EQ(esail.front(), 0.5f);
  EXPECT_EQ(esail.back(), 12.0f);
  const V phi = inverse_e_weight();
  const double total = integral(phi, 0.5, 12);
  for (size_t k = 0; k < 4; ++k)
    expect_near_rel(integral(phi, esail[k], esail[k + 1]), total / 4, 1E-6,
                    "share of group " + std::to_string(k + 1));
  const auto thresh = find_in_libb(dir / "out.xslibb", "THRESH  ");
  const V want = coarse_values("THRESH", phi, esail);
  for (size_t k = 0; k < 4; ++k) expect_near_rel(thresh[k], want[k], 1E-6, "THRESH");
  const auto lst = read_lines(dir / "out.lst");
  EXPECT_EQ(count_lines_with(lst, " MI,STEP,SUM "), 1);
  EXPECT_EQ(count_lines_with(lst, " KG=    4 COARSE GROUPS"), 1);
  // The missing name is reported by the pass of the weighting and by the
  // reaction loop.
  EXPECT_EQ(count_lines_with(lst, " REACTION MISSING    NOT ON CROSS SECTION FILE"), 2);
}

TEST(Branok, EqualResponseGroupsUseTheEntryOfTheWholeName) {
  ScratchDir dir("branok");
  write_inputs(dir);
  const auto r = run_program("branok", answers(1, 3, "DOSE-EQU\n3\n"), dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
  std::vector<float> esail;
  EXPECT_EQ(find_in_libb(dir / "out.xslibb", "ONE     ", &esail), (std::vector<float>{1, 1, 1}));
  ASSERT_EQ(esail.size(), 4U);
  // Equal shares of fluence times DOSE-EQU; DOSE-XYZ, later in the name
  // list and beginning with the same word, is not the weighting function.
  const V phi = file_weight();
  V w_equ(8), w_xyz(8);
  for (size_t j = 0; j < 8; ++j) {
    w_equ[j] = phi[j] * reaction("DOSE-EQU").sigma[j];
    w_xyz[j] = phi[j] * reaction("DOSE-XYZ").sigma[j];
  }
  const double total = integral(w_equ, 0.5, 12);
  for (size_t k = 0; k < 3; ++k)
    expect_near_rel(integral(w_equ, esail[k], esail[k + 1]), total / 3, 1E-6, "share");
  EXPECT_GT(std::fabs(integral(w_xyz, esail[0], esail[1]) / integral(w_xyz, 0.5, 12) - 1.0 / 3),
            0.05);
  const auto lst = read_lines(dir / "out.lst");
  EXPECT_EQ(count_lines_with(lst, " GROUP STRUCTURE WEIGHTED WITH THE CROSS SECTION OF"), 1);
  EXPECT_NE(std::find(lst.begin(), lst.end(), " DOSE-EQU"), lst.end());
}

TEST(Branok, IntervalsFromTheConsole) {
  ScratchDir dir("branok");
  write_inputs(dir);
  // 0.5 .. 2 MeV in 3 linear groups, 2 .. 12 MeV in 2 logarithmic ones.
  const auto r =
      run_program("branok", answers(0, 4, "0.5, 2.0, 3, 0\n12.0, 2, 1\n0.0, 0, 0\n"), dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
  std::vector<float> esail;
  EXPECT_EQ(find_in_libb(dir / "out.xslibb", "ONE     ", &esail),
            (std::vector<float>{1, 1, 1, 1, 1}));
  EXPECT_EQ(esail, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f,
                                       static_cast<float>(2.0 * std::sqrt(6.0)), 12.0f}));
  const auto lst = read_lines(dir / "out.lst");
  EXPECT_EQ(count_lines_with(lst, " KG=    5 COARSE GROUPS"), 1);
  // Every reaction written starts in coarse group 1, yet MISSING (not the
  // last of the name list) was not found: the closing lines say so.
  EXPECT_EQ(count_lines_with(lst, " 0 NR. OF GROUPS CONTAIN ZERO VAL.=  0"), 1);
  EXPECT_EQ(count_lines_with(lst, " REAL     NUMBER OF GROUPS   5"), 1);
  EXPECT_NE(r.out.find("\n REACTIONS OR GROUPS\n"), std::string::npos);
  // The collapse of FOIL on these groups, 1/E weighted, behind its cover.
  const auto foil = find_in_libb(dir / "out.xslibb", "FOIL    ");
  const V want = coarse_values("FOIL", inverse_e_weight(), esail, foil_factors());
  for (size_t k = 0; k < 5; ++k) expect_near_rel(foil[k], want[k], 1E-6, "FOIL");
}

TEST(Branok, IncidenceAndCoversOfTheFoil) {
  const std::string a = answers(0, 4, "0.5, 12.0, 4, 1\n0.0, 0, 0\n");
  auto run = [&](const ActOptions& o, const std::string& tag) {
    auto dir = std::make_unique<ScratchDir>("branok-" + tag);
    write_inputs(*dir);
    write_file(*dir / "act.txt", activity_text(o));
    const auto r = run_program("branok", a, dir->path());
    EXPECT_EQ(r.exit_code, 0) << tag << r.err;
    return dir;
  };
  const auto iso2 = run({2}, "iso2");
  const auto iso0 = run({0}, "iso0");
  // IGEOM 0 is isotropic incidence too, without the shielding report.
  EXPECT_EQ(read_file(*iso2 / "out.xslibb"), read_file(*iso0 / "out.xslibb"));
  EXPECT_EQ(count_lines_with(read_lines(*iso2 / "out.lst"), " SHIELDING FACTOR:"), 1);
  EXPECT_EQ(count_lines_with(read_lines(*iso2 / "out.lst"), "  ISOTROPIC INCIDENCE"), 1);
  EXPECT_EQ(count_lines_with(read_lines(*iso0 / "out.lst"), " SHIELDING FACTOR:"), 0);

  // A cover symbol that is not on the file: the message, no cover, the
  // foil's self-shielding alone, and still the line of the cover.
  ActOptions gd;
  gd.covsym = "GD";
  const auto beam_gd = run(gd, "gd");
  const auto lst = read_lines(*beam_gd / "out.lst");
  EXPECT_EQ(count_lines_with(lst, " COVER MATERIAL GD NOT ON CROSS SECTION FILE,"), 1);
  EXPECT_EQ(count_lines_with(lst, " NO COVER ASSUMED"), 1);
  EXPECT_EQ(count_lines_with(lst, "  SHIELDING BY GD"), 1);
  std::vector<float> esail;
  const auto foil = find_in_libb(*beam_gd / "out.xslibb", "FOIL    ", &esail);
  const V want = coarse_values("FOIL", inverse_e_weight(), esail, foil_factors(false));
  ASSERT_EQ(foil.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) expect_near_rel(foil[k], want[k], 1E-6, "FOIL");

  // MFEIN other than 0 and 1 reads file 51 and still weights with 1/E.
  ScratchDir two("branok-mfein2");
  write_inputs(two);
  write_file(two / "act.txt", activity_text(gd));
  ASSERT_EQ(
      run_program("branok", answers(2, 4, "0.5, 12.0, 4, 1\n0.0, 0, 0\n"), two.path()).exit_code,
      0);
  EXPECT_EQ(read_file(two / "out.xslibb"), read_file(*beam_gd / "out.xslibb"));
  EXPECT_EQ(count_lines_with(read_lines(two / "out.lst"), " HEADLINE INPUT FILE  51 :"), 1);
}

// File 51 is read by its own MODE and MEV: the same weighting as group
// fluences per lethargy with energies in keV gives the same collapse.
TEST(Branok, FileWeightingByItsOwnModeAndUnit) {
  ScratchDir mev("branok"), kev("branok");
  write_inputs(mev);
  write_inputs(kev);
  std::ostringstream t;
  t << std::setprecision(9) << "PER LETHARGY, KEV\n 3, 2,\n 1, 8, 8, 12000.0, 0\n";
  for (size_t j = 0; j < kGroupFluence.size(); ++j)
    t << " " << 1000.0 * kE[j] << ", "
      << kGroupFluence[j] / std::log(static_cast<double>(kE[j + 1]) / kE[j]) << ",\n";
  write_file(kev / "fine.flu", t.str());
  ASSERT_EQ(run_program("branok", answers(1, 1), mev.path()).exit_code, 0);
  const auto r = run_program("branok", answers(1, 1), kev.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"THRESH  ", "FOIL    ", "DOSE-XYZ"}) {
    const auto a = find_in_libb(mev / "out.xslibb", name);
    const auto b = find_in_libb(kev / "out.xslibb", name);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) expect_near_rel(b[k], a[k], 1E-6, name);
  }
}

TEST(Branok, BothCoverCodeWidthsGiveOneResult) {
  ScratchDir two("branok"), four("branok");
  write_inputs(two);
  write_inputs(four);
  write_library(four / "xs.bin", fixture_library(), 4);
  ASSERT_NE(read_file(two / "xs.bin"), read_file(four / "xs.bin"));
  ASSERT_EQ(run_program("branok", answers(1, 1), two.path()).exit_code, 0);
  ASSERT_EQ(run_program("branok", answers(1, 1), four.path()).exit_code, 0);
  for (const char* f : {"out.xslibf", "out.xslibb", "out.flu", "PLOTOB"})
    EXPECT_EQ(read_file(two / f), read_file(four / f)) << f;
}

// ------------------------------------------------------------ stops

struct Stop {
  std::string label;
  std::string answers;
  int exit_code;
  std::string message;  // on the console for exit 1, on standard error for 2
  // Changes to the input files.
  std::string act = activity_text();
  std::string fine = fine_fluence_text();
  std::string e18 = energies_text();
  library::Library lib = fixture_library();
};

TEST(Branok, StopsLeaveNoResultFiles) {
  library::Library five_covers = fixture_library();
  five_covers.covers.assign(5, {"CD", kCd});
  library::Library falling = fixture_library({0.5f, 1, 2, 3, 3, 6, 8, 10, 12});
  library::Library from_zero = fixture_library({0.0f, 1, 2, 3, 4, 6, 8, 10, 12});
  library::Library huge = fixture_library();
  huge.reactions[0].values.assign(8, 3.0e38f);  // times a weight of 2 per MeV: beyond range
  std::string many_names = activity_text({1, kCovthk, kFolthk, " 38\n"});
  for (int i = 0; i < 38; ++i) many_names += "ONE\n";
  std::string big_fine = "BIG\n 1, 1,\n 1, 641, 641, 20.0\n";
  for (int i = 0; i < 641; ++i) big_fine += " " + std::to_string(0.01 * (i + 1)) + ", 1.0,\n";
  const std::string ok = answers(1, 1);

  std::vector<Stop> stops = {
      {"MMODE outside 1..4", answers(1, 5), 1, " MMODE=     5 IS NOT 1, 2, 3 OR 4. STOP"},
      {"NUMBER below 1", answers(0, 4, "0.5, 2.0, 0, 0\n"), 1, "NUMBER=     0"},
      {"LIN neither 0 nor 1", answers(0, 4, "0.5, 2.0, 3, 2\n"), 1, "LIN=     2"},
      {"E2 not above E1", answers(0, 4, "0.5, 2.0, 3, 0\n1.0, 2, 0\n"), 1, "IS NOT ABOVE E1"},
      {"logarithmic from 0", answers(0, 4, "0.0, 2.0, 3, 1\n"), 1, "NEED E1 ABOVE 0"},
      {"an interval line that cannot be read", answers(0, 4, "0.5, 2.0, 3, 0\nA, 2, 0\n"), 2,
       "UNIT 5"},
      {"more than 100 groups in intervals", answers(0, 4, "0.5, 2.0, 60, 0\n12.0, 41, 1\n"), 2,
       "100"},
      {"KG 0", answers(0, 2, "0\n"), 2, "NUMBER OF COARSE GROUPS"},
      {"KG 101", answers(0, 2, "101\n"), 2, "NUMBER OF COARSE GROUPS"},
      {"weighting function not found", answers(0, 3, "DOSE\n2\n"), 1,
       " WEIGHTING FUNCTION DOSE     IS NONE OF THE INPUT REACTIONS ON FILE 15. STOP"},
      {"end of the answers", answers(0, 2), 2, "UNIT 5"},
      {"file 18 over 100 groups", ok, 2, "NUMBER OF GROUPS"},
      {"file 18 not ascending", ok, 1, "NOT ASCENDING"},
      {"file 18 of point values", ok, 1, " NO GROUP FLUENCE VALUES IN FILE   18 , MODE=   0"},
      {"file 51 of MODE 5", ok, 1, "MODE=5"},
      {"file 51 over 640 groups", ok, 2, "NUMBER OF GROUPS"},
      {"file 51 on other groups", ok, 1,
       " FILE 51 HAS    7 GROUPS, THE CROSS SECTION FILE 15    8. STOP"},
      {"binary boundaries not ascending", ok, 1,
       " GROUP    4 OF FILE 15: BOUNDARIES NOT ASCENDING. STOP"},
      {"1/E from 0 MeV", answers(0, 4, "0.5, 2.0, 3, 0\n0.0, 0, 0\n"), 1,
       "1/E WEIGHTING NEEDS A LOWEST BOUNDARY ABOVE 0"},
      {"more than 4 covers", ok, 2, "NUMBER OF COVERS NC"},
      {"a coarse value beyond 32-bit reals", ok, 1,
       " FILES 25 AND 26: CROSS SECTION OF ONE      OF GROUP 2 IS NOT A FINITE 32-BIT REAL. STOP"},
      {"NA and ND over 40 names", ok, 2, "NUMBER OF DOSE OR REFERENCE REACTIONS"},
      {"negative foil thickness", ok, 1,
       " LINE   5 OF FILE 16 (FOIL    ): NEGATIVE FOIL THICKNESS"},
      {"negative cover thickness", ok, 1, "NEGATIVE COVER THICKNESS"},
      {"line 2 with one number", ok, 2, "LINE 2 HOLDS FEWER THAN TWO NUMBERS"},
      {"a tail name missing", ok, 2, "DOSE REACTION NAME 2"},
      {"0.0, 5, 0 is an interval", answers(0, 4, "0.5, 2.0, 3, 0\n0.0, 5, 0\n0.0, 0, 0\n"), 1,
       "IS NOT ABOVE E1"},
  };
  auto with = [&](const std::string& label) -> Stop& {
    for (Stop& s : stops)
      if (s.label == label) return s;
    throw std::runtime_error(label);
  };
  {
    std::string e = "E\n 1, 1,\n 1, 101, 101, 20.0\n";
    for (int i = 0; i < 101; ++i) e += " " + std::to_string(0.1 * (i + 1)) + ", 1.0,\n";
    with("file 18 over 100 groups").e18 = e;
  }
  with("file 18 not ascending").e18 = energies_text({0.5f, 2, 1.5f, 12});
  with("file 18 of point values").e18 = "P\n 0, 1,\n 1, 1, 1, 12.0\n 1.0, 1.0,\n";
  with("file 51 of MODE 5").fine = "F\n 5, 1,\n 1, 1, 1, 12.0\n 1.0, 1.0,\n";
  with("file 51 over 640 groups").fine = big_fine;
  with("file 51 on other groups").fine =
      "F\n 2, 1,\n 1, 7, 7, 12.0\n 0.5, 1,\n 1, 1,\n 2, 1,\n 3, 1,\n 4, 1,\n 6, 1,\n 8, 1,\n";
  with("binary boundaries not ascending").lib = falling;
  with("1/E from 0 MeV").lib = from_zero;
  with("more than 4 covers").lib = five_covers;
  with("a coarse value beyond 32-bit reals").lib = huge;
  with("NA and ND over 40 names").act = many_names;
  with("negative foil thickness").act = activity_text({1, kCovthk, -1.0e-3f});
  with("negative cover thickness").act = activity_text({1, -0.1f, kFolthk});
  {
    std::string act = activity_text();
    const size_t eol = act.find('\n');
    with("line 2 with one number").act =
        act.replace(eol + 1, act.find('\n', eol + 1) - eol - 1, "    3");
  }
  with("a tail name missing").act = activity_text({1, kCovthk, kFolthk, " 4\nZERO\n"});

  for (const Stop& s : stops) {
    ScratchDir dir("branok-stop");
    write_library(dir / "xs.bin", s.lib);
    write_file(dir / "act.txt", s.act);
    write_file(dir / "fine.flu", s.fine);
    write_file(dir / "e18.flu", s.e18);
    const auto r = run_program("branok", s.answers, dir.path());
    EXPECT_EQ(r.exit_code, s.exit_code) << s.label << "\n" << r.err << r.out;
    const std::string& where = s.exit_code == 1 ? r.out : r.err;
    EXPECT_NE(where.find(s.message), std::string::npos) << s.label << ":\n" << r.out << r.err;
    if (s.exit_code == 1) {
      EXPECT_NE(r.err.find(s.message.substr(s.message.find_first_not_of(' '))), std::string::npos)
          << s.label << ": " << r.err;
      EXPECT_NE(read_file(dir / "out.lst").find(s.message), std::string::npos) << s.label;
    }
    for (const char* f : {"out.xslibf", "out.xslibb", "out.flu", "PLOTOB"})
      EXPECT_FALSE(fs::exists(dir / f)) << s.label << ": " << f << " left";
  }
}

// ------------------------------------------------------------ the shipped tape

// The coarse values of a formatted library as written (text), per reaction.
std::vector<std::vector<double>> libf_values(const fs::path& p, std::vector<double>& bounds) {
  const library::Library lib = read_libf(p);
  bounds.assign(lib.boundaries.begin(), lib.boundaries.end());
  std::vector<std::vector<double>> v;
  for (const auto& r : lib.reactions) v.emplace_back(r.values.begin(), r.values.end());
  return v;
}

TEST(Branok, ShippedTapeOnTheDemoGroupsAgreesWithTheIndependentCollapse) {
  ScratchDir dir("branok-tape");
  for (const char* f : {"fe-vorn640.endf", "cf252-vorn640.flu", "fe640.names"})
    fs::copy_file(testkit::source_path(std::string("examples/") + f), dir / f);
  const auto v =
      run_program("vantur", read_file(testkit::source_path("examples/vantur.answers")), dir.path());
  ASSERT_EQ(v.exit_code, 0) << v.err;

  // The demo's 15 groups, as a fluence file for MMODE 1.
  std::vector<double> bounds;
  const auto want = libf_values(testkit::source_path("examples/fe-coarse.xslibf"), bounds);
  std::vector<float> e18(bounds.begin(), bounds.end());
  write_file(dir / "e18.flu", energies_text(e18));
  // The four iron reactions, no cover, no foil thickness.
  measure::CoverActFile act;
  act.headline = "IRON";
  act.IGEOM = 1;
  for (const char* n : {"FE54N2N", "FE54NP", "FE54NA", "FE56NP"}) {
    measure::CoverRxLine l;
    l.rx.name = core::fixed(n, core::kNameLength);
    act.lines.push_back(l);
  }
  {
    core::Runtime rt;
    rt.open(8, (dir / "act.txt").string(), core::Status::New);
    measure::write_cover_actfil(rt, 8, act);
    rt.write_line(8, "    0");
  }
  const std::string a =
      "out.lst\n1\ncf252-vorn640.flu\nfe640.xslibb\nout.xslibf\nout.xslibb\nact.txt\nout.flu\n1\n"
      "e18.flu\n";
  const auto r = run_program("branok", a, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;

  std::vector<double> got_bounds;
  const auto got = libf_values(dir / "out.xslibf", got_bounds);
  EXPECT_EQ(got_bounds, bounds);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size());
    for (size_t k = 0; k < want[i].size(); ++k) {
      // Within one unit of the fourth significant digit of the script's value.
      const double unit =
          want[i][k] == 0.0 ? 0.0 : std::pow(10.0, std::floor(std::log10(want[i][k])) - 3);
      EXPECT_LE(std::fabs(got[i][k] - want[i][k]), unit * (1 + 1E-9))
          << "reaction " << i + 1 << " group " << k + 1 << ": " << got[i][k] << " vs "
          << want[i][k];
    }
  }
}

}  // namespace
}  // namespace vorn::collapse
