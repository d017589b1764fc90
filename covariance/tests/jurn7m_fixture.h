// A tiny run of the covariance program: five fine groups 1-2-4-5-7-8 MeV,
// two coarse groups 1-3-8 MeV (3 MeV cuts fine group 2), a binary library
// of a few reactions, an activity file, and an ENDF-6 tape with MF=33
// sections written card by card.  Each test changes what it needs and runs
// the program on its answers in a scratch folder.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"
#include "library/tests/tape_builder.h"
#include "library/xslib.h"

namespace vorn::covariance::testing {

using library::testing::card;
using library::testing::endf_int;
using library::testing::endf_real;
using library::testing::TapeBuilder;

// ---------------------------------------------------------------- tape

struct Ni {  // an NI-type sub-subsection
  int lb = 1;
  std::vector<double> e, f;    // first table (LB 5: the energies only)
  std::vector<double> e2, f2;  // second table (LB 3, 4)
  std::vector<double> s;       // LB 5: the matrix values as stored
  int ls = 1;                  // LB 5: the symmetry flag (LT)
  int nt = -1;                 // LB 5: NT when not the count the values need
};

struct Nc {  // an NC-type sub-subsection
  int lty = 0;
  double e1 = 1.0e-5, e2 = 2.0e7;
  int mats = 0, mts = 0;
  int nei = 1;
  int npl = -1;                                           // -1: 2*NEI + 2
  std::vector<double> pairs = {1.0e-5, 1.0, 2.0e7, 1.0};  // LTY 1-3; LTY 0: NCI pairs
};

inline Ni ni(int lb, std::vector<double> e, std::vector<double> f) {
  Ni n;
  n.lb = lb;
  n.e = std::move(e);
  n.f = std::move(f);
  return n;
}
inline Nc nc(int lty) {
  Nc c;
  c.lty = lty;
  return c;
}

struct Sub {
  int mat1 = 0;
  int mt1 = -1;  // -1: the section's MT
  std::vector<Nc> nc;
  std::vector<Ni> ni;
};

inline void list_cards(TapeBuilder& t, const std::vector<double>& v, int mat, int mt) {
  for (size_t i = 0; i < v.size(); i += 6) {
    std::string d;
    for (size_t j = i; j < v.size() && j < i + 6; ++j) d += endf_real(v[j]);
    t.raw(card(d, mat, 33, mt));
  }
}

inline std::string cont(double a, double b, long l1, long l2, long n1, long n2) {
  return endf_real(a) + endf_real(b) + endf_int(l1) + endf_int(l2) + endf_int(n1) + endf_int(n2);
}

// One covariance section (MF=33) with its section-end card.
inline void mf33(TapeBuilder& t, int mat, int mt, const std::vector<Sub>& subs,
                 double za = 26054.0) {
  t.raw(card(cont(za, 53.47, 0, 0, 0, static_cast<long>(subs.size())), mat, 33, mt, 1));
  for (const Sub& s : subs) {
    t.raw(card(cont(0, 0, s.mat1, s.mt1 < 0 ? mt : s.mt1, static_cast<long>(s.nc.size()),
                    static_cast<long>(s.ni.size())),
               mat, 33, mt));
    for (const Nc& c : s.nc) {
      t.raw(card(cont(0, 0, 0, c.lty, 0, 0), mat, 33, mt));
      if (c.lty == 0) {
        const long nci = static_cast<long>(c.pairs.size() / 2);
        t.raw(card(cont(0, 0, 0, 0, 2 * nci, nci), mat, 33, mt));
      } else {
        const long npl = c.npl < 0 ? 2 * c.nei + 2 : c.npl;
        t.raw(card(endf_real(c.e1) + endf_real(c.e2) + endf_int(c.mats) + endf_int(c.mts) +
                       endf_int(npl) + endf_int(c.nei),
                   mat, 33, mt));
        if (npl == 0) continue;
      }
      list_cards(t, c.pairs, mat, mt);
    }
    for (const Ni& n : s.ni) {
      std::vector<double> v;
      long lt = 0, np = 0, nt = 0;
      if (n.lb == 5) {
        lt = n.ls;
        np = static_cast<long>(n.e.size());
        v = n.e;
        v.insert(v.end(), n.s.begin(), n.s.end());
        nt = n.nt >= 0 ? n.nt : static_cast<long>(v.size());
      } else {
        for (size_t k = 0; k < n.e.size(); ++k) v.insert(v.end(), {n.e[k], n.f[k]});
        for (size_t k = 0; k < n.e2.size(); ++k) v.insert(v.end(), {n.e2[k], n.f2[k]});
        lt = static_cast<long>(n.e2.size());
        np = static_cast<long>(n.e.size() + n.e2.size());
        nt = 2 * np;
      }
      t.raw(card(cont(0, 0, lt, n.lb, nt, np), mat, 33, mt));
      list_cards(t, v, mat, mt);
    }
  }
  t.raw(card("", mat, 33, 0, 99999));
}

// ---------------------------------------------------------------- fixture

struct Rx {
  std::string name;
  int mat, mt;
  std::vector<float> sigma;  // five fine groups
};

inline const std::vector<float> kFineMeV = {1.0f, 2.0f, 4.0f, 5.0f, 7.0f, 8.0f};

// The activity file's reaction line: name (1-8), activity, sd, MAT (30-35), MT (37-40).
inline std::string rxline(const std::string& name, int mat, int mt) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-8s 1.000E+00     2.000 %6d %4d", name.c_str(), mat, mt);
  return buf;
}

class Jurn7mFixture {
 public:
  Jurn7mFixture() {
    entries = {{"RXA", 100, 102, {1.0f, 2.0f, 3.0f, 0.5f, 4.0f}},
               {"RXB", 200, 16, {0.0f, 0.0f, 1.5f, 2.5f, 0.5f}},
               {"STD", 300, 1, {2.0f, 2.0f, 2.0f, 2.0f, 2.0f}}};
    activities = {rxline("RXA", 100, 102), rxline("RXB", 200, 16)};
    coarse = "COARSE GROUPS\n 2 1\n 1 2 2 8.0 0\n 1.0 5.0\n 3.0 5.0\n";
  }

  // The default tape: RXA with one LB 1 table, RXB with one LB 5 table.
  static Ni rxa_table() { return ni(1, {1.0e-5, 2.5e6, 6.0e6, 2.0e7}, {0.01, 0.04, 0.09, 0.0}); }
  static Ni rxb_table() {
    Ni n;
    n.lb = 5;
    n.e = {1.0e-5, 4.5e6, 2.0e7};
    n.s = {0.02, 0.005, 0.03};  // S11, S12, S22
    return n;
  }
  void default_tape() {
    tape = TapeBuilder();
    mf33(tape, 100, 102, {Sub{0, -1, {}, {rxa_table()}}});
    tape.fend(100);
    mf33(tape, 200, 16, {Sub{0, -1, {}, {rxb_table()}}});
    tape.fend(200);
    tape.mend().tend();
  }

  // The answers of a run, in the dialogue's order.
  std::string answers() const {
    std::string a = "j.lst\nact.dat\ncoarse.flu\nfine.xslibb\n" + iwet + "\n";
    if (iwet != "0") a += "weight.flu\n";
    a += "tape.endf\nout.xsccov\nout.xslibf\nout.xslibb\n" + ixsc1 + "\n";
    return a;
  }

  testkit::RunResult run() {
    if (tape.cards().size() <= 1) default_tape();
    testkit::write_file(dir / "tape.endf", tape.text());
    testkit::write_file(dir / "coarse.flu", coarse);
    if (weight) testkit::write_file(dir / "weight.flu", *weight);
    std::string act = "ACTIVITIES OF THE TEST\n" + std::to_string(activities.size()) + "\n";
    for (const std::string& l : activities) act += l + "\n";
    testkit::write_file(dir / "act.dat", act);
    {
      library::Library lib;
      lib.boundaries = kFineMeV;
      for (const Rx& r : entries) {
        library::Reaction e;
        e.short_name = library_name(r.name);
        e.long_name = std::string(16, ' ');
        e.unit_text = std::string(8, ' ');
        e.mat = r.mat;
        e.mt = r.mt;
        e.values = r.sigma;
        lib.reactions.push_back(e);
      }
      core::Runtime rt;
      std::filesystem::remove(dir / "fine.xslibb");
      rt.open(15, (dir / "fine.xslibb").string(), core::Status::New, core::Form::Unformatted);
      library::write_xslibb(rt, 15, lib, library::kCoverCodeBytesBuilder);
      rt.close_all(false);
    }
    for (const char* f : {"out.xsccov", "out.xslibf", "out.xslibb"})
      std::filesystem::remove(dir / f);
    for (const std::string& f : pre_existing) testkit::write_file(dir / f, "OLD\n");
    return testkit::run_program("jurn7m", answers(), dir.path());
  }

  static std::string library_name(const std::string& s) {
    std::string n = s;
    n.resize(8, ' ');
    return n;
  }
  bool exists(const std::string& f) const { return std::filesystem::exists(dir / f); }
  std::vector<std::string> lines(const std::string& f) const {
    return testkit::read_lines(dir / f);
  }
  std::string listing() const { return testkit::read_file(dir / "j.lst"); }

  testkit::ScratchDir dir{"jurn7m"};
  std::vector<Rx> entries;  // the binary library's reactions
  std::vector<std::string> activities;
  std::string coarse;
  std::optional<std::string> weight;  // the weighting spectrum, when written
  std::string iwet = "0";
  std::string ixsc1 = "0";
  std::vector<std::string> pre_existing;  // files made before the run
  TapeBuilder tape;
};

}  // namespace vorn::covariance::testing
