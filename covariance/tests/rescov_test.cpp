// RESCOV: an XSC1 matrix collapsed onto the coarse groups and added to the
// coarse covariance, against values worked out here as integrals of the
// reaction rate (each fine group's WS spread evenly over its width), and
// the search that finds nothing and leaves the matrix as it was.
#include "covariance/rescov.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/units.h"

namespace vorn::covariance {
namespace {

constexpr int kLd = 100;

// Eight fine groups of 1 eV; WS is the weighted cross section of each.
const std::vector<float> kEf = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<float> kWs = {1, 3, 2, 5, 4, 1, 2, 6};

// The reaction rate in [a, b]: the part of every fine group's WS that lies
// in [a, b], over the first nf fine groups.
double rate(double a, double b, int nf) {
  double s = 0.0;
  for (int k = 0; k < nf; ++k) {
    const double w = std::min<double>(b, kEf[k + 1]) - std::max<double>(a, kEf[k]);
    if (w > 0.0) s += kWs[k] * w / (kEf[k + 1] - kEf[k]);
  }
  return s;
}

struct Groups {
  std::vector<float> ec;  // coarse boundaries
  int nf = 8;
  int ifg = 1, ilg = 0;
  std::vector<float> r;  // responses as the frame computed them
};

Groups setup(std::vector<float> ec, int nf, int ifg, int ilg) {
  Groups s{std::move(ec), nf, ifg, ilg, {}};
  for (size_t i = 0; i + 1 < s.ec.size(); ++i)
    s.r.push_back(static_cast<float>(rate(s.ec[i], s.ec[i + 1], nf)));
  return s;
}

RescovFrame frame(const Groups& s) {
  RescovFrame f;
  f.ec = s.ec;
  f.ef = kEf;
  f.nf = s.nf;
  f.ws = kWs;
  f.ws2 = kWs;
  f.r = s.r;
  f.ifg = s.ifg;
  f.ilg = s.ilg;
  return f;
}

Xsc1Matrix matrix(std::vector<float> x, std::vector<float> v) {
  Xsc1Matrix m;
  m.n = static_cast<int32_t>(x.size()) - 1;
  m.x = std::move(x);
  m.v = std::move(v);
  return m;
}

// The expected sum: COV(I,I2) + the integral over the XSC1 groups.
double expected(const Groups& s, const Xsc1Matrix& m, int i, int i2, double before) {
  if (i < s.ifg || i > s.ilg || i2 < s.ifg || i2 > s.ilg) return before;
  const double ri = s.r[i - 1], ri2 = s.r[i2 - 1];
  if (ri == 0.0 || ri2 == 0.0) return before;
  auto piece = [&](int g, int j) {
    const double a = std::max<double>(s.ec[g - 1], m.x[j - 1]);
    const double b = std::min<double>(s.ec[g], m.x[j]);
    return b > a ? rate(a, b, s.nf) : 0.0;
  };
  double sum = 0.0;
  for (int j = 1; j <= m.n; ++j)
    for (int j2 = 1; j2 <= m.n; ++j2) sum += piece(i, j) * m.at(j, j2) * piece(i2, j2);
  return before + sum / (ri * ri2);
}

// The coarse matrix before RESCOV: a value of its own in every place, so
// that what is added and what is left alone both show.
std::vector<float> prior() {
  std::vector<float> c(kLd * kLd);
  for (int i = 0; i < kLd; ++i)
    for (int j = 0; j < kLd; ++j) c[i * kLd + j] = 0.001f * static_cast<float>(i + 2 * j + 1);
  return c;
}

TEST(Rescov, CollapseAgainstTheIntegral) {
  // An asymmetric 3 x 3 matrix (as a file might hold) and a symmetric 4 x 4.
  const std::vector<float> v3 = {0.04f,  0.01f,  -0.02f, 0.015f, 0.09f,
                                 0.005f, -0.02f, 0.003f, 0.01f};
  const std::vector<float> v4 = {0.04f,  0.01f, -0.02f, 0.005f, 0.01f,  0.09f, 0.03f,  0.0f,
                                 -0.02f, 0.03f, 0.01f,  0.002f, 0.005f, 0.0f,  0.002f, 0.06f};
  struct Case {
    const char* what;
    Groups s;
    Xsc1Matrix m;
    bool exact;  // the collapse gives V itself
  };
  std::vector<Case> cases = {
      {"XSC1 groups equal to the coarse groups add V, the square not made symmetric",
       setup({0, 2, 5, 8}, 8, 1, 3), matrix({0, 2, 5, 8}, v3), true},
      {"finer XSC1 groups straddling fine and coarse boundaries", setup({0, 2, 5, 8}, 8, 1, 3),
       matrix({0, 1.5f, 3, 5.5f, 8}, v4), false},
      {"a range IFG..ILG inside the groups", setup({0, 2, 5, 8}, 8, 2, 3),
       matrix({0, 1.5f, 3, 5.5f, 8}, v4), false},
      {"XSC1 groups all below coarse group 3", setup({0, 2, 5, 8}, 8, 1, 3),
       matrix({0, 1, 2.5f, 4}, v3), false},
      {"XSC1 groups reaching above the coarse groups", setup({1, 2, 5, 7}, 8, 1, 3),
       matrix({0, 1.5f, 3, 5.5f, 8}, v4), false},
      // Coarse and XSC1 groups above the fine groups: the fine groups end at
      // NF, so the rate of group 3 is that of fine groups 6 to 8 alone.
      {"coarse groups above the top fine boundary", setup({0, 2, 5, 12}, 8, 1, 3),
       matrix({0, 2, 5, 12}, v3), true},
      // A weighting spectrum of fewer groups: only the first NF fine groups.
      {"fewer fine groups than boundaries", setup({0, 2, 5, 8}, 6, 1, 3),
       matrix({0, 1.5f, 3, 5.5f, 8}, v4), false},
  };
  for (const Case& c : cases) {
    std::vector<float> cov = prior();
    const std::vector<float> before = cov;
    add_xsc1_collapse(c.m, frame(c.s), CovView{cov.data(), kLd});
    for (int i = 1; i <= kLd; ++i) {
      for (int i2 = 1; i2 <= kLd; ++i2) {
        const float b = before[(i - 1) * kLd + (i2 - 1)];
        const float got = cov[(i - 1) * kLd + (i2 - 1)];
        const bool inside = i >= c.s.ifg && i <= c.s.ilg && i2 >= c.s.ifg && i2 <= c.s.ilg;
        if (!inside) {
          ASSERT_EQ(got, b) << c.what << " COV(" << i << "," << i2 << ")";
          continue;
        }
        const double want =
            c.exact ? static_cast<double>(b) + c.m.at(i, i2) : expected(c.s, c.m, i, i2, b);
        EXPECT_NEAR(got, want, 2e-7 * std::max(1.0, std::abs(want)))
            << c.what << " COV(" << i << "," << i2 << ")";
      }
    }
  }
}

// V = c in every place, over XSC1 groups that cover the coarse groups: the
// coarse cross sections are fully correlated with relative covariance c,
// whatever the groups and the weights.
TEST(Rescov, FullyCorrelatedMatrixGivesItsValueEverywhere) {
  const Groups s = setup({0.5f, 2, 4.25f, 8}, 8, 1, 3);
  const Xsc1Matrix m = matrix({0, 0.7f, 3.3f, 6, 8}, std::vector<float>(16, 0.0025f));
  std::vector<float> cov(kLd * kLd, 0.0f);
  add_xsc1_collapse(m, frame(s), CovView{cov.data(), kLd});
  for (int i = 0; i < 3; ++i)
    for (int i2 = 0; i2 < 3; ++i2) EXPECT_FLOAT_EQ(cov[i * kLd + i2], 0.0025f) << i << "," << i2;
}

TEST(Rescov, GroupWithoutResponseKeepsItsRowAndColumn) {
  Groups s = setup({0, 2, 5, 8}, 8, 1, 3);
  s.r[1] = 0.0f;
  const Xsc1Matrix m = matrix({0, 2, 5, 8}, std::vector<float>(9, 0.01f));
  std::vector<float> cov(kLd * kLd, 0.0f);
  add_xsc1_collapse(m, frame(s), CovView{cov.data(), kLd});
  for (int i = 0; i < 3; ++i)
    for (int i2 = 0; i2 < 3; ++i2)
      EXPECT_EQ(cov[i * kLd + i2], i == 1 || i2 == 1 ? 0.0f : 0.01f) << i << "," << i2;
}

// RESCOV on a file: the reaction found is added; one not on the file (its
// MAT there under another name, or the standard's "NOTKNOWN") gives the
// lines that say so and leaves COV unchanged; with IXSC1 = 0 the file is
// not even looked at.
TEST(Rescov, SearchOnTheFile) {
  testkit::ScratchDir dir;
  const Groups s = setup({0, 2, 5, 8}, 8, 1, 3);
  const std::vector<float> v = {0.04f, 0.01f, 0.0f, 0.01f, 0.09f, 0.02f, 0.0f, 0.02f, 0.01f};
  std::vector<float> cov(kLd * kLd, 0.0f);
  const CovView view{cov.data(), kLd};
  {
    core::Runtime rt;
    rt.open(16, (dir / "XSC1").string(), xsc1_open_spec(core::Status::New));
    rt.open(6, (dir / "list").string());
    write_xsc1_title(rt, 16, "T");
    const int32_t one = 1, mat = 2625, n = 3;
    WRDIRI(rt, 16, 2, {&one, 1});
    WRDIRI(rt, 16, 3, {&mat, 1});
    WRDIRI(rt, 16, 4, {&one, 1});
    WRNAME(rt, 16, 5, "FE54NP");
    WRDIRI(rt, 16, 6, {&n, 1});
    const std::vector<float> x = {0, 2, 5, 8};
    WRDIRR(rt, 16, 7, x);
    for (int j = 0; j < 3; ++j) WRDIRR(rt, 16, 8 + j, std::span<const float>(v).subspan(3 * j, 3));

    RESCOV(rt, 17, 0, 2625, "FE54NP", frame(s), view);  // unit 17 is not open
    RESCOV(rt, 16, 1, 2625, "FE54NA", frame(s), view);
    RESCOV(rt, 16, 1, 2625, "NOTKNOWN", frame(s), view);
    for (float c : cov) ASSERT_EQ(c, 0.0f);
    RESCOV(rt, 16, 1, 2625, "FE54NP", frame(s), view);
    for (int i = 0; i < 3; ++i)
      for (int i2 = 0; i2 < 3; ++i2) EXPECT_FLOAT_EQ(cov[i * kLd + i2], v[3 * i + i2]);

    // Boundaries that do not ascend: a stop after a line on the listing.
    const std::vector<float> bad = {0, 5, 5, 8};
    WRDIRR(rt, 16, 7, bad);
    try {
      RESCOV(rt, 16, 1, 2625, "FE54NP", frame(s), view);
      ADD_FAILURE() << "no stop";
    } catch (const core::DataStop& e) {
      EXPECT_EQ(e.code(), 1);
    }
    rt.close_all(false);
  }
  const std::vector<std::string> l = testkit::read_lines(dir / "list");
  const std::vector<std::string> not_available = {
      " COVARIANCE DATA DERIVED FROM RESONANCE PARAMETERS",
      "   FOR: MAT= 2625, NAME= FE54NA  ",
      " ARE NOT AVAILABLE ON THE FILE NO. 16",
      "",
  };
  ASSERT_EQ(l.size(), 4u * 6u + 4u + 4u + 2u + 2u + 1u);
  EXPECT_EQ(std::vector<std::string>(l.begin() + 6, l.begin() + 10), not_available);
  EXPECT_EQ(l[4 + 10], "   SEARCH FOR COVARIANCE DATA OF:         2625      NOTKNOWN");
  EXPECT_EQ(l[17], "   FOR: MAT= 2625, NAME= NOTKNOWN");
  EXPECT_EQ(l[4 + 20], "   SEARCH FOR COVARIANCE DATA OF:         2625      FE54NP  ");
  EXPECT_EQ(l[26], "0SEARCH COMPLETED, NRC=    7");
  EXPECT_EQ(l.back(), " XSC1 REACTION FE54NP  , GROUP 2: BOUNDARIES DO NOT ASCEND");
}

}  // namespace
}  // namespace vorn::covariance
