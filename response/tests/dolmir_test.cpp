// DOLMIR end to end, from answers on standard input: the response file's own
// structure, the 640 groups with SOPRIN's Watt spectrum, the groups of a
// group fluence file in every MODE; the stops, each before any result file
// is written.
//
// The point fluence of most runs is 1/E (values 1/E at the group midpoints
// 1.0E-7, 1.0E-5 and 1.0E-3 MeV), which the log-log law integrates exactly,
// also where it extrapolates: the group fluence of a group from L to U is
// then LN(U/L), so every decade of the output holds the same share of 1000.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"
#include "library/xslib.h"
#include "spectra/zunt.h"

namespace vorn::response {
namespace {

namespace fs = std::filesystem;
using library::Library;
using vorn::testkit::read_file;
using vorn::testkit::read_fortran_records;
using vorn::testkit::read_lines;
using vorn::testkit::RunResult;
using vorn::testkit::ScratchDir;
using vorn::testkit::write_file;

struct Rsp {
  std::string short_name, long_name;
  std::vector<std::string> values;
};

std::string response_file(const std::vector<std::string>& energies, const std::vector<Rsp>& rs) {
  std::string t = "TEST RESPONSES\n" + std::to_string(energies.size()) + "\n";
  for (const std::string& e : energies) t += e + "\n";
  t += std::to_string(rs.size()) + "\n";
  for (const Rsp& r : rs) {
    t += r.short_name + "\n" + r.long_name + "\n";
    for (const std::string& v : r.values) t += v + "\n";
  }
  return t;
}

// Responses at 1, 10 and 100 eV: "E-LIN" is the energy in MeV (its group
// averages are the arithmetic midpoints of the groups, as "< E > **").
const std::vector<std::string> kEnergies = {"1.0", "10.0", "100.0"};
const Rsp kOne{"ONE", "ONE TWO THREE", {"1.0", "2.0", "3.0"}};
const Rsp kElin{"E-LIN", "E IN MEV", {"1.0E-6", "1.0E-5", "1.0E-4"}};
const Rsp kDose{"DOSE-EQU", "DOSE EQUIVALENT", {"2.0E-9", "2.0E-9", "2.0E-9"}};
const Rsp kDoseShort{"DOSE-EQ", "NOT SCALED", {"2.0E-9", "2.0E-9", "2.0E-9"}};

const char* const kInverseE =
    "ONE OVER E\n"
    "    1,   1,\n"
    "    1,   3,   3, 1.00000E-02,    0\n"
    "  1.0000E-08,  1.0000E+07,\n"
    "  1.0000E-06,  1.0000E+05,\n"
    "  1.0000E-04,  1.0000E+03,\n";

std::string answers(int mvorn, const std::string& energies = "") {
  std::string a = "dolmir.lst\n" + std::to_string(mvorn) +
                  "\nin.rsp\nout.xslibf\npoint.flu\nout.xslibb\nout.flu\n";
  if (mvorn == 2) a += energies + "\n";
  return a;
}

Library read_formatted(const fs::path& p) {
  core::Runtime rt;
  rt.open(16, p.string(), core::Status::Old);
  return library::read_xslibf(rt, 16);
}
Library read_binary(const fs::path& p) {
  core::Runtime rt;
  rt.open(17, p.string(), core::Status::Old, core::Form::Unformatted);
  return library::read_xslibb(rt, 17);
}

// The listed rates: short name -> the numbers of its rate lines.
std::map<std::string, std::vector<double>> listed_rates(const fs::path& listing) {
  std::map<std::string, std::vector<double>> out;
  const std::vector<std::string> lines = read_lines(listing);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& r = lines[i + 1];
    if (lines[i].size() < 18 || r.rfind(" REACTION EVENTS", 0) != 0) continue;
    std::vector<double>& v = out[lines[i].substr(10, 8)];
    v.push_back(std::atof(r.substr(r.size() - 12).c_str()));
    if (i + 2 < lines.size() && lines[i + 2].find("FOR FILE 29 :") != std::string::npos)
      v.push_back(std::atof(lines[i + 2].substr(lines[i + 2].size() - 12).c_str()));
  }
  return out;
}

// The data lines of a fluence file: the numbers between its commas.
std::vector<std::vector<double>> fluence_rows(const fs::path& p) {
  std::vector<std::vector<double>> rows;
  const std::vector<std::string> lines = read_lines(p);
  for (size_t i = 3; i < lines.size(); ++i) {
    std::vector<double> row;
    size_t from = 0;
    for (size_t comma; (comma = lines[i].find(',', from)) != std::string::npos; from = comma + 1)
      row.push_back(std::atof(lines[i].substr(from, comma - from).c_str()));
    rows.push_back(row);
  }
  return rows;
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TEST(Dolmir, OwnStructureCopiesTheResponses) {
  ScratchDir dir("dolmir-0");
  std::vector<Rsp> rs = {kDose, kDoseShort, kOne};
  for (int i = 4; i <= 10; ++i) rs.push_back({"R" + std::to_string(i), "FILLER", {"1", "1", "1"}});
  write_file(dir / "in.rsp", response_file(kEnergies, rs));
  write_file(dir / "point.flu", kInverseE);
  const RunResult run = vorn::testkit::run_program("dolmir", answers(0), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // Boundaries 1.0E-6/SQRT(10), SQRT(10)*1.0E-6, SQRT(1000)*1.0E-6 and
  // 1.0E-4*SQRT(10) MeV; values at point J are the values of group J.
  const Library b = read_binary(dir / "out.xslibb");
  const Library f = read_formatted(dir / "out.xslibf");
  const double r10 = std::sqrt(10.0);
  const std::vector<double> bounds = {1.0E-6 / r10, 1.0E-6 * r10, 1.0E-5 * r10, 1.0E-4 * r10};
  ASSERT_EQ(b.mpl1(), 4);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(b.boundaries[k], bounds[k], 1.0E-6 * bounds[k]);
  EXPECT_EQ(read_lines(dir / "out.xslibf")[1], " 3.162E-07 3.162E-06 3.162E-05 3.162E-04");
  ASSERT_EQ(b.reactions.size(), 23u);
  ASSERT_EQ(f.reactions.size(), 23u);
  EXPECT_TRUE(b.covers.empty());
  EXPECT_EQ(b.reactions[0].short_name, "DOSE-EQU");
  for (float v : b.reactions[0].values) EXPECT_FLOAT_EQ(v, 2.0f);
  for (float v : f.reactions[0].values) EXPECT_EQ(v, 2.0f);
  for (float v : b.reactions[1].values) EXPECT_EQ(v, 2.0E-9f);
  EXPECT_EQ(b.reactions[2].values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(f.reactions[2].values, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(b.reactions[10].short_name, "PHI-THER");
  EXPECT_EQ(b.reactions[11].long_name, "PHI-INTERMIDIATE");
  EXPECT_EQ(b.reactions[22].short_name, "FROM 5.0");
  for (const library::Reaction& r : b.reactions) {
    EXPECT_EQ(r.mat, 0);
    EXPECT_EQ(r.mt, 0);
    EXPECT_EQ(r.lam, 0.0f);
    EXPECT_EQ(r.unit_text, std::string(8, ' '));
  }

  // The 1/E fluence gives each decade 1000/3; the third column is the
  // average before normalisation, LN(10)/(U-L).
  const std::vector<std::string> flu = read_lines(dir / "out.flu");
  ASSERT_EQ(flu.size(), 6u);
  EXPECT_EQ(flu[0], std::string("ONE OVER E") + std::string(70, ' '));
  EXPECT_EQ(flu[1], "    1,   1,");
  EXPECT_EQ(flu[2], "    1,   3,   3,  3.1623E-04,    0");
  const std::vector<std::vector<double>> rows = fluence_rows(dir / "out.flu");
  for (size_t k = 0; k < 3; ++k) {
    ASSERT_EQ(rows[k].size(), 3u);
    const double w = bounds[k + 1] - bounds[k];
    EXPECT_NEAR(rows[k][0], bounds[k], 1.0E-4 * bounds[k]);
    EXPECT_NEAR(rows[k][1] * w, 1000.0 / 3.0, 0.05);
    EXPECT_NEAR(rows[k][2], std::log(10.0) / w, 1.0E-4 * rows[k][2]);
  }

  // Rates: the copied values times the normalised group fluences.
  std::map<std::string, std::vector<double>> rates = listed_rates(dir / "dolmir.lst");
  ASSERT_EQ(rates.size(), 23u);
  EXPECT_NEAR(rates["ONE     "][0], 2000.0, 0.5);
  EXPECT_NEAR(rates["DOSE-EQU"][0], 2000.0, 0.5);
  EXPECT_NEAR(rates["PHI-TOT*"][0], 1000.0, 0.1);

  // The table: 9 responses and 1; the short block ends after its name.
  const std::vector<std::string> lst = read_lines(dir / "dolmir.lst");
  EXPECT_EQ(count_prefix(lst, "     ENERGY  "), 2);
  EXPECT_EQ(count_prefix(lst, "     EV"), 1);
  EXPECT_EQ(count_prefix(lst, "     ENERGY   R10       "), 1);
  EXPECT_EQ(count_prefix(lst, "  1 1.000E+00 2.000E+00 2.000E-09 1.000E+00"), 1);
  EXPECT_EQ(count_prefix(lst, " NORM OF OUTPUT FLUENCE :  1.0000E+03"), 1);
  EXPECT_EQ(count_prefix(lst, " ENERGY STRUCTURE :"), 1);
  EXPECT_EQ(count_prefix(lst, " MPL1 =         4"), 1);
  EXPECT_EQ(count_prefix(lst, " NL =   23"), 1);

  // Plot data: the two fluences, 23 output sets and 10 input sets.
  const auto plot = read_fortran_records(dir / "PLOTOB");
  ASSERT_EQ(plot.size(), 2u * (2 + 23 + 10));
  using vorn::testkit::get_f32;
  using vorn::testkit::get_i32;
  using vorn::testkit::get_text;
  EXPECT_EQ(get_i32(plot[0], 0), 4);  // file 38: N+1 energies
  EXPECT_EQ(get_i32(plot[0], 4), -2);
  EXPECT_EQ(get_text(plot[0], 24, 20), "point.flu           ");
  EXPECT_EQ(get_text(plot[0], 44, 20), std::string(20, ' '));
  EXPECT_EQ(get_i32(plot[2], 4), 0);
  EXPECT_EQ(get_text(plot[2], 24, 20), "out.flu             ");
  EXPECT_EQ(get_text(plot[2], 44, 20), std::string(20, ' '));
  // Reaction 1: output values (control 1 = 2), then its input values on the
  // response file's own boundaries (control 3 = 3).
  EXPECT_EQ(get_i32(plot[4], 4), 2);
  EXPECT_EQ(get_i32(plot[4], 20), 0);
  EXPECT_EQ(get_text(plot[4], 24, 20), "OUTPUT VALUES       ");
  EXPECT_EQ(get_text(plot[4], 44, 20), "DOSE-EQU            ");
  EXPECT_EQ(get_i32(plot[6], 12), 3);
  EXPECT_EQ(get_text(plot[6], 24, 20), "INPUT VALUES        ");
  EXPECT_EQ(get_f32(plot[7], 0), b.boundaries[0]);
  EXPECT_FLOAT_EQ(get_f32(plot[7], 16), 2.0f);  // Y(1)
  EXPECT_EQ(get_f32(plot[7], 28), 0.0f);        // Y(NP+1)
  // The last response's input set comes before the first pseudo-response.
  EXPECT_EQ(get_text(plot[2 * (2 + 2 * 10) - 2], 24, 20), "INPUT VALUES        ");
  EXPECT_EQ(get_text(plot[2 * (2 + 2 * 10)], 44, 20), "PHI-THER            ");
}

// SOPRIN's Watt spectrum of U-235, SINH(SQRT(2E))EXP(-E), written as
// MODE 1: mean energy 3a/2 + a^2 b/4 = 2 MeV for a = 1, b = 2.
RunResult soprin(const ScratchDir& dir, const std::string& name, int mev) {
  return vorn::testkit::run_program(
      "soprin", "soprin.lst\n" + name + "\n1," + std::to_string(mev) + "\n1\n", dir.path());
}

TEST(Dolmir, WattSpectrumOnThe640Groups) {
  ScratchDir dir("dolmir-1");
  ASSERT_EQ(soprin(dir, "point.flu", 1).exit_code, 0);
  ASSERT_EQ(soprin(dir, "watt-ev.flu", 0).exit_code, 0);
  write_file(dir / "in.rsp", response_file(kEnergies, {kElin, kOne}));
  const RunResult run = vorn::testkit::run_program("dolmir", answers(1), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const std::vector<float> el = spectra::vorn_boundaries();
  const std::vector<std::string> flu = read_lines(dir / "out.flu");
  ASSERT_EQ(flu.size(), 643u);
  EXPECT_EQ(flu[1], "    1,   1,");
  EXPECT_EQ(flu[2], "    1, 640, 640,  2.0000E+01,    0");
  const std::vector<std::vector<double>> rows = fluence_rows(dir / "out.flu");
  const std::vector<std::vector<double>> watt = fluence_rows(dir / "point.flu");
  double integral = 0.0;
  for (size_t j = 0; j < 640; ++j) {
    ASSERT_EQ(rows[j].size(), 3u);
    integral += rows[j][1] * (static_cast<double>(el[j + 1]) - el[j]);
    // Over a group the smooth spectrum averages to its midpoint value.
    EXPECT_NEAR(rows[j][1], watt[j][1], 0.01 * watt[j][1]) << j;
  }
  EXPECT_NEAR(integral, 1000.0, 0.05);

  std::map<std::string, std::vector<double>> rates = listed_rates(dir / "dolmir.lst");
  EXPECT_NEAR(rates["PHI-TOT*"][0], 1000.0, 0.01);
  double windows = 0.0;
  for (const char* w : {"TO 0.5EV", "5E-7 E-3", "E-3  E-1", "0.1  1.0", "1.0  5.0", "FROM 5.0"})
    windows += rates[w][0];
  EXPECT_NEAR(windows, 1000.0, 0.05);
  EXPECT_NEAR(rates["< E > **"][0] / 1000.0, 2.0, 0.01);
  EXPECT_NEAR(rates["E-LIN   "][0], rates["< E > **"][0], 1.0E-3 * rates["< E > **"][0]);

  const std::vector<std::string> lst = read_lines(dir / "dolmir.lst");
  EXPECT_EQ(count_prefix(lst, " VORN-STRUCTURE :"), 1);
  EXPECT_EQ(count_prefix(lst, " MPL1 =       641"), 1);

  // Both libraries: the 640 groups, and "E-LIN" averaged to the groups'
  // arithmetic midpoints, extrapolated far beyond its three points: exact
  // but where the log-log series holds (R = 2 LN(U/L) below 0.1, in the
  // narrowest groups), to within R^3/24.
  const Library b = read_binary(dir / "out.xslibb");
  const Library f = read_formatted(dir / "out.xslibf");
  ASSERT_EQ(b.boundaries, el);
  ASSERT_EQ(b.reactions.size(), 15u);
  ASSERT_EQ(f.reactions.size(), 15u);
  for (size_t j = 0; j < 640; ++j) {
    const double mid = (static_cast<double>(el[j]) + el[j + 1]) / 2.0;
    const double r = 2.0 * std::log(static_cast<double>(el[j + 1]) / el[j]);
    const double tol = (r < 0.1 ? r * r * r / 24.0 : 0.0) + 1.0E-6;
    EXPECT_NEAR(b.reactions[0].values[j], mid, tol * mid) << j;
    EXPECT_NEAR(b.reactions[0].values[j], b.reactions[2 + 5].values[j], tol * mid) << j;
    for (size_t i = 0; i < 15; ++i)
      ASSERT_NEAR(f.reactions[i].values[j], b.reactions[i].values[j],
                  5.0E-4 * std::fabs(b.reactions[i].values[j]))
          << i << " " << j;
  }

  // The same spectrum written in eV gives the same group fluence file, to
  // the last digit written (the 32-bit energies read in eV and in MeV may
  // differ by one step, which can turn a fifth digit).
  ScratchDir ev("dolmir-1ev");
  fs::copy_file(dir / "watt-ev.flu", ev / "point.flu");
  write_file(ev / "in.rsp", response_file(kEnergies, {kElin, kOne}));
  ASSERT_EQ(vorn::testkit::run_program("dolmir", answers(1), ev.path()).exit_code, 0);
  const std::vector<std::vector<double>> rows_ev = fluence_rows(ev / "out.flu");
  ASSERT_EQ(rows_ev.size(), 640u);
  for (size_t j = 0; j < 640; ++j)
    for (size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(rows_ev[j][c], rows[j][c], 1.0E-4 * rows[j][c]) << j << " " << c;
}

// A group fluence file of 3 groups with group fluences 1, 2 and 3, written
// in the given MODE and MEV; lower boundaries e0, 1.0E-4, 1.0E-2, top 1 MeV.
std::string energies_file(int mode, int mev, double e0 = 0.0) {
  const double k = mev == 0 ? 1.0E6 : mev == 2 ? 1.0E3 : 1.0;
  const double e[] = {e0, 1.0E-4, 1.0E-2, 1.0};
  std::string t = "ENERGIES\n    " + std::to_string(mode) + ",   " + std::to_string(mev) +
                  ",\n    1,   3,   3, " + std::to_string(e[3] * k) + ",    0\n";
  for (int i = 0; i < 3; ++i) {
    const double g = i + 1.0;
    double v = g;
    if (mode == 1) v = g / ((e[i + 1] - e[i]) * k);
    if (mode == 3) v = e[i] > 0.0 ? g / std::log(e[i + 1] / e[i]) : 0.0;
    char line[80];
    std::snprintf(line, sizeof line, " %.9E, %.9E,\n", e[i] * k, v);
    t += line;
  }
  return t;
}

TEST(Dolmir, StructureOfAGroupFluenceFileInEveryMode) {
  // Point fluence 1/E down to 0 MeV: its first point (a midpoint of 0) is
  // integrated by the fall-back laws and stays finite.
  const char* const inverse_from_zero =
      "ONE OVER E FROM ZERO\n"
      "    1,   1,\n"
      "    7,   3,   3, 1.00000E+00,    0\n"
      "  0.0000E+00,  1.0000E+07,\n"
      "  1.0000E-06,  1.0000E+03,\n"
      "  1.0000E-02,  1.0000E+01,\n";
  struct Groups {
    int mode, mev;
    double e0;
  };
  std::vector<std::string> files;
  for (const Groups& c : std::vector<Groups>{
           {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {1, 2, 0}, {3, 1, 1.0E-6}, {3, 2, 1.0E-6}}) {
    const int mode = c.mode, mev = c.mev;
    ScratchDir dir("dolmir-2");
    write_file(dir / "in.rsp", response_file(kEnergies, {kOne}));
    write_file(dir / "point.flu", inverse_from_zero);
    write_file(dir / "groups.flu", energies_file(mode, mev, c.e0));
    const RunResult run =
        vorn::testkit::run_program("dolmir", answers(2, "groups.flu"), dir.path());
    ASSERT_EQ(run.exit_code, 0) << mode << " " << mev << run.err;
    // Rates with file 29's own group values: PHI-TOT* gives their sum, 6.
    std::map<std::string, std::vector<double>> rates = listed_rates(dir / "dolmir.lst");
    ASSERT_EQ(rates["PHI-TOT*"].size(), 2u);
    EXPECT_NEAR(rates["PHI-TOT*"][0], 1000.0, 0.01);
    EXPECT_NEAR(rates["PHI-TOT*"][1], 6.0, 1.0E-5) << mode << " " << mev;
    // Windows: the shares of the groups inside them times the group values.
    EXPECT_NEAR(rates["0.1  1.0"][1], 3.0 * 0.9 / 0.99, 1.0E-4);
    EXPECT_NEAR(rates["E-3  E-1"][1], 2.0 * 9.0E-3 / 9.9E-3 + 3.0 * 0.09 / 0.99, 1.0E-4);
    const std::vector<std::string> lst = read_lines(dir / "dolmir.lst");
    EXPECT_EQ(count_prefix(lst, " MPL1 ="), 0);
    const std::vector<std::vector<double>> rows = fluence_rows(dir / "out.flu");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], c.e0);
    for (const auto& r : rows) EXPECT_TRUE(std::isfinite(r[1]) && r[1] > 0.0);
    EXPECT_EQ(read_lines(dir / "out.flu")[2], "    7,   3,   3,  1.0000E+00,    0");
    if (c.e0 == 0.0) files.push_back(read_file(dir / "out.xslibf"));
    if (files.size() == 1) {
      // The dialogue of MVORN 2 as the console shows it.
      EXPECT_EQ(run.out,
                " GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):\n\n"
                " MVORN=0: ENERGY STRUCTURE FROM THE RESPONSE MATRIX FILE,\n"
                " MVORN=1: VORN-II ENERGY STRUCTURE OF 640 GROUPS,\n"
                " MVORN=2: ENERGY STRUCTURE FROM A GROUP FLUENCE FILE\n GIVE MVORN !\n\n"
                " NAME OF INPUT RESPONSE MATRIX FILE ?  \n E.G. RESPDAT\n\n"
                " NAME OF NEW FORMATTED OUTPUT RESPONSE MATRIX FILE?\n\n"
                " NAME OF INPUT FLUENCE FILE ? \n"
                " E.G. SOPRIN.OUT FROM A SOPRIN-RUN, THIS FILE IS NOT \n"
                " TAKEN FOR THE CALCULATION OF THE GROUP STRUCTURE !!!!!\n\n"
                " NAME OF binary output response function file ?\n\n"
                " NAME OF OUTPUT FLUENCE FILE ? (GROUP FLUENCE VALUES)\n"
                " OF THE FILE point.flu            IN THE NEW STRUCTURE\n E.G. DOLMIR.640\n\n"
                " ENERGIES FROM A GROUP FLUENCE FILE\n"
                " NAME OF THE FLUENCE FILE CONTAINING ENERGIES\n IN THE NEW STRUCTURE\n"
                " (GROUP FLUENCE VALUES !)\n\n");
      const std::vector<std::string> head(lst.begin(), lst.begin() + 26);
      EXPECT_EQ(head, (std::vector<std::string>{
                          " PROGRAM DOLMIR (VERSION 11.87)",
                          "",
                          "",
                          " MVORN=2: ENERGY STRUCTURE FROM A GROUP FLUENCE FILE",
                          " NAME OF INPUT RESPONSE MATRIX FILE: ",
                          " FILE 15: in.rsp              ",
                          "",
                          " NAME OF OUTPUT FORMATTED RESPONSE MATRIX FILE 16: out.xslibf          ",
                          "",
                          "",
                          " name of output binary response matrix file 17   :out.xslibb          ",
                          "",
                          "",
                          " ",
                          " INPUT POINT FLUENCE FILE 38: point.flu           ",
                          " OUTPUT CONVERTED SPECTRAL GROUP FLUENCE FILE 39: out.flu             ",
                          " ",
                          " ENERGIES FROM THE GROUP FLUENCE FILE 29: groups.flu          ",
                          " ",
                          " HEADLINE FLUENCE FILE 29:",
                          " ENERGIES" + std::string(72, ' '),
                          "",
                          " ",
                          " HEADLINE FLUENCE FILE 38:",
                          " ONE OVER E FROM ZERO" + std::string(60, ' '),
                          "",
                      }));
    }
  }
  // The structure does not depend on how its file is written.
  for (const std::string& f : files) EXPECT_EQ(f, files[0]);
}

TEST(Dolmir, HundredPointsListTheirLastIndexAsAsterisks) {
  ScratchDir dir("dolmir-100");
  std::vector<std::string> e;
  Rsp r{"FLAT", "ONE EVERYWHERE", {}};
  for (int j = 1; j <= 100; ++j) {
    e.push_back(std::to_string(j) + ".0");
    r.values.push_back("1.0");
  }
  write_file(dir / "in.rsp", response_file(e, {r}));
  write_file(dir / "point.flu", kInverseE);
  const RunResult run = vorn::testkit::run_program("dolmir", answers(0), dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lst = read_lines(dir / "dolmir.lst");
  EXPECT_EQ(count_prefix(lst, " 99 9.900E+01 1.000E+00"), 1);
  EXPECT_EQ(count_prefix(lst, " ** 1.000E+02 1.000E+00"), 1);
  EXPECT_EQ(read_binary(dir / "out.xslibb").groups(), 100);
}

struct Stop {
  std::string what;
  int mvorn;
  std::string rsp, point, groups;  // empty: the standard file
  int code;
  std::string says;
};

TEST(Dolmir, StopsComeBeforeAnyResultIsWritten) {
  const std::string rsp = response_file(kEnergies, {kOne});
  std::string big_np = "H\n101\n";
  const std::vector<Stop> cases = {
      {"MVORN outside 0..2", 3, "", "", "", 1, "MVORN=   3 IS NOT 0, 1 OR 2"},
      {"NP over 100", 1, big_np, "", "", 2, "NUMBER OF ENERGY POINTS NP (LINE 2) = 101"},
      {"NR over 37", 1, "H\n2\n1\n2\n38\n", "", "", 2, "NUMBER OF RESPONSES NR (LINE 5) = 38"},
      {"one energy point", 1, response_file({"1.0"}, {{"A", "B", {"1"}}}), "", "", 1,
       "NP=   1 ENERGY POINTS: TWO AT LEAST ARE NEEDED"},
      {"energy 0 in MVORN 0", 0, response_file({"0.0", "1.0"}, {{"A", "B", {"1", "1"}}}), "", "", 1,
       "ENERGY POINT   1 (  0.0000E+00 EV) IS NOT POSITIVE"},
      {"falling energies in MVORN 1", 1,
       response_file({"1.0", "10.0", "5.0"}, {{"A", "B", {"1", "1", "1"}}}), "", "", 1,
       "ENERGY POINT   3 (  5.0000E+00 EV) IS NOT ABOVE THE POINT BEFORE IT"},
      {"point fluence of MODE 2", 1, "",
       "H\n    2,   1,\n    1,   2,   2, 1.0,    0\n 1.0E-6, 1.0,\n 1.0E-3, 1.0,\n", "", 1,
       "NO SPECTRAL group VALUES ON FILE 38, MODE=   2"},
      {"point fluence of one point", 1, "",
       "H\n    1,   1,\n    1,   1,   1, 1.0,    0\n 1.0E-6, 1.0,\n", "", 1,
       "POINT FLUENCE FILE 38 HAS   1 POINT"},
      {"point fluence of 641 groups", 1, "", "H\n    1,   1,\n    1, 641, 641, 20.0,    0\n", "", 2,
       "= 641"},
      {"point fluence energies falling", 1, "",
       "H\n    1,   1,\n    1,   3,   3, 1.0,    0\n 1.0E-6, 1.0,\n 1.0E-7, 1.0,\n 1.0E-3, 1.0,\n",
       "", 1, "ENERGIES NOT ASCENDING AT GROUP 2"},
      {"zero spectrum", 1, "",
       "H\n    1,   1,\n    1,   2,   2, 1.0,    0\n 1.0E-6, 0.0,\n 1.0E-3, 0.0,\n", "", 1,
       "THE CONVERTED SPECTRUM HAS NO FLUENCE"},
      {"dose equivalent beyond 32 bits", 1,
       response_file(kEnergies, {{"DOSE-EQU", "TOO BIG", {"1.0E30", "1.0", "1.0"}}}), "", "", 1,
       "VALUE BEYOND THE RANGE OF 32-BIT REALS IN PLOTOB: INPUT VALUES OF DOSE-EQU, POINT 1"},
      {"energies file of MODE 0", 2, "", "",
       "H\n    0,   1,\n    1,   1,   1, 1.0,    0\n 1.0E-3, 1.0,\n", 1,
       "NO GROUP FLUENCE VALUES IN FILE 29, MODE=   0"},
      {"energies file of MODE 4", 2, "", "",
       "H\n    4,   1,\n    1,   1,   1, 1.0,    0\n 1.0E-3, 1.0,\n", 1,
       "MODE=4 IS NOT 0, 1, 2 OR 3"},
      {"energies file of 0 groups", 2, "", "", "H\n    2,   1,\n    1,   0,   0, 1.0,    0\n", 2,
       "= 0"},
      {"energies file of MODE 3 from 0 MeV", 2, "", "", energies_file(3, 1), 1,
       "LOWEST ENERGY NOT POSITIVE"},
  };
  for (const Stop& c : cases) {
    ScratchDir dir("dolmir-stop");
    write_file(dir / "in.rsp", c.rsp.empty() ? rsp : c.rsp);
    write_file(dir / "point.flu", c.point.empty() ? kInverseE : c.point);
    write_file(dir / "groups.flu", c.groups.empty() ? energies_file(2, 1) : c.groups);
    write_file(dir / "PLOTOB", "an earlier run's plot data");
    const RunResult run =
        vorn::testkit::run_program("dolmir", answers(c.mvorn, "groups.flu"), dir.path());
    EXPECT_EQ(run.exit_code, c.code) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << "\n" << run.err;
    if (c.code == 1) {
      // The message on the console and the listing as well.
      EXPECT_NE(run.out.find(c.says), std::string::npos) << c.what;
      EXPECT_NE(read_file(dir / "dolmir.lst").find(c.says), std::string::npos) << c.what;
    }
    for (const char* out : {"out.xslibf", "out.xslibb", "out.flu"})
      EXPECT_FALSE(fs::exists(dir / out)) << c.what << ": " << out;
    EXPECT_EQ(read_file(dir / "PLOTOB"), "an earlier run's plot data") << c.what;
  }
  // MVORN is refused before any file is asked for.
  ScratchDir dir("dolmir-mvorn");
  const RunResult run = vorn::testkit::run_program("dolmir", answers(7), dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out.find("RESPONSE MATRIX FILE ?"), std::string::npos);
  // Answers that run out: an error of input, nothing left behind.
  ScratchDir cut("dolmir-cut");
  write_file(cut / "in.rsp", rsp);
  EXPECT_EQ(vorn::testkit::run_program("dolmir", "dolmir.lst\n1\nin.rsp\nout.xslibf\n", cut.path())
                .exit_code,
            2);
  EXPECT_FALSE(fs::exists(cut / "out.xslibf"));
}

}  // namespace
}  // namespace vorn::response
