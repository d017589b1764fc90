// Effective cross sections and damage parameters: the listed values against
// sums and a weighted mean worked out here.
#include "adjust/effsig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "adjust/adjust.h"
#include "adjust/kledon_data.h"
#include "adjust/scratch.h"
#include "core/testkit/testkit.h"
#include "core/units.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

// Three activity reactions on four groups, a dose list of two entries and
// the reference given by name; the prior covariance is filled directly.
struct Prior {
  // Declared before rt and so destroyed after it: the folder object outlives the runtime that has
  // the listing open in it.
  testkit::ScratchDir dir{"effsig"};
  core::Runtime rt;
  adjust::KledonData d;
  adjust::AdjustWork w;

  // ka takes the first 1 to 3 reactions of the tables below; ref is the name looked up in the dose
  // list.
  explicit Prior(int ka = 3, const std::string& ref = "DOSE1   ") {
    rt.open(6, (dir / "listing").string(), core::Status::Unknown);
    d.KG = 4;
    d.KA = ka;
    const float cross[3][4] = {
        {0.0f, 0.02f, 0.30f, 0.45f}, {0.5f, 0.05f, 0.01f, 0.0f}, {0.0f, 0.0f, 0.08f, 0.35f}};
    const double act[3] = {2.0e5, 1.5e5, 9.0e4};
    const double sd[3] = {0.03, 0.04, 0.05};
    for (int i = 1; i <= ka; ++i) {
      d.rxname(i) = "ACT" + std::to_string(i) + "    ";
      d.act(i) = act[i - 1];
      d.sact(i) = sd[i - 1];
      // Relative variance, not absolute: 0.03 squared gives 0.0009 for reaction 1.
      d.cova(i, i) = sd[i - 1] * sd[i - 1];
      for (int k = 1; k <= 4; ++k) d.cross(i, k) = cross[i - 1][k - 1];
    }
    // Reactions 1 and 2 are correlated by 0.3 and reaction 3 is independent. With one reaction
    // there is no pair to set.
    if (ka >= 2) d.cova(1, 2) = d.cova(2, 1) = 0.3 * sd[0] * sd[1];
    d.ND = 2;
    d.list(1) = "DOSE1   ";
    d.list(2) = "DOSE2   ";
    // The reference name stands in the entry just after the ND dose reactions.
    d.list(3) = ref;
    const float dose[2][4] = {{0.1f, 0.2f, 0.6f, 0.9f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 4; ++k) d.crossd(j, k) = dose[j - 1][k - 1];
    const double f0[4] = {0.2, 0.3, 0.35, 0.15};
    const double rsd[4] = {0.30, 0.20, 0.15, 0.25};
    for (int k = 1; k <= 4; ++k) {
      d.f0(k) = f0[k - 1];
      // Absolute covariance: group 1 has (0.2 * 0.30)^2 = 0.0036 on the diagonal, and different
      // groups are correlated by 0.25.
      for (int l = 1; l <= 4; ++l)
        w.covf(k, l) = f0[k - 1] * f0[l - 1] * rsd[k - 1] * rsd[l - 1] * (k == l ? 1.0 : 0.25);
    }
  }
  std::vector<std::string> listing() {
    // Lines still buffered in the runtime would otherwise be absent from the file.
    rt.flush_all();
    return testkit::read_lines(dir / "listing");
  }
};

// Independent values: rates, SIGEFF, the relative covariance of SIGEFF
// from the fluence, the damage parameters, their weighted mean and chi.
struct Expected {
  std::vector<double> sig, dmg, pct;
  double mean = 0, mean_pct = 0, chi = 0;
};

// iref is the 1-based place of the reference in the dose list. The tests call this after EFFSIG,
// so it reads the inputs as they stand after the run.
Expected expected(const Prior& s, int iref) {
  const auto& d = s.d;
  const int ka = d.KA, kg = d.KG;
  Expected e;
  double sd0 = 0;
  for (int k = 1; k <= kg; ++k) sd0 += double(d.crossd(iref, k)) * d.f0(k);
  std::vector<double> r(ka);
  for (int i = 0; i < ka; ++i) {
    for (int k = 1; k <= kg; ++k) r[i] += double(d.cross(i + 1, k)) * d.f0(k);
    // For the tables above, reaction 1 has the rate 0.1785 and DOSE1 has 0.425, so SIGEFF is 0.42.
    e.sig.push_back(r[i] / sd0);
  }
  // Relative covariance of SIGEFF by first-order propagation: the
  // derivative of ln SIGEFF(I) with respect to the group fluence K.
  std::vector<std::vector<double>> der(ka, std::vector<double>(kg));
  // SIGEFF is a ratio of two rates, so the reference term is subtracted; a fluence change that
  // scales both rates alike cancels.
  for (int i = 0; i < ka; ++i)
    for (int k = 0; k < kg; ++k)
      der[i][k] = double(d.cross(i + 1, k + 1)) / r[i] - double(d.crossd(iref, k + 1)) / sd0;
  std::vector<std::vector<double>> v(ka, std::vector<double>(ka, 0.0));
  for (int i = 0; i < ka; ++i)
    for (int j = 0; j < ka; ++j) {
      for (int k = 0; k < kg; ++k)
        for (int l = 0; l < kg; ++l) v[i][j] += der[i][k] * s.w.covf(k + 1, l + 1) * der[j][l];
      // The fluence part is already relative, because der carries the division by the rates, so
      // the relative activity covariance adds directly.
      v[i][j] += d.cova(i + 1, j + 1);
    }
  for (int i = 0; i < ka; ++i) {
    e.dmg.push_back(d.act(i + 1) / e.sig[i]);
    e.pct.push_back(100.0 * std::sqrt(v[i][i]));
  }
  // Weighted mean with the absolute covariance: solve A x = 1 (Cramer-free
  // elimination on a copy).
  std::vector<std::vector<double>> a(ka, std::vector<double>(ka + 1));
  for (int i = 0; i < ka; ++i) {
    // The product of the two damage parameters turns the relative covariance into an absolute one;
    // the extra last column holds the right-hand side.
    for (int j = 0; j < ka; ++j) a[i][j] = e.dmg[i] * e.dmg[j] * v[i][j];
    a[i][ka] = 1.0;
  }
  // Clearing each column above and below the pivot leaves a diagonal matrix. No row exchange is
  // needed, since a positive definite covariance has positive pivots. Columns left of c are
  // already zero, so k can start at c.
  for (int c = 0; c < ka; ++c)
    for (int rr = 0; rr < ka; ++rr)
      if (rr != c) {
        const double f = a[rr][c] / a[c][c];
        for (int k = c; k <= ka; ++k) a[rr][k] -= f * a[c][k];
      }
  std::vector<double> x(ka);  // A^-1 * 1
  for (int i = 0; i < ka; ++i) x[i] = a[i][ka] / a[i][i];
  double sw = 0, swd = 0;
  for (int i = 0; i < ka; ++i) {
    // sw is the sum of all elements of the inverse covariance, and 1/sw is the variance of the
    // weighted mean.
    sw += x[i];
    swd += x[i] * e.dmg[i];
  }
  e.mean = swd / sw;
  e.mean_pct = 100.0 / (std::sqrt(sw) * e.mean);
  // chi = r^T A^-1 r with r = D - mean; A^-1 r by the same elimination.
  std::vector<std::vector<double>> b(ka, std::vector<double>(ka + 1));
  // The matrix is built afresh because the first elimination overwrote its copy.
  for (int i = 0; i < ka; ++i) {
    for (int j = 0; j < ka; ++j) b[i][j] = e.dmg[i] * e.dmg[j] * v[i][j];
    b[i][ka] = e.dmg[i] - e.mean;
  }
  for (int c = 0; c < ka; ++c)
    for (int rr = 0; rr < ka; ++rr)
      if (rr != c) {
        const double f = b[rr][c] / b[c][c];
        for (int k = c; k <= ka; ++k) b[rr][k] -= f * b[c][k];
      }
  for (int i = 0; i < ka; ++i) e.chi += (e.dmg[i] - e.mean) * b[i][ka] / b[i][i];
  // The mean was fitted to the same values, which takes one degree of freedom; with one reaction
  // the divisor would be 0.
  if (ka > 1) e.chi /= (ka - 1);
  return e;
}

// Returns the index of the first line at or after from that begins with p, or -1. Matching only
// the start allows headings that are followed by values.
int find_prefix(const std::vector<std::string>& l, const std::string& p, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < l.size(); ++i)
    if (l[i].rfind(p, 0) == 0) return static_cast<int>(i);
  return -1;
}

void expect_listed(const std::string& field, double want, const std::string& what) {
  const double got = std::stod(field);
  // Four decimals of mantissa round by at most 5e-5 relative, worst near 1.0000, so 6e-5 accepts a
  // correctly rounded field and little more.
  EXPECT_NEAR(got, want, 6e-5 * std::fabs(want)) << what << ": '" << field << "'";
}

}  // namespace

TEST(Effsig, DamageParametersMeanAndChiAsWorkedOut) {
  Prior s;
  adjust::EFFSIG(s.rt, s.d, s.w);
  const Expected e = expected(s, 1);
  const auto l = s.listing();
  const int head = find_prefix(l, "     CODE         DOSE1");
  ASSERT_GE(head, 0);
  // The first reaction stands three lines below the heading. The format adds up to 58 columns,
  // with D at 16, its uncertainty at 28 and SIGEFF at 46.
  for (int i = 0; i < 3; ++i) {
    // " ",I2,2X,2A4,3X,1P E12.4,0P F12.3," %",4X,1P E12.4
    const std::string& row = l[head + 3 + i];
    ASSERT_EQ(row.size(), 58u) << row;
    EXPECT_EQ(row.substr(5, 8), "ACT" + std::to_string(i + 1) + "    ");
    expect_listed(row.substr(16, 12), e.dmg[i], "D");
    // Three decimals round by up to 0.0005.
    EXPECT_NEAR(std::stod(row.substr(28, 12)), e.pct[i], 0.0006) << row;
    expect_listed(row.substr(46, 12), e.sig[i], "SIGEFF");
  }
  const int m = find_prefix(l, " MEAN: ");
  ASSERT_GE(m, 0);
  expect_listed(l[m].substr(7, 12), e.mean, "mean");
  EXPECT_NEAR(std::stod(l[m].substr(22, 12)), e.mean_pct, 0.00006) << l[m];
  const int c = find_prefix(l, " CHI**2 FOR THIS ADJUSTMENT : ");
  ASSERT_GE(c, 0);
  expect_listed(l[c].substr(30, 12), e.chi, "chi per degree of freedom");
  // ICOVC was not set, so the cross-section table must be absent.
  EXPECT_EQ(find_prefix(l, " REL. COVARIANCE MATRIX OF SIGEFF, (CROSS SECTION PART):"), -1);
  EXPECT_EQ(l.back(), " CONTINUE WITH FLUENCE ADJUSTMENT:");
}

// Each block on the scratch unit is a header followed by its rows, in reaction order, and the unit
// must be filled before EFFSIG runs.
TEST(Effsig, CrossSectionPartEntersOnlyTheDiagonal) {
  Prior s;
  s.d.ICOVC = 1;
  s.rt.open(adjust::kUnitXsblocks, "", core::Status::Scratch, core::Form::Unformatted);
  // Reaction 1: 10 % in groups 3 and 4, fully correlated; reaction 2: no
  // rows; reaction 3: group 4 alone, 20 %.
  adjust::write_block_header(s.rt, {2, 3, 4});
  // The blocks hold absolute covariances, so the relative variance 0.01 (10 % squared) is
  // multiplied by both cross sections.
  const double c13 = s.d.cross(1, 3), c14 = s.d.cross(1, 4);
  adjust::write_row(s.rt, adjust::kUnitXsblocks,
                    std::vector<double>{0.01 * c13 * c13, 0.01 * c13 * c14});
  adjust::write_row(s.rt, adjust::kUnitXsblocks,
                    std::vector<double>{0.01 * c14 * c13, 0.01 * c14 * c14});
  // K0 above ILG marks a block without rows; the header is still written so that the next one
  // belongs to reaction 3.
  adjust::write_block_header(s.rt, {0, 5, 4});
  adjust::write_block_header(s.rt, {1, 4, 4});
  const double c34 = s.d.cross(3, 4);
  adjust::write_row(s.rt, adjust::kUnitXsblocks, std::vector<double>{0.04 * c34 * c34});
  adjust::EFFSIG(s.rt, s.d, s.w);
  const auto l = s.listing();
  const int x = find_prefix(l, " REL. COVARIANCE MATRIX OF SIGEFF, (CROSS SECTION PART):");
  ASSERT_GE(x, 0);
  // Relative standard deviations of the cross-section part.
  const double r1 = 0.02 * 0.3 + 0.30 * 0.35 + 0.45 * 0.15;
  // Fully correlated errors add linearly: 10 % of the share of the rate from groups 3 and 4,
  // 0.1725 / 0.1785, is about 9.66 %.
  const double sd1 = 10.0 * (0.30 * 0.35 + 0.45 * 0.15) / r1;
  const double r3 = 0.08 * 0.35 + 0.35 * 0.15;
  // Group 4 gives 0.0525 of the rate 0.0805, so 20 % there becomes about 13.04 %.
  const double sd3 = 20.0 * (0.35 * 0.15) / r3;
  // The search starts at the heading because rows of the damage table begin with the same number
  // field.
  const int rows = find_prefix(l, "  1", x);
  ASSERT_GT(rows, x);
  EXPECT_NEAR(std::stod(l[rows].substr(3, 7)), sd1, 0.006) << l[rows];
  EXPECT_EQ(l[rows + 1].substr(3, 7), "   0.00");
  EXPECT_NEAR(std::stod(l[rows + 2].substr(3, 7)), sd3, 0.006) << l[rows + 2];
  // Correlations with reactions 1 and 2 list as 0, also for reaction 2, whose own deviation is 0.
  EXPECT_EQ(l[rows + 2].substr(15), "   0   0 100");
}

TEST(Effsig, ReferenceAmongTheActivitiesHasUnitCrossSection) {
  Prior s;
  // The dose reaction 1 given the cross sections of activity reaction 2.
  for (int k = 1; k <= 4; ++k) s.d.crossd(1, k) = s.d.cross(2, k);
  adjust::EFFSIG(s.rt, s.d, s.w);
  const auto l = s.listing();
  const int head = find_prefix(l, "     CODE         DOSE1");
  ASSERT_GE(head, 0);
  // The second reaction, one line below the first.
  const std::string& row = l[head + 4];
  EXPECT_EQ(row.substr(46, 12), "  1.0000E+00");
  // Its fluence part is zero: its uncertainty is that of its activity.
  EXPECT_EQ(row.substr(28, 12), "       4.000");
}

// A weighted mean of one value is that value, and chi-square per degree of freedom has the divisor
// 0, which lists as asterisks.
TEST(Effsig, OneReactionHasItsOwnMeanAndNoChiSquare) {
  Prior s(1);
  adjust::EFFSIG(s.rt, s.d, s.w);
  const Expected e = expected(s, 1);
  const auto l = s.listing();
  const int m = find_prefix(l, " MEAN: ");
  ASSERT_GE(m, 0);
  expect_listed(l[m].substr(7, 12), e.dmg[0], "mean");
  const int c = find_prefix(l, " CHI**2 FOR THIS ADJUSTMENT : ");
  ASSERT_GE(c, 0);
  EXPECT_EQ(l[c], " CHI**2 FOR THIS ADJUSTMENT : ************ PER DEGREE OF FREEDOM");
}

TEST(Effsig, NoReferenceOrZeroReferenceRate) {
  {
    Prior s(3, "OTHER   ");
    adjust::EFFSIG(s.rt, s.d, s.w);
    const auto l = s.listing();
    // Just the message and a blank line: no table follows when the name matches no dose entry.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], " NO EFFECTIVE CROSS SECTIONS TO BE CALCULATED");
    EXPECT_EQ(l[1], "");
  }
  {
    // DOSE2 has no cross sections (missing from the library): every value
    // relative to it is undefined and prints as asterisks.
    Prior s(3, "DOSE2   ");
    adjust::EFFSIG(s.rt, s.d, s.w);
    const auto l = s.listing();
    for (const auto& line : l) {
      EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
      EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
    }
    const int head = find_prefix(l, "     CODE         DOSE2");
    ASSERT_GE(head, 0);
    // The 12-column fields of D and its uncertainty touch, so two overflowed fields read as 24
    // asterisks.
    EXPECT_EQ(l[head + 3], "  1  ACT1       ************************ %    ************");
    EXPECT_GE(find_prefix(l, " MEAN: ************ +-************ %"), 0);
  }
}
