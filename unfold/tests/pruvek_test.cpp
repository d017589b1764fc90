// PRUVEK end to end: the program run on answers fed to its standard input,
// in a scratch folder, with binary cross-section files and activity files
// made here.  The main case is a 640-group library whose activities were
// computed from a known spectrum; its unfolded fluence file, listing and
// plot data sets are checked against values worked out here, and the file
// is read back as an old start spectrum.  Then the plot data set controls,
// the old spectrum's MODE and MEV, and the refused inputs.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/testkit/testkit.h"
#include "core/text.h"
#include "core/units.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "spectra/zunt.h"

namespace vorn::unfold {
namespace {

namespace fs = std::filesystem;
using testkit::ScratchDir;

struct Act {
  std::string name;
  float a;
  float sd;  // per cent
};

void write_library(const fs::path& p, const library::Library& lib, int code_bytes) {
  core::Runtime rt;
  rt.open(15, p.string(), core::Status::New, core::Form::Unformatted);
  library::write_xslibb(rt, 15, lib, code_bytes);
  rt.close(15);
}

// An activity file as the measurement converter writes it, with the tail
// of dose names after it.
void write_activities(const fs::path& p, const std::string& headline, const std::vector<Act>& acts,
                      const std::string& tail) {
  std::string text = core::fixed(headline, core::kHeadlineLength) + "\n";
  text += core::format_line("I5", {static_cast<int>(acts.size())}) + "\n";
  for (const Act& a : acts) {
    measure::RxLine line;
    line.name = core::fixed(a.name, core::kNameLength);
    line.activity = a.a;
    line.sd = a.sd;
    text += core::format_line(measure::kRxlineLayout, measure::rxline_values(line)) + "\n";
  }
  testkit::write_file(p, text + tail);
}

std::string answers(const std::string& spectrum, int ifluss, const std::string& factor,
                    const std::string& mono, const std::string& options,
                    const std::string& act = "act.txt", const std::string& xs = "xs.bin") {
  std::string s = "pruvek.lst\n" + act + "\n" + xs + "\n" + std::to_string(ifluss) + "\n" +
                  spectrum + "\n" + factor + "\n";
  if (ifluss == 0) s += mono + "\n";
  return s + options + "\n";
}

// Index of the first line that starts with `head`; -1 when none.
int find_line(const std::vector<std::string>& lines, const std::string& head, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
    if (lines[i].rfind(head, 0) == 0) return static_cast<int>(i);
  return -1;
}

struct ActRow {
  std::string name;
  double calculated = 0, measured = 0, sigma = 0;
};

// The table of calculated and measured activities that starts after `head`
// (the start-spectrum table or the results table).
std::vector<ActRow> activity_table(const std::vector<std::string>& lines, const std::string& head,
                                   int n) {
  std::vector<ActRow> rows;
  const int at = find_line(lines, head);
  EXPECT_GE(at, 0) << head;
  if (at < 0) return rows;
  for (int i = 0; i < n; ++i) {
    const std::string& l = lines[static_cast<size_t>(at + 2 + i)];
    ActRow r;
    r.name = l.substr(1, 8);
    EXPECT_EQ(std::sscanf(l.c_str() + 9, "%lf %lf +- %lf", &r.calculated, &r.measured, &r.sigma), 3)
        << l;
    rows.push_back(r);
  }
  return rows;
}

// The unfolded fluence file: lower boundaries and values per MeV.
struct Flu {
  std::vector<std::string> lines;
  std::vector<double> e, v;
};

Flu read_flu(const fs::path& p) {
  Flu f;
  f.lines = testkit::read_lines(p);
  for (size_t i = 3; i < f.lines.size(); ++i) {
    double e = 0, v = 0, v2 = 0;
    EXPECT_EQ(std::sscanf(f.lines[i].c_str(), " %lf, %lf, %lf,", &e, &v, &v2), 3) << f.lines[i];
    EXPECT_EQ(v, v2) << "third column repeats the second";
    f.e.push_back(e);
    f.v.push_back(v);
  }
  return f;
}

// ---------------------------------------------------------------- the 640-group case

constexpr int kNg = 640;

// Group midpoint of group k (0-based) of a boundary array.
double mid(const std::vector<float>& el, int k) {
  return std::sqrt(static_cast<double>(el[k]) * el[k + 1]);
}

// Nine reactions that together see the whole structure: a 1/v absorber,
// three bumps in lethargy (10 eV, 1 keV, 100 keV) and five threshold
// reactions (0.5, 1.5, 3, 6 and 10 MeV); and one dose response.
library::Library synthetic_640() {
  library::Library lib;
  float el[641];
  spectra::ZUNT(el);
  lib.boundaries.assign(el, el + 641);
  lib.covers.push_back({"CD", std::vector<float>(kNg, 1.0f)});
  auto add = [&](const std::string& name, auto f) {
    library::Reaction r;
    r.short_name = core::fixed(name, core::kNameLength);
    r.long_name = core::fixed("SYNTHETIC " + name, 16);
    r.unit_text = "        ";
    for (int k = 0; k < kNg; ++k) r.values.push_back(static_cast<float>(f(mid(lib.boundaries, k))));
    lib.reactions.push_back(r);
  };
  add("RX1OVERV", [](double e) { return 1.0e-3 / std::sqrt(e); });
  for (double c : {1.0e-5, 1.0e-3, 1.0e-1}) {
    const std::string name = c < 1e-4 ? "RXBUMP05" : (c < 1e-2 ? "RXBUMP03" : "RXBUMP01");
    add(name, [c](double e) {
      const double x = std::log(e / c);
      return std::exp(-x * x / 2.0);
    });
  }
  for (double t : {0.5, 1.5, 3.0, 6.0, 10.0}) {
    const std::string name = "RXTH" + std::to_string(static_cast<int>(t * 10));
    add(name, [t](double e) { return e > t ? 1.0 - t / e : 0.0; });
  }
  add("DOSE1", [](double e) { return e * 1.0e-2; });
  return lib;
}

// The known spectrum: per unit energy 1/E up to 0.3 MeV, above it
// SQRT(E)*EXP(-E/1.4) matched there, times 1 + 0.3*SIN(LN E); group values.
std::vector<double> known_spectrum(const std::vector<float>& el) {
  std::vector<double> phi(kNg);
  const double ej = 0.3;
  const double cj = (1.0 / ej) / (std::sqrt(ej) * std::exp(-ej / 1.4));
  for (int k = 0; k < kNg; ++k) {
    const double e = mid(el, k);
    const double s = e < ej ? 1.0 / e : cj * std::sqrt(e) * std::exp(-e / 1.4);
    phi[k] = s * (1.0 + 0.3 * std::sin(std::log(e))) * (static_cast<double>(el[k + 1]) - el[k]);
  }
  return phi;
}

double fold(const std::vector<float>& sigma, const std::vector<double>& phi) {
  double s = 0;
  for (size_t k = 0; k < phi.size(); ++k) s += sigma[k] * phi[k];
  return s;
}

TEST(Pruvek, UnfoldsA640GroupCaseAndReadsItsOwnFileBack) {
  ScratchDir dir("pruvek");
  const library::Library lib = synthetic_640();
  write_library(dir / "xs.bin", lib, library::kCoverCodeBytesBuilder);
  const std::vector<double> truth = known_spectrum(lib.boundaries);

  const int na = 9;
  std::vector<Act> acts;
  for (int i = 0; i < na; ++i) {
    // The activity as the file carries it: four significant digits.
    const float exact =
        static_cast<float>(fold(lib.reactions[static_cast<size_t>(i)].values, truth));
    const float a = std::stof(core::format_line("1P,E10.3", {exact}));
    acts.push_back({lib.reactions[static_cast<size_t>(i)].short_name, a, 5.0f});
  }
  write_activities(dir / "act.txt", "SYNTHETIC 640-GROUP CASE", acts, "2\nDOSE1\nNOSUCH\n");

  const testkit::RunResult run = testkit::run_program(
      "pruvek", answers("out.flu", 0, "1.0", "0.0,0.0", "1.0E-6, 500, 10, 1"), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lst = testkit::read_lines(dir / "pruvek.lst");

  // The iteration stopped by the first rule: CHI below 0.01*NA.
  const int it = find_line(lst, " ITERATIONS:");
  ASSERT_GE(it, 0);
  const std::string& itline = lst[static_cast<size_t>(it)];
  const int passes = std::stoi(itline.substr(12, 6));
  std::string chitext = itline.substr(itline.find("CHI=") + 4);
  for (char& ch : chitext)
    if (ch == 'D') ch = 'E';  // the D exponent of a 64-bit real
  const double chi = std::stod(chitext);
  EXPECT_LT(chi, 0.01 * na);
  EXPECT_GT(passes, 1);

  // The group table: 128 lines of five groups; the lines after the first
  // start one column further left (the layout's leading blank is not
  // repeated when the list outlasts it).
  const int table = find_line(lst, "         E(I)        F(I) (GROUP-VALUES)");
  ASSERT_GE(table, 0);
  const auto row = [&](int j) { return lst[static_cast<size_t>(table + 3 + j)]; };
  EXPECT_EQ(row(0).substr(0, 15), "    1 1.000E-10");
  EXPECT_EQ(row(0).size(), 1u + 5u * 24u);
  EXPECT_EQ(row(1).substr(0, 14), "   6 1.275E-10");
  EXPECT_EQ(row(1).size(), 5u * 24u);
  EXPECT_EQ(row(127).substr(0, 14), " 636 1.950E+01");
  EXPECT_EQ(row(127).substr(96, 14), " 640 1.990E+01");
  EXPECT_EQ(row(128), " ");

  // The fluence file: headline, MODE 1 and MEV 1, counts, 640 data lines.
  const Flu flu = read_flu(dir / "out.flu");
  ASSERT_EQ(flu.lines.size(), 643u);
  EXPECT_EQ(flu.lines[0], core::fixed("SYNTHETIC 640-GROUP CASE", core::kHeadlineLength));
  EXPECT_EQ(flu.lines[1], "    1 ,   1 , 1.0,");
  {
    std::istringstream l3(flu.lines[2]);
    int i1 = 0, i2 = 0, n = 0;
    double top = 0;
    l3 >> i1 >> i2 >> n >> top;
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, kNg);
    EXPECT_EQ(n, kNg);
    EXPECT_EQ(top, 20.0);
  }
  EXPECT_EQ(flu.lines[3].substr(0, 15), "  0.10000E-09, ");
  // The activities of the file's spectrum agree with the measured ones as
  // closely as the stopping rule asks (W = 400 at 5 per cent), and with the
  // listing's calculated ones to the five digits of the file.
  std::vector<double> phi(kNg);
  for (int k = 0; k < kNg; ++k)
    phi[k] = flu.v[k] * (static_cast<double>(lib.boundaries[k + 1]) - lib.boundaries[k]);
  const std::vector<ActRow> res =
      activity_table(lst, " ACTIVITIES  CALCULATED     MEASURED     UNCERTAINTY", na);
  ASSERT_EQ(static_cast<int>(res.size()), na);
  double chi_file = 0;
  for (int i = 0; i < na; ++i) {
    const double c = fold(lib.reactions[static_cast<size_t>(i)].values, phi);
    const double l = std::log(acts[static_cast<size_t>(i)].a / c);
    chi_file += 400.0 * l * l;
    EXPECT_EQ(res[static_cast<size_t>(i)].name, acts[static_cast<size_t>(i)].name);
    EXPECT_NEAR(res[static_cast<size_t>(i)].calculated, c, 1.0e-4 * c);
    EXPECT_NEAR(res[static_cast<size_t>(i)].measured, acts[static_cast<size_t>(i)].a,
                1.0e-4 * acts[static_cast<size_t>(i)].a);
  }
  EXPECT_LT(chi_file, 0.01 * na * 1.01);

  // Dose values: the dose response folded with the final spectrum; a dose
  // reaction not on the file gives 0.
  const int dose = find_line(lst, " DOSE RESULTS");
  ASSERT_GE(dose, 0);
  double d1 = -1, d2 = -1;
  ASSERT_EQ(std::sscanf(lst[static_cast<size_t>(dose + 3)].c_str(), " DOSE1 %lf", &d1), 1);
  ASSERT_EQ(std::sscanf(lst[static_cast<size_t>(dose + 4)].c_str(), " NOSUCH %lf", &d2), 1);
  const double dwant = fold(lib.reactions.back().values, phi);
  EXPECT_NEAR(d1, dwant, 2.0e-4 * dwant);
  EXPECT_EQ(d2, 0.0);
  EXPECT_GE(find_line(lst, " REACTION NOSUCH     NOT ON CROSS SECTION FILE"), 0);

  // Plot data sets: pass 4 writes three, every later pass one, and the
  // final set after the stop: N = 641, control 1 = -2 for MODP 1.
  const auto recs = testkit::read_fortran_records(dir / "PLOTOB");
  const int sets = passes >= 4 ? 3 + (passes - 4) + 1 : 1;
  ASSERT_EQ(static_cast<int>(recs.size()), 2 * sets);
  const auto& head = recs[recs.size() - 2];
  const auto& xyz = recs.back();
  ASSERT_EQ(head.size(), 68u);
  EXPECT_EQ(testkit::get_i32(head, 0), 641);
  EXPECT_EQ(testkit::get_i32(head, 4), -2);
  EXPECT_EQ(testkit::get_i32(head, 8), 1);
  EXPECT_EQ(testkit::get_i32(head, 12), 1);
  EXPECT_EQ(testkit::get_f32(head, 16), 1.0f);
  EXPECT_EQ(testkit::get_i32(head, 20), 1);
  EXPECT_EQ(testkit::get_text(head, 24, 20), std::string(20, ' '));
  EXPECT_EQ(testkit::get_text(head, 44, 20),
            "RUN NO.   " + core::format_line("I4", {passes}) + "      ");
  EXPECT_EQ(testkit::get_i32(head, 64), 1);
  ASSERT_EQ(xyz.size(), 12u * 641u);
  EXPECT_EQ(testkit::get_f32(xyz, 0), lib.boundaries[0]);
  EXPECT_EQ(testkit::get_f32(xyz, 4 * 640), 20.0f);
  EXPECT_EQ(testkit::get_f32(xyz, 4 * 641 + 4 * 640), 0.0f);  // Y(641)
  EXPECT_NEAR(testkit::get_f32(xyz, 4 * 641 + 4 * 500), flu.v[500], 1.0e-5 * flu.v[500]);
  EXPECT_EQ(testkit::get_f32(xyz, 8 * 641 + 4 * 500), testkit::get_f32(xyz, 4 * 641 + 4 * 500));

  // The file read back as the old start spectrum: its calculated
  // activities are those the first run ended with.
  fs::copy_file(dir / "out.flu", dir / "old.flu");
  fs::remove(dir / "PLOTOB");
  const testkit::RunResult again = testkit::run_program(
      "pruvek", answers("old.flu", 1, "1.0", "", "1.0E-6, 500, 10, 1"), dir.path());
  ASSERT_EQ(again.exit_code, 0) << again.err;
  const std::vector<std::string> lst2 = testkit::read_lines(dir / "pruvek.lst");
  EXPECT_GE(find_line(lst2, " OLD FILE, OUTPUT GROUP VALUES PER DE, OLD DATA LOST!"), 0);
  const std::vector<ActRow> start =
      activity_table(lst2, " ACTIVITIES   CALCULATED      MEASURED     SIGMA", na);
  ASSERT_EQ(static_cast<int>(start.size()), na);
  for (int i = 0; i < na; ++i)
    EXPECT_NEAR(start[static_cast<size_t>(i)].calculated, res[static_cast<size_t>(i)].calculated,
                2.0e-4 * res[static_cast<size_t>(i)].calculated)
        << i;
  // Written over: the old file now holds the spectrum of the second run
  // (at least one more pass), 643 lines under the activity file's headline.
  const Flu flu2 = read_flu(dir / "old.flu");
  ASSERT_EQ(flu2.lines.size(), 643u);
  EXPECT_EQ(flu2.lines[0], flu.lines[0]);
  EXPECT_EQ(flu2.lines[1], "    1 ,   1 , 1.0,");
}

// ---------------------------------------------------------------- small cases

// Four groups of 1, 2, 4 and 8 MeV width (boundaries 1..16 MeV), three
// reactions seeing overlapping groups.
library::Library small_library() {
  library::Library lib;
  lib.boundaries = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
  auto add = [&](const std::string& name, std::vector<float> v) {
    library::Reaction r;
    r.short_name = core::fixed(name, core::kNameLength);
    r.long_name = core::fixed(name, 16);
    r.unit_text = "        ";
    r.values = std::move(v);
    lib.reactions.push_back(r);
  };
  add("RA", {1.0f, 1.0f, 0.0f, 0.0f});
  add("RB", {0.0f, 1.0f, 1.0f, 0.0f});
  add("RC", {0.0f, 0.0f, 1.0f, 1.0f});
  add("RD", {0.5f, 0.0f, 0.0f, 1.0f});
  return lib;
}

TEST(Pruvek, PlotSetControlsFollowThePrintedPasses) {
  // Inconsistent activities keep CHI large, so the run makes all 6 passes;
  // IDR = 2 prints passes 2, 4 and 6.
  ScratchDir dir("pruvek");
  write_library(dir / "xs.bin", small_library(), library::kCoverCodeBytesConverter);
  write_activities(dir / "act.txt", "INCONSISTENT",
                   {{"RA", 1.0f, 1.0f}, {"RB", 9.0f, 1.0f}, {"RC", 1.0f, 1.0f}, {"RD", 9.0f, 1.0f}},
                   "0\n");
  const testkit::RunResult run = testkit::run_program(
      "pruvek", answers("out.flu", 0, "1.0", "0.0,0.0", "0.0, 6, 2, 2"), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lst = testkit::read_lines(dir / "pruvek.lst");
  // The head of the listing: banner, file dialogue, headline.
  const std::vector<std::string> head = {
      " ",
      "",
      " PROGRAM PRUVEK, UPDATED NOV  90",
      "",
      " VORN-II     ESTIMATION OF FLUENCE RATE ",
      "                      ",
      "",
      " INPUT ACTIVITY FILE:act.txt             ",
      " ",
      "",
      " *************************",
      " BINARY CROSS SECTION INPUT FILE:  xs.bin              ",
      " ",
      " FLUX-FILE: out.flu     ",
      " NEW FILE, OUTPUT GROUP VALUES PER DE",
      " ",
      " HEADLINE ACTIVITIES:",
      " ",
      " " + core::fixed("INCONSISTENT", core::kHeadlineLength),
      " ALL ACTIVITIES ARE MULTIPLICATED BY:  0.1000E+01",
      "",
      " INPUT REACTIONS WITH STANDARD DEVIATIONS:",
      "",
      "    1  RA        1.0000E+00  +-  1.0000E-02   +-   1.000%"};
  ASSERT_GE(lst.size(), head.size());
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lst[i], head[i]) << i;
  // The options as taken.
  const int eps = find_line(lst, " EPS  =");
  ASSERT_GE(eps, 0);
  EXPECT_EQ(lst[static_cast<size_t>(eps)], " EPS  =  0.0000E+00");
  EXPECT_EQ(lst[static_cast<size_t>(eps + 1)], " IDR  =    2");
  EXPECT_EQ(lst[static_cast<size_t>(eps + 2)], " MVOR3=    6");
  EXPECT_EQ(lst[static_cast<size_t>(eps + 3)], " MODP =    2");
  std::vector<int> printed;
  for (const std::string& l : lst)
    if (l.rfind(" MVORN=", 0) == 0) printed.push_back(std::stoi(l.substr(7, 4)));
  EXPECT_EQ(printed, (std::vector<int>{2, 4, 6}));
  EXPECT_GE(find_line(lst, " ITERATIONS:     6"), 0);

  const auto recs = testkit::read_fortran_records(dir / "PLOTOB");
  ASSERT_EQ(recs.size(), 12u);
  // (pass, control 1, control 4) of each data set; P = 4 for MODP = 2.
  const int want[6][3] = {{4, 4, 1}, {4, 4, 2}, {4, 4, 2}, {5, 4, 2}, {6, 0, 2}, {6, 4, 1}};
  for (int s = 0; s < 6; ++s) {
    const auto& h = recs[static_cast<size_t>(2 * s)];
    SCOPED_TRACE(s);
    EXPECT_EQ(testkit::get_i32(h, 0), 5);
    EXPECT_EQ(testkit::get_i32(h, 4), want[s][1]);
    EXPECT_EQ(testkit::get_i32(h, 20), want[s][2]);
    EXPECT_EQ(std::stoi(testkit::get_text(h, 54, 4)), want[s][0]);
  }
  // The group table of four groups: one line.
  const int t = find_line(lst, "         E(I)        F(I) (GROUP-VALUES)");
  ASSERT_GE(t, 0);
  EXPECT_EQ(lst[static_cast<size_t>(t + 3)].substr(0, 15), "    1 1.000E+00");
  EXPECT_EQ(lst[static_cast<size_t>(t + 3)].substr(73, 14), "   4 8.000E+00");
  // The empty dose list: the heading alone.
  EXPECT_GE(find_line(lst, " DOSE RESULTS"), 0);
}

TEST(Pruvek, ActivityOfZeroTakesNoPartAndPrintsAsterisks) {
  ScratchDir dir("pruvek");
  write_library(dir / "xs.bin", small_library(), library::kCoverCodeBytesBuilder);
  write_activities(dir / "act.txt", "ZERO",
                   {{"RA", 2.0f, 3.0f}, {"RB", 0.0f, 3.0f}, {"RC", 5.0f, 3.0f}}, "1\nRD\n");
  const testkit::RunResult run = testkit::run_program(
      "pruvek", answers("out.flu", 0, "2.0", "0.0,0.0", "1.0E-4, 20, 1, 1"), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lst = testkit::read_lines(dir / "pruvek.lst");
  // The factor doubles activities and absolute deviations, not the per cent.
  EXPECT_GE(find_line(lst, "    1  RA        4.0000E+00  +-  1.2000E-01   +-   3.000%"), 0);
  EXPECT_GE(find_line(lst, "    2  RB        0.0000E+00  +-  0.0000E+00   +-********%"), 0);
  const std::vector<ActRow> res =
      activity_table(lst, " ACTIVITIES  CALCULATED     MEASURED     UNCERTAINTY", 3);
  ASSERT_EQ(res.size(), 3u);
  EXPECT_NE(
      lst[static_cast<size_t>(find_line(lst, " ACTIVITIES  CALCULATED") + 3)].find("  **********%"),
      std::string::npos);
  for (const std::string& l : testkit::read_lines(dir / "out.flu"))
    EXPECT_EQ(l.find("NaN"), std::string::npos);
}

TEST(Pruvek, UnreachedGroupOfZeroStartValueGetsTheFloor) {
  // Only RA (groups 1, 2) and RB (groups 2, 3) are measured: group 4 is
  // reached by no weighted reaction and its old value 0 becomes 1.0E-20.
  ScratchDir dir("pruvek");
  write_library(dir / "xs.bin", small_library(), library::kCoverCodeBytesBuilder);
  write_activities(dir / "act.txt", "UNREACHED", {{"RA", 3.0f, 5.0f}, {"RB", 5.0f, 5.0f}}, "0\n");
  testkit::write_file(dir / "old.flu",
                      "OLD\n    2,   1,\n    1,   4,   4, 1.60000E+01,    0\n"
                      "  1.0000E+00,  1.0000E+00,\n  2.0000E+00,  2.0000E+00,\n"
                      "  4.0000E+00,  3.0000E+00,\n  8.0000E+00,  0.0000E+00,\n");
  const testkit::RunResult run = testkit::run_program(
      "pruvek", answers("old.flu", 1, "1.0", "", "1.0E-4, 30, 1, 1"), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Flu flu = read_flu(dir / "old.flu");
  ASSERT_EQ(flu.v.size(), 4u);
  EXPECT_EQ(flu.lines[6], "  0.80000E+01,   0.12500E-20,   0.12500E-20,  ");
  for (const std::string& l : testkit::read_lines(dir / "pruvek.lst"))
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
}

// The old start spectrum by its own MODE and MEV: one group fluence
// (2, 4, 8, 16 on groups of 1, 2, 4, 8 MeV) written five ways gives the
// same calculated activities.
TEST(Pruvek, OldSpectrumIsReadByItsModeAndEnergyUnit) {
  struct Way {
    int mode, mev;
  };
  const double group[4] = {2.0, 4.0, 8.0, 16.0};
  const double el[5] = {1.0, 2.0, 4.0, 8.0, 16.0};
  std::vector<std::vector<double>> results;
  for (const Way w : {Way{2, 1}, Way{1, 1}, Way{1, 0}, Way{2, 2}, Way{3, 0}, Way{3, 2}}) {
    SCOPED_TRACE(std::to_string(w.mode) + "," + std::to_string(w.mev));
    ScratchDir dir("pruvek");
    write_library(dir / "xs.bin", small_library(), library::kCoverCodeBytesBuilder);
    write_activities(dir / "act.txt", "OLD", {{"RA", 6.0f, 5.0f}, {"RC", 24.0f, 5.0f}}, "0\n");
    const double s = w.mev == 0 ? 1.0e6 : (w.mev == 2 ? 1.0e3 : 1.0);
    std::string text = "OLD SPECTRUM\n" + core::format_line(R"(" ",2(I4,","))", {w.mode, w.mev}) +
                       "\n" +
                       core::format_line(R"(" ",3(I4,","),1P,E12.5,", ",I4)",
                                         {1, 4, 4, static_cast<float>(el[4] * s), 0}) +
                       "\n";
    for (int k = 0; k < 4; ++k) {
      double v = group[k];
      if (w.mode == 1) v /= (el[k + 1] - el[k]) * s;
      if (w.mode == 3) v /= std::log(el[k + 1] / el[k]);
      text += core::format_line(R"(" ",1P,3(E12.4,","))",
                                {static_cast<float>(el[k] * s), static_cast<float>(v)}) +
              "\n";
    }
    testkit::write_file(dir / "old.flu", text);
    const testkit::RunResult run = testkit::run_program(
        "pruvek", answers("old.flu", 1, "1.0", "", "1.0E-4, 1, 1, 1"), dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<ActRow> start =
        activity_table(testkit::read_lines(dir / "pruvek.lst"),
                       " ACTIVITIES   CALCULATED      MEASURED     SIGMA", 2);
    ASSERT_EQ(start.size(), 2u);
    EXPECT_NEAR(start[0].calculated, 6.0, 1.0e-3);   // RA: groups 1 and 2
    EXPECT_NEAR(start[1].calculated, 24.0, 1.0e-3);  // RC: groups 3 and 4
  }
}

// ---------------------------------------------------------------- refused input

struct Refusal {
  std::string label;
  std::vector<Act> acts;
  std::string tail;
  std::string answers;
  int exit_code;
  std::string message;  // in the listing (exit 1) or on standard error (exit 2)
  bool spectrum_left;   // the spectrum file exists after the run
  library::Library lib = small_library();
};

// The small library with other group boundaries, or on one group only.
library::Library with_boundaries(std::vector<float> b) {
  library::Library lib = small_library();
  lib.boundaries = std::move(b);
  for (library::Reaction& r : lib.reactions) r.values.resize(lib.boundaries.size() - 1);
  return lib;
}

// The small library with a reaction 1E+30 weaker than the others in group 1.
library::Library with_weak_reaction() {
  library::Library lib = small_library();
  lib.reactions[0].values = {1.0e-30f, 0.0f, 0.0f, 0.0f};
  return lib;
}

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.label; }

class PruvekRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(PruvekRefuses, WithItsMessageAndExitCode) {
  const Refusal& rc = GetParam();
  ScratchDir dir("pruvek");
  write_library(dir / "xs.bin", rc.lib, library::kCoverCodeBytesBuilder);
  write_activities(dir / "act.txt", "REFUSED", rc.acts, rc.tail);
  // An old spectrum of 3 groups (the library has 4) and one of MODE 0.
  testkit::write_file(dir / "three.flu",
                      "THREE\n    2,   1,\n    1,   3,   3, 8.00000E+00,    0\n"
                      "  1.0000E+00,  1.0000E+00,\n  2.0000E+00,  1.0000E+00,\n"
                      "  4.0000E+00,  1.0000E+00,\n");
  testkit::write_file(dir / "points.flu",
                      "POINTS\n    0,   1,\n    1,   4,   4, 1.60000E+01,    0\n");
  // Negative group values: RA sees -1 - 2 = -3 (RB -1, RC 2).
  testkit::write_file(dir / "negative.flu",
                      "NEGATIVE\n    2,   1,\n    1,   4,   4, 1.60000E+01,    0\n"
                      "  1.0000E+00, -1.0000E+00,\n  2.0000E+00, -2.0000E+00,\n"
                      "  4.0000E+00,  1.0000E+00,\n  8.0000E+00,  1.0000E+00,\n");
  testkit::write_file(dir / "mode5.flu",
                      "MODE 5\n    5,   1,\n    1,   4,   4, 1.60000E+01,    0\n");
  const testkit::RunResult run = testkit::run_program("pruvek", rc.answers, dir.path());
  EXPECT_EQ(run.exit_code, rc.exit_code) << run.err;
  if (rc.exit_code == 1) {
    const std::string lst = testkit::read_file(dir / "pruvek.lst");
    EXPECT_NE(lst.find(rc.message), std::string::npos) << lst;
    // The stop says why on standard error too: its first line.
    const std::string first = rc.message.substr(1, rc.message.find('\n') - 1);
    EXPECT_NE(run.err.find(first), std::string::npos) << run.err;
  } else {
    EXPECT_NE(run.err.find(rc.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(fs::exists(dir / "out.flu"), rc.spectrum_left);
}

const std::vector<Act> kGood = {{"RA", 2.0f, 5.0f}, {"RB", 3.0f, 5.0f}, {"RC", 4.0f, 5.0f}};
std::vector<Act> many(int n) {
  std::vector<Act> v;
  for (int i = 0; i < n; ++i) v.push_back({"RA", 1.0f, 5.0f});
  return v;
}
const std::string kOpts = "1.0E-3, 10, 1, 1";

INSTANTIATE_TEST_SUITE_P(
    Cases, PruvekRefuses,
    ::testing::Values(
        Refusal{"ifluss", kGood, "0\n", "pruvek.lst\nact.txt\nxs.bin\n2\n", 1,
                " IFLUSS=     2 IS NEITHER 0 (NEW SPECTRUM) NOR 1 (OLD SPECTRUM). STOP", false},
        Refusal{"factor", kGood, "0\n", answers("out.flu", 0, "0.0", "0.0,0.0", kOpts), 1,
                " FACTOR FOR THE ACTIVITIES NOT ABOVE ZERO:  0.0000E+00. STOP", false},
        Refusal{"negative activity",
                {{"RA", 2.0f, 5.0f}, {"RB", -3.0f, 5.0f}},
                "0\n",
                answers("out.flu", 0, "1.0", "0.0,0.0", kOpts),
                1,
                " NEGATIVE ACTIVITY OF REACTION RB      : -3.0000E+00. STOP",
                false},
        Refusal{"emono above", kGood, "0\n", answers("out.flu", 0, "1.0", "16.0,0.5", kOpts), 1,
                " ENERGY OF THE MONO-ENERGY PART  1.6000E+01 MEV OUTSIDE THE GROUPS FROM  "
                "1.0000E+00 TO  1.6000E+01 MEV. STOP",
                false},
        Refusal{"emono below", kGood, "0\n", answers("out.flu", 0, "1.0", "0.5,0.5", kOpts), 1,
                " ENERGY OF THE MONO-ENERGY PART  5.0000E-01 MEV", false},
        Refusal{"wmono", kGood, "0\n", answers("out.flu", 0, "1.0", "14.0,1.5", kOpts), 1,
                " WEIGHT OF THE MONO-ENERGY PART OUTSIDE 0.0 TO 1.0:  1.5000E+00. STOP", false},
        Refusal{"no normalisation term",
                {{"RA", 2.0f, 0.0f}, {"RB", 0.0f, 5.0f}},
                "0\n",
                answers("out.flu", 0, "1.0", "0.0,0.0", kOpts),
                1,
                " NO ACTIVITY WITH NON-ZERO ACTIVITY, CALCULATED ACTIVITY AND WEIGHT: NO "
                "NORMALISATION (TERMS:  0). STOP",
                false},
        Refusal{
            "reaction not on file",
            {{"RA", 2.0f, 5.0f}, {"RX", 3.0f, 5.0f}},
            "0\n",
            answers("out.flu", 0, "1.0", "0.0,0.0", kOpts),
            1,
            " REACTION RX         NOT ON CROSS SECTION FILE\n STOP, CORRECT INPUT ACTIVITY FILE!",
            false},
        Refusal{"31 activities", many(31), "0\n", answers("out.flu", 0, "1.0", "0.0,0.0", kOpts), 2,
                "31", false},
        Refusal{"17 dose names", kGood, "17\n", answers("out.flu", 0, "1.0", "0.0,0.0", kOpts), 2,
                "17", false},
        Refusal{"no tail", kGood, "", answers("out.flu", 0, "1.0", "0.0,0.0", kOpts), 2, "UNIT 20",
                false},
        Refusal{"old spectrum of other groups", kGood, "0\n",
                answers("three.flu", 1, "1.0", "", kOpts), 1,
                " FILE 14 HAS    3 GROUPS, THE CROSS SECTION FILE    4. STOP", false},
        Refusal{"old spectrum of point values", kGood, "0\n",
                answers("points.flu", 1, "1.0", "", kOpts), 1,
                " NO GROUP FLUENCE VALUES IN FILE 14. STOP", false},
        Refusal{"old spectrum with negative group values", kGood, "0\n",
                answers("negative.flu", 1, "1.0", "", kOpts), 1,
                " NEGATIVE CALCULATED ACTIVITY OF REACTION RA      : -3.0000E+00. STOP", false},
        Refusal{"boundaries not ascending", kGood, "0\n",
                answers("out.flu", 0, "1.0", "0.0,0.0", kOpts), 1,
                " GROUP    2 OF FILE 15: BOUNDARIES NOT ASCENDING. STOP", false,
                with_boundaries({1.0f, 2.0f, 2.0f, 8.0f, 16.0f})},
        Refusal{"one group with a mono-energy part",
                {{"RA", 2.0f, 5.0f}},
                "0\n",
                answers("out.flu", 0, "1.0", "14.0,0.5", kOpts),
                1,
                " NO GROUP BESIDE THE GROUP OF THE MONO-ENERGY PART TO CARRY THE REST OF THE "
                "WEIGHT. STOP",
                false,
                with_boundaries({1.0f, 16.0f})},
        // A CHI that is no longer a number ends the run at once, not after
        // a billion passes.
        Refusal{"chi not finite",
                {{"RA", 1.0e18f, 5.0f}, {"RB", 1.0f, 5.0f}},
                "0\n",
                answers("out.flu", 0, "1.0", "0.0,0.0", "1.0E-3, 1000000000, 1, 1"),
                1,
                " CHI IS NOT A FINITE NUMBER AFTER ITERATION    1. STOP",
                false,
                with_weak_reaction()},
        Refusal{"old spectrum of MODE 5", kGood, "0\n", answers("mode5.flu", 1, "1.0", "", kOpts),
                1, "MODE", false},
        Refusal{"spectrum name too long", kGood, "0\n",
                answers("spectrum-file.flu", 0, "1.0", "0.0,0.0", kOpts), 2, "12", false}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
      std::string n = info.param.label;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(Pruvek, OldSpectrumRefusedLeavesTheFileAsItWas) {
  ScratchDir dir("pruvek");
  write_library(dir / "xs.bin", small_library(), library::kCoverCodeBytesBuilder);
  write_activities(dir / "act.txt", "KEEP", kGood, "0\n");
  const std::string old = "POINTS\n    0,   1,\n    1,   4,   4, 1.60000E+01,    0\n";
  testkit::write_file(dir / "points.flu", old);
  const testkit::RunResult run =
      testkit::run_program("pruvek", answers("points.flu", 1, "1.0", "", kOpts), dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(testkit::read_file(dir / "points.flu"), old);
}

TEST(Pruvek, NewSpectrumFileMustNotExist) {
  ScratchDir dir("pruvek");
  write_library(dir / "xs.bin", small_library(), library::kCoverCodeBytesBuilder);
  write_activities(dir / "act.txt", "EXISTS", kGood, "0\n");
  testkit::write_file(dir / "out.flu", "KEEP ME\n");
  const testkit::RunResult run =
      testkit::run_program("pruvek", answers("out.flu", 0, "1.0", "0.0,0.0", kOpts), dir.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(testkit::read_file(dir / "out.flu"), "KEEP ME\n");
}

}  // namespace
}  // namespace vorn::unfold
