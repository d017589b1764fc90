// KLEDON end to end on the small 6-group fixture: answers on standard
// input, then the output fluence file, the fluence covariance file, the
// plot data sets and the listing, against the textbook least-squares
// update computed here from the fixture's own numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/flucvb.h"
#include "adjust/tests/fixture.h"
#include "adjust/tests/gls_reference.h"
#include "core/testkit/testkit.h"
#include "core/units.h"

namespace fs = std::filesystem;
using namespace vorn;
using namespace vorn::adjust::reference;

namespace {

// Runs the kledon program in a scratch directory on prepared answers and compares its files with
// an update worked out independently. One path parses the fixture into a reference problem; the
// other feeds the answers to the program and collects its output in memory. The checks then bring
// the two together. The activity factor goes into both paths, as text for the program and as a
// number for the reference, and the two must agree. Three tests cover the ways of treating the
// scale factor, and two cover input that has to stop the run before output files exist.
std::vector<std::string> tokens_of(const fs::path& p, int skip_lines, bool commas = true) {
  std::ifstream in(p);
  std::string line;
  std::vector<std::string> t;
  int n = 0;
  while (std::getline(in, line)) {
    if (n++ < skip_lines) continue;
    if (commas)
      for (char& c : line)
        if (c == ',') c = ' ';
    std::istringstream ls(line);
    std::string w;
    while (ls >> w) t.push_back(w);
  }
  return t;
}

// The fixture read with plain stream code of its own (not the package's
// readers) into the reference problem: activities with the covariance
// file's standard deviations and correlations, the library's cross
// sections, the prior group fluence normalised to 1 with the fluence
// covariance file, and the cross-section covariance blocks.
struct Fixture {
  Problem p;
  // Eight characters each, trailing blanks included, so that they compare equal to the name column
  // of the listing.
  std::vector<std::string> names;
  std::vector<float> dose;  // cross sections of the reference dose reaction NI58NP
};

// The blocks depend on their order: the activity file sets p.ka, which sizes the activity
// covariance and the cross sections, and the library sets p.kg, which sizes the cross-section
// covariance blocks.
Fixture read_fixture(double factor) {
  Fixture fx;
  Problem& p = fx.p;
  const auto dir = adjust::testing::data_path("");
  {
    std::ifstream in(dir / "act6.act");
    std::string line;
    std::getline(in, line);
    // The first line is read and dropped; this second one holds the number of activities.
    std::getline(in, line);
    p.ka = std::stoi(line);
    for (int i = 0; i < p.ka; ++i) {
      std::getline(in, line);
      fx.names.push_back(line.substr(0, 8));
      p.act.push_back(factor * std::stod(line.substr(8, 10)));
    }
  }
  {
    const auto t = tokens_of(dir / "act6.cov", 1);
    const int kac = std::stoi(t[0]);
    std::vector<double> sd;
    // Standard deviations are in per cent in the file and fractions here, so rcova becomes a
    // relative covariance.
    for (int i = 0; i < kac; ++i) sd.push_back(std::stod(t[1 + i]) / 100.0);
    p.rcova = zeros(p.ka, p.ka);
    // Steps over the count and the standard deviations to the first correlation.
    size_t pos = 1 + kac;
    for (int i = 0; i < p.ka; ++i)
      for (int j = 0; j <= i; ++j) {
        // Correlations are whole thousandths, stored as a lower triangle with its diagonal and
        // mirrored here. An entry of 500 between deviations of 5 and 4 per cent gives 0.5 * 0.05 *
        // 0.04 = 0.001.
        const double c = std::stoi(t[pos++]) / 1000.0;
        p.rcova[i][j] = p.rcova[j][i] = c * sd[i] * sd[j];
      }
  }
  {
    const auto t = tokens_of(dir / "xs6.xslibf", 0, false);
    size_t pos = 0;
    const int mpl1 = std::stoi(t[pos++]);
    // The library gives energy bounds, one more than there are groups: 7 bounds make 6 groups.
    p.kg = mpl1 - 1;
    for (int k = 0; k < mpl1; ++k) p.e.push_back(std::stof(t[pos++]));
    const int nc = std::stoi(t[pos++]);
    // Passes over the leading nc entries, each one token followed by a value per group.
    pos += static_cast<size_t>(nc) * (1 + p.kg);
    const int nl = std::stoi(t[pos++]);
    // Starts at zero, so an activity whose name matches no library entry would keep a zero cross
    // section.
    p.cross.assign(static_cast<size_t>(p.ka), std::vector<float>(static_cast<size_t>(p.kg), 0.0f));
    for (int r = 0; r < nl; ++r) {
      const std::string name = t[pos];
      // The name and the four tokens after it come before the group values.
      pos += 5;
      std::vector<float> v;
      for (int k = 0; k < p.kg; ++k) v.push_back(std::stof(t[pos++]));
      // Library names come without padding, so the comparison covers just the length of the
      // library name. Several activities may share one entry, and a later match replaces an
      // earlier one.
      for (int i = 0; i < p.ka; ++i)
        if (fx.names[i].substr(0, name.size()) == name) p.cross[i] = v;
      if (name == "NI58NP") fx.dose = v;
    }
  }
  {
    const auto t = tokens_of(dir / "flu6.flu", 1);
    const int n = std::stoi(t[4]);
    const int iun = std::stoi(t[6]);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      // The group data start at token 7 and take 2 + iun tokens per group, with the fluence
      // second. With iun = 1, group index 2 is read from token 7 + 2 * 3 + 1 = 14.
      p.f0.push_back(std::stod(t[7 + k * (2 + iun) + 1]));
      sum += p.f0.back();
    }
    // Only the shape of the prior is kept; the absolute level comes back through the factor c in
    // the comparisons.
    for (double& f : p.f0) f /= sum;
  }
  {
    const auto t = tokens_of(dir / "flu6.flucov", 1);
    const int n = std::stoi(t[0]);
    std::vector<double> sd;
    // Between the count and the deviations lie n + 1 tokens that are not needed here. For n = 6
    // the deviations are tokens 8 to 13, and the correlations start at 14, which is where pos is
    // set.
    for (int k = 0; k < n; ++k) sd.push_back(std::stod(t[1 + n + 1 + k]) / 100.0);
    size_t pos = 1 + (n + 1) + n;
    p.rflu = zeros(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        const double c = std::stoi(t[pos++]) / 1000.0;
        p.rflu[i][j] = p.rflu[j][i] = c * sd[i] * sd[j];
      }
  }
  {
    std::ifstream in(dir / "xs6.xsccov");
    // Groups outside a reaction's block stay at zero covariance.
    p.rxs.assign(static_cast<size_t>(p.ka), zeros(p.kg, p.kg));
    // Blocks are taken in the order of the activities; no name is compared, so the file must keep
    // the order of the activity file.
    for (int i = 0; i < p.ka; ++i) {
      std::string line;
      std::getline(in, line);
      // First and last group of the block, counted from 1 and both included, in fixed columns.
      // Groups 3 to 6 give n = 4, and the block lands at indices 2 to 5.
      const int ifg = std::stoi(line.substr(25, 5));
      const int ilg = std::stoi(line.substr(30, 5));
      const int n = ilg - ifg + 1;
      for (int j = 0; j < n; ++j) {
        std::vector<double> row;
        // A matrix row may run over several lines, but the next row starts on a new line, so lines
        // are read until n values are there.
        while (static_cast<int>(row.size()) < n) {
          std::getline(in, line);
          std::istringstream ls(line);
          double v;
          while (ls >> v) row.push_back(v);
        }
        for (int l = 0; l < n; ++l) p.rxs[i][ifg - 1 + j][ifg - 1 + l] = row[l];
      }
    }
  }
  return fx;
}

// The answers in the order the program asks for them. The iteration count is appended for ngrim =
// 0 alone; for other values niter has no effect.
std::string answers(const std::string& factor, int ngrim, int niter) {
  std::string a = "LIST\nact6.act\n" + factor +
                  "\n1\nact6.cov\nxs6.bin\n1\nxs6.xsccov\n2\nflu6.flu\n1\nflu6.flucov\n"
                  "out.flu\nout.cov\n" +
                  std::to_string(ngrim) + "\n";
  if (ngrim == 0) a += std::to_string(niter) + "\n";
  return a;
}

struct Output {
  int exit_code = -1;
  std::string console;
  std::vector<std::string> listing, flu;
  // Raw records, kept beside the decoded cov so that the package's own reader can be checked
  // against the bytes.
  std::vector<std::vector<uint8_t>> cov_records, plot_records;
  adjust::FluenceCovariance cov;
  std::vector<double> per_mev, sd_per_mev;  // columns 2 and 3 of out.flu
};

Output run_kledon(const std::string& ans) {
  testkit::ScratchDir dir("kledon-e2e");
  adjust::testing::copy_fixture(dir.path());
  Output o;
  const testkit::RunResult r = testkit::run_program("kledon", ans, dir.path());
  o.exit_code = r.exit_code;
  o.console = r.out;
  // A fatal assertion cannot be used in a function that returns a value, so a failed run is
  // recorded here and returned with just the exit code and console filled. Callers assert the exit
  // code before they touch the other fields.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  if (r.exit_code != 0) return o;
  o.listing = testkit::read_lines(dir / "LIST");
  o.flu = testkit::read_lines(dir / "out.flu");
  o.cov_records = testkit::read_fortran_records(dir / "out.cov");
  o.plot_records = testkit::read_fortran_records(dir / "PLOTOB");
  core::Runtime rt;
  rt.open(34, (dir / "out.cov").string(), core::Status::Old, core::Form::Unformatted);
  o.cov = adjust::read_flucvb(rt, 34);
  // Three heading lines come before the group lines. Without the fixed columns the commas between
  // the numbers would have to be split off.
  for (size_t i = 3; i < o.flu.size(); ++i) {
    o.per_mev.push_back(std::stod(o.flu[i].substr(16, 12)));
    o.sd_per_mev.push_back(std::stod(o.flu[i].substr(31, 12)));
  }
  return o;
}

// The output fluence file's layout, and the covariance file holding what
// its third column says.
void check_files(const Output& o, const Problem& p) {
  ASSERT_EQ(o.flu.size(), static_cast<size_t>(p.kg + 3));
  // The title has 39 characters and is padded to 80.
  EXPECT_EQ(o.flu[0], "KLEDON TEST SET: 6 GROUPS, 3 ACTIVITIES" + std::string(41, ' '));
  std::istringstream l2(o.flu[1]), l3(o.flu[2]);
  int mode = -1, mev = -1, i1 = -1, i2 = -1, n = -1;
  double top = 0, extra = 0;
  l2 >> mode >> mev;
  l3 >> i1 >> i2 >> n >> top;
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(mev, 1);
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(i2, p.kg);
  EXPECT_EQ(n, p.kg);
  EXPECT_EQ(top, 20.0);
  EXPECT_FALSE(l3 >> extra) << "line 3 holds four values";
  for (int k = 0; k < p.kg; ++k) {
    const std::string& line = o.flu[3 + k];
    // One blank, then three times a 12-character number and a 3-character separator: 1 + 3 * 15 =
    // 46. The column numbers below and in run_kledon rest on this.
    ASSERT_EQ(line.size(), 46u) << line;
    EXPECT_EQ(line.substr(0, 1), " ");
    EXPECT_EQ(line.substr(13, 3), ",  ");
    EXPECT_EQ(line.substr(28, 3), ",  ");
    EXPECT_EQ(line.substr(43, 3), ",  ");
    EXPECT_EQ(line.substr(1, 2), "0.");
    // The first column is the lower bound of the group.
    EXPECT_NEAR(std::stod(line.substr(1, 12)), p.e[k], 1e-6 * p.e[k]);
  }
  // A heading record of three integers, then one record of kg doubles per matrix row.
  ASSERT_EQ(o.cov_records.size(), static_cast<size_t>(p.kg + 1));
  EXPECT_EQ(testkit::get_i32(o.cov_records[0], 0), p.kg);
  EXPECT_EQ(testkit::get_i32(o.cov_records[0], 4), 1);
  EXPECT_EQ(testkit::get_i32(o.cov_records[0], 8), p.kg);
  ASSERT_EQ(o.cov.n, p.kg);
  for (int k = 1; k <= p.kg; ++k) {
    ASSERT_EQ(o.cov_records[k].size(), static_cast<size_t>(8 * p.kg));
    for (int l = 1; l <= p.kg; ++l) {
      // Exact equality is right here, since both sides come from the same eight bytes.
      EXPECT_EQ(o.cov(k, l), testkit::get_f64(o.cov_records[k], 8 * (l - 1)));
      EXPECT_NEAR(o.cov(k, l), o.cov(l, k), 1e-12 * std::fabs(o.cov(k, k)));
    }
    // The covariance is for fluence per group and the text file is per MeV, so the square root of
    // the diagonal is divided by the group width. The index k counts from 1, hence the bounds k -
    // 1 and k.
    const double w = double(p.e[k]) - double(p.e[k - 1]);
    EXPECT_NEAR(std::sqrt(o.cov(k, k)) / w, o.sd_per_mev[k - 1], 1e-5 * o.sd_per_mev[k - 1]);
  }
}

struct PlotSet {
  int n, c1, c2, c3, c4, c5;
  float real;
  std::string t1, t2;
  std::vector<float> x, y, z;
};

std::vector<PlotSet> plot_sets(const Output& o) {
  std::vector<PlotSet> s;
  EXPECT_EQ(o.plot_records.size() % 2, 0u);
  // Data sets come as pairs of records, a heading and its values.
  for (size_t r = 0; r + 1 < o.plot_records.size(); r += 2) {
    const auto& h = o.plot_records[r];
    const auto& v = o.plot_records[r + 1];
    // Four integers, a real and an integer make 24 bytes, two titles of 20 make 64, and a last
    // integer makes 68.
    EXPECT_EQ(h.size(), 68u);
    PlotSet p;
    p.n = testkit::get_i32(h, 0);
    p.c1 = testkit::get_i32(h, 4);
    p.c2 = testkit::get_i32(h, 8);
    p.c3 = testkit::get_i32(h, 12);
    p.real = testkit::get_f32(h, 16);
    p.c4 = testkit::get_i32(h, 20);
    p.t1 = testkit::get_text(h, 24, 20);
    p.t2 = testkit::get_text(h, 44, 20);
    p.c5 = testkit::get_i32(h, 64);
    // All x, then all y, then all z, in 4-byte reals. For 7 points y starts at byte 28 and z at
    // byte 56.
    EXPECT_EQ(v.size(), static_cast<size_t>(12 * p.n));
    for (int i = 0; i < p.n; ++i) {
      p.x.push_back(testkit::get_f32(v, 4 * i));
      p.y.push_back(testkit::get_f32(v, 4 * (p.n + i)));
      p.z.push_back(testkit::get_f32(v, 4 * (2 * p.n + i)));
    }
    s.push_back(p);
  }
  return s;
}

// Expects at most 20 characters; the subtraction is unsigned.
std::string pad20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }

// A line of the results table in its layout: the group number in columns
// 2-5, four numbers 1P E12.4 (the first always "0." and positive), then the
// uncertainty in per cent with two decimals and a "%".  In the shape, 'n'
// is a digit or a blank, '9' a digit, 's' a blank or a minus, 'e' the sign
// of an exponent; any other character stands for itself.
bool is_result_row(const std::string& line) {
  const std::string num = "s9.9999Ee99";
  const std::string shape = " nnnn  0.9999Ee99 " + num + " " + num + " " + num;
  // The shortest tail is a blank and a number such as "5.25%", six characters, so the loop and the
  // test after it stay within the line.
  if (line.size() < shape.size() + 6) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = line[i];
    const bool digit = c >= '0' && c <= '9';
    switch (shape[i]) {
      case 'n':
        if (!digit && c != ' ') return false;
        break;
      case '9':
        if (!digit) return false;
        break;
      case 's':
        if (c != ' ' && c != '-') return false;
        break;
      case 'e':
        if (c != '+' && c != '-') return false;
        break;
      default:
        if (c != shape[i]) return false;
    }
  }
  // " +-?\d+\.\d\d%": blanks, an optional minus, digits, two decimals.
  size_t i = shape.size();
  if (line[i] != ' ') return false;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '-') ++i;
  const size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  // The length is tested before the characters: with exactly four left, the point, both decimals
  // and the per cent sign can be read without passing the end.
  if (i == digits || line.size() != i + 4 || line[i] != '.' || line[i + 3] != '%') return false;
  return line[i + 1] >= '0' && line[i + 1] <= '9' && line[i + 2] >= '0' && line[i + 2] <= '9';
}

// Whole lines are compared, trailing blanks included.
int count_lines(const std::vector<std::string>& l, const std::string& s) {
  int n = 0;
  for (const auto& x : l) n += x == s;
  return n;
}

// The textbook update with the factor held: the adjusted fluence per MeV
// and the covariance of the absolute group fluence against the files.
void compare_with_textbook(const Output& o, const Problem& p, double c) {
  Mat phi, cov;
  textbook(p, c, phi, cov);
  for (int k = 0; k < p.kg; ++k) {
    const double w = double(p.e[k + 1]) - double(p.e[k]);
    EXPECT_NEAR(o.per_mev[k], c * phi[k][0] / w, 1e-5 * std::fabs(c * phi[k][0] / w))
        << "group " << k + 1;
    for (int l = 0; l < p.kg; ++l)
      EXPECT_NEAR(o.cov(k + 1, l + 1), c * c * cov[k][l], 1e-6 * c * c * std::fabs(cov[k][k]))
          << "covariance " << k + 1 << "," << l + 1;
  }
}

}  // namespace

TEST(KledonEndToEnd, FactorOneMatchesTheTextbookUpdate) {
  // Activities brought to the level of the normalised prior by the factor,
  // as NGRIM = 1 requires.
  const std::string factor = "1.8E-13";
  const Fixture fx = read_fixture(1.8e-13);
  const Output o = run_kledon(answers(factor, 1, 0));
  ASSERT_EQ(o.exit_code, 0);
  check_files(o, fx.p);
  compare_with_textbook(o, fx.p, 1.0);
  EXPECT_EQ(count_lines(o.listing, " GRIM-DA RUN WITH C = 1.0"), 1);
  EXPECT_EQ(count_lines(o.listing, " CHI-VALUE FOR ACTIVITY DIFFERENCES: "), 1);
  EXPECT_TRUE(adjust::testing::has_text(o.listing, " PER DEGREE OF FREEDOM (   3)"));
  const auto s = plot_sets(o);
  // A single pass writes two sets, its start and its result, and the final set follows.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].t1, pad20("INPUT FLUX"));
  EXPECT_EQ(s[1].t1, pad20("LAST RUN"));
  EXPECT_EQ(s[2].t1, pad20("OUTPUT FLUX"));
}

TEST(KledonEndToEnd, FactorComputedOnceMatchesTheTextbookUpdate) {
  const Fixture fx = read_fixture(1.0);
  const Output o = run_kledon(answers("1.0", 2, 0));
  ASSERT_EQ(o.exit_code, 0);
  check_files(o, fx.p);
  compare_with_textbook(o, fx.p, prior_factor(fx.p));
  EXPECT_EQ(count_lines(o.listing, " GRIM-DA RUN, C CALCULATED ONCE"), 1);
  // The factor is computed once without iterating, so no numbered pass may appear, nor the
  // question for the iteration count, which the answers would not supply.
  EXPECT_EQ(count_lines(o.listing, " ITERATION NO.:    1"), 0);
  EXPECT_TRUE(adjust::testing::has_text(o.listing, " PER DEGREE OF FREEDOM (   3)"));
  EXPECT_NE(o.console.find(" GIVE NGRIM\n\n"), std::string::npos);
  EXPECT_EQ(o.console.find(" GIVE NUMBER OF ITERATIONS"), std::string::npos);

  // The results table: one line per group in its layout, and the norm of
  // the adjusted fluence as the sum of its group values.
  const Problem& p = fx.p;
  const int head = adjust::testing::find_line(
      o.listing, "            EL    FLUX PER DE  GROUP FLUX    PER DLNE        +-");
  ASSERT_GE(head, 0);
  double norm = 0;
  for (int k = 0; k < p.kg; ++k) {
    const std::string& line = o.listing[head + 3 + k];
    EXPECT_TRUE(is_result_row(line)) << line;
    EXPECT_EQ(std::stoi(line.substr(1, 4)), k + 1);
    const double w = double(p.e[k + 1]) - double(p.e[k]);
    EXPECT_NEAR(std::stod(line.substr(17, 12)), o.per_mev[k], 1e-4 * o.per_mev[k]);
    // Per unit of ln E: the group fluence over the logarithm of the bound ratio. One per MeV
    // between 1 and 2 MeV gives 1 / 0.693 = 1.443.
    EXPECT_NEAR(std::stod(line.substr(41, 12)), o.per_mev[k] * w / std::log(p.e[k + 1] / p.e[k]),
                1e-4 * o.per_mev[k] * w);
    // Two printed decimals round by up to 0.005, so 0.006 just covers it.
    EXPECT_NEAR(std::stod(line.substr(53, 10)), 100.0 * o.sd_per_mev[k] / o.per_mev[k], 0.006);
    norm += o.per_mev[k] * w;
  }
  const int n = adjust::testing::find_line(o.listing, " ", head + 3 + p.kg + 2);
  ASSERT_GT(n, 0);
  const std::string& nl = o.listing[n + 1];
  ASSERT_EQ(nl.substr(0, 32), " NORM (PHI-OUT) OF THE FLUENCE =");
  EXPECT_NEAR(std::stod(nl.substr(32)), norm, 1e-4 * norm);
  // The activity table of the pass: measured, calculated with C, difference.
  const int t = adjust::testing::find_line(o.listing, "                             USING C  ");
  ASSERT_GE(t, 0);
  for (int i = 0; i < p.ka; ++i) {
    const std::string& line = o.listing[t + 2 + i];
    ASSERT_EQ(line.size(), 51u) << line;
    EXPECT_EQ(line.substr(7, 8), fx.names[i]);
    const double meas = std::stod(line.substr(15, 12)), calc = std::stod(line.substr(27, 12));
    EXPECT_NEAR(meas, p.act[i], 1e-4 * p.act[i]);
    // The difference is in per cent of the measured value: 2.0 measured and 1.9 calculated give
    // 5.00.
    EXPECT_NEAR(std::stod(line.substr(39, 12)), 100.0 * (meas - calc) / meas, 0.01);
  }
}

TEST(KledonEndToEnd, IteratedFactorPassesPlotsAndScaling) {
  const Fixture fx = read_fixture(1.0);
  const Problem& p = fx.p;
  const Output o = run_kledon(answers("1.0", 0, 10));
  ASSERT_EQ(o.exit_code, 0);
  check_files(o, p);

  // The pass sequence: passes 1.. up to the one whose chi-square changed
  // by less than 1.0E-4, then the last pass.
  std::vector<int> passes;
  for (const auto& l : o.listing)
    if (l.rfind(" ITERATION NO.: ", 0) == 0) passes.push_back(std::stoi(l.substr(16)));
  ASSERT_GE(passes.size(), 2u);
  for (size_t i = 0; i < passes.size(); ++i) EXPECT_EQ(passes[i], static_cast<int>(i + 1));
  // Fewer than the ten iterations allowed, so the loop ended by convergence and not by its limit.
  EXPECT_LT(passes.size(), 9u);
  EXPECT_EQ(count_lines(o.listing, " RESULTS FOR THE LAST ITERATION:"), 1);
  EXPECT_EQ(count_lines(o.listing, " NON-LINEAR ITERATION RUN:"), 1);
  EXPECT_EQ(count_lines(o.listing, " CHI-VALUE FOR ACTIVITY DIFFERENCES: "),
            static_cast<int>(passes.size()) + 1);
  // The weighting matrix is listed in the first and in the last pass.
  EXPECT_EQ(count_lines(o.listing, " VALUES OF THE WEIGHTING MATRIX:"), 2);
  // One less than in the tests with the factor fixed or computed once, which list 3.
  EXPECT_TRUE(adjust::testing::has_text(o.listing, " PER DEGREE OF FREEDOM (   2)"));
  EXPECT_NE(o.console.find(" GIVE NGRIM\n\n"), std::string::npos);
  EXPECT_NE(o.console.find(" GIVE NUMBER OF ITERATIONS\n\n"), std::string::npos);

  // Two plot data sets per pass and the final one.
  const auto s = plot_sets(o);
  const size_t np = passes.size() + 1;
  ASSERT_EQ(s.size(), 2 * np + 1);
  // Right-aligns the run number in four columns.
  auto run_title = [](int i) {
    std::string n = std::to_string(i);
    return pad20("RUN NO.:  " + std::string(4 - n.size(), ' ') + n);
  };
  for (size_t i = 0; i < np; ++i) {
    const PlotSet& a = s[2 * i];
    const PlotSet& b = s[2 * i + 1];
    // A starting spectrum bears the title of the pass that produced it. With np = 3 the pairs are
    // INPUT FLUX and run 1, run 1 and run 2, run 2 and LAST RUN.
    EXPECT_EQ(a.t1, i == 0 ? pad20("INPUT FLUX") : run_title(static_cast<int>(i)));
    EXPECT_EQ(b.t1, i + 1 < np ? run_title(static_cast<int>(i + 1)) : pad20("LAST RUN"));
    EXPECT_EQ(a.t2, pad20("FLUX PER DLNE"));
    EXPECT_EQ(b.t2, pad20("FLUX PER DLNE"));
    EXPECT_EQ((std::vector<int>{a.n, a.c1, a.c2, a.c3, a.c4, a.c5}),
              (std::vector<int>{p.kg + 1, -2, 1, 1, 0, 1}));
    EXPECT_EQ((std::vector<int>{b.n, b.c1, b.c2, b.c3, b.c4, b.c5}),
              (std::vector<int>{p.kg + 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(a.real, 1.0f);
    EXPECT_EQ(a.y, a.z);
    // The result set carries the pass's starting spectrum as its third array, so old and new can
    // be compared within one set.
    EXPECT_EQ(b.z, a.y);
    // Each pass starts from where the previous one ended.
    if (i > 0) {
      EXPECT_EQ(a.y, s[2 * i - 1].y);
    }
    // There is a point for each energy bound, one more than there are groups, and the surplus last
    // one holds zero.
    EXPECT_EQ(a.y[p.kg], 0.0f);
    EXPECT_EQ(b.y[p.kg], 0.0f);
    for (int k = 0; k <= p.kg; ++k) EXPECT_EQ(a.x[k], p.e[k]);
  }
  // The first pass starts from the normalised prior per MeV.
  for (int k = 0; k < p.kg; ++k) {
    const double w = double(p.e[k + 1]) - double(p.e[k]);
    EXPECT_NEAR(s[0].y[k], p.f0[k] / w, 1e-6 * p.f0[k] / w);
  }
  const PlotSet& f = s.back();
  EXPECT_EQ(f.t1, pad20("OUTPUT FLUX"));
  EXPECT_EQ(f.t2, pad20("FINAL RESULT"));
  EXPECT_EQ((std::vector<int>{f.n, f.c1, f.c2, f.c3, f.c4, f.c5}),
            (std::vector<int>{p.kg + 1, -2, -1, 1, 1, 1}));
  for (int k = 0; k < p.kg; ++k) {
    EXPECT_NEAR(f.y[k], o.per_mev[k], 1e-5 * o.per_mev[k]);
    EXPECT_NEAR(f.z[k], o.sd_per_mev[k], 1e-5 * o.sd_per_mev[k]);
  }
  EXPECT_EQ(f.y[p.kg], 0.0f);

  // All activities times k: the fluence times k, its covariance times k^2,
  // the same passes.
  const double k = 10.0;
  const Output q = run_kledon(answers("10.0", 0, 10));
  ASSERT_EQ(q.exit_code, 0);
  // Each pass adds four records, so equal record counts mean equal numbers of passes.
  ASSERT_EQ(q.plot_records.size(), o.plot_records.size());
  for (int g = 0; g < p.kg; ++g) {
    // The fluence is read back from rounded text and gets a wide tolerance; the covariance comes
    // from binary doubles and can be held to 1e-9.
    EXPECT_NEAR(q.per_mev[g], k * o.per_mev[g], 1e-5 * k * o.per_mev[g]);
    for (int l = 1; l <= p.kg; ++l)
      EXPECT_NEAR(q.cov(g + 1, l), k * k * o.cov(g + 1, l), 1e-9 * k * k * o.cov(g + 1, g + 1));
  }
}

// Calls the program directly, because run_kledon expects exit code 0.
TEST(KledonEndToEnd, ZeroActivityStopsWithoutOutputFiles) {
  testkit::ScratchDir dir("kledon-e2e");
  adjust::testing::copy_fixture(dir.path());
  std::string act = testkit::read_file(dir / "act6.act");
  const std::string from = "FE56NP   4.900E+10";
  ASSERT_NE(act.find(from), std::string::npos);
  // Same length as the text it replaces, so the fixed columns of the activity file stay in place.
  act.replace(act.find(from), from.size(), "FE56NP   0.000E+00");
  testkit::write_file(dir / "act6.act", act);
  const testkit::RunResult r = testkit::run_program("kledon", answers("1.0", 0, 5), dir.path());
  EXPECT_EQ(r.exit_code, 1);
  // The check comes before the output files are named.
  EXPECT_EQ(r.out.find("OUTPUT ABSOLUT FLUX-FILE"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out.flu"));
  EXPECT_FALSE(fs::exists(dir / "out.cov"));
  EXPECT_TRUE(adjust::testing::has_text(testkit::read_lines(dir / "LIST"),
                                        " MEASURED ACTIVITY OF REACTION FE56NP   IS ZERO"));
}

TEST(KledonEndToEnd, FallingIntervalEnergyStopsBeforeTheOutputFiles) {
  testkit::ScratchDir dir("kledon-e2e");
  adjust::testing::copy_fixture(dir.path());
  std::string a = answers("1.0", 1, 0);
  const std::string from = "1\nflu6.flucov\n";
  ASSERT_NE(a.find(from), std::string::npos);
  // Swaps the covariance file for intervals typed in. The left energies run 1.0E-10, 3.0, 1.0, and
  // the third falls below the second, which is the pair the message names.
  a.replace(a.find(from), from.size(), "3\n1.0E-10,10.0\n3.0,20.0\n1.0,5.0\n0.0,0.0\n");
  const testkit::RunResult r = testkit::run_program("kledon", a, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  const std::string message =
      "IVARF=3: LEFT ENERGY  1.000E+00 MEV DOES NOT EXCEED THE PREVIOUS ONE,  3.000E+00 MEV";
  EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  EXPECT_TRUE(adjust::testing::has_text(testkit::read_lines(dir / "LIST"), " " + message));
  EXPECT_FALSE(fs::exists(dir / "out.flu"));
  EXPECT_FALSE(fs::exists(dir / "out.cov"));
}
