// JURN7M on the real iron tape (examples/fe-vorn640.endf): the 640-group
// library made by VANTUR from the same tape, the Cf-252 group fluences as
// the weighting spectrum, and coarse groups of which several are intervals
// of the tape's covariance tables.  Where a coarse group is such an
// interval, its relative variance is the tape's S(k,k) plus the LB 8 term
// of the part of the LB 8 table it lies in, worked out here from the tape
// (read by the test's own card parser), the library's fine cross sections
// and the weights.  The covariance file is read back with the solving
// programs' reader, the coarse libraries with the library readers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"
#include "core/units.h"
#include "covariance/xsccov.h"
#include "library/xslib.h"

namespace vorn::covariance {
namespace {

namespace fs = std::filesystem;

// A real of the tape's 11 columns: 1.000000-5, .028815700, 13600000.0.
double endf_value(std::string f) {
  size_t b = f.find_first_not_of(' ');
  if (b == std::string::npos) return 0.0;
  f = f.substr(b);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  for (size_t i = 1; i < f.size(); ++i)
    if ((f[i] == '+' || f[i] == '-') && f[i - 1] != 'E' && f[i - 1] != 'e') {
      f.insert(i, "E");
      break;
    }
  return std::stod(f);
}

// The values of the data cards of one covariance section, in order.
struct Section {
  std::vector<double> v;
};
Section section(int mat, int mt) {
  std::ifstream in(testkit::source_path("examples/fe-vorn640.endf"));
  std::string line;
  Section s;
  while (std::getline(in, line)) {
    if (line.size() < 75) continue;
    if (std::stoi(line.substr(66, 4)) != mat || std::stoi(line.substr(70, 2)) != 33 ||
        std::stoi(line.substr(72, 3)) != mt)
      continue;
    for (int k = 0; k < 6; ++k) s.v.push_back(endf_value(line.substr(11 * k, 11)));
  }
  return s;
}

// The LB 5 table (first NI-type) and the LB 8 table (second, when there).
struct Tables {
  std::vector<double> e5, s;  // energies, S(i,j) full
  std::vector<double> e8, f8;
  double S(size_t i, size_t j) const { return s[i * (e5.size() - 1) + j]; }
};
Tables tables(int mat, int mt) {
  const Section sec = section(mat, mt);
  Tables t;
  // Head (6), sub-section head (6), NI head: LT, LB, NT, NP in fields 3-6.
  size_t p = 12;
  const int nt = static_cast<int>(sec.v[p + 4]), np = static_cast<int>(sec.v[p + 5]);
  const int ni = static_cast<int>(sec.v[11]);
  p += 6;
  t.e5.assign(sec.v.begin() + static_cast<long>(p), sec.v.begin() + static_cast<long>(p) + np);
  const size_t m = static_cast<size_t>(np) - 1;
  t.s.assign(m * m, 0.0);
  size_t q = p + static_cast<size_t>(np);
  for (size_t i = 0; i < m; ++i)
    for (size_t j = i; j < m; ++j) t.s[i * m + j] = t.s[j * m + i] = sec.v[q++];
  p += static_cast<size_t>((nt + 5) / 6 * 6);
  if (ni == 2) {
    const int np8 = static_cast<int>(sec.v[p + 5]);
    p += 6;
    for (int k = 0; k < np8; ++k) {
      t.e8.push_back(sec.v[p + 2 * static_cast<size_t>(k)]);
      t.f8.push_back(sec.v[p + 2 * static_cast<size_t>(k) + 1]);
    }
  }
  return t;
}

bool same(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fabs(b); }

TEST(Jurn7mIron, IntervalsOfTheTape) {
  testkit::ScratchDir dir("jurn7m-iron");
  for (const char* f : {"fe-vorn640.endf", "cf252-vorn640.flu", "fe640.names"})
    fs::copy_file(testkit::source_path(std::string("examples/") + f), dir / f);
  // The 640-group library, as the demo makes it.
  const testkit::RunResult v = testkit::run_program(
      "vantur", testkit::read_file(testkit::source_path("examples/vantur.answers")), dir.path());
  ASSERT_EQ(v.exit_code, 0) << v.err;

  // Coarse groups (MeV): 1.0E-10 1 13.5 14 14.5 15 18 18.5 20.  The reaction
  // lines of the reaction-code file serve as the activity file.
  const std::vector<double> ec = {1e-4, 1e6, 13.5e6, 14e6, 14.5e6, 15e6, 18e6, 18.5e6, 20e6};
  testkit::write_file(dir / "c8.flu",
                      "EIGHT GROUPS\n 2 1\n 1 8 8 20.0 0\n 1.0E-10 1\n 1.0 1\n 13.5 1\n 14.0 1\n"
                      " 14.5 1\n 15.0 1\n 18.0 1\n 18.5 1\n");
  fs::copy_file(testkit::source_path("examples/fe-codes.txt"), dir / "codes.act");
  const testkit::RunResult r = testkit::run_program(
      "jurn7m",
      "j.lst\ncodes.act\nc8.flu\nfe640.xslibb\n1\ncf252-vorn640.flu\nfe-vorn640.endf\n"
      "fe.xsccov\nfe8.xslibf\nfe8.xslibb\n0\n",
      dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The fine groups: cross sections from the library, weights from the
  // Cf-252 group fluences, boundaries in eV.
  core::Runtime rt;
  rt.open(15, (dir / "fe640.xslibb").string(), core::Status::Old, core::Form::Unformatted);
  const library::Library fine = library::read_xslibb(rt, 15);
  std::vector<double> ef, w;
  for (float e : fine.boundaries) ef.push_back(static_cast<double>(e) * 1e6);
  {
    std::ifstream in(dir / "cf252-vorn640.flu");
    std::string line;
    for (int i = 0; i < 3; ++i) std::getline(in, line);
    while (std::getline(in, line)) w.push_back(std::stod(line.substr(line.find(',') + 1)));
  }
  ASSERT_EQ(w.size(), 640u);

  // The covariance file, read as KLEDON reads it, block by block.
  rt.open(38, (dir / "fe.xsccov").string(), core::Status::Old);
  struct Rx {
    const char* name;
    int mat, mt;
  };
  const Rx rxs[] = {{"FE54N2N ", 2625, 16},
                    {"FE54NP  ", 2625, 103},
                    {"FE54NA  ", 2625, 107},
                    {"FE56NP  ", 2631, 103}};
  int checked = 0;
  for (const Rx& x : rxs) {
    SCOPED_TRACE(x.name);
    XsccovBlock b;
    ASSERT_TRUE(read_xsccov_header(rt, 38, b).ok());
    EXPECT_EQ(xsccov_header_fault(b, 8), "");
    ASSERT_TRUE(read_xsccov_rows(rt, 38, b, 0).ok());
    EXPECT_EQ(b.name, x.name);
    EXPECT_EQ(b.mat, x.mat);
    EXPECT_EQ(b.mt, x.mt);
    const library::Reaction* lib = nullptr;
    for (const library::Reaction& e : fine.reactions)
      if (e.short_name == x.name) lib = &e;
    ASSERT_NE(lib, nullptr);
    const Tables t = tables(x.mat, x.mt);
    for (int i = b.ifg; i <= b.ilg; ++i) {
      const double lo = ec[static_cast<size_t>(i - 1)], hi = ec[static_cast<size_t>(i)];
      size_t k = 0;
      while (k + 1 < t.e5.size() && !(same(t.e5[k], lo) && same(t.e5[k + 1], hi))) ++k;
      if (k + 1 >= t.e5.size()) continue;  // not an interval of the table
      // The fine groups of the coarse group: R and the LB 8 sum.
      double resp = 0.0, lb8 = 0.0;
      size_t k8 = 0;
      while (k8 + 1 < t.e8.size() &&
             !(t.e8[k8] <= lo * (1 + 1e-6) && t.e8[k8 + 1] >= hi * (1 - 1e-6)))
        ++k8;
      for (size_t g = 0; g < 640; ++g) {
        const double mid = 0.5 * (ef[g] + ef[g + 1]);
        if (mid < lo || mid > hi) continue;
        resp += lib->values[g] * w[g];
        if (k8 + 1 < t.e8.size())
          lb8 += w[g] * w[g] * t.f8[k8] * (t.e8[k8 + 1] - t.e8[k8]) / (ef[g + 1] - ef[g]);
      }
      if (resp == 0.0) continue;
      const double want = t.S(k, k) + lb8 / (resp * resp);
      EXPECT_NEAR(b.r(i, i), want, 5.1e-4 * want) << "group " << i;
      ++checked;
    }
  }
  // 13 groups are intervals of a table, among them 18-18.5 MeV of
  // Fe-54(n,p), whose LB 8 term shows in the fourth digit.
  EXPECT_EQ(checked, 13);
  XsccovBlock after;
  EXPECT_EQ(read_xsccov_header(rt, 38, after).status, core::ReadStatus::End);

  // The coarse libraries: the eight groups, the four reactions, the same
  // four-digit values in both.
  rt.open(16, (dir / "fe8.xslibf").string(), core::Status::Old);
  rt.open(17, (dir / "fe8.xslibb").string(), core::Status::Old, core::Form::Unformatted);
  const library::Library f = library::read_xslibf(rt, 16);
  const library::Library bin = library::read_xslibb(rt, 17);
  ASSERT_EQ(f.boundaries.size(), 9u);
  EXPECT_EQ(f.boundaries[2], 13.5f);
  ASSERT_EQ(f.reactions.size(), 4u);
  ASSERT_EQ(bin.reactions.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.reactions[i].short_name, rxs[i].name);
    EXPECT_EQ(bin.reactions[i].values, f.reactions[i].values);
  }
  rt.close_all(false);
}

}  // namespace
}  // namespace vorn::covariance
