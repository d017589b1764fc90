// VEXOL end to end: answers on standard input, then the output spectrum, its
// covariance file, the plot data sets and the listing, against values worked
// out here from the fixture's own numbers; and every stop with its exit code,
// leaving no output spectrum and no covariance file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/text.h"
#include "core/units.h"
#include "library/xslib.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

// ---- the fixture: 5 groups, 3 activity reactions, 2 dose reactions ----
// Group 1 has no response in any activity reaction.
const std::vector<float> kE = {0.1f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f};
// A row belongs to a reaction, a column to a group. The zeros of the first column leave group 1
// without a step in the walk, and several checks below rely on that.
const std::vector<std::vector<float>> kSigma = {
    {0.0f, 1.0f, 0.5f, 0.2f, 0.1f}, {0.0f, 0.2f, 1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.1f, 0.5f, 2.0f}};
// A response of 1 in each group makes the dose equal to the sum of the group fluences, which is
// how the test checks it.
const std::vector<float> kDose1 = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
const std::vector<double> kAct = {2.0, 3.0, 1.5};
const std::vector<double> kPct = {5.0, 4.0, 10.0};
const char* kNames[] = {"AAAA1   ", "BBBB2   ", "CCCC3   "};

// The activities carry an exponent because a number without one is read as a tenth of itself;
// 2.000E+00 stays 2.0. kAct and kPct repeat these numbers and must change with them. BBBB2 stands
// in both lists, so one cross section serves as activity and as dose reaction.
const char* kActFile =
    "ACTIVITIES OF THE TEST\n"
    "    3\n"
    "AAAA1    2.000E+00     5.000   1111  102\n"
    "BBBB2    3.000E+00     4.000   2222  103\n"
    "CCCC3    1.500E+00    10.000   3333  104\n"
    "    2\n"
    "DOSE1\n"
    "BBBB2\n";

// Deviations 6, 4 and 10 per cent, correlations 0.3 (1,2) and 0.2 (2,3).
const char* kActCov =
    "COVARIANCE HEADLINE OF THE TEST\n"
    "    3\n"
    " 6.000E+00 4.000E+00 1.000E+01\n"
    " 1000  300 1000    0  200 1000\n";
// kActCov holds the correlations in thousandths and as a lower triangle: 1000, then 300 1000, then
// 0 200 1000. For activities 1 and 2 the deviations are 6 per cent of 2.0 and 4 per cent of 3.0,
// both 0.12, and the covariance is 0.3 * 0.12 * 0.12 = 0.00432.
const std::vector<double> kCovPct = {6.0, 4.0, 10.0};
const double kCorr[3][3] = {{1.0, 0.3, 0.0}, {0.3, 1.0, 0.2}, {0.0, 0.2, 1.0}};

// Reaction 1 on groups 2..3; reaction 2 without rows; reaction 3 on groups
// 3..5 with a first diagonal value of 0, so that group 3 is left out.
const char* kXsccov =
    "AAAA1     1111  102    5    2    3\n"
    " 1.000E-02 5.000E-03\n"
    " 5.000E-03 4.000E-02\n"
    "BBBB2     2222  103    5    6    5\n"
    "CCCC3     3333  104    5    3    5\n"
    " 0.000E+00 0.000E+00 0.000E+00\n"
    " 0.000E+00 1.000E-02 3.000E-03\n"
    " 0.000E+00 3.000E-03 2.000E-02\n";

void write_library(const fs::path& p, const std::vector<float>& e,
                   const std::vector<std::pair<std::string, std::vector<float>>>& rx) {
  library::Library lib;
  lib.boundaries = e;
  for (const auto& [name, v] : rx) {
    library::Reaction r;
    r.short_name = core::fixed(name, 8);
    r.long_name = core::fixed("TEST " + name, 16);
    r.unit_text = "BARN    ";
    r.values = v;
    lib.reactions.push_back(r);
  }
  // The file is opened as new, which fails when it exists already. A prepare step may write its
  // own library over that of the fixture, so the old file has to go first.
  fs::remove(p);
  core::Runtime rt;
  rt.open(1, p.string(), core::Status::New, core::Form::Unformatted);
  library::write_xslibb(rt, 1, lib, library::kCoverCodeBytesConverter);
  rt.close_all(false);
}

void write_fixture(const fs::path& dir) {
  testkit::write_file(dir / "act.act", kActFile);
  testkit::write_file(dir / "act.cov", kActCov);
  testkit::write_file(dir / "xs.xsccov", kXsccov);
  // The reactions stand in another order than in the activity file, so a reader going by position
  // instead of by name would give wrong values.
  write_library(
      dir / "xs.bin", kE,
      {{"CCCC3", kSigma[2]}, {"DOSE1", kDose1}, {"AAAA1", kSigma[0]}, {"BBBB2", kSigma[1]}});
}

// One set of answers for the dialogue; a test changes just the fields it is about. The defaults
// take the diagonal activity covariance, no cross-section covariance and the 1/E spectrum, and
// record the start state alone.
struct Answers {
  std::string act = "act.act";
  int ivar = 0;
  std::string cov = "act.cov";
  std::string xs = "xs.bin";
  int icovc = 0;
  std::string xsccov = "xs.xsccov";
  std::string ifluss = "0";
  std::string old = "old.flu";
  std::string loop = "1,1,1,0.1";
  std::string tempe1 = "1.0";
  std::string text() const {
    std::ostringstream s;
    // The lines follow the order of the program's questions. A file name goes in just when its
    // switch makes the program ask for it: with ivar = 0 a name left in would be taken as the next
    // answer and shift the rest.
    s << "vexol.lst\n" << act << "\n1.0\n" << ivar << "\n";
    if (ivar != 0) s << cov << "\n";
    s << xs << "\n" << icovc << "\n";
    if (icovc != 0) s << xsccov << "\n";
    s << ifluss << "\n";
    if (ifluss == "1") s << old << "\n";
    s << "vexol.flu\nvexol.cov\n" << loop << "\n" << tempe1 << "\n";
    return s.str();
  }
};

// One run of the program in a scratch directory of its own. The fixture is written first and
// prepare comes after it, so prepare can replace or add files. Without a listing lst stays empty,
// so the exit code is to be checked before a line is taken from it.
struct VexolRun {
  testkit::ScratchDir dir{"vexol"};
  testkit::RunResult r;
  std::vector<std::string> lst;
  explicit VexolRun(const Answers& a, void (*prepare)(const fs::path&) = nullptr) {
    write_fixture(dir.path());
    if (prepare) prepare(dir.path());
    r = testkit::run_program("vexol", a.text(), dir.path());
    if (fs::exists(dir / "vexol.lst")) lst = testkit::read_lines(dir / "vexol.lst");
  }
  // The listing line after the one that starts with prefix (or -1).
  int find(const std::string& prefix, int from = 0) const {
    // What comes back is the index of the matching line itself, so table rows are reached by an
    // offset: the heading, a blank line, then row i at index + 2 + i.
    for (size_t i = static_cast<size_t>(from); i < lst.size(); ++i)
      if (lst[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  }
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The string from must occur in text, or replace throws std::out_of_range; the first place found
  // is changed. The callers give both strings the same length, which keeps the columns of the line
  // where they were.
  return text.replace(text.find(from), from.size(), to);
}

// The numbers of a text line (commas as separators).
std::vector<double> numbers(std::string line) {
  // std::stod throws on a word that does not begin with a number, such as a name or a field of
  // asterisks, so a listing line has to be cut down to its numbers first.
  for (char& c : line)
    if (c == ',') c = ' ';
  std::istringstream s(line);
  std::vector<double> v;
  std::string w;
  while (s >> w) v.push_back(std::stod(w));
  return v;
}

// The normalised 1/E start spectrum (group values) worked out here.
std::vector<double> start_spectrum(const std::vector<double>& pct = kPct) {
  // The integral of 1/E over a group is the logarithm of the ratio of its boundaries: ln(0.5 /
  // 0.1) = 1.609 for group 1 and ln(2 / 1) = 0.693 for group 3.
  std::vector<double> phi(5);
  for (int k = 0; k < 5; ++k)
    phi[static_cast<size_t>(k)] =
        std::log(double(kE[static_cast<size_t>(k + 1)]) / kE[static_cast<size_t>(k)]);
  // The factor s1 / s2 makes the sum of the squared differences, weighted with 1 / sd^2, smallest.
  // A single activity of 2.0 with a calculated 4.0 gives 8 / 16 = 0.5 whatever sd is. The
  // deviations enter without their correlations, also when they come from the covariance file.
  double s1 = 0, s2 = 0;
  for (int i = 0; i < 3; ++i) {
    double c = 0;
    for (int k = 0; k < 5; ++k)
      c += kSigma[static_cast<size_t>(i)][static_cast<size_t>(k)] * phi[static_cast<size_t>(k)];
    const double sd = pct[static_cast<size_t>(i)] * kAct[static_cast<size_t>(i)] / 100.0;
    s1 += kAct[static_cast<size_t>(i)] * c / (sd * sd);
    s2 += c * c / (sd * sd);
  }
  for (double& p : phi) p *= s1 / s2;
  return phi;
}

double calc(int i, const std::vector<double>& phi) {
  double c = 0;
  for (int k = 0; k < 5; ++k)
    c += kSigma[static_cast<size_t>(i)][static_cast<size_t>(k)] * phi[static_cast<size_t>(k)];
  return c;
}

}  // namespace

// With the loop answer 1,1,1 the walk records the start state and makes (1 - 1) * 1 = 0 moves. The
// mean is then the start spectrum and there is no scatter, so deviations and covariance are
// compared with exact zeros.
TEST(Vexol, OneRecordedStateGivesTheNormalisedStartSpectrum) {
  VexolRun run(Answers{});
  ASSERT_EQ(run.r.exit_code, 0) << run.r.err;
  const std::vector<double> phi = start_spectrum();

  // The output spectrum: headline, "1 1", "1 5 5 10", per group the lower
  // boundary, the fluence per MeV and a zero deviation.
  const auto flu = testkit::read_lines(run.dir / "vexol.flu");
  ASSERT_EQ(flu.size(), 8u);
  EXPECT_EQ(flu[0], core::fixed("ACTIVITIES OF THE TEST", 80));
  EXPECT_EQ(numbers(flu[1]), (std::vector<double>{1, 1}));
  EXPECT_EQ(numbers(flu[2]), (std::vector<double>{1, 5, 5, 10}));
  for (int k = 0; k < 5; ++k) {
    const std::vector<double> v = numbers(flu[static_cast<size_t>(k + 3)]);
    ASSERT_EQ(v.size(), 3u);
    const double w = double(kE[static_cast<size_t>(k + 1)]) - kE[static_cast<size_t>(k)];
    EXPECT_NEAR(v[0], kE[static_cast<size_t>(k)], 1e-6);
    // E12.5 keeps five digits, 0.10000 to 0.99999, so rounding moves a value by at most 0.000005 /
    // 0.1 = 5e-5 of itself.
    EXPECT_NEAR(v[1], phi[static_cast<size_t>(k)] / w, 5e-5 * phi[static_cast<size_t>(k)] / w);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_EQ(flu[static_cast<size_t>(k + 3)].substr(0, 2), "  ");
    EXPECT_EQ(flu[static_cast<size_t>(k + 3)].substr(flu[static_cast<size_t>(k + 3)].size() - 3),
              ",  ");
  }

  // FLUCVB: (5, 1, 5), then five rows of five zeros.
  const auto cov = testkit::read_fortran_records(run.dir / "vexol.cov");
  ASSERT_EQ(cov.size(), 6u);
  EXPECT_EQ(testkit::get_i32(cov[0], 0), 5);
  EXPECT_EQ(testkit::get_i32(cov[0], 4), 1);
  EXPECT_EQ(testkit::get_i32(cov[0], 8), 5);
  for (int k = 1; k <= 5; ++k) {
    ASSERT_EQ(cov[static_cast<size_t>(k)].size(), 40u);
    for (int l = 0; l < 5; ++l)
      EXPECT_EQ(testkit::get_f64(cov[static_cast<size_t>(k)], 8 * static_cast<size_t>(l)), 0.0);
  }

  // Two plot data sets: loop 1 and the result, the second title blank.
  const auto plot = testkit::read_fortran_records(run.dir / "PLOTOB");
  // A data set takes two records, one with the number of points and the titles, one with the
  // numbers.
  ASSERT_EQ(plot.size(), 4u);
  EXPECT_EQ(testkit::get_text(plot[0], 24, 20), "RUN NO.     1       ");
  EXPECT_EQ(testkit::get_text(plot[2], 24, 20), "RESULTING FLUENCE   ");
  EXPECT_EQ(testkit::get_text(plot[0], 44, 20), std::string(20, ' '));
  EXPECT_EQ(testkit::get_i32(plot[0], 0), 6);
  // The numbers start with the 6 boundaries, 24 bytes, and Y follows; its sixth value lies at 24 +
  // 20 = 44.
  EXPECT_EQ(testkit::get_f32(plot[3], 4 * 6 + 4 * 5), 0.0f);  // Y(NG+1)

  // The listing: the group nobody sees is named before the walk; no move
  // was made, so the percentages have no value; its shift has none.
  EXPECT_GE(run.find(" GROUP   1: NO ACTIVITY REACTION RESPONDS TO IT"), 0);
  EXPECT_LT(run.find(" GROUP   2: NO ACTIVITY"), 0);
  const int l1 = run.find(" L=      1 MLAUF=      1");
  ASSERT_GE(l1, 0);
  EXPECT_EQ(run.lst[static_cast<size_t>(l1)],
            " L=      1 MLAUF=      1 YES=******** %  YES1=******** %  NO=******** %");
  const int g1 = run.find("    1  1.0000E-01");
  ASSERT_GE(g1, 0);
  EXPECT_EQ(run.lst[static_cast<size_t>(g1)].substr(run.lst[static_cast<size_t>(g1)].size() - 12),
            "************");
  // The field starts after 1 + 4 characters, three fields of 12 and two more of 12: 5 + 36 + 24 =
  // 65.
  EXPECT_EQ(run.lst[static_cast<size_t>(g1)].substr(65, 7), "      0");  // IZOG

  // Measured against calculated activities of the start spectrum, and the
  // same values calculated again from the output spectrum at the end.
  const int pr = run.find("     I              MEASURED   CALCULATED");
  ASSERT_GE(pr, 0);
  const int fin = run.find("     I              MEASURED   REL. UNCERTAINTY");
  ASSERT_GE(fin, 0);
  for (int i = 0; i < 3; ++i) {
    const std::string& a = run.lst[static_cast<size_t>(pr + 2 + i)];
    EXPECT_EQ(a.substr(8, 8), kNames[i]);
    // The row begins with 1 + 5 + 2 characters and the name of 8, so the numbers start at 16:
    // measured, calculated, difference in per cent, uncertainty in per cent.
    const auto va = numbers(a.substr(16));
    const double c = calc(i, phi);
    EXPECT_NEAR(va[1], c, 1e-4 * c);
    EXPECT_NEAR(va[2], 100.0 * (kAct[static_cast<size_t>(i)] - c) / kAct[static_cast<size_t>(i)],
                0.006);
    EXPECT_NEAR(va[3], kPct[static_cast<size_t>(i)], 0.006);
    const auto vf = numbers(run.lst[static_cast<size_t>(fin + 2 + i)].substr(16));
    EXPECT_NEAR(vf[2], c, 1e-4 * c);
  }
  // The dose rows: numbered on from NA + 1, no measured columns.
  const std::string& d1 = run.lst[static_cast<size_t>(fin + 5)];
  EXPECT_EQ(d1.substr(0, 16), "     4  DOSE1   ");
  EXPECT_EQ(d1.substr(16, 32), std::string(32, ' '));
  double dose = 0;
  for (double p : phi) dose += p;
  EXPECT_NEAR(numbers(d1.substr(16))[0], dose, 1e-4 * dose);
  EXPECT_EQ(run.lst.back(), "");
  EXPECT_GE(run.find(" END OF CALCULATION :"), 0);
}

// The first chi-square with the weight matrix: the inverse of the activity
// covariance (diagonal or from the covariance file) with the cross-section
// variance of each calculated activity added to its diagonal.
TEST(Vexol, FirstChiSquareWithEveryCovariance) {
  struct Case {
    int ivar, icovc;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
    SCOPED_TRACE(std::to_string(c.ivar) + "/" + std::to_string(c.icovc));
    Answers a;
    a.ivar = c.ivar;
    a.icovc = c.icovc;
    VexolRun run(a);
    ASSERT_EQ(run.r.exit_code, 0) << run.r.err;
    const std::vector<double> phi = start_spectrum(c.ivar ? kCovPct : kPct);
    double v[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const std::vector<double>& pct = c.ivar ? kCovPct : kPct;
        const double si = pct[static_cast<size_t>(i)] * kAct[static_cast<size_t>(i)] / 100.0;
        const double sj = pct[static_cast<size_t>(j)] * kAct[static_cast<size_t>(j)] / 100.0;
        v[i][j] = (c.ivar ? kCorr[i][j] : (i == j ? 1.0 : 0.0)) * si * sj;
      }
    if (c.icovc) {
      // Reaction 1: groups 2..3; reaction 3: groups 4..5 (group 3 left out).
      const double r1[2][2] = {{1e-2, 5e-3}, {5e-3, 4e-2}};
      const double r3[2][2] = {{1e-2, 3e-3}, {3e-3, 2e-2}};
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) {
          // The file gives relative covariances, so both sides are multiplied by response times
          // fluence. A single group with a calculated part of 2.0 and a relative variance of 1E-2,
          // a deviation of 10 per cent, adds 0.04. The index k + 1 leads to groups 2 and 3 counted
          // from 0; reaction 2 has no rows and gets nothing.
          v[0][0] += phi[static_cast<size_t>(k + 1)] * r1[k][l] *
                     kSigma[0][static_cast<size_t>(k + 1)] * kSigma[0][static_cast<size_t>(l + 1)] *
                     phi[static_cast<size_t>(l + 1)];
          v[2][2] += phi[static_cast<size_t>(k + 3)] * r3[k][l] *
                     kSigma[2][static_cast<size_t>(k + 3)] * kSigma[2][static_cast<size_t>(l + 3)] *
                     phi[static_cast<size_t>(l + 3)];
        }
    }
    // r' V^-1 r by Cramer's rule on V x = r.
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = kAct[static_cast<size_t>(i)] - calc(i, phi);
    auto det = [](const double m[3][3]) {
      return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(v);
    double chi = 0;
    for (int col = 0; col < 3; ++col) {
      double m[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = j == col ? r[i] : v[i][j];
      // Column col of V was replaced by r, so det(m) / d is component col of V^-1 r; multiplied by
      // r[col] and added up it gives the chi-square without forming the inverse.
      chi += r[col] * det(m) / d;
    }
    const int l = run.find(" CHI1=");
    ASSERT_GE(l, 0);
    EXPECT_NEAR(numbers(run.lst[static_cast<size_t>(l)].substr(6))[0], chi, 2e-3 + 1e-4 * chi);
    const int f = run.find(" FIRST CHI-VALUE:");
    EXPECT_NEAR(numbers(run.lst[static_cast<size_t>(f)].substr(17))[0], chi, 1e-4 * chi);
    // With the covariance file its headline is the output spectrum's.
    EXPECT_EQ(testkit::read_lines(run.dir / "vexol.flu")[0].substr(0, 31),
              c.ivar ? "COVARIANCE HEADLINE OF THE TEST" : "ACTIVITIES OF THE TEST         ");
  }
}

TEST(Vexol, AnOldSpectrumIsTakenByItsMeaning) {
  // Group values (MODE 2) in eV (MEV 0): no normalisation.
  Answers a;
  // The group values 1 to 5 must come out divided by the widths in MeV, and the boundaries divided
  // by 1E6: group 1 gives 1.0 / 0.4 = 2.5 and group 5 gives 5.0 / 5.0 = 1.0. A normalisation to
  // the activities would change these numbers.
  a.ifluss = "1";
  VexolRun run(a, [](const fs::path& d) {
    testkit::write_file(d / "old.flu",
                        "OLD SPECTRUM\n    2,   0,\n    1,   5,   5, 1.00000E+07,    0\n"
                        "  1.0000E+05,  1.0000E+00,\n  5.0000E+05,  2.0000E+00,\n"
                        "  1.0000E+06,  3.0000E+00,\n  2.0000E+06,  4.0000E+00,\n"
                        "  5.0000E+06,  5.0000E+00,\n");
  });
  ASSERT_EQ(run.r.exit_code, 0) << run.r.err;
  const auto flu = testkit::read_lines(run.dir / "vexol.flu");
  for (int k = 0; k < 5; ++k) {
    const auto v = numbers(flu[static_cast<size_t>(k + 3)]);
    const double w = double(kE[static_cast<size_t>(k + 1)]) - kE[static_cast<size_t>(k)];
    EXPECT_NEAR(v[0], kE[static_cast<size_t>(k)], 1e-6);
    EXPECT_NEAR(v[1], (k + 1) / w, 5e-5 * (k + 1) / w);
  }
}

TEST(Vexol, AWalkIsReproducibleAndItsFilesAgree) {
  Answers a;
  // Four loops of 30 states with 50 moves from one state to the next: 120 states and 119 * 50 =
  // 5950 moves. The four loop ends and the result make five plot data sets of two records.
  a.loop = "30,4,50,0.1";
  a.icovc = 1;
  a.ivar = 1;
  VexolRun one(a);
  VexolRun two(a);
  ASSERT_EQ(one.r.exit_code, 0) << one.r.err;
  for (const char* f : {"vexol.lst", "vexol.flu", "vexol.cov", "PLOTOB"}) {
    EXPECT_EQ(testkit::read_file(one.dir / f), testkit::read_file(two.dir / f)) << f;
  }
  EXPECT_EQ(testkit::read_fortran_records(one.dir / "PLOTOB").size(), 10u);
  // Loop ends: 30, 60, 90, 120 states; (MLAUF - 1) * MXMO moves.
  EXPECT_GE(one.find(" L=      4 MLAUF=    120"), 0);
  // The covariance file's diagonal is the square of the total deviation of
  // the spectrum file times the group width; the group nobody sees kept its
  // start value and has none.
  const auto cov = testkit::read_fortran_records(one.dir / "vexol.cov");
  const auto flu = testkit::read_lines(one.dir / "vexol.flu");
  const std::vector<double> phi = start_spectrum(kCovPct);
  for (int k = 0; k < 5; ++k) {
    const auto v = numbers(flu[static_cast<size_t>(k + 3)]);
    const double w = double(kE[static_cast<size_t>(k + 1)]) - kE[static_cast<size_t>(k)];
    const double c = testkit::get_f64(cov[static_cast<size_t>(k + 1)], 8 * static_cast<size_t>(k));
    // For group 1 both sides and the tolerance are 0, so the comparison asks for exact equality
    // there. For the others sqrt(c) is the deviation of the whole group and v[2] the one per MeV.
    EXPECT_NEAR(std::sqrt(c), v[2] * w, 5e-5 * v[2] * w);
    for (int l = 0; l < 5; ++l)
      EXPECT_EQ(testkit::get_f64(cov[static_cast<size_t>(k + 1)], 8 * static_cast<size_t>(l)),
                testkit::get_f64(cov[static_cast<size_t>(l + 1)], 8 * static_cast<size_t>(k)));
    if (k == 0) {
      EXPECT_NEAR(v[1], phi[0] / w, 5e-5 * phi[0] / w);
      EXPECT_EQ(c, 0.0);
    } else {
      EXPECT_GT(c, 0.0);
    }
  }
}

// Every stop: its exit code, its reason on standard error, and no output
// spectrum or covariance file left behind (nor, for the loop parameters, a
// plot data set).
TEST(Vexol, StopsLeaveNoResultFiles) {
  // A case changes the answers, the files or both, and names the expected code: 1 where the
  // program rejects what it has read, 2 where a file cannot be read or opened or a count is beyond
  // its limit. prepare is a plain function pointer, so its lambdas can capture nothing.
  struct Case {
    const char* what;
    Answers a;
    void (*prepare)(const fs::path&);
    int code;
    const char* err;
  };
  auto with = [](auto f) {
    Answers a;
    f(a);
    return a;
  };
  const std::vector<Case> cases = {
      {"ML1 below 1", with([](Answers& a) { a.loop = "0,1,1,0.1"; }), nullptr, 1,
       "ML1 = 0: IT MUST BE AT LEAST 1"},
      {"ML2 below 1", with([](Answers& a) { a.loop = "1,-3,1,0.1"; }), nullptr, 1,
       "ML2 = -3: IT MUST BE AT LEAST 1"},
      {"MXMO below 1", with([](Answers& a) { a.loop = "1,1,0,0.1"; }), nullptr, 1,
       "MXMO = 0: IT MUST BE AT LEAST 1"},
      {"IFLUSS 2", with([](Answers& a) { a.ifluss = "2"; }), nullptr, 1, "IFLUSS=2 IS NOT 0 OR 1"},
      {"KAC below NA", with([](Answers& a) { a.ivar = 1; }),
       [](const fs::path& d) {
         testkit::write_file(d / "act.cov",
                             "H\n    2\n 6.000E+00 4.000E+00\n 1000  300 1000    0  200 1000\n");
       },
       1, "ERROR IN READING COVARIANCE-FILE OF ACTIVITIES"},
      {"covariance block of another reaction", with([](Answers& a) { a.icovc = 1; }),
       [](const fs::path& d) {
         testkit::write_file(d / "xs.xsccov", std::string(kXsccov).replace(0, 5, "ZZZZ9"));
       },
       1, "CROSS SECTION COVARIANCE BLOCK   1 (ZZZZ9   ): REACTION ZZZZ9"},
      {"covariance block on other groups", with([](Answers& a) { a.icovc = 1; }),
       [](const fs::path& d) {
         testkit::write_file(d / "xs.xsccov", std::string(kXsccov).replace(20, 5, "    7"));
       },
       1, "CROSS SECTION COVARIANCE BLOCK   1 (AAAA1   ): "},
      {"old spectrum on other groups", with([](Answers& a) { a.ifluss = "1"; }),
       [](const fs::path& d) {
         testkit::write_file(d / "old.flu", "OLD\n 2 1\n 1 4 4 10.0\n 0.1 1\n 0.5 1\n 1 1\n 2 1\n");
       },
       1, "OLD SPECTRUM FILE HAS   4 GROUPS, THE CROSS SECTION FILE   5"},
      {"old spectrum of point values", with([](Answers& a) { a.ifluss = "1"; }),
       [](const fs::path& d) { testkit::write_file(d / "old.flu", "OLD\n 0 1\n 1 5 5 10.0\n"); }, 1,
       "NO GROUP AVERAGES AS INPUT, MODE=    0"},
      {"an activity without variance", Answers{},
       [](const fs::path& d) {
         testkit::write_file(d / "act.act", replaced(kActFile, "     5.000", "     0.000"));
       },
       1, "HAS NO VARIANCE"},
      {"no activity sees the spectrum", Answers{},
       [](const fs::path& d) {
         // None of the three activity reactions is in this library, so the calculated activities
         // are 0 and the factor s1 / s2 has no divisor. The absence of a reaction does not by
         // itself stop the program earlier.
         write_library(d / "xs.bin", kE, {{"DOSE1", kDose1}});
       },
       1, "CANNOT BE NORMALIZED"},
      {"truncated activity file", Answers{},
       [](const fs::path& d) {
         testkit::write_file(d / "act.act",
                             std::string(kActFile).substr(0, std::string(kActFile).find("BBBB2")));
       },
       2, "UNIT 20"},
      {"unreadable reaction line", Answers{},
       [](const fs::path& d) {
         testkit::write_file(d / "act.act", replaced(kActFile, "2.000E+00", "2.0X0E+00"));
       },
       2, "UNIT 20"},
      {"31 activities", Answers{},
       [](const fs::path& d) {
         std::string t = "H\n   31\n";
         for (int i = 0; i < 31; ++i) t += "AAAA1    2.000E+00     5.000\n";
         testkit::write_file(d / "act.act", t + "    0\n");
       },
       2, "31 is outside the limits 0 to 30"},
      {"17 dose reactions", Answers{},
       [](const fs::path& d) {
         std::string t =
             std::string(kActFile).substr(0, std::string(kActFile).find("    2\n")) + "   17\n";
         for (int i = 0; i < 17; ++i) t += "DOSE1\n";
         testkit::write_file(d / "act.act", t);
       },
       2, "17 is outside the limits 0 to 16"},
      {"more than 40 responses", Answers{},
       [](const fs::path& d) {
         // 30 activities and 11 doses are within their own limits of 30 and 16; it is the sum of
         // 41 that exceeds the 40 responses.
         std::string t = "H\n   30\n";
         for (int i = 0; i < 30; ++i) t += "AAAA1    2.000E+00     5.000\n";
         t += "   11\n";
         for (int i = 0; i < 11; ++i) t += "DOSE1\n";
         testkit::write_file(d / "act.act", t);
       },
       2, "41 is outside the limits 0 to 40"},
      {"101 groups", Answers{},
       [](const fs::path& d) {
         // 101 groups need 102 boundaries, hence the loop from 0 to 101 beside 101 cross-section
         // values.
         std::vector<float> e;
         for (int k = 0; k <= 101; ++k) e.push_back(0.1f * static_cast<float>(k + 1));
         write_library(d / "xs.bin", e, {{"AAAA1", std::vector<float>(101, 1.0f)}});
       },
       2, "101 is outside the limits 1 to 100"},
      {"output spectrum exists", Answers{},
       [](const fs::path& d) { testkit::write_file(d / "vexol.flu", "KEEP ME\n"); }, 2,
       "file exists already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VexolRun run(c.a, c.prepare);
    EXPECT_EQ(run.r.exit_code, c.code) << run.r.err;
    EXPECT_NE(run.r.err.find(c.err), std::string::npos) << run.r.err;
    EXPECT_FALSE(fs::exists(run.dir / "vexol.cov"));
    // This case is picked out by its text, so the label here and in the table must stay the same.
    // The file was there before the run and must come through unchanged.
    if (std::string(c.what) == "output spectrum exists")
      EXPECT_EQ(testkit::read_file(run.dir / "vexol.flu"), "KEEP ME\n");
    else
      EXPECT_FALSE(fs::exists(run.dir / "vexol.flu"));
    // The first plot data set is written at a loop end, and these runs stop before the walk
    // begins.
    EXPECT_FALSE(fs::exists(run.dir / "PLOTOB"));
  }
}
