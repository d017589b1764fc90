// VANTUR end to end: the shipped IRDFF-II iron tape and Cf-252 fluence, its
// listing, both library files read back, the plot data file; the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"
#include "library/tests/tape_builder.h"
#include "library/xslib.h"
#include "spectra/zunt.h"

namespace vorn::library {
namespace {

namespace fs = std::filesystem;
using vorn::testkit::read_file;
using vorn::testkit::read_lines;
using vorn::testkit::ScratchDir;
using vorn::testkit::write_file;

const char* const kNames =
    "IRON REACTIONS\n"
    "    4\n"
    "FE54N2N                        2625   16            FE-54(N,2N)FE-53\n"
    "FE54NP                         2625  103            FE-54(N,P)MN-54\n"
    "FE54NA                         2625  107            FE-54(N,A)CR-51\n"
    "FE56NP                         2631  103            FE-56(N,P)MN-56\n"
    "    0\n";

std::string answers(const std::string& factor, const std::string& flu = "cf252.flu",
                    const std::string& tape = "fe.endf") {
  return "vantur.lst\n" + tape + "\nfe.xslibf\n" + flu + "\nfe.names\nfe.xslibb\n" + factor + "\n";
}

void copy_inputs(const fs::path& dir, const std::string& names = kNames) {
  fs::copy_file(vorn::testkit::source_path("examples/fe-vorn640.endf"), dir / "fe.endf");
  fs::copy_file(vorn::testkit::source_path("examples/cf252-vorn640.flu"), dir / "cf252.flu");
  write_file(dir / "fe.names", names);
}

// The Y values of an MF=3 section, read from the tape's text here, apart
// from the package's reader: NR = 1, so the points start on card 4.
std::vector<float> tape_values(const fs::path& tape, int mat, int mt) {
  std::vector<float> xy;
  int card = 0;
  for (const std::string& line : read_lines(tape)) {
    if (line.size() < 75 || std::atoi(line.substr(66, 4).c_str()) != mat ||
        std::atoi(line.substr(70, 2).c_str()) != 3 || std::atoi(line.substr(72, 3).c_str()) != mt)
      continue;
    if (++card < 4) continue;
    for (int k = 0; k < 6; ++k) {
      std::string f = line.substr(static_cast<size_t>(11 * k), 11);
      if (f.find_first_not_of(' ') == std::string::npos) continue;
      size_t s = f.find_last_of("+-");
      if (s != std::string::npos && s > f.find_first_not_of(' ')) f.insert(s, "e");
      xy.push_back(std::strtof(f.c_str(), nullptr));
    }
  }
  std::vector<float> y;
  for (size_t i = 1; i < xy.size(); i += 2) y.push_back(xy[i]);
  return y;
}

// The reaction rates of the listing: short name -> the printed rate.
std::map<std::string, std::string> listed_rates(const fs::path& listing) {
  std::map<std::string, std::string> out;
  std::vector<std::string> lines = read_lines(listing);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() >= 18 && l.find_first_not_of(' ') < 5 && l.substr(5, 5) == "     " &&
        lines[i + 1].rfind(" REACTION EVENTS:  ", 0) == 0)
      out[l.substr(10, 8)] = lines[i + 1].substr(19);
  }
  return out;
}

Library read_formatted(const fs::path& p) {
  core::Runtime rt;
  rt.open(16, p.string(), core::Status::Old);
  return read_xslibf(rt, 16);
}
Library read_binary(const fs::path& p) {
  core::Runtime rt;
  rt.open(17, p.string(), core::Status::Old, core::Form::Unformatted);
  return read_xslibb(rt, 17);
}

struct VanturRun {
  ScratchDir dir{"vantur-run"};
  vorn::testkit::RunResult result;
};

// The shipped tape run twice, with factors 1 and 2, once for all the tests
// below; each looks at one part of what the runs wrote.
class ShippedTape : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    one_ = new VanturRun;
    two_ = new VanturRun;
    copy_inputs(one_->dir.path());
    copy_inputs(two_->dir.path());
    one_->result = vorn::testkit::run_program("vantur", answers("1.0"), one_->dir.path());
    two_->result = vorn::testkit::run_program("vantur", answers("2.0"), two_->dir.path());
  }
  static void TearDownTestSuite() {
    delete one_;
    delete two_;
    one_ = two_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(one.result.exit_code, 0) << one.result.err;
    ASSERT_EQ(two.result.exit_code, 0) << two.result.err;
  }
  // The libraries of the two runs: formatted (factor 1), binary with
  // factors 1 and 2.
  static Library formatted() { return read_formatted(one_->dir / "fe.xslibf"); }
  static Library binary(const VanturRun& r) { return read_binary(r.dir / "fe.xslibb"); }

  static VanturRun* one_;
  static VanturRun* two_;
  VanturRun& one = *one_;
  VanturRun& two = *two_;
};
VanturRun* ShippedTape::one_ = nullptr;
VanturRun* ShippedTape::two_ = nullptr;

TEST_F(ShippedTape, ListedRatesAreSpectrumAveragedCrossSections) {
  // Reaction rates with the normalised Cf-252 fluence are the spectrum
  // averaged cross sections (barns) of the 640 groups: 0.0034363, 86.446,
  // 1.1113 and 1.4626 mb.
  for (VanturRun* r : {&one, &two}) {
    std::map<std::string, std::string> rates = listed_rates(r->dir / "vantur.lst");
    ASSERT_EQ(rates.size(), 17u);
    EXPECT_EQ(rates["FE54N2N "], "  3.4363E-06");
    EXPECT_EQ(rates["FE54NP  "], "  8.6446E-02");
    EXPECT_EQ(rates["FE54NA  "], "  1.1113E-03");
    EXPECT_EQ(rates["FE56NP  "], "  1.4626E-03");
    EXPECT_EQ(rates["PHI-TOT*"], "  1.0000E+00");
    double windows = 0.0;
    for (const char* w : {"TO 0.5EV", "5E-7 E-3", "E-3  E-1", "0.1  1.0", "1.0  5.0", "FROM 5.0"})
      windows += std::atof(rates[w].c_str());
    EXPECT_NEAR(windows, 1.0, 2e-4);
    // The mean energy of the Cf-252 spectrum, about 2.1 MeV.
    EXPECT_NEAR(std::atof(rates["< E > **"].c_str()), 2.12, 0.01);
  }
}

TEST_F(ShippedTape, TheFactorChangesOnlyItsListingLine) {
  const std::vector<std::string> l1 = read_lines(one.dir / "vantur.lst");
  const std::vector<std::string> l2 = read_lines(two.dir / "vantur.lst");
  ASSERT_EQ(l1.size(), l2.size());
  int differ = 0;
  for (size_t i = 0; i < l1.size(); ++i)
    if (l1[i] != l2[i]) {
      ++differ;
      EXPECT_EQ(l2[i],
                " ALL CROSS SECTIONS IN THE BINARY OUTPUT FILE ARE MULTIPLIED WITH 2.00000E+00");
    }
  EXPECT_EQ(differ, 1);
}

TEST_F(ShippedTape, DialogueAndItsEchoInTheListing) {
  const std::vector<std::string> l1 = read_lines(one.dir / "vantur.lst");
  // The dialogue on the console and its echo in the listing.
  const std::string prompts =
      " GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):\n\n"
      " NAME OF INPUT IRDF FILE ?  \n E.G. IRDF \n\n"
      " NAME OF NEW FORMATTED OUTPUT CROSS SECTION FILE?\n\n"
      " NAME OF INPUT FLUENCE FILE ? GROUP VALUES !         \n"
      " E.G. W1.U35 (ATTENTION ! YOU NEED 640 GROUPS IN THE FILE)\n"
      " THIS FILE IS TAKEN FOR THE CALCULATION OF REACTION RATES\n\n"
      " NAME OF INPUT FILE FOR THE REACTION NAMES?\n\n"
      " NAME OF FILE 17, OUTPUT BINARY CROSS SECTION FILE ?\n\n"
      "  GIVE FACTOR FOR MULTIPLICATION WITH ALL\n"
      " CROSS SECTIONS IN THE BINARY OUTPUT FILE\n\n"
      " FE54N2N  FE-54(N,2N)FE-53 2625  16\n";
  EXPECT_EQ(one.result.out.substr(0, prompts.size()), prompts);
  const std::vector<std::string> banner = {
      " PROGRAM VANTUR (VERSION 12-90)",
      " THE PROGRAM CREATES A FORMATTED CS-LIBRARY FROM",
      " THE IRDF TAPE",
      "",
      "",
      " NAME OF INPUT IRDF FILE: ",
      " FILE 15: fe.endf             ",
      "",
      " NAME OF OUTPUT FORMATTED CROSS SECTION FILE 16: fe.xslibf           ",
      "",
      "",
      " NAME OF INPUT FILE FOR THE REACTION NAMES: fe.names            ",
      "",
      "",
      " OUTPUT CROSS SECTION BINARY FILE: fe.xslibb           ",
      " ",
      " ALL CROSS SECTIONS IN THE BINARY OUTPUT FILE ARE MULTIPLIED WITH 1.00000E+00",
      "",
      " ",
      " HEADLINE FLUENCE FILE 38:",
      " CF-252 SPONTANEOUS FISSION SPECTRUM (IRDFF-II, MAT 9861)                        ",
      ""};
  ASSERT_GT(l1.size(), banner.size());
  EXPECT_EQ(std::vector<std::string>(l1.begin(), l1.begin() + banner.size()), banner);
}

TEST_F(ShippedTape, BoundariesAndReactionHeadsOfBothLibraries) {
  // The formatted library does not depend on the factor.
  EXPECT_EQ(read_file(one.dir / "fe.xslibf"), read_file(two.dir / "fe.xslibf"));

  const Library f = read_formatted(one.dir / "fe.xslibf");
  const Library b1 = read_binary(one.dir / "fe.xslibb");
  const Library b2 = read_binary(two.dir / "fe.xslibb");
  const std::vector<float> zunt = spectra::vorn_boundaries();

  // Boundaries: the tape's point energies, which give the structure back
  // but at boundary 4 (one 32-bit step above it).
  ASSERT_EQ(b1.mpl1(), 641);
  for (size_t j = 0; j < 641; ++j)
    if (j == 3)
      EXPECT_EQ(b1.boundaries[j], 1.15000003e-10f);
    else
      ASSERT_EQ(b1.boundaries[j], zunt[j]) << j;
  EXPECT_EQ(b2.boundaries, b1.boundaries);
  ASSERT_EQ(f.mpl1(), 641);
  for (size_t j = 0; j < 641; ++j)
    ASSERT_NEAR(f.boundaries[j], b1.boundaries[j], 5e-4 * b1.boundaries[j]);

  EXPECT_TRUE(b1.covers.empty());
  EXPECT_TRUE(f.covers.empty());
  ASSERT_EQ(b1.reactions.size(), 17u);
  ASSERT_EQ(f.reactions.size(), 17u);
  const std::vector<std::tuple<std::string, std::string, int, int>> head = {
      {"FE54N2N ", "FE-54(N,2N)FE-53", 2625, 16},
      {"FE54NP  ", "FE-54(N,P)MN-54 ", 2625, 103},
      {"FE54NA  ", "FE-54(N,A)CR-51 ", 2625, 107},
      {"FE56NP  ", "FE-56(N,P)MN-56 ", 2631, 103},
      {"PHI-THER", "PHI-THERMAL*****", 0, 0}};
  for (size_t i = 0; i < head.size(); ++i) {
    for (const Library* lib : {&f, &b1, &b2}) {
      const Reaction& r = lib->reactions[i];
      EXPECT_EQ(r.short_name, std::get<0>(head[i]));
      EXPECT_EQ(r.long_name, std::get<1>(head[i]));
      EXPECT_EQ(r.mat, std::get<2>(head[i]));
      EXPECT_EQ(r.mt, std::get<3>(head[i]));
      EXPECT_EQ(r.lam, 0.0f);
      EXPECT_EQ(r.unit_text, "        ");
    }
  }
  EXPECT_EQ(b1.reactions[16].short_name, "FROM 5.0");
}

TEST_F(ShippedTape, GroupValuesFromTheTapeTimesTheFactor) {
  const Library f = formatted();
  const Library b1 = binary(one);
  const Library b2 = binary(two);
  // Group values: the tape's ordinates, group J = point J; factor 2 doubles
  // every binary value; the text carries four digits.
  const std::vector<std::pair<int, int>> tape_items = {
      {2625, 16}, {2625, 103}, {2625, 107}, {2631, 103}};
  for (size_t i = 0; i < tape_items.size(); ++i) {
    std::vector<float> y =
        tape_values(one.dir / "fe.endf", tape_items[i].first, tape_items[i].second);
    ASSERT_EQ(y.size(), 641u);
    y.pop_back();
    EXPECT_EQ(b1.reactions[i].values, y);
  }
  for (size_t i = 0; i < 17; ++i)
    for (size_t g = 0; g < 640; ++g) {
      ASSERT_EQ(b2.reactions[i].values[g], 2.0f * b1.reactions[i].values[g]) << i << " " << g;
      ASSERT_NEAR(f.reactions[i].values[g], b1.reactions[i].values[g],
                  5e-4 * std::fabs(b1.reactions[i].values[g]));
    }
}

TEST_F(ShippedTape, RecordsOfTheBinaryFile) {
  // The binary file's records, read with the test kit's own reader.
  std::vector<std::vector<uint8_t>> recs =
      vorn::testkit::read_fortran_records(one.dir / "fe.xslibb");
  ASSERT_EQ(recs.size(), 4u + 3u * 17u);
  EXPECT_EQ(vorn::testkit::get_i32(recs[0], 0), 641);
  EXPECT_EQ(recs[1].size(), 4u * 641u);
  EXPECT_EQ(vorn::testkit::get_i32(recs[2], 0), 0);
  EXPECT_EQ(vorn::testkit::get_i32(recs[3], 0), 17);
  EXPECT_EQ(recs[4].size(), 24u);
  EXPECT_EQ(recs[5].size(), 20u);
  EXPECT_EQ(recs[6].size(), 4u * 640u);
}

TEST_F(ShippedTape, PlotDataSets) {
  const Library b1 = binary(one);
  // PLOTOB: the input fluence, then every reaction.
  std::vector<std::vector<uint8_t>> plot = vorn::testkit::read_fortran_records(one.dir / "PLOTOB");
  ASSERT_EQ(plot.size(), 2u * 18u);
  EXPECT_EQ(vorn::testkit::get_i32(plot[0], 0), 641);
  EXPECT_EQ(vorn::testkit::get_i32(plot[0], 4), -2);
  EXPECT_EQ(vorn::testkit::get_text(plot[0], 24, 20), "cf252.flu           ");
  EXPECT_EQ(vorn::testkit::get_text(plot[0], 44, 20), "INPUT FLUX PER DLNE ");
  // Fe-54(n,p): its first group above 1.0E-10 is group 443 (0.69-0.72 MeV).
  const std::vector<uint8_t>& np_head = plot[4];
  EXPECT_EQ(vorn::testkit::get_i32(np_head, 0), 640 - 443 + 2);
  EXPECT_EQ(vorn::testkit::get_i32(np_head, 4), 2);
  EXPECT_EQ(vorn::testkit::get_text(np_head, 24, 20), "FE54NP              ");
  EXPECT_EQ(vorn::testkit::get_text(np_head, 44, 20), "MAT=2625 MT=103     ");
  EXPECT_FLOAT_EQ(vorn::testkit::get_f32(plot[5], 0), b1.boundaries[442]);
  // PHI-TOT*: all 640 groups, control 4.
  EXPECT_EQ(vorn::testkit::get_i32(plot[2 * 9], 0), 641);
  EXPECT_EQ(vorn::testkit::get_i32(plot[2 * 9], 4), 4);
  EXPECT_EQ(vorn::testkit::get_text(plot[2 * 9], 44, 20), "MAT=   0 MT=  0     ");
}

TEST_F(ShippedTape, TapeMessagesGoToTheConsole) {
  // The tape messages go to the console.
  EXPECT_NE(one.result.out.find(" FOUND: MAT=2631\n FOUND: MT= 103\n NUMBER OF POINTS NP=  641    "
                                "INTERVALS :   1\n DATA ARE READ IN  , NP=  641\n"),
            std::string::npos);
}

// A fluence file is read by the meaning of its MODE and MEV: the Cf-252
// group fluences rewritten per lethargy with energies in keV, per eV with
// energies in eV, per keV with energies in keV, and as group values with
// energies in eV give the same reaction rates.
TEST(Vantur, FluenceIsReadByItsModeAndUnit) {
  const std::vector<std::string> flu =
      read_lines(vorn::testkit::source_path("examples/cf252-vorn640.flu"));
  ASSERT_EQ(flu.size(), 643u);
  std::vector<double> e, v;
  for (size_t i = 3; i < flu.size(); ++i) {
    e.push_back(std::atof(flu[i].substr(1, 12).c_str()));
    v.push_back(std::atof(flu[i].substr(14, 12).c_str()));
  }
  e.push_back(20.0);
  auto write_flu = [&](const fs::path& p, int mode, int mev) {
    const double s = mev == 0 ? 1.0e6 : mev == 2 ? 1.0e3 : 1.0;
    std::string t = flu[0] + "\n";
    char buf[96];
    std::snprintf(buf, sizeof buf, " %4d,%4d,\n", mode, mev);
    t += buf;
    std::snprintf(buf, sizeof buf, " %4d,%4d,%4d, %12.5E, %4d\n", 1, 640, 640, 20.0 * s, 0);
    t += buf;
    for (size_t i = 0; i < 640; ++i) {
      double val = v[i];
      if (mode == 3) val = v[i] / std::log(e[i + 1] / e[i]);
      if (mode == 1) val = v[i] / ((e[i + 1] - e[i]) * s);
      std::snprintf(buf, sizeof buf, " %12.6E,%12.6E,\n", e[i] * s, val);
      t += buf;
    }
    write_file(p, t);
  };
  VanturRun base;
  copy_inputs(base.dir.path());
  base.result = vorn::testkit::run_program("vantur", answers("1.0"), base.dir.path());
  ASSERT_EQ(base.result.exit_code, 0) << base.result.err;
  const auto want = listed_rates(base.dir / "vantur.lst");
  for (auto [mode, mev] : {std::pair{3, 2}, {1, 0}, {1, 2}, {2, 0}}) {
    SCOPED_TRACE("MODE " + std::to_string(mode) + " MEV " + std::to_string(mev));
    VanturRun r;
    copy_inputs(r.dir.path());
    write_flu(r.dir / "other.flu", mode, mev);
    r.result = vorn::testkit::run_program("vantur", answers("1.0", "other.flu"), r.dir.path());
    ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
    const auto got = listed_rates(r.dir / "vantur.lst");
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, rate] : want)
      EXPECT_NEAR(std::atof(got.at(name).c_str()), std::atof(rate.c_str()),
                  1e-4 * std::atof(rate.c_str()) + 1e-15)
          << name;
  }
}

// Covers: searched from the start of the tape, changing no boundary; a
// library of covers and pseudo-reactions only.
TEST(Vantur, CoversAndNoTapeReactions) {
  VanturRun r;
  copy_inputs(r.dir.path(), "COVERS ONLY\n 0\n 1\nFE 2631 103\n");
  r.result = vorn::testkit::run_program("vantur", answers("3.0"), r.dir.path());
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const Library b = read_binary(r.dir / "fe.xslibb");
  EXPECT_EQ(b.boundaries, spectra::vorn_boundaries());
  ASSERT_EQ(b.covers.size(), 1u);
  EXPECT_EQ(b.covers[0].code, "FE");
  std::vector<float> y = tape_values(r.dir / "fe.endf", 2631, 103);
  for (size_t g = 0; g < 640; ++g) ASSERT_EQ(b.covers[0].values[g], 3.0f * y[g]);
  EXPECT_EQ(b.reactions.size(), 13u);
  EXPECT_EQ(b.reactions[0].short_name, "PHI-THER");
  const Library f = read_formatted(r.dir / "fe.xslibf");
  ASSERT_EQ(f.covers.size(), 1u);
  EXPECT_EQ(f.reactions.size(), 13u);

  std::vector<std::vector<uint8_t>> recs = vorn::testkit::read_fortran_records(r.dir / "fe.xslibb");
  ASSERT_EQ(recs.size(), 4u + 2u + 3u * 13u);
  EXPECT_EQ(recs[3].size(), 2u);  // the cover code: two characters
  EXPECT_EQ(vorn::testkit::get_text(recs[3], 0, 2), "FE");
  std::vector<std::vector<uint8_t>> plot = vorn::testkit::read_fortran_records(r.dir / "PLOTOB");
  ASSERT_EQ(plot.size(), 2u * 15u);
  EXPECT_EQ(vorn::testkit::get_text(plot[2], 24, 20), "FE                  ");
  EXPECT_EQ(vorn::testkit::get_text(plot[2], 44, 20), "COVER CROSS SECTION ");
}

// Short sections: each reaction's point energies replace the boundaries of
// the groups it reaches, the last reaction winning; the structure's own
// boundaries stay below; the pseudo-reactions are computed on the
// boundaries as they then stand.  A reaction with no value above 1.0E-10
// gives a plot data set of the one top boundary.
TEST(Vantur, ShortSectionsSetTheBoundariesTheyReach) {
  const std::vector<float> zunt = spectra::vorn_boundaries();
  // A: 500 points on boundaries 142..641 (eV); B: 300 points on boundaries
  // 342..641 raised by 1.0E-5, all values zero.
  auto xa = [&](int k) { return static_cast<double>(zunt[static_cast<size_t>(140 + k)]) * 1.0e6; };
  auto xb = [&](int k) {
    return static_cast<double>(zunt[static_cast<size_t>(340 + k)]) * 1.0e6 * (1.0 + 1.0e-5);
  };
  testing::TapeBuilder t;
  t.mf1(100)
      .section(100, 1, 500, xa, [](int k) { return 1.0e-3 * k; })
      .section(100, 2, 300, xb, [](int) { return 0.0; })
      .fend(100)
      .mend()
      .tend();
  // The energy as the tape carries it, read back apart from the package.
  auto on_tape = [](double x) {
    std::string f = testing::endf_real(x);
    f.insert(f.find_last_of("+-"), "e");
    return std::strtof(f.c_str(), nullptr);
  };

  VanturRun r;
  copy_inputs(r.dir.path(),
              "SHORT SECTIONS\n 2\n"
              "A                               100    1            SECTION A\n"
              "B                               100    2            SECTION B\n 0\n");
  write_file(r.dir / "fe.endf", t.text());
  r.result = vorn::testkit::run_program("vantur", answers("1.0"), r.dir.path());
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;

  const Library b = read_binary(r.dir / "fe.xslibb");
  ASSERT_EQ(b.mpl1(), 641);
  for (int j = 0; j < 641; ++j) {
    float want = zunt[static_cast<size_t>(j)];
    if (j >= 341 && j < 640)
      want = on_tape(xb(j - 340)) * 1.0e-6f;
    else if (j >= 141 && j < 640)
      want = on_tape(xa(j - 140)) * 1.0e-6f;
    ASSERT_EQ(b.boundaries[static_cast<size_t>(j)], want) << "boundary " << j + 1;
  }
  EXPECT_EQ(b.reactions[0].values[140], 0.0f);
  EXPECT_EQ(b.reactions[0].values[141], 1.0e-3f);  // group 142 takes Y(1)
  // "< E > **" on the boundaries as written.
  ASSERT_EQ(b.reactions.size(), 15u);
  EXPECT_EQ(b.reactions[7].short_name, "< E > **");
  for (size_t g : {140u, 200u, 341u, 639u})
    EXPECT_FLOAT_EQ(b.reactions[7].values[g], 0.5f * (b.boundaries[g] + b.boundaries[g + 1])) << g;

  std::vector<std::vector<uint8_t>> plot = vorn::testkit::read_fortran_records(r.dir / "PLOTOB");
  ASSERT_EQ(plot.size(), 2u * 16u);
  // A: groups 142..640 taken, the last has a value above 1.0E-10.
  EXPECT_EQ(vorn::testkit::get_i32(plot[2], 0), 500);
  EXPECT_EQ(vorn::testkit::get_i32(plot[2], 4), 2);
  EXPECT_EQ(vorn::testkit::get_f32(plot[3], 0), b.boundaries[141]);
  // B: no value above 1.0E-10, one point, the top boundary.
  EXPECT_EQ(vorn::testkit::get_i32(plot[4], 0), 1);
  EXPECT_EQ(vorn::testkit::get_i32(plot[4], 4), 2);
  EXPECT_EQ(vorn::testkit::get_text(plot[4], 44, 20), "MAT= 100 MT=  2     ");
  ASSERT_EQ(plot[5].size(), 12u);
  EXPECT_EQ(vorn::testkit::get_f32(plot[5], 0), 20.0f);
}

// A fluence of norm zero gives no reaction rates: they are listed as
// asterisks, and the libraries are written as ever.
TEST(Vantur, ZeroFluenceListsNoRates) {
  std::vector<std::string> flu =
      read_lines(vorn::testkit::source_path("examples/cf252-vorn640.flu"));
  std::string t;
  for (size_t i = 0; i < flu.size(); ++i)
    t += (i < 3 ? flu[i] : flu[i].substr(0, 14) + "  0.0000E+00,") + "\n";
  VanturRun r;
  copy_inputs(r.dir.path());
  write_file(r.dir / "cf252.flu", t);
  r.result = vorn::testkit::run_program("vantur", answers("1.0"), r.dir.path());
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  std::map<std::string, std::string> rates = listed_rates(r.dir / "vantur.lst");
  ASSERT_EQ(rates.size(), 17u);
  for (const auto& [name, rate] : rates) EXPECT_EQ(rate, "************") << name;
  EXPECT_EQ(read_binary(r.dir / "fe.xslibb").reactions.size(), 17u);
}

// Stops before any library is written: the exit code, a message, and no
// library file left behind.
TEST(Vantur, StopsOnBadInput) {
  const std::vector<std::string> flu =
      read_lines(vorn::testkit::source_path("examples/cf252-vorn640.flu"));
  auto flu_with = [&](const std::string& line2, const std::string& line3, size_t drop,
                      size_t swap_at) {
    std::vector<std::string> l = flu;
    l[1] = line2;
    l[2] = line3;
    if (swap_at) std::swap(l[swap_at], l[swap_at + 1]);
    l.resize(l.size() - drop);
    std::string t;
    for (const auto& s : l) t += s + "\n";
    return t;
  };
  // A tape whose point energies fall between points 10 and 11.
  std::vector<float> zunt = spectra::vorn_boundaries();
  testing::TapeBuilder falling;
  falling.mf1(2625)
      .section(
          2625, 16, 641,
          [&](int k) {
            const int j = k == 10 ? 11 : k == 11 ? 10 : k;
            return static_cast<double>(zunt[static_cast<size_t>(j - 1)]) * 1.0e6;
          },
          [](int) { return 1.0; })
      .fend(2625)
      .mend()
      .tend();
  // A tape whose first point energy is negative.
  testing::TapeBuilder negative;
  negative.mf1(2625)
      .section(
          2625, 16, 641,
          [&](int k) {
            return k == 1 ? -1.0 : static_cast<double>(zunt[static_cast<size_t>(k - 1)]) * 1.0e6;
          },
          [](int) { return 1.0; })
      .fend(2625)
      .mend()
      .tend();

  struct Case {
    const char* name;
    std::string flu;    // fluence file text ("" = the shipped one)
    std::string names;  // reaction-name file ("" = the iron reactions)
    std::string tape;   // tape text ("" = the shipped one)
    int exit_code;
    const char* says;  // in the listing, the console or the error line
  };
  const std::vector<Case> cases = {
      {"fluence of 639 groups", flu_with(flu[1], "    1, 639, 639, 1.99000E+01,    0", 1, 0), "",
       "", 1, "639 GROUPS"},
      {"fluence of point values", flu_with("    0,   1,", flu[2], 0, 0), "", "", 1,
       " NO GROUP VALUES ON FILE 38, MODE=   0"},
      {"fluence MODE 4", flu_with("    4,   1,", flu[2], 0, 0), "", "", 1, "MODE=4"},
      {"fluence energies falling", flu_with(flu[1], flu[2], 0, 100), "", "", 1, "NOT ASCENDING"},
      {"fluence of 700 groups", flu_with(flu[1], "    1, 700, 700, 2.00000E+01,    0", 0, 0), "",
       "", 2, "700"},
      {"58 reactions", "", "X\n 58\n", "", 2, "58"},
      {"negative number of reactions", "", "X\n -1\n", "", 2, "-1"},
      {"11 covers", "", "X\n 0\n 11\n", "", 2, "11"},
      {"reaction not on the tape", "",
       "X\n 1\nFE54NG                         2625  102            FE-54(N,G)FE-55\n 0\n", "", 1,
       " MAT=  2625 MT=  102 NOT ON TAPE"},
      {"boundaries falling", "",
       "X\n 1\nFE54N2N                        2625   16            X\n 0\n", falling.text(), 1,
       "DO NOT ASCEND AT GROUP 10"},
      {"first boundary negative", "",
       "X\n 1\nFE54N2N                        2625   16            X\n 0\n", negative.text(), 1,
       " NEGATIVE LOWER BOUNDARY OF GROUP 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("vantur-stop");
    copy_inputs(dir.path(), c.names.empty() ? kNames : c.names);
    if (!c.flu.empty()) write_file(dir / "cf252.flu", c.flu);
    if (!c.tape.empty()) write_file(dir / "fe.endf", c.tape);
    vorn::testkit::RunResult res = vorn::testkit::run_program("vantur", answers("1.0"), dir.path());
    EXPECT_EQ(res.exit_code, c.exit_code) << res.err;
    const std::string all = res.out + res.err + read_file(dir / "vantur.lst");
    EXPECT_NE(all.find(c.says), std::string::npos) << all;
    // Every stop says why on standard error, even where its message goes
    // to the listing or the console only.
    const std::string says = c.says;
    EXPECT_NE(res.err.find(says.substr(says.find_first_not_of(' '))), std::string::npos) << res.err;
    EXPECT_FALSE(fs::exists(dir / "fe.xslibf"));
    EXPECT_FALSE(fs::exists(dir / "fe.xslibb"));
  }
}

}  // namespace
}  // namespace vorn::library
