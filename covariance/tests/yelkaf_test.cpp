// YELKAF end to end: the program run in a scratch folder on a small
// NEPT.COV of three reactions, its XSC1 read back from the disk bytes record
// by record against the values the library text spells, its console listing
// line by line, and the libraries it refuses, each leaving no XSC1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
namespace testkit = vorn::testkit;
using testkit::get_f32;
using testkit::get_i32;
using testkit::get_text;

constexpr size_t kRecl = 2564;

// A field of 8 columns, right-aligned.
std::string field(const std::string& s) { return std::string(8 - s.size(), ' ') + s; }

// The 11-group reaction: M(K,L) = +-(10K + L)/1000, negative off the
// diagonal when K + L is a multiple of 3, spelled four ways in turn: with a
// point, without one (three implied decimals), in exponent form, and blank
// (0).  The value is returned as the text of its decimal number.
struct Spelled {
  std::string text;     // the 8 columns
  std::string decimal;  // what they mean, for strtof
};

Spelled spell(int k, int l) {
  const int m = 10 * k + l;
  const bool neg = k != l && (k + l) % 3 == 0;
  const std::string sign = neg ? "-" : "";
  char digits[8];
  std::snprintf(digits, sizeof digits, "0.%03d", m);
  const std::string dec = sign + digits;
  switch ((k + l) % 4) {
    case 0:
      return {field(dec), dec};
    case 1:
      return {field(sign + std::to_string(m)), dec};
    case 2:
      return {field(dec + "E0"), dec};
    default:
      return {std::string(8, ' '), "0"};
  }
}

float value(const std::string& decimal) { return std::strtof(decimal.c_str(), nullptr); }

// Lines of fields, ten to a line.
std::string lines_of(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    out += fields[i];
    if (i % 10 == 9 || i + 1 == fields.size()) out += "\n";
  }
  return out;
}

const std::string kTitle = "SMALL GROUP COVARIANCE LIBRARY OF THE TESTS";

// Reaction 1, three groups, written by hand: boundaries in exponent form,
// with a point, without one (2000000 is 2000.000) and with a sign-only
// exponent; rows with an exponent form, points, implied decimals, a blank.
const std::string kReaction1 =
    "FE54NP             3\n"
    "1.000E-5  1000.0 20000002.0000+7\n"
    "      25\n"
    "-1.25E-3   0.016\n"
    "               4  9.0E-3\n";

// Reaction 3, one group with a negative variance.
const std::string kReaction3 =
    "FE54N2N            1\n"
    "  1.0E+6 2.0E+07\n"
    " -4.0E-4\n";

std::string reaction2() {
  std::string s = "FE54NA            11\n";
  std::vector<std::string> x;
  for (int k = 1; k <= 12; ++k) x.push_back(field(std::to_string(100 * k) + "."));
  s += lines_of(x);
  for (int k = 1; k <= 11; ++k) {
    std::vector<std::string> row;
    for (int l = 1; l <= k; ++l) row.push_back(spell(k, l).text);
    s += lines_of(row);
  }
  return s;
}

std::string library_text() {
  return kTitle + "\n 2625\n    3\n" + kReaction1 + reaction2() + kReaction3;
}

std::vector<uint8_t> record(const std::string& disk, int k) {
  const std::string r = disk.substr(static_cast<size_t>(k - 1) * kRecl, kRecl);
  return {r.begin(), r.end()};
}

// The items of a record and the zero bytes after them.
void expect_reals(const std::vector<uint8_t>& rec, const std::vector<float>& v,
                  const std::string& what) {
  for (size_t i = 0; i < v.size(); ++i)
    EXPECT_EQ(get_f32(rec, 4 * i), v[i]) << what << " item " << i + 1;
  for (size_t b = 4 * v.size(); b < rec.size(); ++b) ASSERT_EQ(rec[b], 0) << what << " byte " << b;
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < s.size()) {
    size_t e = s.find('\n', p);
    if (e == std::string::npos) e = s.size();
    out.push_back(s.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

TEST(Yelkaf, LibraryBecomesSymmetricFileAndListing) {
  testkit::ScratchDir dir;
  testkit::write_file(dir / "NEPT.COV", library_text());
  const auto run = testkit::run_program("yelkaf", "", dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const std::string disk = testkit::read_file(dir / "XSC1");
  // 4 heading records, then 3 + N per reaction.
  ASSERT_EQ(disk.size(), (4 + (3 + 3) + (3 + 11) + (3 + 1)) * kRecl);
  EXPECT_EQ(get_text(record(disk, 1), 0, 80), kTitle + std::string(80 - kTitle.size(), ' '));
  EXPECT_EQ(get_i32(record(disk, 2), 0), 1);
  EXPECT_EQ(get_i32(record(disk, 3), 0), 2625);
  EXPECT_EQ(get_i32(record(disk, 4), 0), 3);

  // Reaction 1 at record 5, its rows completed from the lower triangle.
  EXPECT_EQ(get_text(record(disk, 5), 0, 8), "FE54NP  ");
  EXPECT_EQ(get_i32(record(disk, 6), 0), 3);
  expect_reals(record(disk, 7), {1.0e-5f, 1000.0f, 2000.0f, 2.0e7f}, "FE54NP boundaries");
  const float m21 = value("-0.00125"), m32 = value("0.004");
  expect_reals(record(disk, 8), {value("0.025"), m21, 0.0f}, "FE54NP row 1");
  expect_reals(record(disk, 9), {m21, value("0.016"), m32}, "FE54NP row 2");
  expect_reals(record(disk, 10), {0.0f, m32, value("0.009")}, "FE54NP row 3");

  // Reaction 2 at record 11 (5 + 3 + 3): every row the full symmetric row.
  EXPECT_EQ(get_text(record(disk, 11), 0, 8), "FE54NA  ");
  EXPECT_EQ(get_i32(record(disk, 12), 0), 11);
  std::vector<float> x;
  for (int k = 1; k <= 12; ++k) x.push_back(100.0f * static_cast<float>(k));
  expect_reals(record(disk, 13), x, "FE54NA boundaries");
  for (int k = 1; k <= 11; ++k) {
    std::vector<float> row;
    for (int l = 1; l <= 11; ++l)
      row.push_back(value(spell(std::max(k, l), std::min(k, l)).decimal));
    expect_reals(record(disk, 13 + k), row, "FE54NA row " + std::to_string(k));
  }

  // Reaction 3 at record 25 (11 + 3 + 11).
  EXPECT_EQ(get_text(record(disk, 25), 0, 8), "FE54N2N ");
  EXPECT_EQ(get_i32(record(disk, 26), 0), 1);
  expect_reals(record(disk, 27), {1.0e6f, 2.0e7f}, "FE54N2N boundaries");
  expect_reals(record(disk, 28), {value("-0.0004")}, "FE54N2N row 1");

  // The console: passes 1 and 2 for every reaction, then the structure.
  const std::vector<std::string> con = split(run.out);
  const std::vector<std::string> passes = {
      " " + kTitle + std::string(80 - kTitle.size(), ' '),
      " NWR,MAT:     3  2625",
      " NWR,IREI     4     3",
      " FE54NP   N=         3",
      " NWR=    5  FE54NP   LENIJ=    3",
      " NWR=     6  LENIJ=     3",
      " NWR,LENIP1  :     7     4  (NWR: RECORD FOR ENERGY",
      " LAST RECORD IN THIS LOOP:     10",
      " FE54NA   N=        11",
      " NWR=   11  FE54NA   LENIJ=   11",
      " NWR=    12  LENIJ=    11",
      " NWR,LENIP1  :    13    12  (NWR: RECORD FOR ENERGY",
      " LAST RECORD IN THIS LOOP:     24",
      " FE54N2N  N=         1",
      " NWR=   25  FE54N2N  LENIJ=    1",
      " NWR=    26  LENIJ=     1",
      " NWR,LENIP1  :    27     2  (NWR: RECORD FOR ENERGY",
      " LAST RECORD IN THIS LOOP:     28",
      " RECORD FOR LENIJ:      6 NAME: FE54NP    LENIJ=         3",
      " RECORD FOR LENIJ:     12 NAME: FE54NA    LENIJ=        11",
      " RECORD FOR LENIJ:     26 NAME: FE54N2N   LENIJ=         1",
  };
  ASSERT_GT(con.size(), passes.size());
  EXPECT_EQ(std::vector<std::string>(con.begin(), con.begin() + passes.size()), passes);

  const std::string code =
      "     REACTION CODE IN THE X-SECTION LIBRARY (FILE 42 ON THE REAL84 TAPE) =";
  std::vector<std::string> structure = {
      "1   THE STRUCTURE OF THE LIBRARY GENERATED",
      "",
      "",
      "     " + kTitle + std::string(80 - kTitle.size(), ' '),
      "",
      "",
      "     NUMBER OF 'MAT' NUMBERS PRESENT IN LIBRARY =    1",
      "",
      "",
      "     'MAT' = 2625",
      "",
      "     NUMBER OF REACTIONS TO THIS 'MAT' =    3",
      "",
      code + "FE54NP  ",
      "     NUMBER OF ENERGY GROUPS =    3",
      "",
      "     LOWER ENERGY BOUNDARIES IN EV",
      "        1.000E-05   1.000E+03   2.000E+03   2.000E+07",
      "       1. COLUMN OF THE RELATIVE COVARIANCE MATRIX",
      "        2.500E-02  -1.250E-03   0.000E+00",
      "       3. COLUMN OF THE RELATIVE COVARIANCE MATRIX",
      "        0.000E+00   4.000E-03   9.000E-03",
      "     RELATIVE STANDARD DEVIATIONS",
      "        1.581E-01   1.265E-01   9.487E-02",
      "",
      code + "FE54NA  ",
      "     NUMBER OF ENERGY GROUPS =   11",
      "",
      "     LOWER ENERGY BOUNDARIES IN EV",
      "        1.000E+02   2.000E+02   3.000E+02   4.000E+02   5.000E+02   6.000E+02   7.000E+02"
      "   8.000E+02   9.000E+02   1.000E+03",
      "        1.100E+03   1.200E+03",
  };
  // The first and the last column of FE54NA, eleven values on two lines,
  // and the standard deviations: the square roots of 0.011, 0.022, ...
  const size_t at = passes.size();
  ASSERT_GE(con.size(), at + structure.size() + 8);
  EXPECT_EQ(std::vector<std::string>(con.begin() + at, con.begin() + at + structure.size()),
            structure);
  size_t p = at + structure.size();
  EXPECT_EQ(con[p], "       1. COLUMN OF THE RELATIVE COVARIANCE MATRIX");
  EXPECT_EQ(con[p + 1].size(), 17u + 9u * 12u);
  EXPECT_EQ(con[p + 2].size(), 17u);
  EXPECT_EQ(con[p + 3], "      11. COLUMN OF THE RELATIVE COVARIANCE MATRIX");
  // Row 11: M(11,1..11), the last one the diagonal 0.121.
  EXPECT_EQ(con[p + 5], "        1.210E-01");
  EXPECT_EQ(con[p + 6], "     RELATIVE STANDARD DEVIATIONS");
  // sqrt(0.011) = 0.10488, sqrt(0.121) = 0.34785.
  EXPECT_EQ(con[p + 7].substr(0, 17), "        1.049E-01");
  EXPECT_EQ(con[p + 8], "        3.479E-01");
  // N = 1: column 1 listed once; a negative variance has no standard
  // deviation, which prints as asterisks; the run still ends normally.
  const std::vector<std::string> tail = {
      "",
      code + "FE54N2N ",
      "     NUMBER OF ENERGY GROUPS =    1",
      "",
      "     LOWER ENERGY BOUNDARIES IN EV",
      "        1.000E+06   2.000E+07",
      "       1. COLUMN OF THE RELATIVE COVARIANCE MATRIX",
      "       -4.000E-04",
      "     RELATIVE STANDARD DEVIATIONS",
      "*****************",
  };
  p += 9;
  EXPECT_EQ(std::vector<std::string>(con.begin() + static_cast<long>(p), con.end()), tail);
}

// A library or a folder the run refuses: the exit code, one line on
// standard error naming what failed, and no XSC1 left behind.
TEST(Yelkaf, RefusalsLeaveNoXsc1) {
  const std::string head = kTitle + "\n 2625\n";
  const std::string r2 = reaction2();
  struct Case {
    const char* what;
    std::string library;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"N = 641", head + "    1\nBIG             641\n", 2,
       "UNIT 35, FILE NEPT.COV: NUMBER OF GROUPS (LENIJ) OF BIG      = 641 is outside the "
       "limits 1 to 640"},
      {"N = 0", head + "    1\nNONE              0\n", 2, "OF NONE     = 0 is outside"},
      {"IREI below 0", head + "   -1\n", 2, "NUMBER OF REACTIONS (IREI) = -1 is outside"},
      // Row 11 of FE54NA takes two lines; the file ends after the first.
      {"the file ends inside a row",
       head + "    1\n" + r2.substr(0, r2.rfind('\n', r2.size() - 2) + 1), 2,
       "UNIT 35, FILE NEPT.COV: END OF FILE AFTER LINE 17, EXPECTED ROW 11 OF THE MATRIX"},
      {"a field that is not a number", head + "    1\nFE54NP             1\n     1.0  1.0.02\n", 2,
       "UNIT 35, FILE NEPT.COV: CANNOT READ THE GROUP BOUNDARIES OF FE54NP   AT LINE 5"},
      {"no title", "", 2, "END OF FILE AFTER LINE 0, EXPECTED THE TITLE"},
      {"boundaries that do not ascend",
       head + "    1\nFE54NP             2\n     1.0     5.0     5.0\n", 1,
       "REACTION FE54NP  , GROUP 2: BOUNDARIES DO NOT ASCEND"},
  };
  for (const Case& c : cases) {
    testkit::ScratchDir dir;
    testkit::write_file(dir / "NEPT.COV", c.library);
    const auto run = testkit::run_program("yelkaf", "", dir.path());
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "XSC1")) << c.what;
  }
}

TEST(Yelkaf, MissingLibraryIsNotCreated) {
  testkit::ScratchDir dir;
  const auto run = testkit::run_program("yelkaf", "", dir.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("UNIT 35, FILE NEPT.COV: file does not exist"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "NEPT.COV"));
  EXPECT_FALSE(fs::exists(dir / "XSC1"));
}

TEST(Yelkaf, ExistingXsc1IsLeftUntouched) {
  testkit::ScratchDir dir;
  testkit::write_file(dir / "NEPT.COV", library_text());
  testkit::write_file(dir / "XSC1", "AN XSC1 OF AN EARLIER RUN");
  const auto run = testkit::run_program("yelkaf", "", dir.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("UNIT 16, FILE XSC1: file exists already"), std::string::npos) << run.err;
  EXPECT_EQ(testkit::read_file(dir / "XSC1"), "AN XSC1 OF AN EARLIER RUN");
}

}  // namespace
