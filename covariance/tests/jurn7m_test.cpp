// JURN7M end to end on the tiny fixture: answers on standard input, then the
// covariance file, the coarse libraries, the listing and the console, with
// the matrices worked out here from the shares of each coarse group's
// response in the table intervals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"
#include "covariance/tests/jurn7m_fixture.h"
#include "library/xslib.h"

namespace vorn::covariance {
namespace {

using testing::Jurn7mFixture;
using testing::mf33;
using testing::Nc;
using testing::Ni;
using testing::rxline;
using testing::Sub;

// The fixture's groups in eV with weights, and the hand integrals.
struct Hand {
  std::vector<double> ef = {1e6, 2e6, 4e6, 5e6, 7e6, 8e6};
  std::vector<double> ec = {1e6, 3e6, 8e6};
  std::vector<double> w = {std::log(2.0), std::log(2.0), std::log(1.25), std::log(1.4),
                           std::log(8.0 / 7.0)};  // 1/E

  // Integral over [a, b] in coarse group i of sigma times the weighting
  // fluence spread evenly over each fine group.
  double integral(const std::vector<float>& sigma, int i, double a, double b) const {
    double s = 0.0;
    for (size_t k = 0; k < w.size(); ++k) {
      const double lo = std::max({ef[k], ec[static_cast<size_t>(i - 1)], a});
      const double hi = std::min({ef[k + 1], ec[static_cast<size_t>(i)], b});
      if (hi > lo) s += w[k] / (ef[k + 1] - ef[k]) * (hi - lo) * sigma[k];
    }
    return s;
  }
  std::vector<double> u(const std::vector<float>& sigma, int i,
                        const std::vector<double>& e) const {
    std::vector<double> out;
    const double whole = integral(sigma, i, 0.0, 1e300);
    for (size_t k = 0; k + 1 < e.size(); ++k)
      out.push_back(integral(sigma, i, e[k], e[k + 1]) / whole);
    return out;
  }
  // u_I^T M u_J.
  double cov(const std::vector<float>& sigma, int i, int j, const std::vector<double>& e,
             const std::function<double(size_t, size_t)>& m) const {
    const auto ui = u(sigma, i, e), uj = u(sigma, j, e);
    double s = 0.0;
    for (size_t k = 0; k < ui.size(); ++k)
      for (size_t l = 0; l < uj.size(); ++l) s += ui[k] * m(k, l) * uj[l];
    return s;
  }
  double xs(const std::vector<float>& sigma, int i) const {
    const std::vector<float> one(sigma.size(), 1.0f);
    return integral(sigma, i, 0.0, 1e300) / integral(one, i, 0.0, 1e300);
  }
};

const std::vector<float> kSigA = {1.0f, 2.0f, 3.0f, 0.5f, 4.0f};
const std::vector<float> kSigB = {0.0f, 0.0f, 1.5f, 2.5f, 0.5f};
const std::vector<float> kSigStd = {2.0f, 2.0f, 2.0f, 2.0f, 2.0f};

// RXA's LB 1 table and RXB's LB 5 matrix, the fixture's defaults.
double lb1_a(const Hand& h, int i, int j) {
  const std::vector<double> f = {0.01, 0.04, 0.09};
  return h.cov(kSigA, i, j, {1.0e-5, 2.5e6, 6.0e6, 2.0e7},
               [&](size_t k, size_t l) { return k == l ? f[k] : 0.0; });
}
double lb5_b(const Hand& h, int i, int j) {
  const double s[2][2] = {{0.02, 0.005}, {0.005, 0.03}};
  return h.cov(kSigB, i, j, {1.0e-5, 4.5e6, 2.0e7}, [&](size_t k, size_t l) { return s[k][l]; });
}

// The blocks of a covariance file: header fields and the values.
struct Block {
  std::string name;
  int mat = 0, mt = 0, ng = 0, ifg = 0, ilg = 0;
  std::vector<double> v;  // row by row
  double at(int i, int j) const {
    const int n = ilg - ifg + 1;
    return v[static_cast<size_t>((i - ifg) * n + (j - ifg))];
  }
};
std::vector<Block> blocks(const std::vector<std::string>& lines) {
  std::vector<Block> out;
  size_t p = 0;
  while (p < lines.size()) {
    Block b;
    const std::string& h = lines[p++];
    b.name = h.substr(0, 8);
    b.mat = std::stoi(h.substr(10, 5));
    b.mt = std::stoi(h.substr(15, 5));
    b.ng = std::stoi(h.substr(20, 5));
    b.ifg = std::stoi(h.substr(25, 5));
    b.ilg = std::stoi(h.substr(30, 5));
    const int n = std::max(b.ilg - b.ifg + 1, 0);
    for (int r = 0; r < n; ++r) {
      int got = 0;
      while (got < n) {
        const std::string& l = lines[p++];
        for (size_t c = 0; c + 10 <= l.size(); c += 10, ++got)
          b.v.push_back(std::stod(l.substr(c, 10)));
      }
    }
    out.push_back(b);
  }
  return out;
}

void expect_close(double got, double want, const std::string& what) {
  // Four digits written.
  EXPECT_NEAR(got, want, 5.1e-4 * std::fabs(want) + 1e-12) << what;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The whole run on the defaults: 1/E weights, RXA with an LB 1 table and RXB
// (no response in coarse group 1) with an LB 5 matrix.
TEST(Jurn7m, RunOnTheFixture) {
  Jurn7mFixture fx;
  const testkit::RunResult r = fx.run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(has(r.out, "STOP"));
  const Hand h;
  const std::vector<Block> b = blocks(fx.lines("out.xsccov"));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(fx.lines("out.xsccov")[0], "RXA         100  102    2    1    2");
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) expect_close(b[0].at(i, j), lb1_a(h, i, j), "RXA");
  EXPECT_EQ(b[1].name, "RXB     ");
  EXPECT_EQ(b[1].ifg, 2);
  EXPECT_EQ(b[1].ilg, 2);
  expect_close(b[1].at(2, 2), lb5_b(h, 2, 2), "RXB");

  // The coarse libraries as the library readers take them: four-digit values
  // in both, no covers, blank long name and unit text, LAM 0.
  core::Runtime rt;
  rt.open(16, (fx.dir / "out.xslibf").string(), core::Status::Old);
  rt.open(17, (fx.dir / "out.xslibb").string(), core::Status::Old, core::Form::Unformatted);
  const library::Library f = library::read_xslibf(rt, 16);
  const library::Library bin = library::read_xslibb(rt, 17);
  EXPECT_EQ(f.boundaries, (std::vector<float>{1.0f, 3.0f, 8.0f}));
  EXPECT_TRUE(f.covers.empty());
  ASSERT_EQ(f.reactions.size(), 2u);
  EXPECT_EQ(f.reactions[1].short_name, "RXB     ");
  EXPECT_EQ(f.reactions[1].long_name, std::string(16, ' '));
  EXPECT_EQ(f.reactions[1].unit_text, std::string(8, ' '));
  EXPECT_EQ(f.reactions[1].lam, 0.0f);
  EXPECT_EQ(f.reactions[1].mat, 200);
  EXPECT_EQ(f.reactions[1].mt, 16);
  expect_close(f.reactions[0].values[0], h.xs(kSigA, 1), "XS A1");
  expect_close(f.reactions[0].values[1], h.xs(kSigA, 2), "XS A2");
  EXPECT_EQ(f.reactions[1].values[0], 0.0f);
  expect_close(f.reactions[1].values[1], h.xs(kSigB, 2), "XS B2");
  EXPECT_EQ(bin.boundaries, f.boundaries);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(bin.reactions[i].values, f.reactions[i].values);

  // The weight table: 640 weights whatever NF, zeros past NF, NF last.
  const std::string lst = fx.listing();
  EXPECT_TRUE(has(lst,
                  "\n 6.931E-01 6.931E-01 2.231E-01 3.365E-01 1.335E-01 0.000E+00 0.000E+00"
                  " 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00    12\n"));
  EXPECT_TRUE(
      has(lst, "\n 0.000E+00 0.000E+00 0.000E+00 0.000E+00" + std::string(85, ' ') + "5\n"));
  EXPECT_TRUE(has(lst, "    2 MATERIALS HAVE BEEN TREATED\n    2 REACTIONS HAVE BEEN TREATED\n"));
  EXPECT_FALSE(has(lst, "ATTENTION"));
  EXPECT_TRUE(has(lst, " XSECTION CORRELATION MATRIX (  1 *   1)"));
  EXPECT_TRUE(has(r.out, " FOUND IN CS640: RXB         200     16"));
}

// The numbered stops and the other stops: exit code, the console's STOP
// line for the numbered ones, the message, and no coarse library left.
TEST(Jurn7m, Stops) {
  struct Case {
    const char* what;
    std::function<void(Jurn7mFixture&)> change;
    int code;
    bool numbered;        // a numbered stop: " STOP n" on the console
    const char* listing;  // on the listing
    int blocks;           // blocks left in the covariance file (-1: no file)
  };
  auto rxa_section = [](Jurn7mFixture& fx, const Sub& s) {
    fx.tape = library::testing::TapeBuilder();
    mf33(fx.tape, 100, 102, {s});
    fx.tape.fend(100).mend().tend();
    fx.activities.resize(1);
  };
  const Case cases[] = {
      {"section not on the tape",
       [](Jurn7mFixture& fx) {
         fx.entries.push_back({"RXC", 100, 103, {1, 1, 1, 1, 1}});
         fx.activities.push_back(rxline("RXC", 100, 103));
       },
       1, true, "   NO SUCH DATA ON THE FILE NO. 3", 2},
      {"reaction in neither file: not in the library comes first",
       [](Jurn7mFixture& fx) {
         fx.activities.insert(fx.activities.begin(), rxline("RXZ", 900, 1));
       },
       4, true, " REACTION NOT ON TAPE15", -1},
      {"LTY 4",
       [&](Jurn7mFixture& fx) {
         rxa_section(fx, Sub{0, -1, {testing::nc(4)}, {}});
       },
       2, true, "0LTY.LT.0 .OR. LTY.GT.3", -1},
      {"NEI 3",
       [&](Jurn7mFixture& fx) {
         Nc c = testing::nc(1);
         c.nei = 3;
         c.npl = 8;
         c.pairs = {1e-5, 1, 1e6, 1, 1e7, 1, 2e7, 1};
         rxa_section(fx, Sub{0, -1, {c}, {}});
       },
       2, true, "0FILE NO. 3 FORMAT ERROR", -1},
      {"LB 6",
       [&](Jurn7mFixture& fx) {
         Ni n = Jurn7mFixture::rxa_table();
         n.lb = 6;
         rxa_section(fx, Sub{0, -1, {}, {n}});
       },
       3, true, "   LB .EQ. 6 OR 7", -1},
      {"empty weighting spectrum",
       [](Jurn7mFixture& fx) {
         fx.iwet = "1";
         fx.weight = "";
       },
       7, true, "ERROR READING", -1},
      {"coarse file of point values",
       [](Jurn7mFixture& fx) { fx.coarse = "C\n 0 1\n 1 2 2 8.0 0\n 1.7 5.0\n 5.0 5.0\n"; }, 1,
       false, "POINT VALUES (MODE=0)", -1},
      {"IXSC1 1", [](Jurn7mFixture& fx) { fx.ixsc1 = "1"; }, 1, false, "XSC1", -1},
      {"table energies falling",
       [&](Jurn7mFixture& fx) {
         rxa_section(fx,
                     Sub{0, -1, {}, {testing::ni(1, {1e-5, 3e6, 2.5e6, 2e7}, {0.1, 0.1, 0.1, 0})}});
       },
       1, false, "DO NOT ASCEND AT POINT 3", -1},
      {"more than 100 coarse groups",
       [](Jurn7mFixture& fx) {
         std::string c = "C\n 2 1\n 1 101 101 8.0 0\n";
         for (int i = 0; i < 101; ++i) c += " " + std::to_string(1.0 + 0.05 * i) + " 1.0\n";
         fx.coarse = c;
       },
       2, false, nullptr, -1},
      {"LB 5 with a wrong NT",
       [&](Jurn7mFixture& fx) {
         Ni n = Jurn7mFixture::rxb_table();
         n.nt = 5;
         rxa_section(fx, Sub{0, -1, {}, {n}});
       },
       2, false, nullptr, -1},
      {"more than 641 table points",
       [&](Jurn7mFixture& fx) {
         Ni n;
         for (int k = 0; k < 642; ++k) {
           n.e.push_back(1e-5 + 1e4 * k);
           n.f.push_back(0.01);
         }
         rxa_section(fx, Sub{0, -1, {}, {n}});
       },
       2, false, nullptr, -1},
      {"existing formatted library", [](Jurn7mFixture& fx) { fx.pre_existing = {"out.xslibf"}; }, 2,
       false, nullptr, -1},
      {"existing binary library", [](Jurn7mFixture& fx) { fx.pre_existing = {"out.xslibb"}; }, 2,
       false, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jurn7mFixture fx;
    c.change(fx);
    const testkit::RunResult r = fx.run();
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_EQ(has(r.out, " STOP " + std::to_string(c.code) + "\n"), c.numbered) << r.out;
    if (c.listing) {
      EXPECT_TRUE(has(fx.listing(), c.listing)) << fx.listing();
    }
    EXPECT_FALSE(r.err.empty());
    for (const std::string f : {"out.xslibf", "out.xslibb"}) {
      if (std::find(fx.pre_existing.begin(), fx.pre_existing.end(), f) == fx.pre_existing.end()) {
        EXPECT_FALSE(fx.exists(f)) << f;
      }
    }
    if (c.blocks < 0) {
      EXPECT_FALSE(fx.exists("out.xsccov"));
    } else {
      EXPECT_EQ(blocks(fx.lines("out.xsccov")).size(), static_cast<size_t>(c.blocks));
    }
  }
}

}  // namespace
}  // namespace vorn::covariance
