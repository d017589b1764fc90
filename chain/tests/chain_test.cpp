// Files passed from one program to the next: each case runs the writing
// program (and whatever it needs before it) on the shipped example in a
// scratch folder, then the reading program on the file as it was written,
// and checks the values the reader took, from its listing or its output
// files, against values worked out here from the written file itself (read
// by the test's own parsers, not the package's readers).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"

namespace vorn::chain {
namespace {

namespace fs = std::filesystem;
using testkit::read_file;
using testkit::ScratchDir;

// ------------------------------------------------------------ independent parsers

// The numbers of a line of free-form text (blanks and commas between them).
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  std::string s = line;
  for (char& c : s)
    if (c == ',') c = ' ';
  std::istringstream in(s);
  std::string tok;
  while (in >> tok) v.push_back(std::stod(tok));
  return v;
}

// A fluence file as groups in MeV: group fluences by its own MODE and MEV.
struct Fluence {
  int mode = 0, mev = 0, n = 0;
  std::vector<double> bounds;               // n+1, MeV
  std::vector<double> value, third, group;  // as written; group fluences
};

Fluence read_fluence(const fs::path& p) {
  const std::vector<std::string> lines = testkit::read_lines(p);
  Fluence f;
  const std::vector<double> l2 = numbers(lines.at(1)), l3 = numbers(lines.at(2));
  f.mode = static_cast<int>(l2.at(0));
  f.mev = static_cast<int>(l2.at(1));
  f.n = static_cast<int>(l3.at(2));
  const double unit = f.mev == 0 ? 1e-6 : f.mev == 2 ? 1e-3 : 1.0;
  for (int k = 0; k < f.n; ++k) {
    const std::vector<double> d = numbers(lines.at(static_cast<size_t>(3 + k)));
    f.bounds.push_back(d.at(0) * unit);
    f.value.push_back(d.at(1));
    if (d.size() > 2) f.third.push_back(d[2]);
  }
  f.bounds.push_back(l3.at(3) * unit);
  for (int k = 0; k < f.n; ++k) {
    const double lo = f.bounds[static_cast<size_t>(k)], hi = f.bounds[static_cast<size_t>(k) + 1];
    const double v = f.value[static_cast<size_t>(k)];
    if (f.mode == 1)
      f.group.push_back(v * (hi - lo) / unit);
    else if (f.mode == 3)
      f.group.push_back(v * std::log(hi / lo));
    else
      f.group.push_back(v);
  }
  return f;
}

double sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// A binary cross-section file, record by record.
struct Library {
  std::vector<float> bounds;
  std::vector<std::string> cover_codes;              // as stored: 2 or 4 bytes
  std::map<std::string, std::vector<float>> values;  // by short name, trailing blanks cut
  std::map<std::string, std::pair<int, int>> mat_mt;
};

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

Library read_library(const fs::path& p) {
  const auto r = testkit::read_fortran_records(p);
  Library lib;
  size_t i = 0;
  const int mpl1 = testkit::get_i32(r.at(i++), 0);
  for (int k = 0; k < mpl1; ++k) lib.bounds.push_back(testkit::get_f32(r.at(i), 4 * k));
  ++i;
  const int nc = testkit::get_i32(r.at(i++), 0);
  for (int c = 0; c < nc; ++c) {
    lib.cover_codes.push_back(testkit::get_text(r.at(i), 0, r.at(i).size()));
    i += 2;
  }
  const int nl = testkit::get_i32(r.at(i++), 0);
  for (int l = 0; l < nl; ++l) {
    const std::string name = rtrim(testkit::get_text(r.at(i), 0, 8));
    lib.mat_mt[name] = {testkit::get_i32(r.at(i + 1), 12), testkit::get_i32(r.at(i + 1), 16)};
    std::vector<float>& v = lib.values[name];
    for (int k = 0; k + 1 < mpl1; ++k) v.push_back(testkit::get_f32(r.at(i + 2), 4 * k));
    i += 3;
  }
  return lib;
}

// The formatted library: the group values of each reaction as written.
std::map<std::string, std::vector<double>> read_formatted_library(const fs::path& p) {
  const std::vector<std::string> lines = testkit::read_lines(p);
  size_t i = 0;
  const int mpl1 = std::stoi(lines.at(i++));
  auto reals = [&](int count) {
    std::vector<double> v;
    while (static_cast<int>(v.size()) < count) {
      const std::string& l = lines.at(i++);
      for (size_t c = 0; c + 10 <= l.size() + 9 && static_cast<int>(v.size()) < count; c += 10) {
        const std::string f = l.substr(c, 10);
        if (f.find_first_not_of(' ') == std::string::npos) break;
        v.push_back(std::stod(f));
      }
    }
    return v;
  };
  reals(mpl1);
  const int nc = std::stoi(lines.at(i++));
  for (int c = 0; c < nc; ++c) {
    ++i;
    reals(mpl1 - 1);
  }
  const int nl = std::stoi(lines.at(i++));
  std::map<std::string, std::vector<double>> out;
  for (int l = 0; l < nl; ++l) {
    const std::string name = rtrim(lines.at(i).substr(0, 8));
    i += 2;  // names, header
    out[name] = reals(mpl1 - 1);
  }
  return out;
}

// The reaction rate sum_K sigma_K Phi_K of a library entry in a fluence.
double rate(const Library& lib, const std::string& name, const Fluence& f) {
  const std::vector<float>& s = lib.values.at(name);
  EXPECT_EQ(s.size(), f.group.size()) << name;
  double r = 0;
  for (size_t k = 0; k < s.size() && k < f.group.size(); ++k) r += s[k] * f.group[k];
  return r;
}

// The first number captured by pattern (one group) in text; NaN when absent.
double listed(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) {
    ADD_FAILURE() << "no line matches " << pattern;
    return std::nan("");
  }
  std::string s = m[1].str();
  for (char& c : s)
    if (c == 'D') c = 'E';
  return std::stod(s);
}

// Every number captured by pattern, in order.
std::vector<double> listed_all(const std::string& text, const std::string& pattern) {
  std::vector<double> v;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    v.push_back(std::stod((*it)[1].str()));
  return v;
}

// A listed value against one worked out here: printed with 5 digits.
void expect_close(double got, double want, double rel = 1e-4) {
  EXPECT_NEAR(got, want, rel * std::fabs(want) + 1e-30);
}

const char* const kNum = R"(([-+]?[0-9.]+[ED][-+][0-9]+))";

// ------------------------------------------------------------ the stages

// One run of a program on answers, in the case's folder; exit 0 required.
void run(const fs::path& dir, const std::string& program, const std::string& answers) {
  const testkit::RunResult r = testkit::run_program(program, answers, dir);
  ASSERT_EQ(r.exit_code, 0) << program << ":\n" << r.err << r.out;
}

void copy_example(const fs::path& dir, const std::string& name) {
  fs::copy_file(testkit::source_path("examples/" + name), dir / name,
                fs::copy_options::overwrite_existing);
}

std::string shipped_answers(const std::string& program) {
  return read_file(testkit::source_path("examples/" + program + ".answers"));
}

// The writers of the demo, each run with the demo's own answers on the
// shipped inputs; stage names as the demo's steps.
void stage(const fs::path& dir, const std::string& name) {
  if (name == "soprin") {
    run(dir, "soprin", shipped_answers("soprin"));
  } else if (name == "vantur") {
    for (const char* f : {"fe-vorn640.endf", "cf252-vorn640.flu", "fe640.names"})
      copy_example(dir, f);
    run(dir, "vantur", shipped_answers("vantur"));
  } else if (name == "gestol") {
    copy_example(dir, "fe-cf252.dat");
    copy_example(dir, "fe-codes.txt");
    run(dir, "gestol", shipped_answers("gestol"));
    testkit::write_file(dir / "fe-cf252.act",
                        read_file(dir / "fe-gestol.act") +
                            read_file(testkit::source_path("examples/demo-tail.txt")));
  } else if (name == "dolmir") {
    copy_example(dir, "fe-resp.rsp");
    run(dir, "dolmir", shipped_answers("dolmir"));
  } else if (name == "branok") {
    copy_example(dir, "branok.act");
    run(dir, "branok", shipped_answers("branok"));
  } else if (name == "dolmir15") {
    // DOLMIR onto the 15 groups of GESTOL's prior (MVORN 2).
    copy_example(dir, "fe-resp.rsp");
    run(dir, "dolmir",
        "d15.lst\n2\nfe-resp.rsp\nd15.xslibf\nfe-weight.flu\nd15.xslibb\nd15.flu\nfe-prior.flu\n");
  } else if (name == "vantur-cover") {
    // VANTUR with one cover, FE: Fe-56(n,p) standing in for a cover cross
    // section, so that the binary file has a 2-byte cover code record.
    for (const char* f : {"fe-vorn640.endf", "cf252-vorn640.flu"}) {
      copy_example(dir, f);
    }
    std::string names = read_file(testkit::source_path("examples/fe640.names"));
    names.replace(names.rfind("    0"), 5, "    1\nFE 2631 103");
    testkit::write_file(dir / "fec.names", names);
    run(dir, "vantur",
        "vc.lst\nfe-vorn640.endf\nfec.xslibf\ncf252-vorn640.flu\nfec.names\nfec.xslibb\n1.0\n");
    EXPECT_EQ(read_library(dir / "fec.xslibb").cover_codes, std::vector<std::string>{"FE"});
  } else if (name == "fostel-cover") {
    // FOSTEL's conversion of that library: a 4-byte cover code record.
    fs::copy_file(dir / "fec.xslibf", dir / "fec.f");
    run(dir, "fostel", "CON\nfc.lst\n1.0\nfec.f\nfec.b\n");
    EXPECT_EQ(read_library(dir / "fec.b").cover_codes, std::vector<std::string>{"FE  "});
  } else if (name == "pruvek") {
    run(dir, "pruvek", shipped_answers("pruvek"));
  } else if (name == "jurn7m") {
    run(dir, "jurn7m", shipped_answers("jurn7m"));
  } else if (name == "yelkaf") {
    copy_example(dir, "NEPT.COV");
    run(dir, "yelkaf", "");
  } else if (name == "kledon") {
    run(dir, "kledon", shipped_answers("kledon"));
  } else if (name == "vexol") {
    run(dir, "vexol", shipped_answers("vexol"));
  } else {
    FAIL() << "no stage " << name;
  }
}

// KLEDON with the demo's activities and their covariance, no cross-section
// covariances, C = 1, on the library xs and the prior file (IRAC 2).
std::string kledon_answers(const std::string& xs, const std::string& prior, int ivarf,
                           const std::string& xsccov = "") {
  std::string a = "k.lst\nfe-cf252.act\n1.0\n1\nfe-cf252.actcov\n" + xs + "\n";
  a += xsccov.empty() ? "0\n" : "1\n" + xsccov + "\n";
  a += "2\n" + prior + "\n" + std::to_string(ivarf) + "\n";
  if (ivarf == 0) a += "10.0\n";  // per cent in every group
  if (ivarf == 1) a += "fe-prior.flucov\n";
  return a + "k.flu\nk.cov\n1\n";
}

// VEXOL from the old spectrum `start` with one recorded state and no move:
// its result is the start spectrum as it read it.
std::string vexol_answers(const std::string& xs, const std::string& start) {
  return "v.lst\nfe-cf252.act\n1.0\n1\nfe-cf252.actcov\n" + xs + "\n0\n1\n" + start +
         "\nv.flu\nv.cov\n1,1,1,0.1\n1.0\n";
}

// VANTUR's demo run with another fluence file 38.
std::string vantur_answers(const std::string& fluence) {
  return "vt.lst\nfe-vorn640.endf\nvt.xslibf\n" + fluence + "\nfe640.names\nvt.xslibb\n1.0\n";
}

// ------------------------------------------------------------ the checks

// VANTUR's norm of its fluence file 38: the sum of the group fluences.
void check_vantur_norm(const fs::path& dir, const std::string& fluence) {
  for (const char* f : {"fe-vorn640.endf", "fe640.names"}) {
    copy_example(dir, f);
  }
  run(dir, "vantur", vantur_answers(fluence));
  const Fluence f = read_fluence(dir / fluence);
  expect_close(listed(read_file(dir / "vt.lst"), std::string("NORM OF INPUT FLUENCE: +") + kNum),
               sum(f.group));
}

// The reaction lines of an activity file: name, activity, per cent.
struct ActLine {
  std::string name;
  double activity, percent;
};
std::vector<ActLine> read_activities(const fs::path& p) {
  const std::vector<std::string> lines = testkit::read_lines(p);
  std::vector<ActLine> out;
  const int na = std::stoi(lines.at(1));
  for (int i = 0; i < na; ++i) {
    const std::string& l = lines.at(static_cast<size_t>(2 + i));
    out.push_back({rtrim(l.substr(0, 8)), std::stod(l.substr(8, 10)), std::stod(l.substr(18, 10))});
  }
  return out;
}

// The listing's table of input reactions (PRUVEK's and KLEDON's layout):
// the activities and deviations of the activity file, in its order.
void check_input_reactions(const std::string& lst, const fs::path& act) {
  const std::vector<ActLine> want = read_activities(act);
  const std::regex re(
      R"(\n +([0-9]+)  (\S+) +([0-9.]+E[-+][0-9]+)  \+- +[0-9.]+E[-+][0-9]+ +\+- +([0-9.]+)%)");
  std::vector<ActLine> got;
  for (auto it = std::sregex_iterator(lst.begin(), lst.end(), re); it != std::sregex_iterator();
       ++it) {
    got.push_back({(*it)[2].str(), std::stod((*it)[3].str()), std::stod((*it)[4].str())});
  }
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name);
    expect_close(got[i].activity, want[i].activity);
    EXPECT_NEAR(got[i].percent, want[i].percent, 5e-4);
  }
}

// KLEDON's correlation matrix of the activities: the lower triangle of the
// activity covariance file, in thousandths, listed as per cent.
void check_activity_correlations(const std::string& lst, const fs::path& actcov) {
  const std::vector<std::string> lines = testkit::read_lines(actcov);
  const int n = std::stoi(lines.at(1));
  std::vector<double> tri;
  for (size_t i = 3; i < lines.size(); ++i) {
    for (double v : numbers(lines[i])) tri.push_back(v);
  }
  ASSERT_EQ(tri.size(), static_cast<size_t>(n * (n + 1) / 2));
  const std::string block = lst.substr(lst.find("RELATIVE COVARIANCE MATRIX OF INPUT ACTIVITIES"));
  size_t t = 0;
  for (int i = 1; i <= n; ++i) {
    std::smatch m;
    const std::string row_re = "\\n +" + std::to_string(i) + R"( +[0-9.]+ %((?: +-?[0-9]+)+))";
    ASSERT_TRUE(std::regex_search(block, m, std::regex(row_re))) << i;
    const std::vector<double> row = numbers(m[1].str());
    ASSERT_EQ(row.size(), static_cast<size_t>(i));
    for (int j = 0; j < i; ++j) EXPECT_NEAR(row[static_cast<size_t>(j)], tri[t++] / 10.0, 1.0);
  }
}

// KLEDON's prior as it lists it (spectral fluence normalised to 1, the
// relative uncertainty per group) and the reaction events of the prior in
// the library: what it took from the fluence file and the library.
// The relative uncertainty of each group is, with IVARF 1, the standard
// deviation of the fluence covariance file and, with IVARF 2, the third
// column over the value, as the file holds them.
void check_kledon_prior(const fs::path& dir, const std::string& xs, const std::string& prior,
                        int ivarf) {
  run(dir, "kledon", kledon_answers(xs, prior, ivarf));
  const std::string lst = read_file(dir / "k.lst");
  check_input_reactions(lst, dir / "fe-cf252.act");
  check_activity_correlations(lst, dir / "fe-cf252.actcov");
  const Fluence f = read_fluence(dir / prior);
  std::vector<double> percent;
  if (ivarf == 1) {
    // The fluence covariance file: headline, count, the n+1 boundaries and
    // the n standard deviations in per cent, then the correlations.
    const std::vector<std::string> cov = testkit::read_lines(dir / "fe-prior.flucov");
    const int n = std::stoi(cov.at(1));
    ASSERT_EQ(n, f.n);
    std::vector<double> v;
    for (size_t i = 2; static_cast<int>(v.size()) < 2 * n + 1; ++i) {
      for (double x : numbers(cov.at(i))) v.push_back(x);
    }
    percent.assign(v.begin() + n + 1, v.begin() + 2 * n + 1);
  }
  if (ivarf == 2) {
    for (int k = 0; k < f.n; ++k) {
      percent.push_back(100.0 * f.third.at(static_cast<size_t>(k)) /
                        f.value[static_cast<size_t>(k)]);
    }
  }
  const double norm = sum(f.group);
  expect_close(listed(lst, std::string("NORM OF INPUT FLUENCE: +") + kNum), norm);
  const std::vector<double> per_mev =
      listed_all(lst, R"(\n   [0-9.]+E[-+][0-9]+  ([0-9.]+E[-+][0-9]+) \+- )");
  const std::vector<double> pct = listed_all(lst, R"(E[-+][0-9]+ \+- +([0-9.]+)%  \+-)");
  ASSERT_EQ(per_mev.size(), static_cast<size_t>(f.n));
  ASSERT_EQ(pct.size(), static_cast<size_t>(f.n));
  for (int k = 0; k < f.n; ++k) {
    SCOPED_TRACE(k + 1);
    const size_t s = static_cast<size_t>(k);
    expect_close(per_mev[s], f.group[s] / norm / (f.bounds[s + 1] - f.bounds[s]));
    if (!percent.empty()) {
      EXPECT_NEAR(pct[s], percent[s], 1e-3);
    }
  }
  const Library lib = read_library(dir / xs);
  const std::string events = lst.substr(lst.find("REACTION EVENTS FROM INPUT FLUENCE"));
  const std::vector<double> calc = listed_all(
      events, R"(\n +[0-9]  FE5[46]N[P2AN]+ +[0-9.]+E[-+][0-9]+  ([0-9.]+E[-+][0-9]+) )");
  ASSERT_GE(calc.size(), 4u);
  const char* names[] = {"FE54N2N", "FE54NP", "FE54NA", "FE56NP"};
  for (size_t i = 0; i < 4; ++i) expect_close(calc[i], rate(lib, names[i], f));
}

// VEXOL's single state: the start spectrum per MeV as read from the file,
// no deviation, and its activities sum_K sigma_K Phi_K in the library.
void check_vexol_start(const fs::path& dir, const std::string& xs, const std::string& start) {
  run(dir, "vexol", vexol_answers(xs, start));
  const Fluence in = read_fluence(dir / start), out = read_fluence(dir / "v.flu");
  ASSERT_EQ(out.n, in.n);
  for (int k = 0; k < in.n; ++k) {
    SCOPED_TRACE(k + 1);
    const size_t s = static_cast<size_t>(k);
    expect_close(out.value[s], in.group[s] / (in.bounds[s + 1] - in.bounds[s]));
    EXPECT_EQ(out.third.at(s), 0.0);
  }
  const Library lib = read_library(dir / xs);
  const std::string lst = read_file(dir / "v.lst");
  check_input_reactions(lst, dir / "fe-cf252.act");
  const std::string tail = lst.substr(lst.find("FINAL RESULTS OF ACTIVITIES"));
  const std::vector<double> calc = listed_all(
      tail, R"(\n +[1-4]  FE5[46]N[P2AN]+ +[0-9.]+E[-+][0-9]+ +[0-9.]+ +([0-9.]+E[-+][0-9]+))");
  ASSERT_EQ(calc.size(), 4u);
  const char* names[] = {"FE54N2N", "FE54NP", "FE54NA", "FE56NP"};
  for (size_t i = 0; i < 4; ++i) expect_close(calc[i], rate(lib, names[i], in));
}

// FOSTEL's binary file from a formatted library: every value of every
// reaction as the text gives it.
void check_fostel(const fs::path& dir, const std::string& formatted) {
  fs::copy_file(dir / formatted, dir / "in.f", fs::copy_options::overwrite_existing);
  run(dir, "fostel", "CON\nf.lst\n1.0\nin.f\nout.b\n");
  const auto text = read_formatted_library(dir / formatted);
  const Library bin = read_library(dir / "out.b");
  ASSERT_EQ(bin.values.size(), text.size());
  for (const auto& [name, values] : text) {
    SCOPED_TRACE(name);
    const std::vector<float>& b = bin.values.at(name);
    ASSERT_EQ(b.size(), values.size());
    for (size_t k = 0; k < b.size(); ++k) EXPECT_EQ(b[k], static_cast<float>(values[k])) << k;
  }
  EXPECT_NE(read_file(dir / "f.lst").find(text.begin()->first), std::string::npos);
}

// PRUVEK from an old spectrum (IFLUSS 1, one pass): its input reactions
// as the activity file gives them and the activities of the start spectrum,
// sum_K sigma_K Phi_K in the library.
void check_pruvek_start(const fs::path& dir, const std::string& xs, const std::string& start) {
  fs::copy_file(dir / start, dir / "w.flu", fs::copy_options::overwrite_existing);
  const Fluence f = read_fluence(dir / "w.flu");
  run(dir, "pruvek", "p.lst\nfe-cf252.act\n" + xs + "\n1\nw.flu\n1.0\n1.0E-3, 1, 1, 1\n");
  const std::string lst = read_file(dir / "p.lst");
  check_input_reactions(lst, dir / "fe-cf252.act");
  const Library lib = read_library(dir / xs);
  const std::string block = lst.substr(lst.find("ACTIVITIES   CALCULATED"));
  for (const char* name : {"FE54N2N", "FE54NP", "FE54NA", "FE56NP"}) {
    SCOPED_TRACE(name);
    expect_close(listed(block, std::string("\n ") + name + " +" + kNum), rate(lib, name, f));
  }
}

// BRANOK's collapse of a library onto the groups of a fluence file (GESTOL's
// prior unless named) with the
// group fluences of `weight` (MFEIN 1, MMODE 1), for one foil line of FE54NP
// behind `thickness` atoms per barn of the cover FE and no foil thickness:
// per coarse group sum_j sigma_j exp(-c_j t) w_j / sum_j w_j over its fine
// groups, c the cover's cross section on the file.
void check_branok_collapse(const fs::path& dir, const std::string& xs, const std::string& weight,
                           double thickness, const std::string& groups = "fe-prior.flu") {
  std::string line = "FE54NP   8.645E+01     2.500   2625  103";
  if (thickness > 0) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " FE%10.3E %10.3E", thickness, 0.0);
    line += buf;
  }
  testkit::write_file(dir / "bc.act", "ONE FOIL\n    1    1\n" + line + "\n    0\n");
  run(dir, "branok",
      "b.lst\n1\n" + weight + "\n" + xs + "\nb.xslibf\nb.xslibb\nbc.act\nb.flu\n1\n" + groups +
          "\n");
  const std::string lst = read_file(dir / "b.lst");
  EXPECT_EQ(lst.find("NOT ON CROSS SECTION FILE"), std::string::npos);
  const Library lib = read_library(dir / xs);
  const Fluence w = read_fluence(dir / weight), coarse = read_fluence(dir / groups);
  const std::vector<float>& sigma = lib.values.at("FE54NP");
  std::vector<float> cover(sigma.size(), 0.0f);
  if (thickness > 0) {
    const auto r = testkit::read_fortran_records(dir / xs);
    for (size_t k = 0; k < cover.size(); ++k) cover[k] = testkit::get_f32(r.at(4), 4 * k);
  }
  const std::vector<double> got = read_formatted_library(dir / "b.xslibf").at("FE54NP");
  ASSERT_EQ(got.size(), static_cast<size_t>(coarse.n));
  for (int K = 0; K < coarse.n; ++K) {
    SCOPED_TRACE(K + 1);
    double num = 0, den = 0;
    for (size_t j = 0; j < sigma.size(); ++j) {
      const double mid = 0.5 * (static_cast<double>(lib.bounds[j]) + lib.bounds[j + 1]);
      if (mid < coarse.bounds[static_cast<size_t>(K)] ||
          mid > coarse.bounds[static_cast<size_t>(K) + 1])
        continue;
      num += sigma[j] * std::exp(-cover[j] * thickness) * w.group[j];
      den += w.group[j];
    }
    const double want = den > 0 ? num / den : 0.0;
    EXPECT_NEAR(got[static_cast<size_t>(K)], want, 6e-4 * want + 1e-30);
  }
}

// The blocks of a cross-section covariance file: per reaction its first
// and last group and the relative covariance over them.
struct XsBlock {
  std::string name;
  int first = 0, last = 0;
  std::vector<std::vector<double>> rows;
};
std::vector<XsBlock> read_xsccov(const fs::path& p) {
  const std::vector<std::string> lines = testkit::read_lines(p);
  std::vector<XsBlock> out;
  size_t i = 0;
  while (i < lines.size() && !lines[i].empty()) {
    XsBlock b;
    b.name = rtrim(lines[i].substr(0, 8));
    b.first = std::stoi(lines[i].substr(25, 5));
    b.last = std::stoi(lines[i].substr(30, 5));
    ++i;
    const int n = b.last - b.first + 1;
    for (int r = 0; r < n; ++r) {
      std::vector<double> row;
      while (static_cast<int>(row.size()) < n) {
        const std::string& l = lines.at(i++);
        for (size_t c = 0; c + 10 <= l.size() && static_cast<int>(row.size()) < n; c += 10)
          row.push_back(std::stod(l.substr(c, 10)));
      }
      b.rows.push_back(row);
    }
    out.push_back(b);
  }
  return out;
}

// KLEDON with the cross-section covariances of JURN7M (ICOVC 1): the
// deviation of each activity that its cross section carries, with the prior
// fluence, is sqrt(r V r) / sum r in per cent, r_K = sigma_K Phi_K and V the
// reaction's block, read by position.
void check_kledon_xsccov(const fs::path& dir, const std::string& xs, const std::string& xsccov) {
  run(dir, "kledon", kledon_answers(xs, "fe-prior.flu", 1, xsccov));
  const std::string lst = read_file(dir / "k.lst");
  const std::string block =
      lst.substr(lst.find("COVARIANCE MATRIX OF ACTIVITIES, CROSS SECTION PART"));
  const Library lib = read_library(dir / xs);
  const Fluence f = read_fluence(dir / "fe-prior.flu");
  const std::vector<XsBlock> cov = read_xsccov(dir / xsccov);
  ASSERT_EQ(cov.size(), 4u);
  const std::vector<ActLine> act = read_activities(dir / "fe-cf252.act");
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(act[i].name);
    EXPECT_EQ(cov[i].name, act[i].name);
    const std::vector<float>& sigma = lib.values.at(act[i].name);
    double total = 0, var = 0;
    for (size_t k = 0; k < sigma.size(); ++k) total += sigma[k] * f.group[k];
    for (int a = cov[i].first; a <= cov[i].last; ++a) {
      for (int b = cov[i].first; b <= cov[i].last; ++b) {
        const size_t ka = static_cast<size_t>(a - 1), kb = static_cast<size_t>(b - 1);
        var +=
            sigma[ka] * f.group[ka] * sigma[kb] * f.group[kb] *
            cov[i]
                .rows[static_cast<size_t>(a - cov[i].first)][static_cast<size_t>(b - cov[i].first)];
      }
    }
    const std::string row_re = "\\n +" + std::to_string(i + 1) + R"( +([0-9.]+) %)";
    EXPECT_NEAR(listed(block, row_re), 100.0 * std::sqrt(var) / total, 0.006);
  }
}

// DOLMIR's group fluence from SOPRIN's Watt spectrum written per eV at the
// group midpoints (MODE 1, MEV 0) as its point fluence: the third column,
// the fluence before normalising, is the spectrum per MeV (a million times
// the values per eV) averaged over each of the same 640 groups, so within a
// few per cent of the point value where the spectrum is smooth; the second
// column is the third times one factor; and the listed rate of the mean
// energy is the one of the group fluence written.
void check_dolmir_point_fluence(const fs::path& dir) {
  run(dir, "soprin", "s.lst\nw1.flu\n1,0\n1\n");
  copy_example(dir, "fe-resp.rsp");
  run(dir, "dolmir", "d.lst\n1\nfe-resp.rsp\nd.xslibf\nw1.flu\nd.xslibb\nd.flu\n");
  const Fluence in = read_fluence(dir / "w1.flu"), out = read_fluence(dir / "d.flu");
  ASSERT_EQ(in.mev, 0);
  ASSERT_EQ(out.n, 640);
  const double factor = out.value[300] / out.third[300];
  for (size_t k = 1; k + 1 < 640; k += 13) {
    SCOPED_TRACE(k + 1);
    EXPECT_NEAR(out.value[k], factor * out.third[k], 2e-4 * out.value[k]);
    if (out.bounds[k] > 1e-8 && out.bounds[k] < 10.0) {
      EXPECT_NEAR(out.third[k], 1e6 * in.value[k], 0.03 * 1e6 * in.value[k]);
    }
  }
  // The rate of the mean-energy response with the group fluence it wrote.
  double mean = 0;
  for (size_t k = 0; k < 640; ++k) mean += out.group[k] * 0.5 * (out.bounds[k] + out.bounds[k + 1]);
  expect_close(listed(read_file(dir / "d.lst"),
                      std::string(R"(MEAN ENERGY <E>\*\n REACTION EVENTS: +)") + kNum),
               mean, 2e-4);
}

// The solution x of A x = b (Gauss-Jordan with partial pivoting).
std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t i = 0; i < n; ++i) {
    size_t p = i;
    for (size_t r = i + 1; r < n; ++r) {
      if (std::fabs(a[r][i]) > std::fabs(a[p][i])) p = r;
    }
    std::swap(a[i], a[p]);
    std::swap(b[i], b[p]);
    for (size_t r = 0; r < n; ++r) {
      if (r == i) continue;
      const double f = a[r][i] / a[i][i];
      for (size_t c = i; c < n; ++c) a[r][c] -= f * a[i][c];
      b[r] -= f * b[i];
    }
  }
  for (size_t i = 0; i < n; ++i) b[i] /= a[i][i];
  return b;
}

// VEXOL with JURN7M's cross-section covariances (ICOVC 1) from GESTOL's
// prior as its old spectrum: its first chi-square is d W^-1 d, d the
// measured less the calculated activities sum_K sigma_K Phi_K, W the
// covariance of the activity covariance file (its deviations and
// correlations of the measured values) with each diagonal element enlarged
// by r V r, the variance the reaction's block V carries into its calculated
// activity (r_K = sigma_K Phi_K), the blocks read by position.
void check_vexol_xsccov(const fs::path& dir, const std::string& xs, const std::string& xsccov) {
  run(dir, "vexol",
      "v.lst\nfe-cf252.act\n1.0\n1\nfe-cf252.actcov\n" + xs + "\n1\n" + xsccov +
          "\n1\nfe-prior.flu\nv.flu\nv.cov\n1,1,1,0.1\n1.0\n");
  const Library lib = read_library(dir / xs);
  const Fluence f = read_fluence(dir / "fe-prior.flu");
  const std::vector<XsBlock> cov = read_xsccov(dir / xsccov);
  const std::vector<ActLine> act = read_activities(dir / "fe-cf252.act");
  const std::vector<std::string> ac = testkit::read_lines(dir / "fe-cf252.actcov");
  const size_t n = act.size();
  ASSERT_EQ(std::stoul(ac.at(1)), n);
  std::vector<double> v;
  for (size_t i = 2; i < ac.size(); ++i) {
    for (double x : numbers(ac[i])) v.push_back(x);
  }
  ASSERT_EQ(v.size(), n + n * (n + 1) / 2);
  std::vector<std::vector<double>> w(n, std::vector<double>(n));
  size_t t = n;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j <= i; ++j, ++t) {
      w[i][j] = w[j][i] =
          v[t] / 1000.0 * v[i] / 100.0 * act[i].activity * v[j] / 100.0 * act[j].activity;
    }
  }
  std::vector<double> d(n);
  for (size_t i = 0; i < n; ++i) {
    const std::vector<float>& sigma = lib.values.at(act[i].name);
    d[i] = act[i].activity - rate(lib, act[i].name, f);
    for (int a = cov[i].first; a <= cov[i].last; ++a) {
      for (int b = cov[i].first; b <= cov[i].last; ++b) {
        const size_t ka = static_cast<size_t>(a - 1), kb = static_cast<size_t>(b - 1);
        w[i][i] +=
            sigma[ka] * f.group[ka] * sigma[kb] * f.group[kb] *
            cov[i]
                .rows[static_cast<size_t>(a - cov[i].first)][static_cast<size_t>(b - cov[i].first)];
      }
    }
  }
  const std::vector<double> y = solve(w, d);
  double chi = 0;
  for (size_t i = 0; i < n; ++i) chi += d[i] * y[i];
  expect_close(listed(read_file(dir / "v.lst"), R"(FIRST CHI-VALUE: +([0-9.]+))"), chi, 2e-5);
}

// JURN7M's demo run with another coarse fluence file (unit 25): its coarse
// libraries are on the groups of that file, as the file gives them.
void check_jurn7m_coarse(const fs::path& dir, const std::string& coarse) {
  run(dir, "jurn7m",
      "j.lst\nfe-cf252.act\n" + coarse +
          "\nfe640.xslibb\n1\nfe-weight.flu\nfe-vorn640.endf\nj.xsccov\nj.xslibf\nj.xslibb\n0\n");
  const Fluence f = read_fluence(dir / coarse);
  const Library lib = read_library(dir / "j.xslibb");
  ASSERT_EQ(lib.bounds.size(), f.bounds.size());
  for (size_t k = 0; k < f.bounds.size(); ++k) {
    EXPECT_NEAR(lib.bounds[k], f.bounds[k], 1e-6 * f.bounds[k]) << k;
  }
  for (const XsBlock& b : read_xsccov(dir / "j.xsccov")) {
    EXPECT_LE(b.last, f.n) << b.name;
  }
}

struct CrossCase {
  const char* writer;
  const char* file;
  const char* reader;
  std::vector<std::string> stages;  // runs that make the file, in order
  std::function<void(const fs::path&)> check;
};

const std::vector<CrossCase>& cases() {
  static const std::vector<CrossCase> table = {
      // ---- FLUFIL
      {"SOPRIN",
       "watt.flu (MODE 2)",
       "VANTUR",
       {"soprin"},
       [](const fs::path& d) { check_vantur_norm(d, "watt.flu"); }},
      {"GESTOL",
       "fe-weight.flu",
       "VANTUR",
       {"gestol"},
       [](const fs::path& d) { check_vantur_norm(d, "fe-weight.flu"); }},
      {"DOLMIR",
       "fe-resp640.flu (three columns)",
       "VANTUR",
       {"gestol", "dolmir"},
       [](const fs::path& d) { check_vantur_norm(d, "fe-resp640.flu"); }},
      {"PRUVEK",
       "pruvek.flu (three values on line 2)",
       "VANTUR",
       {"gestol", "vantur", "pruvek"},
       [](const fs::path& d) { check_vantur_norm(d, "pruvek.flu"); }},
      {"GESTOL",
       "fe-prior.flu, BRANOK fe-branok.xslibb",
       "KLEDON",
       {"gestol", "dolmir", "branok"},
       [](const fs::path& d) { check_kledon_prior(d, "fe-branok.xslibb", "fe-prior.flu", 1); }},
      {"VEXOL",
       "vexol.flu",
       "KLEDON",
       {"gestol", "dolmir", "branok", "vexol"},
       [](const fs::path& d) { check_kledon_prior(d, "fe-branok.xslibb", "vexol.flu", 0); }},
      {"KLEDON",
       "kledon.flu",
       "VEXOL",
       {"gestol", "vantur", "dolmir", "branok", "jurn7m", "kledon"},
       [](const fs::path& d) { check_vexol_start(d, "fe-branok.xslibb", "kledon.flu"); }},
      {"SOPRIN",
       "w1.flu (MODE 1 per eV)",
       "DOLMIR",
       {},
       [](const fs::path& d) { check_dolmir_point_fluence(d); }},
      {"BRANOK",
       "fe-branok.flu (four values on line 3)",
       "JURN7M",
       {"gestol", "vantur", "dolmir", "branok"},
       [](const fs::path& d) { check_jurn7m_coarse(d, "fe-branok.flu"); }},
      {"KLEDON",
       "kledon.flu (coarse structure, file 18)",
       "BRANOK",
       {"gestol", "vantur", "dolmir", "branok", "jurn7m", "kledon"},
       [](const fs::path& d) {
         check_branok_collapse(d, "fe-resp.xslibb", "fe-resp640.flu", 0, "kledon.flu");
       }},
      // ---- ACTFIL: the reactions JURN7M took from GESTOL's activity file,
      // in its order, with their MAT and MT
      {"GESTOL",
       "fe-cf252.act",
       "JURN7M",
       {"gestol", "vantur", "jurn7m"},
       [](const fs::path& d) {
         const std::vector<ActLine> act = read_activities(d / "fe-cf252.act");
         const std::vector<std::string> acts = testkit::read_lines(d / "fe-cf252.act");
         const std::vector<XsBlock> cov = read_xsccov(d / "fe.xsccov");
         const std::vector<std::string> lines = testkit::read_lines(d / "fe.xsccov");
         ASSERT_EQ(cov.size(), act.size());
         size_t at = 0;
         for (size_t i = 0; i < act.size(); ++i) {
           SCOPED_TRACE(act[i].name);
           EXPECT_EQ(cov[i].name, act[i].name);
           while (rtrim(lines.at(at).substr(0, 8)) != cov[i].name) ++at;
           EXPECT_EQ(std::stoi(lines[at].substr(10, 5)), std::stoi(acts[2 + i].substr(29, 6)));
           EXPECT_EQ(std::stoi(lines[at].substr(15, 5)), std::stoi(acts[2 + i].substr(36, 4)));
         }
       }},
      // ---- the third column of BRANOK's and DOLMIR's fluence files: KLEDON
      // (IVARF 2) takes it as the uncertainty of the value, 100 per cent for
      // BRANOK's; VEXOL reads it and leaves it unused.
      {"BRANOK",
       "fe-branok.flu (third column = value)",
       "KLEDON",
       {"gestol", "dolmir", "branok"},
       [](const fs::path& d) {
         const Fluence f = read_fluence(d / "fe-branok.flu");
         ASSERT_EQ(f.third, f.value);
         check_kledon_prior(d, "fe-branok.xslibb", "fe-branok.flu", 2);
       }},
      {"DOLMIR",
       "d15.flu (MVORN 2, third column before normalising), d15.xslibb",
       "KLEDON",
       {"gestol", "dolmir15"},
       [](const fs::path& d) { check_kledon_prior(d, "d15.xslibb", "d15.flu", 2); }},
      {"BRANOK",
       "fe-branok.flu",
       "VEXOL",
       {"gestol", "dolmir", "branok"},
       [](const fs::path& d) { check_vexol_start(d, "fe-branok.xslibb", "fe-branok.flu"); }},
      {"DOLMIR",
       "d15.flu, d15.xslibb",
       "VEXOL",
       {"gestol", "dolmir15"},
       [](const fs::path& d) { check_vexol_start(d, "d15.xslibb", "d15.flu"); }},
      // ---- XSLIBB
      {"JURN7M",
       "fe-jurn7m.xslibb",
       "KLEDON",
       {"gestol", "vantur", "jurn7m"},
       [](const fs::path& d) { check_kledon_prior(d, "fe-jurn7m.xslibb", "fe-prior.flu", 1); }},
      {"JURN7M",
       "fe-jurn7m.xslibb",
       "VEXOL",
       {"gestol", "vantur", "jurn7m"},
       [](const fs::path& d) { check_vexol_start(d, "fe-jurn7m.xslibb", "fe-prior.flu"); }},
      {"VANTUR",
       "fec.xslibb (2-byte cover code)",
       "PRUVEK",
       {"gestol", "vantur-cover"},
       [](const fs::path& d) { check_pruvek_start(d, "fec.xslibb", "cf252-vorn640.flu"); }},
      {"FOSTEL",
       "fec.b (4-byte cover code)",
       "PRUVEK",
       {"gestol", "vantur-cover", "fostel-cover"},
       [](const fs::path& d) { check_pruvek_start(d, "fec.b", "cf252-vorn640.flu"); }},
      {"DOLMIR",
       "fe-resp.xslibb",
       "PRUVEK",
       {"gestol", "dolmir"},
       [](const fs::path& d) { check_pruvek_start(d, "fe-resp.xslibb", "fe-resp640.flu"); }},
      {"VANTUR",
       "fec.xslibb (2-byte cover code)",
       "BRANOK",
       {"gestol", "vantur-cover"},
       [](const fs::path& d) { check_branok_collapse(d, "fec.xslibb", "cf252-vorn640.flu", 5.0); }},
      {"FOSTEL",
       "fec.b (4-byte cover code)",
       "BRANOK",
       {"gestol", "vantur-cover", "fostel-cover"},
       [](const fs::path& d) { check_branok_collapse(d, "fec.b", "cf252-vorn640.flu", 5.0); }},
      {"DOLMIR",
       "fe-resp.xslibb, fe-resp640.flu",
       "BRANOK",
       {"gestol", "dolmir"},
       [](const fs::path& d) { check_branok_collapse(d, "fe-resp.xslibb", "fe-resp640.flu", 0); }},
      // ---- XSCCOV and XSC1
      {"JURN7M",
       "fe.xsccov",
       "KLEDON",
       {"gestol", "vantur", "dolmir", "branok", "jurn7m"},
       [](const fs::path& d) { check_kledon_xsccov(d, "fe-branok.xslibb", "fe.xsccov"); }},
      {"JURN7M",
       "fe.xsccov",
       "VEXOL",
       {"gestol", "vantur", "dolmir", "branok", "jurn7m"},
       [](const fs::path& d) { check_vexol_xsccov(d, "fe-branok.xslibb", "fe.xsccov"); }},
      {"YELKAF",
       "XSC1 (the tape's own Fe-54(n,p) matrix)",
       "JURN7M",
       {"gestol", "vantur", "jurn7m", "yelkaf"},
       [](const fs::path& d) {
         run(d, "jurn7m", shipped_answers("jurn7m-xsc1"));
         const std::vector<XsBlock> once = read_xsccov(d / "fe.xsccov");
         const std::vector<XsBlock> twice = read_xsccov(d / "fe-xsc1.xsccov");
         ASSERT_EQ(once.size(), twice.size());
         for (size_t i = 0; i < once.size(); ++i) {
           SCOPED_TRACE(once[i].name);
           // XSC1 holds FE54NP alone, on the tape's intervals: its matrix adds
           // the tape section's once more; the other blocks stay as they were.
           const double factor = once[i].name == "FE54NP" ? 2.0 : 1.0;
           ASSERT_EQ(once[i].rows.size(), twice[i].rows.size());
           for (size_t r = 0; r < once[i].rows.size(); ++r) {
             for (size_t c = 0; c < once[i].rows[r].size(); ++c) {
               const double want = factor * once[i].rows[r][c];
               EXPECT_NEAR(twice[i].rows[r][c], want, 1.5e-3 * std::fabs(want) + 1e-30);
             }
           }
         }
       }},
      // ---- XSLIBF
      {"VANTUR",
       "fe640.xslibf",
       "FOSTEL",
       {"vantur"},
       [](const fs::path& d) { check_fostel(d, "fe640.xslibf"); }},
      {"DOLMIR",
       "fe-resp.xslibf",
       "FOSTEL",
       {"gestol", "dolmir"},
       [](const fs::path& d) { check_fostel(d, "fe-resp.xslibf"); }},
      {"BRANOK",
       "fe-branok.xslibf",
       "FOSTEL",
       {"gestol", "dolmir", "branok"},
       [](const fs::path& d) { check_fostel(d, "fe-branok.xslibf"); }},
      {"JURN7M",
       "fe-jurn7m.xslibf",
       "FOSTEL",
       {"gestol", "vantur", "jurn7m"},
       [](const fs::path& d) { check_fostel(d, "fe-jurn7m.xslibf"); }},
  };
  return table;
}

class CrossProgram : public ::testing::TestWithParam<size_t> {};

TEST_P(CrossProgram, ReaderTakesTheWrittenValues) {
  const CrossCase& c = cases()[GetParam()];
  SCOPED_TRACE(std::string(c.writer) + " -> " + c.file + " -> " + c.reader);
  ScratchDir dir("chain");
  for (const std::string& s : c.stages) {
    stage(dir.path(), s);
    if (HasFatalFailure()) return;
  }
  c.check(dir.path());
}

// Test names: writer, reader and the case's place in the table.
INSTANTIATE_TEST_SUITE_P(Table, CrossProgram, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           const CrossCase& c = cases()[info.param];
                           return std::string(c.writer) + "_" + c.reader + "_" +
                                  std::to_string(info.param);
                         });

}  // namespace
}  // namespace vorn::chain
