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
#include "covariance/collapse.h"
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
      {"IXSC1 1 without the file XSC1", [](Jurn7mFixture& fx) { fx.ixsc1 = "1"; }, 2, false,
       nullptr, -1},
      {"IXSC1 2, taken as 1, without the file XSC1", [](Jurn7mFixture& fx) { fx.ixsc1 = "2"; }, 2,
       false, nullptr, -1},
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

// One weighting spectrum in several MODE and MEV forms gives the same
// weights; a group without weight gets 1.0E-12 of the sum; energies must
// agree with the library's to 1.0E-4 and the groups must be the library's.
TEST(Jurn7m, WeightingSpectrum) {
  const std::vector<double> w = {0.7, 1.3, 0.4, 0.9, 0.2};
  const std::vector<double> el = {1, 2, 4, 5, 7, 8};  // MeV
  auto file = [&](int mode, int mev, std::vector<double> wt, int n = 5, double shift3 = 1.0) {
    const double unit = mev == 0 ? 1e6 : mev == 2 ? 1e3 : 1.0;
    std::string t = "WEIGHTS\n " + std::to_string(mode) + " " + std::to_string(mev) + "\n 1 " +
                    std::to_string(n) + " " + std::to_string(n) + " " +
                    std::to_string(el[static_cast<size_t>(n)] * unit) + " 0\n";
    for (int k = 0; k < n; ++k) {
      const double lo = el[static_cast<size_t>(k)], hi = el[static_cast<size_t>(k) + 1];
      double v = wt[static_cast<size_t>(k)];
      if (mode == 1) v /= (hi - lo) * unit;
      if (mode == 3) v /= std::log(hi / lo);
      char buf[80];
      std::snprintf(buf, sizeof buf, " %.6e, %.8e,\n", lo * unit * (k == 2 ? shift3 : 1.0), v);
      t += buf;
    }
    return t;
  };
  std::vector<double> w0 = w;
  w0[3] = 0.0;
  std::vector<double> floored = w;
  floored[3] = 1.0e-12 * (0.7 + 1.3 + 0.4 + 0.2);
  struct Case {
    const char* what;
    std::string iwet, text;
    int code;
    std::vector<double> weights;  // expected (exit 0)
    const char* says;             // on the listing (exit 1)
  };
  const Case cases[] = {
      {"per MeV, MeV", "1", file(1, 1, w), 0, w, nullptr},
      {"group values, eV", "1", file(2, 0, w), 0, w, nullptr},
      {"per lethargy, keV", "1", file(3, 2, w), 0, w, nullptr},
      {"IWET 2 taken as 1", "2", file(2, 1, w), 0, w, nullptr},
      {"a group without weight", "1", file(2, 1, w0), 0, floored, nullptr},
      {"energy 1.00009 times the library's", "1", file(2, 1, w, 5, 1.00009), 0, w, nullptr},
      {"energy 1.00011 times the library's",
       "1",
       file(2, 1, w, 5, 1.00011),
       1,
       {},
       " LIBRARY VALUES: I=   3 E-WEIGHT=  4.0004E+00 E-LIB=  4.0000E+00"},
      {"four groups", "1", file(2, 1, w, 4), 1, {}, "HAS 4 GROUPS"},
      {"point values", "1", file(0, 1, w), 1, {}, "POINT VALUES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jurn7mFixture fx;
    fx.iwet = c.iwet;
    fx.weight = c.text;
    fx.activities.resize(1);
    const testkit::RunResult r = fx.run();
    ASSERT_EQ(r.exit_code, c.code) << r.err;
    if (c.code != 0) {
      EXPECT_TRUE(has(fx.listing(), c.says)) << fx.listing();
      continue;
    }
    EXPECT_TRUE(has(r.out, " NAME OF WEIGHTING SPECTRUM FILE ? "));
    Hand h;
    h.w = c.weights;
    const std::vector<Block> b = blocks(fx.lines("out.xsccov"));
    ASSERT_EQ(b.size(), 1u);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) expect_close(b[0].at(i, j), lb1_a(h, i, j), "RXA");
  }
}

// The faults the program mends, each on the fixture.
TEST(Jurn7m, SectionsWithoutTablesOfTheirOwn) {
  const Hand h;
  auto with_rxa = [](Jurn7mFixture& fx, const std::vector<Sub>& s) {
    mf33(fx.tape, 100, 102, s);
    fx.tape.fend(100);
    mf33(fx.tape, 200, 16, {Sub{0, -1, {}, {Jurn7mFixture::rxb_table()}}});
    fx.tape.fend(200).mend().tend();
  };
  Nc lty0 = testing::nc(0);
  lty0.pairs = {1.0, 103.0};
  Nc own = testing::nc(1);  // a standard in the reaction's own material: listed only
  own.mats = 100;
  own.mts = 102;
  own.nei = 0;
  own.npl = 0;
  own.pairs = {};
  struct Case {
    const char* what;
    std::vector<Sub> subs;
    bool zero;
    const char* says;
  };
  const Sub self{0, -1, {}, {Jurn7mFixture::rxa_table()}};
  const Case cases[] = {
      {"NC-type only", {Sub{0, -1, {lty0}, {}}}, true, " NO NI-TYPE SUB-SUBSECTION FOR MAT=  100"},
      {"first sub-section with another reaction",
       {Sub{0, 103, {}, {Jurn7mFixture::rxa_table()}}},
       true,
       " CORRELATIONS, READING FILE    1 STOPPED"},
      {"a second sub-section with another reaction",
       {self, Sub{100, 103, {}, {}}},
       false,
       " NEXT SUBSECTIONS ARE SKIPPED DUE TO CROSS"},
      {"NEI 0 without pairs, then the table",
       {Sub{0, -1, {own}, {Jurn7mFixture::rxa_table()}}},
       false,
       "  STANDARD MAT  (MATS) :  100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jurn7mFixture fx;
    with_rxa(fx, c.subs);
    const testkit::RunResult r = fx.run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(has(fx.listing(), c.says)) << fx.listing();
    const std::vector<Block> b = blocks(fx.lines("out.xsccov"));
    ASSERT_EQ(b.size(), 2u);
    // The block keeps the reaction's own range.
    EXPECT_EQ(b[0].ifg, 1);
    EXPECT_EQ(b[0].ilg, 2);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        if (c.zero) {
          EXPECT_EQ(b[0].at(i, j), 0.0);
        } else {
          expect_close(b[0].at(i, j), lb1_a(h, i, j), "RXA");
        }
      }
    // The next reaction is not touched by it.
    expect_close(b[1].at(2, 2), lb5_b(h, 2, 2), "RXB");
    EXPECT_EQ(b[1].ifg, 2);
  }
}

// A reaction measured against a standard: the standard's section is
// collapsed with the standard's own entry and added; a standard named in a
// standard's section is not followed; of two standards the last counts.
TEST(Jurn7m, StandardMaterial) {
  const Hand h;
  const std::vector<double> es = {1.0e-5, 3.5e6, 2.0e7};
  const std::vector<double> fs = {0.01, 0.04, 0.0};
  auto standard = [&](int i, int j) {
    return h.cov(kSigStd, i, j, es, [&](size_t k, size_t l) { return k == l ? fs[k] : 0.0; });
  };
  Nc s300 = testing::nc(1);
  s300.mats = 300;
  s300.mts = 1;
  Nc s400 = s300;
  s400.mats = 400;
  Nc back = s300;  // in the standard's own section
  back.mats = 100;
  back.mts = 102;
  struct Case {
    const char* what;
    std::vector<Nc> named;
    std::vector<Nc> in_standard;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {"one standard", {s300}, {}, {" SELREC IS CALLED WITH MATS=  300"}},
      {"a standard named by the standard",
       {s300},
       {back},
       {" STANDARD MATERIAL: MAT= 100, MT=102 NAMED IN THE SECTION OF THE STANDARD MAT= 300,"
        " MT=  1: IGNORED"}},
      {"two standards, the first not on the tape",
       {s400, s300},
       {},
       {" STANDARD MATERIAL: MAT= 400, MT=  1 NOT ON IRDF TAPE.",
        " STANDARD MATERIAL: MAT= 400, MT=  1 LEFT OUT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Jurn7mFixture fx;
    mf33(fx.tape, 100, 102, {Sub{0, -1, c.named, {Jurn7mFixture::rxa_table()}}});
    fx.tape.fend(100);
    mf33(fx.tape, 200, 16, {Sub{0, -1, {}, {Jurn7mFixture::rxb_table()}}});
    fx.tape.fend(200);
    mf33(fx.tape, 300, 1, {Sub{0, -1, c.in_standard, {testing::ni(1, es, fs)}}}, 92235.0);
    fx.tape.fend(300).mend().tend();
    const testkit::RunResult r = fx.run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string lst = fx.listing();
    for (const char* s : c.says) EXPECT_TRUE(has(lst, s)) << s << "\n" << lst;
    EXPECT_TRUE(has(lst, " FOUND IN CS640: NOTKNOWN    300      1"));
    const std::vector<Block> b = blocks(fx.lines("out.xsccov"));
    ASSERT_EQ(b.size(), 2u);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j)
        expect_close(b[0].at(i, j), lb1_a(h, i, j) + standard(i, j), "RXA with its standard");
    // The tape is back where it stood: the next reaction is found and right.
    expect_close(b[1].at(2, 2), lb5_b(h, 2, 2), "RXB");
  }
}

// Coarse files by their MEV; coarse groups reaching below the fine groups.
TEST(Jurn7m, CoarseGroups) {
  Jurn7mFixture mev1;
  ASSERT_EQ(mev1.run().exit_code, 0);
  Jurn7mFixture ev;
  ev.coarse = "COARSE GROUPS IN EV\n 1 0\n 1 2 2 8.0E6 0\n 1.0E6 2.5E-6\n 3.0E6 1.0E-6\n";
  ASSERT_EQ(ev.run().exit_code, 0);
  EXPECT_EQ(ev.lines("out.xsccov"), mev1.lines("out.xsccov"));
  EXPECT_EQ(ev.lines("out.xslibf"), mev1.lines("out.xslibf"));

  // Group 1 lies below the fine groups, group 2 reaches below them.
  Jurn7mFixture below;
  below.coarse = "C\n 2 1\n 1 2 2 8.0 0\n 0.1 1.0\n 0.5 1.0\n";
  const testkit::RunResult r = below.run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string lst = below.listing();
  EXPECT_TRUE(has(lst,
                  " COARSE GROUP   1 ( 1.000E+05 -  5.000E+05 EV) REACHES BEYOND THE FINE"
                  " GROUPS ( 1.000E+06 -  8.000E+06 EV)\n   IT OVERLAPS NO FINE GROUP"));
  EXPECT_TRUE(has(lst, " COARSE GROUP   2 ( 5.000E+05 -  8.000E+06 EV) REACHES BEYOND"));
  const std::vector<Block> b = blocks(below.lines("out.xsccov"));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].ifg, 2);
  EXPECT_EQ(b[0].ilg, 2);
  Hand h;
  h.ec = {1e5, 5e5, 8e6};
  expect_close(b[0].at(2, 2), lb1_a(h, 2, 2), "RXA");
  EXPECT_EQ(below.lines("out.xslibf")[5], " 0.000E+00" + below.lines("out.xslibf")[5].substr(10));
}

// A reaction without any response writes its first line alone; the list of
// reactions ends at a line with MAT 0, and the listing says that fewer were
// treated than the activity file counts.
TEST(Jurn7m, EmptyBlockAndTheEndOfTheList) {
  Jurn7mFixture fx;
  fx.entries.push_back({"RXN", 500, 1, {0, 0, 0, 0, 0}});
  fx.activities = {rxline("RXN", 500, 1), rxline("RXA", 100, 102), rxline("ZERO", 0, 0),
                   rxline("RXB", 200, 16)};
  mf33(fx.tape, 100, 102, {Sub{0, -1, {}, {Jurn7mFixture::rxa_table()}}});
  fx.tape.fend(100);
  mf33(fx.tape, 500, 1, {Sub{0, -1, {}, {Jurn7mFixture::rxa_table()}}});
  fx.tape.fend(500).mend().tend();
  const testkit::RunResult r = fx.run();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> l = fx.lines("out.xsccov");
  ASSERT_EQ(l.size(), 1u + 1u + 2u);
  EXPECT_EQ(l[0], "RXN         500    1    2    3    2");
  EXPECT_EQ(l[1], "RXA         100  102    2    1    2");
  const std::string lst = fx.listing();
  EXPECT_TRUE(has(lst, "    2 MATERIALS HAVE BEEN TREATED\n    2 REACTIONS HAVE BEEN TREATED\n"));
  EXPECT_TRUE(has(lst, " IS SMALLER THAN THE NUMBER N=   4 IN THE ACTIVITY FILE"));
  EXPECT_TRUE(has(lst, " XSECTION CORRELATION MATRIX (  0 *   0)"));
  const std::vector<std::string> f = fx.lines("out.xslibf");
  EXPECT_EQ(f[3], "         2");  // NL: the reactions treated
  EXPECT_EQ(f[4].substr(0, 8), "RXN     ");
  EXPECT_EQ(f[6], " 0.000E+00 0.000E+00");
}

// Every type as read from the tape: the block equals the collapse of the
// same table worked in the test's process (the collapse itself is checked
// against hand values in collapse_test), so the reader hands each type's
// tables over whole: the first table, the second table of LB 3 and 4 from
// the last LT pairs, the LB 5 matrix as upper triangle or in full.
TEST(Jurn7m, EveryTypeAsRead) {
  Jurn7mGroups g;
  for (float e : testing::kFineMeV) g.EF.push_back(e * 1.0E6f);
  g.MPL1 = 6;
  g.NF = 5;
  g.W = one_over_e_weights(testing::kFineMeV);
  g.EC = {1.0e6f, 3.0e6f, 8.0e6f};
  g.NGUSER = 2;
  overlap_ranges(g);
  const Jurn7mResponse resp = coarse_response(g, "RXA", 100, 102, kSigA);

  const std::vector<double> e = {1.0e-5, 1.5e6, 3.5e6, 6.0e6, 2.0e7};
  const std::vector<double> f = {0.01, 0.04, 0.09, 0.0025, 0.0};
  struct Case {
    const char* what;
    Ni ni;
  };
  std::vector<Case> cases;
  for (int lb : {0, 1, 2, 8}) cases.push_back({"first table only", testing::ni(lb, e, f)});
  for (int lb : {3, 4}) {
    Ni n = testing::ni(lb, e, f);
    n.e2 = {1.2e6, 2.5e6, 6.0e6, 2.0e7};
    n.f2 = {0.3, 0.0, 0.7, 0.0};
    cases.push_back({"two tables", n});
  }
  const std::vector<double> full = {0.02,   0.004, -0.001, 0.0,   0.004, 0.03,  0.006, 0.001,
                                    -0.001, 0.006, 0.05,   0.002, 0.0,   0.001, 0.002, 0.01};
  Ni upper;
  upper.lb = 5;
  upper.e = e;
  for (int i = 0; i < 4; ++i)
    for (int j = i; j < 4; ++j) upper.s.push_back(full[static_cast<size_t>(4 * i + j)]);
  cases.push_back({"LB 5, upper triangle", upper});
  Ni whole = upper;
  whole.ls = 0;
  whole.s = full;
  cases.push_back({"LB 5, full matrix", whole});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " LB " + std::to_string(c.ni.lb));
    Jurn7mFixture fx;
    mf33(fx.tape, 100, 102, {Sub{0, -1, {}, {c.ni}}});
    fx.tape.fend(100).mend().tend();
    fx.activities.resize(1);
    const testkit::RunResult r = fx.run();
    ASSERT_EQ(r.exit_code, 0) << r.err;
    NiTable t;
    t.LB = c.ni.lb;
    t.NE = static_cast<int32_t>(c.ni.e.size());
    for (double x : c.ni.e) t.EENDF.push_back(static_cast<float>(x));
    for (double x : c.ni.f) t.F.push_back(static_cast<float>(x));
    for (double x : c.ni.e2) t.E2.push_back(static_cast<float>(x));
    for (double x : c.ni.f2) t.F2.push_back(static_cast<float>(x));
    t.LTP = c.ni.e2.empty() ? 1 : static_cast<int32_t>(c.ni.e2.size());
    if (c.ni.e2.empty()) t.E2 = t.F2 = {0.0f};
    for (double x : full) t.S.push_back(static_cast<float>(x));
    CoarseCovariance want;
    collapse_table(g, resp, t, want);
    const std::vector<Block> b = blocks(fx.lines("out.xsccov"));
    ASSERT_EQ(b.size(), 1u);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) expect_close(b[0].at(i, j), want.at(i, j), "RXA");
    EXPECT_NE(b[0].at(1, 1), 0.0);
  }
}
}  // namespace
}  // namespace vorn::covariance
