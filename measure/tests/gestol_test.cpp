// GESTOL run end to end on small measurement data files, its answers on
// standard input; the files it writes compared with values worked out by
// hand from the layouts of the files and the physics of the conversions.
#include "measure/gestol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "core/testkit/testkit.h"
#include "core/units.h"
#include "measure/covfile.h"

namespace vorn::measure {
namespace {

namespace fs = std::filesystem;
using testkit::read_fortran_records;
using testkit::read_lines;
using testkit::RunResult;
using testkit::ScratchDir;

std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// A measurement data file item by item: 4 activities, a fluence of 4 groups
// (0.1, 0.5, 1, 5, 20 MeV) given per MeV, its covariance on 2 other groups
// (0.1-1, 1-20 MeV), a weighting spectrum of 4 groups of 1 MeV with a zero
// and a negative value.
struct DataFile {
  std::map<int, std::vector<std::string>> item;
  DataFile() {
    item[1] = {"SMALL MEASUREMENT DATA FILE FOR THE CONVERTER TEST"};
    item[2] = {"    4"};
    // Pairs in columns 1-10 and 12-19, 22-31 and 33-40, 43-52 and 54-61.
    item[3] = {" 1.234E+03 FE54N2N    2.000E-02 FE54NP     3.000E+00 FE54NA", " 4.000E-01 FE56NP"};
    item[4] = {"ITEM 4: NOT USED"};
    item[5] = {"ACTIVITY COVARIANCE OF THE SMALL TEST"};
    item[6] = {"  4"};
    // 2500 without a point: three implied decimals, 2.500.
    item[7] = {"      2500 3.000E+00 4.500E+00       5.0"};
    item[8] = {" 1000  500 1000  200  300 1000    0  100  100 1000"};
    item[9] = {"ITEM 9: NOT USED"};
    item[10] = {"PRIOR FLUENCE OF THE SMALL TEST"};
    item[11] = {"FOUR GROUPS, VALUES PER MEV"};
    item[12] = {"4"};
    item[13] = {" 1.000E-01 5.000E-01 1.000E+00 5.000E+00 2.000E+01"};
    item[14] = {" 2.000E+00 1.000E+00 5.000E-01 1.000E-01"};
    item[15] = {"ITEMKEY1 FLUENCE COVARIANCE PART"};
    item[16] = {"FLUENCE COVARIANCE OF THE SMALL TEST"};
    item[17] = {"   2"};
    item[18] = {" 1.000E-01 1.000E+00 2.000E+01"};
    // Under the scale mark: 50.0 without an exponent is 5.0 per cent.
    item[19] = {"      50.0 1.000E+01"};
    item[20] = {" 1000  600 1000"};
    item[21] = {"COMMENT LINE ONE", "ENDSKEY1 LAST COMMENT LINE"};
    item[22] = {"WEIGHTING SPECTRUM OF THE SMALL TEST"};
    item[23] = {"LINE 23 OF THE WEIGHTING PART"};
    item[24] = {"LINE 24 OF THE WEIGHTING PART"};
    item[25] = {"  1.000E+00  2.000E+00  3.000E+00  4.000E+00  5.000E+00"};
    item[26] = {"VALUES PER MEV, ONE ZERO AND ONE NEGATIVE"};
    item[27] = {"  3.000E+00  0.000E+00 -1.000E+00  2.000E+00"};
  }
  std::string text() const {
    std::string t;
    for (const auto& [k, lines] : item)
      for (const std::string& l : lines) t += l + "\n";
    return t;
  }
};

const char* kCodes =
    "REACTION CODES OF THE SMALL TEST\n"
    " 4\n"
    "FE54N2N                        2625   16\n"
    "FE54NP                         9999  999\n"
    "FE56NP                         2631  103\n"
    "FE54NP                         2625  103\n";

std::string answers(int mode = 1, int ngw = 4, int wmode = 1) {
  std::ostringstream a;
  a << "list.txt\nsmall.dat\nact.txt\nactcov.txt\nsmall.codes\nflu.txt\nflucov.txt\nwgt.txt\n"
    << mode << "\n"
    << ngw << "\n"
    << wmode << "\n";
  return a.str();
}

RunResult run(const ScratchDir& dir, const DataFile& data, const std::string& ans = answers(),
              const std::string& codes = kCodes) {
  testkit::write_file(dir / "small.dat", data.text());
  testkit::write_file(dir / "small.codes", codes);
  return testkit::run_program("gestol", ans, dir.path());
}

// The values of a free-form line (blanks and commas separate).
std::vector<double> free_values(const std::string& line) {
  std::string s = line;
  for (char& c : s)
    if (c == ',') c = ' ';
  std::istringstream in(s);
  std::vector<double> v;
  double x = 0;
  while (in >> x) v.push_back(x);
  return v;
}

TEST(Gestol, SmallFileEndToEnd) {
  ScratchDir dir("gestol");
  const RunResult r = run(dir, DataFile{});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // The activity file: the headline, the count, one line per reaction with
  // MAT and MT of the code file (the later of two FE54NP entries; 0 and 0
  // for FE54NA, which the code file lacks).
  EXPECT_EQ(
      read_lines(dir / "act.txt"),
      (std::vector<std::string>{
          pad80("SMALL MEASUREMENT DATA FILE FOR THE CONVERTER TEST"), "    4",
          "FE54N2N  1.234E+03     2.500   2625   16", "FE54NP   2.000E-02     3.000   2625  103",
          "FE54NA   3.000E+00     4.500      0    0", "FE56NP   4.000E-01     5.000   2631  103"}));
  // The activity covariance: item 5 as headline, the deviations of item 7
  // and the ten integers of item 8 unchanged.
  EXPECT_EQ(read_lines(dir / "actcov.txt"),
            (std::vector<std::string>{pad80("ACTIVITY COVARIANCE OF THE SMALL TEST"), "    4",
                                      " 2.500E+00 3.000E+00 4.500E+00 5.000E+00",
                                      " 1000  500 1000  200  300 1000    0  100  100 1000"}));

  // The fluence file: per MeV again (the values given per MeV), with the
  // absolute deviation per MeV: 5 % in groups 1-2, 10 % in 3-4.
  const auto flu = read_lines(dir / "flu.txt");
  ASSERT_EQ(flu.size(), 7U);
  EXPECT_EQ(flu[0], pad80("PRIOR FLUENCE OF THE SMALL TEST"));
  EXPECT_EQ(free_values(flu[1]), (std::vector<double>{1, 1}));
  EXPECT_EQ(free_values(flu[2]), (std::vector<double>{1, 4, 4, 20, 1}));
  EXPECT_EQ(flu[3], "  1.00000E-01,   2.00000E+00,   1.00000E-01,  ");
  EXPECT_EQ(flu[4], "  5.00000E-01,   1.00000E+00,   5.00000E-02,  ");
  EXPECT_EQ(flu[5], "  1.00000E+00,   5.00000E-01,   5.00000E-02,  ");
  EXPECT_EQ(flu[6], "  5.00000E+00,   1.00000E-01,   1.00000E-02,  ");

  // The covariance on the fluence groups: groups 1-2 lie in covariance group
  // 1, groups 3-4 in group 2; (1,2) takes the diagonal of covariance group 1.
  EXPECT_EQ(
      read_lines(dir / "flucov.txt"),
      (std::vector<std::string>{pad80("FLUENCE COVARIANCE OF THE SMALL TEST"), "    4",
                                " 1.000E-01 5.000E-01 1.000E+00 5.000E+00 2.000E+01",
                                " 5.000E+00 5.000E+00 1.000E+01 1.000E+01",
                                " 1000 1000 1000  600  600 1000  600  600 1000 1000",
                                pad80("COMMENT LINE ONE"), pad80("ENDSKEY1 LAST COMMENT LINE")}));

  // The weighting spectrum: 3.0, 0.0, -1.0, 2.0 per MeV become 3.0, 3.0E-4,
  // 3.0E-4, 2.0.
  EXPECT_EQ(read_lines(dir / "wgt.txt"),
            (std::vector<std::string>{pad80("WEIGHTING SPECTRUM OF THE SMALL TEST"), " 1,  1,",
                                      " 1,    4 ,     4,  0.50000E+01,   0",
                                      "  1.00000E+00,   3.00000E+00,   3.00000E+00,  ",
                                      "  2.00000E+00,   3.00000E-04,   3.00000E-04,  ",
                                      "  3.00000E+00,   3.00000E-04,   3.00000E-04,  ",
                                      "  4.00000E+00,   2.00000E+00,   2.00000E+00,  "}));

  EXPECT_EQ(read_lines(dir / "list.txt"),
            (std::vector<std::string>{
                " ***********PROGRAM GESTOL***********************",
                "",
                " TO CONVERT THE INPUT DATA FILE TO USER FORMAT",
                " VERSION 11-90",
                "",
                "",
                " ",
                " INPUT DATA FILE           :  small.dat           ",
                " DATA FILE CONNECTING THE",
                " REACTION CODE WITH MAT, MT:  small.codes         ",
                " OUTPUT ACTIVITY FILE      :  act.txt             ",
                " COVARIANCE OF ACTIVITIES  :  actcov.txt          ",
                "",
                " ",
                " OUTPUT FLUENCE FILE     : flu.txt             ",
                " FLUENCE COVARIANCE FILE : flucov.txt          ",
                " WEIGHTING SPECTRUM      : wgt.txt             ",
                "",
                " ",
                " HEADLINE OF THE INPUT DATA FILE 7 (small.dat            ) :",
                " " + pad80("SMALL MEASUREMENT DATA FILE FOR THE CONVERTER TEST"),
                "",
                " NUMBER OF ACTIVITIES:     4",
                "",
                " ",
                " CONTENTS OF THE ACTIVITY FILE :",
                "",
                " FE54N2N  1.234E+03     2.500   2625   16",
                " FE54NP   2.000E-02     3.000   2625  103",
                " FE54NA   3.000E+00     4.500      0    0",
                " FE56NP   4.000E-01     5.000   2631  103",
                " ",
                " NUMBER OF GROUPS IN FLUENCE PART:     4",
                "",
                " NUMBER OF GROUPS COVARIANCE FILE OF FLUENCE:    2",
                "",
                " DIFFERENT GROUP STRUCTURE, COVARIANCE MATRIX CONVERTED",
                " ",
                " NORM OF OUTPUT FLUENCE:   4.8000E+00",
                " ",
                " SPECTRAL FLUENCE VALUES OF THE WEIGHTING",
                " SPECTRUM WERE FOUND TO VANISH. THESE VALUES WERE CORRECTED",
                " TO A SMALL CONTRIBUTION",
                "",
                " ",
                "",
                " NORM WEIGHTING  SPECTRUM:   5.0006E+00",
            }));

  // The console: the description of the units comes before the first prompt.
  std::vector<std::string> con;
  {
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) con.push_back(l);
  }
  ASSERT_GT(con.size(), 20U);
  EXPECT_EQ(con[0], " PROGRAM GESTOL TO CONVERT THE DATA FILE TO USER FORMAT");
  EXPECT_EQ(con[2], "");
  EXPECT_EQ(con[6], std::string(33, ' '));
  EXPECT_EQ(con[12], std::string(47, ' '));
  EXPECT_EQ(con[15], "          THE MAT AND MT-NUMBERS");
  EXPECT_EQ(con[16], " ");
  EXPECT_EQ(con[17], " GIVE NAME OF PRINTER FILE (LPT1)");
  EXPECT_NE(r.out.find(" MODE=2 :GROUP FLUENCE RATE VALUES\n"
                       " MODE=3      \"   \"      \"   PER UNIT LETHARGY\n GIVE MODE\n"),
            std::string::npos);

  // The plot data sets: three of the fluence (NG+1 points), one of the
  // weighting spectrum (641 points).
  const auto rec = read_fortran_records(dir / "PLOTOB");
  ASSERT_EQ(rec.size(), 8U);
  struct Set {
    int n, c1, c2, c3, c4;
    const char* t1;
    const char* t2;
  };
  const Set sets[] = {{5, -2, -1, 1, 1, "flu.txt       OUTPUT", "FLUX PER DLNE       "},
                      {5, 2, -1, 1, 1, "flu.txt       OUTPUT", "FLUX PER DE         "},
                      {5, -2, -1, 1, 0, "flu.txt       OUTPUT", "FLUX PER DLNE       "},
                      {641, 0, 1, 1, 1, "wgt.txt             ", "FLUX PER DLNE       "}};
  for (int s = 0; s < 4; ++s) {
    const auto& h = rec[static_cast<size_t>(2 * s)];
    ASSERT_EQ(h.size(), 68U);
    EXPECT_EQ(testkit::get_i32(h, 0), sets[s].n);
    EXPECT_EQ(testkit::get_i32(h, 4), sets[s].c1);
    EXPECT_EQ(testkit::get_i32(h, 8), sets[s].c2);
    EXPECT_EQ(testkit::get_i32(h, 12), sets[s].c3);
    EXPECT_EQ(testkit::get_f32(h, 16), 1.0F);
    EXPECT_EQ(testkit::get_i32(h, 20), sets[s].c4);
    EXPECT_EQ(testkit::get_text(h, 24, 20), sets[s].t1);
    EXPECT_EQ(testkit::get_text(h, 44, 20), sets[s].t2);
    EXPECT_EQ(testkit::get_i32(h, 64), 1);
    EXPECT_EQ(rec[static_cast<size_t>(2 * s + 1)].size(), 12U * static_cast<size_t>(sets[s].n));
  }
  const auto& d = rec[1];
  const float x[] = {0.1F, 0.5F, 1.0F, 5.0F, 20.0F};
  const float y[] = {2.0F, 1.0F, 0.5F, 0.1F, 0.0F};
  const float z[] = {0.1F, 0.05F, 0.05F, 0.01F, 0.0F};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(testkit::get_f32(d, 4 * i), x[i]);
    EXPECT_FLOAT_EQ(testkit::get_f32(d, 20 + 4 * i), y[i]);
    EXPECT_FLOAT_EQ(testkit::get_f32(d, 40 + 4 * i), z[i]);
  }
  // The weighting set: boundaries, the spectrum scaled to the fluence norm
  // 4.8 by its own norm 5.0006, the spectrum itself; zeros past NGW+1.
  const auto& w = rec[7];
  const float wv[] = {3.0F, 3.0E-4F, 3.0E-4F, 2.0F};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(testkit::get_f32(w, 4 * i), static_cast<float>(i + 1));
    EXPECT_NEAR(testkit::get_f32(w, 4 * 641 + 4 * i), wv[i] * 4.8 / 5.0006, 1e-6 * wv[i]);
    EXPECT_FLOAT_EQ(testkit::get_f32(w, 8 * 641 + 4 * i), wv[i]);
  }
  EXPECT_FLOAT_EQ(testkit::get_f32(w, 16), 5.0F);
  for (size_t i = 5; i < 641; ++i) EXPECT_EQ(testkit::get_f32(w, 4 * i), 0.0F) << i;
  EXPECT_EQ(testkit::get_f32(w, 4 * 641 + 16), 0.0F);
}

TEST(Gestol, FluenceGivenAsGroupValuesGivesTheSameFiles) {
  ScratchDir a("gestol"), b("gestol");
  ASSERT_EQ(run(a, DataFile{}).exit_code, 0);
  DataFile groups;
  groups.item[14] = {" 8.000E-01 5.000E-01 2.000E+00 1.500E+00"};
  // The weighting spectrum as group values of 1 MeV groups: the same numbers.
  const RunResult r = run(b, groups, answers(2, 4, 2));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* f : {"flu.txt", "flucov.txt", "wgt.txt"})
    EXPECT_EQ(read_lines(a / f), read_lines(b / f)) << f;
}

TEST(Gestol, PerLethargyFluence) {
  ScratchDir dir("gestol");
  DataFile data;
  data.item[12] = {"1"};
  data.item[13] = {" 1.000E+00 1.000E+01"};
  data.item[14] = {" 2.000E+00"};
  data.item[17] = {"1"};
  data.item[18] = {" 1.000E+00 2.000E+01"};
  data.item[19] = {" 1.000E+01"};
  data.item[20] = {" 1000"};
  const RunResult r = run(dir, data, answers(3));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // 2 per unit lethargy over 1-10 MeV: 2 ln 10 in the group, per MeV / 9.
  const auto flu = read_lines(dir / "flu.txt");
  ASSERT_EQ(flu.size(), 4U);
  EXPECT_EQ(flu[3], "  1.00000E+00,   5.11686E-01,   5.11686E-02,  ");
  const auto list = testkit::read_file(dir / "list.txt");
  EXPECT_NE(list.find(" NORM OF OUTPUT FLUENCE:   4.6052E+00"), std::string::npos);
  // NGC = NG: no conversion message.
  EXPECT_EQ(list.find("DIFFERENT GROUP STRUCTURE"), std::string::npos);
}

TEST(Gestol, SameGroupCountTakesTheCovarianceAsRead) {
  ScratchDir dir("gestol");
  DataFile data;
  data.item[17] = {"4"};
  // Other boundaries than the fluence's: not compared; the file carries the
  // fluence's boundaries.
  data.item[18] = {" 1.000E-02 1.000E-01 2.000E+00 3.000E+00 1.000E+01"};
  data.item[19] = {" 1.000E+00 2.000E+00 3.000E+00 4.000E+00"};
  data.item[20] = {" 1000  100 1000  200  300 1000  400  500  600 1000"};
  const RunResult r = run(dir, data);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto cov = read_lines(dir / "flucov.txt");
  ASSERT_GE(cov.size(), 5U);
  EXPECT_EQ(cov[2], " 1.000E-01 5.000E-01 1.000E+00 5.000E+00 2.000E+01");
  EXPECT_EQ(cov[3], " 1.000E+00 2.000E+00 3.000E+00 4.000E+00");
  EXPECT_EQ(cov[4], " 1000  100 1000  200  300 1000  400  500  600 1000");
  EXPECT_EQ(testkit::read_file(dir / "list.txt").find("DIFFERENT GROUP STRUCTURE"),
            std::string::npos);
  // Absolute deviations per MeV: 1 % of 2.0, 2 % of 1.0, 3 % of 0.5, 4 % of 0.1.
  EXPECT_EQ(read_lines(dir / "flu.txt")[6], "  5.00000E+00,   1.00000E-01,   4.00000E-03,  ");
}

TEST(Gestol, EndKeyOnTheFirstCommentLineAndAVanishingFirstWeight) {
  ScratchDir dir("gestol");
  DataFile data;
  data.item[21] = {"LASTKEY1 ONLY LINE"};
  data.item[27] = {"  0.000E+00  1.000E+00  1.000E+00  1.000E+00"};
  const RunResult r = run(dir, data);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto cov = read_lines(dir / "flucov.txt");
  ASSERT_EQ(cov.size(), 6U);
  EXPECT_EQ(cov[5], pad80("LASTKEY1 ONLY LINE"));
  const auto w = read_lines(dir / "wgt.txt");
  EXPECT_EQ(w[0], pad80("WEIGHTING SPECTRUM OF THE SMALL TEST"));
  EXPECT_EQ(w[3], "  1.00000E+00,   1.00000E-24,   1.00000E-24,  ");
}

TEST(Gestol, HundredGroupsFitTheStores) {
  ScratchDir dir("gestol");
  DataFile data;
  auto lines8 = [](const std::vector<std::string>& fields) {
    std::vector<std::string> out;
    for (size_t i = 0; i < fields.size(); i += 8) {
      std::string l;
      for (size_t k = i; k < std::min(fields.size(), i + 8); ++k) l += fields[k];
      out.push_back(l);
    }
    return out;
  };
  std::vector<std::string> b, v, sd;
  for (int i = 0; i <= 100; ++i) {
    char f[16];
    std::snprintf(f, sizeof f, "%10.3E", 0.1 * (i + 1));
    b.push_back(f);
    if (i < 100) {
      v.push_back(" 1.000E+00");
      sd.push_back(" 5.000E+00");
    }
  }
  std::vector<std::string> tri;
  for (int r = 1; r <= 100; ++r) {
    std::string l;
    for (int c = 1; c <= r; ++c) l += r == c ? " 1000" : "  500";
    tri.push_back(l);
  }
  data.item[12] = {"100"};
  data.item[13] = lines8(b);
  data.item[14] = lines8(v);
  data.item[17] = {"100"};
  data.item[18] = lines8(b);
  data.item[19] = lines8(sd);
  // Rows of the triangle on lines of their own would be misread: 16I5 runs
  // on over lines, so the 5050 integers are given 16 to a line.
  std::string all;
  for (const auto& l : tri) all += l;
  data.item[20].clear();
  for (size_t i = 0; i < all.size(); i += 80) data.item[20].push_back(all.substr(i, 80));
  const RunResult r = run(dir, data);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto cov = read_lines(dir / "flucov.txt");
  // headline, count, 13 lines of 101 boundaries, 13 of deviations, 316 of
  // integers (5050 = 315 x 16 + 10), 2 comments.
  ASSERT_EQ(cov.size(), 2U + 13 + 13 + 316 + 2);
  EXPECT_EQ(cov[1], "  100");
  EXPECT_EQ(cov[2 + 13 + 13 + 315], "  500  500  500  500  500  500  500  500  500 1000");
}

struct Fault {
  const char* name;
  std::function<void(DataFile&, std::string&, std::string&)> change;
  int exit_code;
  const char* text;  // on the console (exit 1) or on standard error (exit 2)
};

TEST(Gestol, MendedFaultsAndLimits) {
  const std::vector<Fault> faults = {
      {"counts of items 2 and 6 differ",
       [](DataFile& d, std::string&, std::string&) { d.item[6] = {"3"}; }, 1,
       " NUMBER OF ACTIVITIES OF ITEM 2, NA=    4, DIFFERS FROM ITEM 6, NA=    3, STOP!"},
      {"41 activities", [](DataFile& d, std::string&, std::string&) { d.item[2] = {"41"}; }, 2,
       "41"},
      {"negative count of activities",
       [](DataFile& d, std::string&, std::string&) { d.item[2] = {"-1"}; }, 2, "-1"},
      {"61 reaction codes",
       [](DataFile&, std::string&, std::string& codes) {
         codes = "CODES\n 61\n";
         for (int i = 0; i < 61; ++i) codes += "FE54NP                         2625  103\n";
       },
       2, "61"},
      {"101 fluence groups", [](DataFile& d, std::string&, std::string&) { d.item[12] = {"101"}; },
       2, "101"},
      {"101 covariance groups",
       [](DataFile& d, std::string&, std::string&) { d.item[17] = {"101"}; }, 2, "101"},
      {"negative covariance groups",
       [](DataFile& d, std::string&, std::string&) { d.item[17] = {"-2"}; }, 2, "-2"},
      {"641 weighting groups",
       [](DataFile&, std::string& a, std::string&) { a = answers(1, 641, 1); }, 2, "641"},
      {"fluence group below the covariance groups",
       [](DataFile& d, std::string&, std::string&) {
         d.item[18] = {" 2.000E-01 1.000E+00 2.000E+01"};
       },
       1, " FLUENCE GROUP    1 (LOWER BOUNDARY  1.000E-01 MEV) LIES IN NO COVARIANCE GROUP, STOP!"},
      {"fluence group at the top of the covariance groups",
       [](DataFile& d, std::string&, std::string&) {
         d.item[18] = {" 1.000E-01 1.000E+00 5.000E+00"};
       },
       1, " FLUENCE GROUP    4 (LOWER BOUNDARY  5.000E+00 MEV)"},
      {"equal fluence boundaries",
       [](DataFile& d, std::string&, std::string&) {
         d.item[13] = {" 1.000E-01 5.000E-01 5.000E-01 5.000E+00 2.000E+01"};
       },
       1, " GROUP BOUNDARIES OF THE FLUENCE (ITEM 13) DO NOT ASCEND AT GROUP    2, STOP!"},
      {"falling covariance boundaries",
       [](DataFile& d, std::string&, std::string&) {
         d.item[18] = {" 1.000E-01 2.000E+01 1.000E+00"};
       },
       1, " GROUP BOUNDARIES OF THE FLUENCE COVARIANCE (ITEM 18) DO NOT ASCEND AT GROUP    2"},
      {"falling weighting boundaries",
       [](DataFile& d, std::string&, std::string&) {
         d.item[25] = {"  1.000E+00  2.000E+00  3.000E+00  2.500E+00  5.000E+00"};
       },
       1, " GROUP BOUNDARIES OF THE WEIGHTING SPECTRUM (ITEM 25) DO NOT ASCEND AT GROUP    3"},
      {"per lethargy from a zero energy",
       [](DataFile& d, std::string& a, std::string&) {
         d.item[13] = {" 0.000E+00 5.000E-01 1.000E+00 5.000E+00 2.000E+01"};
         d.item[18] = {" 0.000E+00 1.000E+00 2.000E+01"};
         a = answers(3);
       },
       1, " MODE=3 NEEDS LN(E2/E1) BUT THE LOWEST BOUNDARY OF THE FLUENCE (ITEM 13) IS  0.000E+00"},
      {"weighting per lethargy from a negative energy",
       [](DataFile& d, std::string& a, std::string&) {
         d.item[25] = {" -1.000E+00  2.000E+00  3.000E+00  4.000E+00  5.000E+00"};
         a = answers(1, 4, 3);
       },
       1, " MODE=3 NEEDS LN(E2/E1) BUT THE LOWEST BOUNDARY OF THE WEIGHTING SPECTRUM (ITEM 25)"},
      {"a weighting norm that vanishes in 32 bits",
       [](DataFile& d, std::string& a, std::string&) {
         // One group 1.0E-23 MeV wide whose value 0 becomes 1.0E-24 per
         // MeV: the norm 1.0E-47 is below the smallest float.
         d.item[25] = {"  1.000E-22  1.100E-22"};
         d.item[27] = {"  0.000E+00"};
         a = answers(1, 1, 1);
       },
       1, " NORM OF THE WEIGHTING SPECTRUM IS  0.0000E+00, STOP!"},
      {"comment lines without the end key",
       [](DataFile& d, std::string&, std::string&) {
         for (int k = 21; k <= 27; ++k) d.item.erase(k);
         d.item[21] = {"NO KEY HERE"};
       },
       2, "UNIT 7"},
      {"answers that run out",
       [](DataFile&, std::string& a, std::string&) { a = "list.txt\nsmall.dat\n"; }, 2, "UNIT 5"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    ScratchDir dir("gestol");
    DataFile data;
    std::string ans = answers();
    std::string codes = kCodes;
    f.change(data, ans, codes);
    const RunResult r = run(dir, data, ans, codes);
    EXPECT_EQ(r.exit_code, f.exit_code) << r.out << r.err;
    const std::string& where = f.exit_code == 1 ? r.out : r.err;
    EXPECT_NE(where.find(f.text), std::string::npos) << r.out << r.err;
    // Nothing is left half written: a result file is either whole or gone.
    if (fs::exists(dir / "act.txt")) {
      EXPECT_EQ(read_lines(dir / "act.txt").size(), 6U);
    }
    if (fs::exists(dir / "wgt.txt")) {
      EXPECT_EQ(read_lines(dir / "wgt.txt").size(), 7U);
    }
  }
}

// No weighting groups: nothing is scaled, so nothing divides by the norm of
// 0; the file holds its three head lines and the plot set zeros past the
// single boundary.
TEST(Gestol, NoWeightingGroups) {
  ScratchDir dir("gestol");
  DataFile data;
  data.item[25] = {"  1.000E+00"};
  data.item[27] = {""};
  const RunResult r = run(dir, data, answers(1, 0, 1));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(read_lines(dir / "wgt.txt"),
            (std::vector<std::string>{pad80("WEIGHTING SPECTRUM OF THE SMALL TEST"), " 1,  1,",
                                      " 1,    0 ,     0,  0.10000E+01,   0"}));
  const auto list = read_lines(dir / "list.txt");
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), " NORM WEIGHTING  SPECTRUM:   0.0000E+00");
  const auto rec = read_fortran_records(dir / "PLOTOB");
  ASSERT_EQ(rec.size(), 8U);
  EXPECT_EQ(testkit::get_f32(rec[7], 0), 1.0F);
  for (size_t i = 1; i < 3 * 641; ++i) EXPECT_EQ(testkit::get_f32(rec[7], 4 * i), 0.0F) << i;
}

TEST(Gestol, DifferingCountsWriteNoActivityFile) {
  ScratchDir dir("gestol");
  DataFile data;
  data.item[6] = {"5"};
  const RunResult r = run(dir, data);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "act.txt"));
  EXPECT_FALSE(fs::exists(dir / "actcov.txt"));
  EXPECT_NE(testkit::read_file(dir / "list.txt").find("DIFFERS FROM ITEM 6"), std::string::npos);
}

TEST(Gestol, MoreThanHundredGroupsStopsAfterTheActivityFiles) {
  ScratchDir dir("gestol");
  DataFile data;
  data.item[12] = {"101"};
  const RunResult r = run(dir, data);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find(" MORE THEN 100 GROUPS, STOP! NG=  101"), std::string::npos);
  // The activity files were complete, but the failed run removes every file
  // it created, so the same answers can be given again.
  for (const char* f : {"act.txt", "actcov.txt", "flu.txt", "flucov.txt", "weight.txt"})
    EXPECT_FALSE(fs::exists(dir / f)) << f;
}

// A run stopped by a signal while it waits for an answer, after the
// activity files were written: it ends by the signal (the shell sees 128 +
// its number), keeps its listing, leaves none of the files it created, and
// the same answers run again.
class GestolSignal : public ::testing::TestWithParam<int> {};

TEST_P(GestolSignal, LeavesNoResultFileAndRunsAgain) {
  ScratchDir dir("gestol");
  const DataFile data;
  testkit::write_file(dir / "small.dat", data.text());
  testkit::write_file(dir / "small.codes", kCodes);
  const std::string all = answers();
  const std::string names = all.substr(0, all.find("wgt.txt\n") + 8);
  const RunResult r =
      testkit::interrupt_program("gestol", names, dir.path(), " GIVE MODE", GetParam());
  EXPECT_EQ(r.signal, GetParam()) << r.err;
  for (const char* f : {"act.txt", "actcov.txt", "flu.txt", "flucov.txt", "wgt.txt"})
    EXPECT_FALSE(fs::exists(dir / f)) << f;
  EXPECT_NE(testkit::read_file(dir / "list.txt").find(" OUTPUT FLUENCE FILE     : flu.txt"),
            std::string::npos);
  const RunResult again = testkit::run_program("gestol", all, dir.path());
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_TRUE(fs::exists(dir / "wgt.txt"));
}

INSTANTIATE_TEST_SUITE_P(Signals, GestolSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return info.param == SIGINT    ? std::string("SIGINT")
                                  : info.param == SIGTERM ? std::string("SIGTERM")
                                                          : std::string("SIGHUP");
                         });

TEST(Gestol, ExistingOutputFileIsNotTouched) {
  ScratchDir dir("gestol");
  testkit::write_file(dir / "flu.txt", "KEEP\n");
  const RunResult r = run(dir, DataFile{});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(testkit::read_file(dir / "flu.txt"), "KEEP\n");
  EXPECT_NE(r.err.find("UNIT 10"), std::string::npos) << r.err;
}

// The shipped example: four iron foils in the Cf-252 field.  The activities
// are 1000 times the spectrum-averaged cross sections of the shipped data
// (0.0034363, 86.446, 1.1113, 1.4626 mb); the prior covariance is given on
// five bands and must come out on the 15 groups of the prior.
TEST(Gestol, ShippedExample) {
  ScratchDir dir("gestol");
  for (const char* f : {"fe-cf252.dat", "fe-codes.txt"})
    fs::copy_file(testkit::source_path(std::string("examples/") + f), dir / f);
  const RunResult r = testkit::run_program(
      "gestol", testkit::read_file(testkit::source_path("examples/gestol.answers")), dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto act = read_lines(dir / "fe-gestol.act");
  ASSERT_EQ(act.size(), 6U);
  EXPECT_EQ(act[1], "    4");
  EXPECT_EQ(act[2], "FE54N2N  3.436E-03     5.946   2625   16");
  EXPECT_EQ(act[3], "FE54NP   8.645E+01     2.500   2625  103");
  EXPECT_EQ(act[4], "FE54NA   1.111E+00     4.031   2625  107");
  EXPECT_EQ(act[5], "FE56NP   1.463E+00     2.973   2631  103");

  core::Runtime rt;
  rt.open(28, (dir / "fe-prior.flucov").string(), core::Status::Old);
  const FluCov c = read_flucov(rt, 28, FluCovReadSpec{});
  ASSERT_EQ(c.n, 15);
  const int band[15] = {1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5};
  const float band_sd[5] = {50.0F, 20.0F, 10.0F, 15.0F, 25.0F};
  for (int i = 1; i <= 15; ++i) {
    EXPECT_EQ(c.sd[static_cast<size_t>(i - 1)], band_sd[band[i - 1] - 1]) << i;
    for (int j = 1; j <= i; ++j) {
      const int d = std::abs(band[i - 1] - band[j - 1]);
      EXPECT_EQ(c.corr.at(i, j), static_cast<int>(std::lround(1000.0 * std::exp(-0.7 * d))))
          << i << "," << j;
    }
  }
  // The prior fluence file on the same 15 groups, the weighting spectrum on
  // the 640 groups; the weighting norm is the sum of the Cf-252 group
  // fluences, 1000.
  const auto flu = read_lines(dir / "fe-prior.flu");
  ASSERT_EQ(flu.size(), 18U);
  EXPECT_EQ(free_values(flu[2]), (std::vector<double>{1, 15, 15, 20, 1}));
  EXPECT_EQ(read_lines(dir / "fe-weight.flu").size(), 643U);
  const auto list = testkit::read_file(dir / "gestol.lst");
  EXPECT_NE(list.find(" NORM WEIGHTING  SPECTRUM:   1.0000E+03"), std::string::npos) << list;
  EXPECT_NE(list.find(" DIFFERENT GROUP STRUCTURE, COVARIANCE MATRIX CONVERTED"),
            std::string::npos);
  EXPECT_EQ(read_fortran_records(dir / "PLOTOB").size(), 8U);
}

TEST(GestolConversions, CovarianceMappingCopiesValues) {
  const std::vector<float> eg{0.1F, 0.5F, 1.0F, 5.0F, 20.0F};
  const std::vector<float> ec{0.1F, 1.0F, 20.0F};
  const std::vector<float> sc{5.0F, 10.0F};
  Triangle c(2);
  c.values() = {900, 600, 800};
  const CovMapping m = map_covariance(eg, ec, sc, c);
  EXPECT_EQ(m.missing_group, 0);
  EXPECT_EQ(m.sd, (std::vector<float>{5.0F, 5.0F, 10.0F, 10.0F}));
  // Groups inside one covariance group take its diagonal value.
  EXPECT_EQ(m.corr.at(1, 2), 900);
  EXPECT_EQ(m.corr.at(2, 2), 900);
  EXPECT_EQ(m.corr.at(4, 3), 800);
  EXPECT_EQ(m.corr.at(1, 4), 600);
}

}  // namespace
}  // namespace vorn::measure
