// JURN7M with IXSC1 = 1 end to end: YELKAF makes XSC1 from a small
// NEPT.COV, then JURN7M runs on a tape whose one covariance section gives a
// fully correlated relative covariance of 0.01 (LB=1, one interval), and its
// covariance file must hold 0.01 plus the XSC1 matrix collapsed onto the
// coarse groups, worked out here as integrals of the reaction rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"
#include "covariance/tests/jurn7m_fixture.h"
#include "covariance/xsc1.h"
#include "library/tests/tape_builder.h"
#include "library/xslib.h"

namespace {

namespace fs = std::filesystem;
namespace testkit = vorn::testkit;
using vorn::library::testing::card;
using vorn::library::testing::endf_int;
using vorn::library::testing::endf_real;

// Seven fine groups of 1 MeV from 1 to 8 MeV; three coarse groups 1-3-5-8.
const std::vector<double> kEfMeV = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kSigma = {1, 2, 3, 4, 3, 2, 1};
const std::vector<double> kEcEv = {1e6, 3e6, 5e6, 8e6};

// The reaction rate in [a, b] eV with the 1/E weights W(K) = ln(EF(K+1)/EF(K))
// spread evenly over each fine group.
double rate(double a, double b) {
  double s = 0.0;
  for (size_t k = 0; k + 1 < kEfMeV.size(); ++k) {
    const double lo = kEfMeV[k] * 1e6, hi = kEfMeV[k + 1] * 1e6;
    const double w = std::min(b, hi) - std::max(a, lo);
    if (w > 0) s += std::log(hi / lo) * kSigma[k] * w / (hi - lo);
  }
  return s;
}

void write_inputs(const testkit::ScratchDir& dir) {
  testkit::write_file(dir / "act",
                      "ACTIVITIES\n"
                      "    1\n"
                      "FE54NP    1.000E+00 5.000E+00  2625  103\n");
  testkit::write_file(dir / "coarse.flu",
                      "COARSE GROUPS\n"
                      " 2 1\n"
                      " 1 3 3 8.0\n"
                      " 1.0 1.0\n"
                      " 3.0 1.0\n"
                      " 5.0 1.0\n");
  {
    vorn::library::Library lib;
    for (double e : kEfMeV) lib.boundaries.push_back(static_cast<float>(e));
    vorn::library::Reaction r;
    r.short_name = "FE54NP  ";
    r.long_name = std::string(16, ' ');
    r.unit_text = std::string(8, ' ');
    r.mat = 2625;
    r.mt = 103;
    for (double s : kSigma) r.values.push_back(static_cast<float>(s));
    lib.reactions.push_back(r);
    vorn::core::Runtime rt;
    rt.open(15, (dir / "xs.bin").string(), vorn::core::Status::New, vorn::core::Form::Unformatted);
    vorn::library::write_xslibb(rt, 15, lib, vorn::library::kCoverCodeBytesConverter);
    rt.close_all(false);
  }
  // MF=33/MT=103: one sub-section, one NI-type table of LB=1, F = 0.01
  // over 1.0E-5 eV .. 20 MeV.
  vorn::library::testing::TapeBuilder tape;
  const int m = 2625;
  tape.raw(card(endf_real(26054.0) + endf_real(53.47) + endf_int(0) + endf_int(0) + endf_int(0) +
                    endf_int(1),
                m, 33, 103, 1))
      .raw(card(
          endf_real(0) + endf_real(0) + endf_int(0) + endf_int(103) + endf_int(0) + endf_int(1), m,
          33, 103, 2))
      .raw(card(endf_real(0) + endf_real(0) + endf_int(0) + endf_int(1) + endf_int(4) + endf_int(2),
                m, 33, 103, 3))
      .raw(card(endf_real(1.0e-5) + endf_real(0.01) + endf_real(2.0e7) + endf_real(0.0), m, 33, 103,
                4))
      .raw(card("", m, 33, 0, 99999))
      .fend(m)
      .mend()
      .tend();
  testkit::write_file(dir / "tape", tape.text());
}

// A NEPT.COV of one reaction: boundaries and the lower triangle of v, in
// exponent form (three digits, two for a negative value).
std::string library(const std::string& name, const std::vector<double>& x,
                    const std::vector<std::vector<double>>& v) {
  std::ostringstream s;
  s << "XSC1 OF THE TEST\n 2625\n    1\n";
  char head[32];
  std::snprintf(head, sizeof head, "%-8s  %10zu\n", name.c_str(), v.size());
  s << head;
  auto values = [&](const std::vector<double>& a) {
    for (size_t i = 0; i < a.size(); ++i) {
      char f[16];
      std::snprintf(f, sizeof f, a[i] < 0 ? "%8.1E" : "%8.2E", a[i]);
      s << f << ((i % 10 == 9 || i + 1 == a.size()) ? "\n" : "");
    }
  };
  values(x);
  for (size_t k = 0; k < v.size(); ++k)
    values(std::vector<double>(v[k].begin(), v[k].begin() + static_cast<long>(k) + 1));
  return s.str();
}

struct JurnRun {
  int code;
  std::string err;
  std::vector<std::string> xsccov;
  std::vector<std::string> listing;
};

JurnRun jurn7m(const testkit::ScratchDir& dir, const std::string& tag, int ixsc1) {
  const std::string answers = tag + ".lst\nact\ncoarse.flu\nxs.bin\n0\ntape\n" + tag + ".cov\n" +
                              tag + ".xslibf\n" + tag + ".xslibb\n" + std::to_string(ixsc1) + "\n";
  const auto r = testkit::run_program("jurn7m", answers, dir.path());
  JurnRun out{r.exit_code, r.err, {}, {}};
  if (fs::exists(dir / (tag + ".cov"))) out.xsccov = testkit::read_lines(dir / (tag + ".cov"));
  if (fs::exists(dir / (tag + ".lst"))) out.listing = testkit::read_lines(dir / (tag + ".lst"));
  return out;
}

// The 3 x 3 matrix of the block (one line of three values per row).
std::vector<double> matrix(const JurnRun& r) {
  std::vector<double> m;
  for (size_t i = 1; i < r.xsccov.size(); ++i)
    for (size_t k = 0; k + 10 <= r.xsccov[i].size(); k += 10)
      m.push_back(std::stod(r.xsccov[i].substr(k, 10)));
  return m;
}

TEST(Jurn7mXsc1, AddsTheCollapsedMatrix) {
  testkit::ScratchDir dir;
  write_inputs(dir);

  // Without XSC1 (IXSC1 = 0: the file is not needed and not looked for).
  const JurnRun plain = jurn7m(dir, "plain", 0);
  ASSERT_EQ(plain.code, 0) << plain.err;
  ASSERT_EQ(plain.xsccov.size(), 4u);
  EXPECT_EQ(plain.xsccov[0], "FE54NP     2625  103    3    1    3");
  for (double c : matrix(plain)) EXPECT_DOUBLE_EQ(c, 0.01);

  struct Case {
    const char* what;
    std::string name;
    std::vector<double> x;  // eV
    std::vector<std::vector<double>> v;
  };
  const std::vector<Case> cases = {
      {"XSC1 groups equal to the coarse groups",
       "FE54NP",
       kEcEv,
       {{0.04, 0.01, -0.02}, {0.01, 0.09, 0.005}, {-0.02, 0.005, 0.0625}}},
      {"finer XSC1 groups cutting fine groups",
       "FE54NP",
       {1e6, 2.5e6, 4e6, 6.5e6, 8e6},
       {{0.04, 0.02, 0.01, 0.0},
        {0.02, 0.09, 0.03, -0.01},
        {0.01, 0.03, 0.05, 0.02},
        {0.0, -0.01, 0.02, 0.06}}},
      {"the reaction not on the file",
       "FE54NA",
       kEcEv,
       {{0.04, 0.0, 0.0}, {0.0, 0.04, 0.0}, {0.0, 0.0, 0.04}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    fs::remove(dir / "XSC1");
    testkit::write_file(dir / "NEPT.COV", library(c.name, c.x, c.v));
    ASSERT_EQ(testkit::run_program("yelkaf", "", dir.path()).exit_code, 0) << c.what;
    const JurnRun r = jurn7m(dir, "xsc1-" + std::to_string(++n), 1);
    ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
    ASSERT_EQ(r.xsccov.size(), 4u) << c.what;
    const std::vector<double> got = matrix(r);
    const bool on_file = c.name == "FE54NP";
    for (int i = 0; i < 3; ++i) {
      for (int i2 = 0; i2 < 3; ++i2) {
        double add = 0.0;
        if (on_file) {
          const double ri = rate(kEcEv[i], kEcEv[i + 1]), ri2 = rate(kEcEv[i2], kEcEv[i2 + 1]);
          for (size_t j = 0; j + 1 < c.x.size(); ++j)
            for (size_t j2 = 0; j2 + 1 < c.x.size(); ++j2) {
              const double a = rate(std::max(kEcEv[i], c.x[j]), std::min(kEcEv[i + 1], c.x[j + 1]));
              const double b =
                  rate(std::max(kEcEv[i2], c.x[j2]), std::min(kEcEv[i2 + 1], c.x[j2 + 1]));
              add += a * c.v[j][j2] * b / (ri * ri2);
            }
        }
        const double want = 0.01 + add;
        // The file holds four significant digits.
        EXPECT_NEAR(got[static_cast<size_t>(3 * i + i2)], want, 5e-4 * std::abs(want) + 1e-9)
            << c.what << " COV(" << i + 1 << "," << i2 + 1 << ")";
      }
    }
    const auto found = std::find(r.listing.begin(), r.listing.end(),
                                 "   SEARCH FOR COVARIANCE DATA OF:         2625      FE54NP  ");
    ASSERT_NE(found, r.listing.end()) << c.what;
    if (on_file) {
      EXPECT_EQ(*(found + 2), "0SEARCH COMPLETED, NRC=    7") << c.what;
    } else {
      EXPECT_EQ(*(found + 2), " COVARIANCE DATA DERIVED FROM RESONANCE PARAMETERS") << c.what;
      EXPECT_EQ(*(found + 3), "   FOR: MAT= 2625, NAME= FE54NP  ") << c.what;
      EXPECT_EQ(*(found + 4), " ARE NOT AVAILABLE ON THE FILE NO. 16") << c.what;
      EXPECT_EQ(r.xsccov, plain.xsccov) << c.what;
    }
  }
}

// IXSC1 = 1 needs the file: without it the run stops with exit 2 naming
// unit 16.
TEST(Jurn7mXsc1, MissingFileIsAnErrorOfInput) {
  testkit::ScratchDir dir;
  write_inputs(dir);
  const JurnRun r = jurn7m(dir, "nofile", 1);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("UNIT 16, FILE XSC1: file does not exist"), std::string::npos) << r.err;
}

// A reaction measured against a standard material: the standard's section
// makes a search of its own under the name "NOTKNOWN" and the standard's
// MAT.  XSC1 holds a matrix V for it on the coarse groups (1-3-8 MeV), so
// the reaction's block gains V itself; its own search finds nothing.
TEST(Jurn7mXsc1, StandardSectionSearchesUnderNotknown) {
  namespace t = vorn::covariance::testing;
  auto run = [](const std::string& ixsc1) {
    auto fx = std::make_unique<t::Jurn7mFixture>();
    t::Nc s300 = t::nc(1);
    s300.mats = 300;
    s300.mts = 1;
    t::mf33(fx->tape, 100, 102, {t::Sub{0, -1, {s300}, {t::Jurn7mFixture::rxa_table()}}});
    fx->tape.fend(100);
    t::mf33(fx->tape, 200, 16, {t::Sub{0, -1, {}, {t::Jurn7mFixture::rxb_table()}}});
    fx->tape.fend(200);
    t::mf33(fx->tape, 300, 1,
            {t::Sub{0, -1, {}, {t::ni(1, {1.0e-5, 3.5e6, 2.0e7}, {0.01, 0.04, 0.0})}}}, 92235.0);
    fx->tape.fend(300).mend().tend();
    fx->ixsc1 = ixsc1;
    {
      using namespace vorn::covariance;
      vorn::core::Runtime rt;
      rt.open(16, (fx->dir / "XSC1").string(), xsc1_open_spec(vorn::core::Status::New));
      write_xsc1_title(rt, 16, "STANDARD");
      const int32_t one = 1, mat = 300, n = 2;
      WRDIRI(rt, 16, 2, {&one, 1});
      WRDIRI(rt, 16, 3, {&mat, 1});
      WRDIRI(rt, 16, 4, {&one, 1});
      WRNAME(rt, 16, 5, "NOTKNOWN");
      WRDIRI(rt, 16, 6, {&n, 1});
      const std::vector<float> x = {1.0e6f, 3.0e6f, 8.0e6f}, r1 = {0.0625f, 0.015625f},
                               r2 = {0.015625f, 0.25f};
      WRDIRR(rt, 16, 7, x);
      WRDIRR(rt, 16, 8, r1);
      WRDIRR(rt, 16, 9, r2);
      rt.close_all(false);
    }
    const auto r = fx->run();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return fx;
  };
  const auto plain = run("0");
  const auto with = run("1");
  auto values = [](const t::Jurn7mFixture& fx) {
    const std::vector<std::string> l = fx.lines("out.xsccov");
    std::vector<double> v;
    for (int row = 1; row <= 2; ++row)
      for (int k = 0; k < 2; ++k)
        v.push_back(std::stod(l[static_cast<size_t>(row)].substr(10 * k, 10)));
    return v;
  };
  const std::vector<double> a = values(*plain), b = values(*with);
  const std::vector<double> v = {0.0625, 0.015625, 0.015625, 0.25};
  for (size_t k = 0; k < 4; ++k)
    EXPECT_NEAR(b[k], a[k] + v[k], 5e-4 * std::abs(a[k] + v[k])) << "place " << k;
  const std::vector<std::string> l = vorn::testkit::read_lines(with->dir / "j.lst");
  const auto own =
      std::find(l.begin(), l.end(), "   SEARCH FOR COVARIANCE DATA OF:          100      RXA     ");
  ASSERT_NE(own, l.end());
  EXPECT_EQ(*(own + 4), " ARE NOT AVAILABLE ON THE FILE NO. 16");
  const auto std_search =
      std::find(l.begin(), l.end(), "   SEARCH FOR COVARIANCE DATA OF:          300      NOTKNOWN");
  ASSERT_NE(std_search, l.end());
  EXPECT_EQ(*(std_search + 2), "0SEARCH COMPLETED, NRC=    7");
}

}  // namespace
