// End-to-end runs of the program soprin with its answers on standard input;
// files and listing compared with values worked out independently.
#include "spectra/soprin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "spectra/zunt.h"

namespace vorn::spectra {
namespace {

using testkit::get_f32;
using testkit::get_i32;
using testkit::get_text;
using testkit::read_lines;

// The structure as a physicist writes it down: 45 mantissas per decade from
// 1.0E-10 MeV, then 0.1 MeV steps from 1 to 20 MeV (in double).
std::vector<double> reference_boundaries() {
  const double mant[45] = {1.0, 1.05, 1.1, 1.15, 1.2, 1.275, 1.35, 1.425, 1.5, 1.6,  1.7, 1.8,
                           1.9, 2.0,  2.1, 2.2,  2.3, 2.4,   2.55, 2.7,   2.8, 3.0,  3.2, 3.4,
                           3.6, 3.8,  4.0, 4.25, 4.5, 4.75,  5.0,  5.25,  5.5, 5.75, 6.0, 6.3,
                           6.6, 6.9,  7.2, 7.6,  8.0, 8.4,   8.8,  9.2,   9.6};
  std::vector<double> b;
  for (int k = 0; k < 10; ++k)
    for (double m : mant) b.push_back(m * std::pow(10.0, k - 10));
  for (int k = 0; k <= 190; ++k) b.push_back(1.0 + 0.1 * k);
  return b;
}

std::vector<double> reference_midpoints(const std::vector<double>& b) {
  std::vector<double> e;
  for (size_t i = 0; i + 1 < b.size(); ++i) e.push_back(std::sqrt(b[i] * b[i + 1]));
  return e;
}

struct DataLine {
  double energy = 0, value = 0;
  int count = 0;    // values on the line
  double half = 0;  // half a unit in the last written digit of value
  bool comma_end = false;
};

// "   1.0000E-10,  3.4634E-14," read with the C library.
DataLine parse(const std::string& line) {
  DataLine d;
  d.comma_end = !line.empty() && line.back() == ',';
  std::stringstream ss(line);
  std::string field;
  std::vector<std::string> f;
  while (std::getline(ss, field, ','))
    if (field.find_first_not_of(' ') != std::string::npos) f.push_back(field);
  d.count = static_cast<int>(f.size());
  if (d.count >= 2) {
    d.energy = std::strtod(f[0].c_str(), nullptr);
    d.value = std::strtod(f[1].c_str(), nullptr);
    const int exp10 = std::atoi(f[1].substr(f[1].find('E') + 1).c_str());
    d.half = 0.5 * std::pow(10.0, exp10 - 4);
  }
  return d;
}

struct SoprinRun {
  testkit::RunResult result;
  std::vector<std::string> file;
  std::vector<std::string> listing;
  std::vector<DataLine> data;
};

SoprinRun run_soprin(const testkit::ScratchDir& dir, int mode, int mev, int mflux,
                     const std::string& name = "out.flu") {
  SoprinRun r;
  const std::string answers = "soprin.lst\n" + name + "\n" + std::to_string(mode) + "," +
                              std::to_string(mev) + "\n" + std::to_string(mflux) + "\n";
  r.result = testkit::run_program("soprin", answers, dir.path());
  if (r.result.exit_code != 0) return r;
  r.file = read_lines(dir / name);
  r.listing = read_lines(dir / "soprin.lst");
  for (size_t i = 3; i < r.file.size(); ++i) r.data.push_back(parse(r.file[i]));
  return r;
}

std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// Every spectrum as group fluences in MeV: header lines, 640 data lines of
// two values, boundaries of the structure, a total of 1000 and the two plot
// data sets.
TEST(Soprin, EverySpectrumAsGroupFluencesAddsUpTo1000) {
  const std::vector<double> b = reference_boundaries();
  const std::vector<float> el = vorn_boundaries();
  struct Case {
    int mflux;
    const char* headline;
  };
  const Case cases[] = {{0, "TEST-RUN WITH USER INPUT SPECTRUM"},
                        {1, "WATT SPECTRUM FOR URANIUM FISSION"},
                        {2, "NBS URANIUM FISSION SPECTRUM"},
                        {3, "NBS CALIFORNIUM FISSION SPECTRUM"},
                        {7, "TEST-RUN WITH USER INPUT SPECTRUM"}};
  std::vector<std::string> californium;
  for (const Case& c : cases) {
    SCOPED_TRACE("MFLUX " + std::to_string(c.mflux));
    testkit::ScratchDir dir("soprin-e2e");
    const SoprinRun r = run_soprin(dir, 2, 1, c.mflux);
    ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
    ASSERT_EQ(r.file.size(), 643u);
    EXPECT_EQ(r.file[0], padded(c.headline));
    EXPECT_EQ(r.file[1], "    2,   1,");
    EXPECT_EQ(r.file[2], "    1, 640, 640, 2.00000E+01,    0");
    double sum = 0, tol = 1e-3;
    for (int i = 0; i < 640; ++i) {
      const DataLine& d = r.data[i];
      ASSERT_EQ(d.count, 2) << "group " << i + 1;
      ASSERT_TRUE(d.comma_end);
      ASSERT_NEAR(d.energy / b[i], 1.0, 5e-5) << "group " << i + 1;
      ASSERT_GT(d.value, 0.0);
      sum += d.value;
      tol += d.half;
    }
    EXPECT_NEAR(sum, 1000.0, tol);
    if (c.mflux == 3) californium.assign(r.file.begin() + 1, r.file.end());
    if (c.mflux == 7) {
      EXPECT_EQ(std::vector<std::string>(r.file.begin() + 1, r.file.end()), californium);
    }

    // Listing: banner, the output name, the echo of the writer.
    ASSERT_GE(r.listing.size(), 60u);
    EXPECT_EQ(r.listing[2], " *********     PROGRAM SOPRIN (VERSION 11.90)  ****");
    EXPECT_EQ(r.listing[53], " NAME OF OUTPUT FILE: out.flu" + std::string(13, ' '));  // A20
    const std::vector<std::string> tail(r.listing.end() - 5, r.listing.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        " ", " OUTPUT HEADLINE FLUENCE FILE:", " " + padded(c.headline),
                        " MODE=   2 MEV=   1", ""}));

    // Plot data: two sets of 641 points, X the boundaries, Y = Z the
    // normalised values per MeV with 0.0 in the last place.
    const auto recs = testkit::read_fortran_records(dir / "PLOTOB");
    ASSERT_EQ(recs.size(), 4u);
    for (int s = 0; s < 2; ++s) {
      const auto& h = recs[2 * s];
      const auto& v = recs[2 * s + 1];
      ASSERT_EQ(h.size(), 68u);
      ASSERT_EQ(v.size(), 7692u);
      EXPECT_EQ(get_i32(h, 0), 641);
      EXPECT_EQ(get_i32(h, 4), s == 0 ? -2 : 4);
      EXPECT_EQ(get_i32(h, 8), 1);
      EXPECT_EQ(get_i32(h, 12), 1);
      EXPECT_EQ(get_f32(h, 16), 1.0f);
      EXPECT_EQ(get_i32(h, 20), 1);
      EXPECT_EQ(get_text(h, 24, 20), padded(c.headline).substr(0, 20));
      EXPECT_EQ(get_i32(h, 64), 1);
      for (int i = 0; i < 641; ++i) ASSERT_EQ(get_f32(v, 4 * i), el[i]) << i;
      for (int i = 0; i < 641; ++i) ASSERT_EQ(get_f32(v, 2564 + 4 * i), get_f32(v, 5128 + 4 * i));
      EXPECT_EQ(get_f32(v, 2564 + 4 * 640), 0.0f);
      // Y per MeV times the width is the group fluence of the file.
      const double y500 = get_f32(v, 2564 + 4 * 499);
      EXPECT_NEAR(y500 * (b[500] - b[499]) / r.data[499].value, 1.0, 1e-4);
    }
  }
}

// The Watt spectrum point values at the midpoints: 0.48395 sinh(sqrt(2E))
// exp(-E), normalised with the sum over the groups, all worked out here.
TEST(Soprin, WattPointValuesByHand) {
  testkit::ScratchDir dir("soprin-watt");
  const SoprinRun r = run_soprin(dir, 0, 1, 1);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const std::vector<double> b = reference_boundaries();
  const std::vector<double> e = reference_midpoints(b);
  auto watt = [](double x) { return 0.48395 * std::sinh(std::sqrt(2.0 * x)) * std::exp(-x); };
  double s = 0;
  for (int i = 0; i < 640; ++i) s += watt(e[i]) * (b[i + 1] - b[i]);
  EXPECT_NEAR(s, 1.0, 0.01);  // the Watt form is already normalised
  for (int g : {1, 100, 149, 300, 436, 450, 451, 500, 600, 640}) {
    const DataLine& d = r.data[g - 1];
    EXPECT_NEAR(d.energy / e[g - 1], 1.0, 5e-5) << "group " << g;
    EXPECT_NEAR(d.value / (watt(e[g - 1]) * 1000.0 / s), 1.0, 1e-4) << "group " << g;
  }
  // The spectrum per MeV peaks at about 0.72 MeV.
  int peak = 0;
  for (int i = 1; i < 640; ++i)
    if (r.data[i].value > r.data[peak].value) peak = i;
  EXPECT_GT(r.data[peak].energy, 0.65);
  EXPECT_LT(r.data[peak].energy, 0.80);
}

// The test spectrum: Maxwellian (0.0253 eV) to group 149, 1/E to group 436,
// fission shape (1.29 MeV) above, continuous at both joins.
TEST(Soprin, TestSpectrumPiecesAndJoins) {
  testkit::ScratchDir dir("soprin-test");
  const SoprinRun r = run_soprin(dir, 0, 1, 0);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const std::vector<double> e = reference_midpoints(reference_boundaries());
  auto v = [&](int g) { return r.data[g - 1].value; };
  auto maxw = [&](int g) {
    const double x = e[g - 1] / 2.53E-8;
    return x * std::exp(-x);
  };
  auto fission = [&](int g) {
    return std::sqrt(e[g - 1] / e[435]) * std::exp(-(e[g - 1] - e[435]) / 1.29);
  };
  for (int g : {1, 60, 120, 148})
    EXPECT_NEAR((v(g) / v(149)) / (maxw(g) / maxw(149)), 1.0, 2e-4) << "group " << g;
  for (int g : {150, 250, 400, 435, 436})
    EXPECT_NEAR((v(g) * e[g - 1]) / (v(149) * e[148]), 1.0, 2e-4) << "group " << g;
  for (int g : {437, 451, 550, 640})
    EXPECT_NEAR((v(g) / v(436)) / fission(g), 1.0, 2e-4) << "group " << g;
}

// The NBS spectra: Maxwellian times the correction factor of each energy
// interval, uranium and californium sets, as ratios to group 500 (2 MeV).
TEST(Soprin, NbsFissionSpectraByHand) {
  auto corr = [](bool u, double x) {
    if (u) {
      if (x < 0.25) return 0.8 * x + 0.847;
      if (x < 0.8) return 1.082 - 0.14 * x;
      if (x < 1.5) return 0.04 * x + 0.938;
      if (x < 6.0) return 0.01 * x + 0.983;
      return 1.043 * std::exp(-0.06 * (x - 6.0) / 1.043);
    }
    if (x < 0.25) return 1.2 * x + 0.763;
    if (x < 0.8) return 1.098 - 0.14 * x;
    if (x < 1.5) return 0.024 * x + 0.9668;
    if (x < 6.0) return 1.0037 - 0.0006 * x;
    return std::exp(-0.03 * (x - 6.0));
  };
  const std::vector<double> e = reference_midpoints(reference_boundaries());
  for (int mflux : {2, 3}) {
    SCOPED_TRACE("MFLUX " + std::to_string(mflux));
    const bool u = mflux == 2;
    const double mean = u ? 1.97 : 2.13;
    auto f = [&](int g) {
      const double x = e[g - 1];
      return std::sqrt(x) * std::exp(-1.5 * x / mean) * corr(u, x);
    };
    testkit::ScratchDir dir("soprin-nbs");
    const SoprinRun r = run_soprin(dir, 0, 1, mflux);
    ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
    // Groups in each of the five intervals: 0.1, 0.5, 1.05, 3.05, 10.05 MeV.
    for (int g : {1, 406, 424, 451, 471, 541, 641 - 100, 640})
      EXPECT_NEAR((r.data[g - 1].value / r.data[499].value) / (f(g) / f(500)), 1.0, 2e-4)
          << "group " << g;
  }
  // The lower bound of an interval belongs to the interval above it: at
  // 6 MeV the californium factor is EXP(0) = 1, not 1.0037 - 0.0036.
  EXPECT_EQ(nbs_correction(false, 6.0f), 1.0);
  EXPECT_NEAR(nbs_correction(true, 6.0f), 1.043, 1e-12);
  EXPECT_NEAR(nbs_correction(false, 0.25f), 1.098 - 0.14 * 0.25, 1e-12);
  EXPECT_NEAR(nbs_correction(true, 1.5f), 0.01 * 1.5 + 0.983, 1e-12);
}

// Other kinds of values and energy units of the same Watt spectrum, and
// values outside the tables passed on to the writer.
TEST(Soprin, ModesAndUnitsOfTheFile) {
  const std::vector<double> b = reference_boundaries();
  struct Case {
    int mode, mev;
    const char* line2;
    const char* line3;
    const char* first_energy;
    double unit;  // MeV per unit of the file
  };
  const Case cases[] = {
      {0, 0, "    0,   0,", "    1, 640, 640, 2.00000E+07,    0", "   1.0247E-04", 1e-6},
      {1, 2, "    1,   2,", "    1, 640, 640, 2.00000E+04,    0", "   1.0000E-07", 1e-3},
      {3, 1, "    3,   1,", "    1, 640, 640, 2.00000E+01,    0", "   1.0000E-10", 1.0},
      {5, 3, "    5,   3,", "    1, 640, 640, 2.00000E+01,    0", "   1.0000E-10", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("MODE " + std::to_string(c.mode) + " MEV " + std::to_string(c.mev));
    testkit::ScratchDir dir("soprin-modes");
    const SoprinRun r = run_soprin(dir, c.mode, c.mev, 1);
    ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
    ASSERT_EQ(r.file.size(), 643u);
    EXPECT_EQ(r.file[1], c.line2);
    EXPECT_EQ(r.file[2], c.line3);
    EXPECT_EQ(r.file[3].substr(0, 13), c.first_energy);
    // Back to group fluences by the meaning of MODE: the total is 1000.
    double sum = 0;
    for (int i = 0; i < 640; ++i) {
      const double v = r.data[i].value;
      if (c.mode < 2)
        sum += v * (b[i + 1] - b[i]) / c.unit;
      else if (c.mode == 3)
        sum += v * std::log(b[i + 1] / b[i]);
      else
        sum += v;
    }
    EXPECT_NEAR(sum, 1000.0, 0.06);
  }
}

// The console dialogue character for character, and the listing's lines
// whose trailing blanks and empty entries are easy to lose: the banner is
// 53 lines, then the output name (A20), an empty line and the writer's echo.
TEST(Soprin, DialogueAndListingLayout) {
  testkit::ScratchDir dir("soprin-dialogue");
  const SoprinRun r = run_soprin(dir, 2, 1, 2, "nbs.flu");
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  std::vector<std::string> console;
  std::stringstream ss(r.result.out);
  for (std::string l; std::getline(ss, l);) console.push_back(l);
  const std::vector<std::string> expected_console = {
      " GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):",
      "",
      " NAME OF NEW FLUENCE OUTPUT FILE ?  ",
      "",
      " MODE OF THE OUTPUT FILE:",
      " MODE=0  SPECTRAL POINT VALUES",
      "     =1  SPECTRAL GROUP FLUENCE VALUES (PER DE)",
      "         GROUP FLUENCE PER ENERGY",
      "     =2  GROUP FLUENCE VALUES",
      "     =3  GROUP FLUENCE PER LETHARGY",
      " ENERGY SCALING IN OUTPUT FILE:",
      "  MEV=1   ENERGIES IN MEV",
      "     =0   ENERGIES IN EV",
      "     =2   ENERGIES IN KEV",
      " ",
      " GIVE MODE, MEV",
      "",
      " THE FOLLOWING SPECTRA ARE POSSIBLE:",
      " MFLUX=0  : SPECTRUM GIVEN BY USER (SEE BELOW)",
      "      =1  : WATT SPECTRUM  FOR U-235 GIVEN BY",
      "      =2  : NBS URANIUM FISSION",
      "      =3  : NBS CALIFORNIUM FISSION",
      "  GIVE MFLUX !",
      "",
  };
  EXPECT_EQ(console, expected_console);

  const std::vector<std::string>& l = r.listing;
  ASSERT_EQ(l.size(), 60u);
  const struct {
    int line;  // 1-based
    std::string text;
  } lines[] = {
      {1, " "},
      {6, " PROGRAM SOPRIN TO CREATE FLUENCE FILES     VERSION 11.90   "},
      {7, ""},
      {8, ""},
      {9, std::string(14, ' ')},
      {25, std::string(50, ' ')},
      {35, " FORMAT(1H,2(I4,1H,))                            "},
      {36, ""},
      {37, ""},
      {39, " I1,I2,I,EL(641),IUN                  FORMAT(1H,3(I4,E12.5)  "},
      {45, " LINE 4 TO LAST LINE E(I),FLUX(I)     FORMAT(1H,1P2(E12.4)   "},
      {46, std::string(62, ' ')},
      {49, " THE SPECTRUM IS NORMALIZED TO 1000      "},
      {51, " "},
      {52, ""},
      {53, ""},
      {54, " NAME OF OUTPUT FILE: nbs.flu" + std::string(13, ' ')},  // A20
      {55, ""},
      {56, " "},
  };
  for (const auto& c : lines) EXPECT_EQ(l[c.line - 1], c.text) << "listing line " << c.line;
}

TEST(Soprin, BadInput) {
  {
    // An existing output file: refused before any menu, left as it was.
    testkit::ScratchDir dir("soprin-bad");
    testkit::write_file(dir / "old.flu", "KEEP THIS\n");
    const SoprinRun r = run_soprin(dir, 2, 1, 1, "old.flu");
    EXPECT_EQ(r.result.exit_code, 2);
    EXPECT_EQ(testkit::read_file(dir / "old.flu"), "KEEP THIS\n");
    EXPECT_NE(r.result.err.find("15"), std::string::npos) << r.result.err;
    EXPECT_NE(r.result.err.find("old.flu"), std::string::npos) << r.result.err;
    EXPECT_EQ(std::count(r.result.err.begin(), r.result.err.end(), '\n'), 1) << r.result.err;
    EXPECT_EQ(r.result.out.find("MODE OF THE OUTPUT FILE"), std::string::npos);
  }
  // Answers that run out, and a name longer than its 20 characters.
  struct Case {
    const char* answers;
    const char* says;
  };
  const Case cases[] = {{"", "5"},
                        {"soprin.lst\nout.flu\n", "5"},
                        {"soprin.lst\nout.flu\n2,1\n", "5"},
                        {"soprin.lst\nname-of-twenty-one-ch\n", "20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    testkit::ScratchDir dir("soprin-bad");
    const testkit::RunResult r = testkit::run_program("soprin", c.answers, dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The output file this run created and left empty is not left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.flu"));
  }
}

}  // namespace
}  // namespace vorn::spectra
