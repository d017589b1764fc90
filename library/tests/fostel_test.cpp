// FOSTEL end to end: the program run on a small formatted library with its
// answers on the console or in a file of answers, its binary file checked
// record by record with an independent reader of Fortran records, its
// console and listing checked line by line, and the inputs it refuses.
#include <gtest/gtest.h>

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
using testkit::ScratchDir;

// Nine groups, one cover, two reactions.  The last value is written without
// an exponent: under 1P its digits 12345 with three implied decimals are
// read as a tenth of 12.345.
const std::string kLibrary =
    "        10\n"
    " 1.000E-10 1.000E-06 1.000E-03 1.000E-01 5.000E-01 1.000E+00 2.000E+00 5.000E+00\n"
    " 1.000E+01 2.000E+01\n"
    "         1\n"
    "CD\n"
    " 1.234E+02 5.000E-01 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00\n"
    " 0.000E+00\n"
    "         2\n"
    "FE54NP    FE-54(N,P)MN-54 \n"
    " 0.000E+00                2625       103\n"
    " 0.000E+00 0.000E+00 0.000E+00 0.000E+00 2.285E-05 3.852E-03 6.173E-02 4.559E-01\n"
    " 5.000E-01\n"
    "DOSE      TISSUE KERMA    \n"
    " 1.500E-03GY*CM2             0         0\n"
    " 1.000E+00 2.000E+00 3.000E+00 4.000E+00 5.000E+00 6.000E+00 7.000E+00 8.000E+00\n"
    "     12345\n";

const std::vector<float> kBounds = {1.0e-10f, 1.0e-6f, 1.0e-3f, 0.1f,  0.5f,
                                    1.0f,     2.0f,    5.0f,    10.0f, 20.0f};
const std::vector<float> kCover = {123.4f, 0.5f, 0, 0, 0, 0, 0, 0, 0};
const std::vector<float> kFe54np = {0, 0, 0, 0, 2.285e-5f, 3.852e-3f, 6.173e-2f, 0.4559f, 0.5f};
const std::vector<float> kDose = {1, 2, 3, 4, 5, 6, 7, 8, 1.2345f};

const std::vector<std::string> kConsole = {
    " GIVE NAME OF INPUT FILE OR TERMINAL IDENTIFICATION (CON):",
    "",
    " GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):",
    "",
    "  give factor for multiplication with all",
    " cross sections",
    "",
    " NAME OF FILE 25, INPUT FORMATTED CROSS SECTION FILE ?",
    " E.G. THE RESPONSE OUTPUT FILE OF A DOLMIR-RUN",
    "",
    " NAME OF FILE 15, OUTPUT BINARY CROSS SECTION FILE ?",
    "",
};

std::vector<std::string> split_lines(const std::string& s) {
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

std::vector<float> floats(const std::vector<uint8_t>& rec) {
  std::vector<float> v;
  for (size_t o = 0; o + 4 <= rec.size(); o += 4) v.push_back(get_f32(rec, o));
  return v;
}

std::vector<float> times(const std::vector<float>& v, float f) {
  std::vector<float> out;
  for (float x : v) out.push_back(static_cast<float>(static_cast<long double>(f) * x));
  return out;
}

// The twelve records of the small library's binary file, for a factor.
void expect_binary(const fs::path& file, float factor) {
  const auto r = testkit::read_fortran_records(file);
  ASSERT_EQ(r.size(), 4u + 2u * 1u + 3u * 2u);
  ASSERT_EQ(r[0].size(), 4u);
  EXPECT_EQ(get_i32(r[0], 0), 10);
  EXPECT_EQ(floats(r[1]), kBounds);  // boundaries unchanged
  ASSERT_EQ(r[2].size(), 4u);
  EXPECT_EQ(get_i32(r[2], 0), 1);
  ASSERT_EQ(r[3].size(), 4u);  // the code and two blanks
  EXPECT_EQ(get_text(r[3], 0, 4), "CD  ");
  EXPECT_EQ(floats(r[4]), times(kCover, factor));
  EXPECT_EQ(get_i32(r[5], 0), 2);

  ASSERT_EQ(r[6].size(), 24u);
  EXPECT_EQ(get_text(r[6], 0, 24), "FE54NP  FE-54(N,P)MN-54 ");
  ASSERT_EQ(r[7].size(), 20u);
  EXPECT_EQ(get_f32(r[7], 0), 0.0f);
  EXPECT_EQ(get_text(r[7], 4, 8), "        ");
  EXPECT_EQ(get_i32(r[7], 12), 2625);
  EXPECT_EQ(get_i32(r[7], 16), 103);
  EXPECT_EQ(floats(r[8]), times(kFe54np, factor));

  EXPECT_EQ(get_text(r[9], 0, 24), "DOSE    TISSUE KERMA    ");
  ASSERT_EQ(r[10].size(), 20u);
  EXPECT_EQ(get_f32(r[10], 0), 1.5e-3f);  // LAM unchanged
  EXPECT_EQ(get_text(r[10], 4, 8), "GY*CM2  ");
  EXPECT_EQ(get_i32(r[10], 12), 0);
  EXPECT_EQ(get_i32(r[10], 16), 0);
  EXPECT_EQ(floats(r[11]), times(kDose, factor));
}

std::vector<std::string> expected_listing(const std::string& factor_text) {
  return {
      "  ",
      " TRANSFORMATION OF LIBRARY (CS640)",
      " INTO BINARY FILE  ************* PROGRAM FOSTEL****",
      " (OLD PROGRAM WOBRIX, MODIFIED",
      " VERSION 87-11",
      " ",
      " all cross sections are multiplied by   " + factor_text,
      "",
      " INPUT FORMATTED CROSS SECTION  FILE: in.lib        ",
      " OUTPUT CROSS SECTION BINARY FILE: out.bin       ",
      " ",
      "",
      " MPL1 =        10",
      " M =            9",
      "0E =",
      "   1.000E-10   1.000E-06   1.000E-03   1.000E-01   5.000E-01   1.000E+00   2.000E+00"
      "   5.000E+00   1.000E+01   2.000E+01",
      "0NC =         1",
      "             CD",
      "0NL =         2",
      "    1     FE54NP    FE-54(N,P)MN-54 ",
      "                    LAM= 0.000E+00   (        )",
      "                    MAT=  2625  MT=   103",
      "    2     DOSE      TISSUE KERMA    ",
      "                    LAM= 1.500E-03   (GY*CM2  )",
      "                    MAT=     0  MT=     0",
  };
}

TEST(Fostel, AnswersOnTheConsoleFactorTwo) {
  ScratchDir dir("fostel2");
  testkit::write_file(dir / "in.lib", kLibrary);
  const auto run =
      testkit::run_program("fostel", "CON\nlist.txt\n2.0\nin.lib\nout.bin\n", dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(split_lines(run.out), kConsole);
  EXPECT_EQ(testkit::read_lines(dir / "list.txt"), expected_listing("0.20000E+01"));
  expect_binary(dir / "out.bin", 2.0f);
}

TEST(Fostel, AnswersFromAFileFactorOne) {
  ScratchDir dir("fostel1");
  testkit::write_file(dir / "in.lib", kLibrary);
  testkit::write_file(dir / "answers", "list.txt\n1.0\nin.lib\nout.bin\n");
  // Only the first answer comes from the console.
  const auto run = testkit::run_program("fostel", "answers\n", dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(split_lines(run.out), kConsole);
  EXPECT_EQ(testkit::read_lines(dir / "list.txt"), expected_listing("0.10000E+01"));
  // Factor 1: the values as read from the text.
  expect_binary(dir / "out.bin", 1.0f);
}

// Names that fill their fields exactly are taken whole: 14 characters for
// the printer, 12 for units 25 and 15, which the listing shows as A14 (the
// 12 characters and two blanks).
TEST(Fostel, NamesThatFillTheirFields) {
  ScratchDir dir("fostelnames");
  testkit::write_file(dir / "library12.fl", kLibrary);
  const auto run = testkit::run_program(
      "fostel", "CON\nlisting-14.lst\n2.0\nlibrary12.fl\nbinary-12.bn\n", dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto listing = testkit::read_lines(dir / "listing-14.lst");
  ASSERT_GE(listing.size(), 10u);
  EXPECT_EQ(listing[8], " INPUT FORMATTED CROSS SECTION  FILE: library12.fl  ");
  EXPECT_EQ(listing[9], " OUTPUT CROSS SECTION BINARY FILE: binary-12.bn  ");
  expect_binary(dir / "binary-12.bn", 2.0f);
}

// The shipped coarse-group iron library (no covers): the NL record follows
// the NC record, and every value record holds the text's values, read here
// with the C library rather than the package's reader.
TEST(Fostel, ShippedCoarseLibraryWithoutCovers) {
  ScratchDir dir("fostelfe");
  const std::string text = testkit::read_file(testkit::source_path("examples/fe-coarse.xslibf"));
  testkit::write_file(dir / "fe.lib", text);
  const auto run =
      testkit::run_program("fostel", "CON\nlist.txt\n1.\nfe.lib\nfe.bin\n", dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const auto lines = split_lines(text);
  const auto r = testkit::read_fortran_records(dir / "fe.bin");
  ASSERT_EQ(r.size(), 4u + 3u * 4u);
  EXPECT_EQ(get_i32(r[0], 0), 16);
  EXPECT_EQ(get_i32(r[2], 0), 0);
  EXPECT_EQ(get_i32(r[3], 0), 4);
  const char* names[] = {"FE54N2N ", "FE54NP  ", "FE54NA  ", "FE56NP  "};
  const int mat[] = {2625, 2625, 2625, 2631};
  const int mt[] = {16, 103, 107, 103};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(get_text(r[4 + 3 * i], 0, 8), names[i]);
    EXPECT_EQ(get_i32(r[5 + 3 * i], 12), mat[i]);
    EXPECT_EQ(get_i32(r[5 + 3 * i], 16), mt[i]);
    // The 15 values stand on the two lines after the header line.
    std::vector<float> want;
    for (int l = 0; l < 2; ++l) {
      const std::string& line = lines[7 + 4 * i + l];
      for (size_t c = 0; c + 10 <= line.size(); c += 10)
        want.push_back(std::strtof(line.substr(c, 10).c_str(), nullptr));
    }
    EXPECT_EQ(floats(r[6 + 3 * i]), want) << names[i];
  }
}

// ---------------------------------------------------------------- refusals

struct BadRun {
  const char* name;
  std::string answers;
  std::string library;  // the file in.lib ("" = the good one)
  int exit_code;
  std::string message;  // a part of the error line
};

void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }

class FostelBad : public ::testing::TestWithParam<BadRun> {};

TEST_P(FostelBad, StopsAndLeavesNoBinaryFile) {
  const BadRun& c = GetParam();
  ScratchDir dir("fostelbad");
  testkit::write_file(dir / "in.lib", c.library.empty() ? kLibrary : c.library);
  const auto run = testkit::run_program("fostel", c.answers, dir.path());
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "out.bin"));
}

std::string with_line(int index, const std::string& line) {
  auto lines = split_lines(kLibrary);
  lines[static_cast<size_t>(index)] = line;
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

std::string first_lines(int n) {
  auto lines = split_lines(kLibrary);
  std::string s;
  for (int i = 0; i < n; ++i) s += lines[static_cast<size_t>(i)] + "\n";
  return s;
}

const std::string kGood = "CON\nlist.txt\n2.0\nin.lib\nout.bin\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FostelBad,
    ::testing::Values(
        BadRun{"InputNameLongerThan12", "CON\nlist.txt\n2.0\nin.libxxxxxxx\nout.bin\n", "", 2,
               "12"},
        BadRun{"OutputNameLongerThan12", "CON\nlist.txt\n2.0\nin.lib\nout.binxxxxxx\n", "", 2,
               "12"},
        BadRun{"PrinterNameLongerThan14", "CON\nlist.txtxxxxxxxx\n2.0\nin.lib\nout.bin\n", "", 2,
               "14"},
        BadRun{"AnswerFileLongerThan14", "answers.txtxxxxx\n", "", 2, "14"},
        BadRun{"AnswerFileMissing", "answers\n", "", 2, "UNIT 5"},
        // The first answer comes from the console, unit 5; the bytes of an
        // answer quoted in an error line are escaped, never raw.
        BadRun{"FirstAnswerTooLongWithControlBytes", "ans\x1B[2J\xC3\xA9-too-long\n", "", 2,
               "UNIT 5: answer 'ans\\x1B[2J\\xC3\\xA9-too-long' is longer than its field of 14"},
        BadRun{"FactorWithAControlByte", "CON\nlist.txt\nT\x01WO\nin.lib\nout.bin\n", "", 2,
               "value 'T\\x01WO' cannot be read"},
        BadRun{"InputMissing", "CON\nlist.txt\n2.0\nnone.lib\nout.bin\n", "", 2, "UNIT 25"},
        BadRun{"AnswersRunOut", "CON\nlist.txt\n2.0\nin.lib\n", "", 2, "UNIT 5"},
        BadRun{"FactorNotANumber", "CON\nlist.txt\nTWO\nin.lib\nout.bin\n", "", 2, "UNIT 5"},
        BadRun{"TooManyBoundaries", kGood, with_line(0, "       642"), 2, "MPL1"},
        BadRun{"TooFewBoundaries", kGood, with_line(0, "         1"), 2, "MPL1"},
        BadRun{"NegativeCoverCount", kGood, with_line(3, "        -1"), 2, "NC (LINE 4)"},
        BadRun{"FieldNotANumber", kGood, with_line(10, " 0.000E+00 0.000E+00 0.0x0E+00"), 2,
               "record 11"},
        BadRun{"EndsBeforeTheLastReaction", kGood, first_lines(14), 2, "end of file"},
        BadRun{"BoundariesDoNotAscend", kGood, with_line(2, " 1.000E+01 1.000E+01"), 1, "GROUP 9"},
        BadRun{"ProductOutOfRange", "CON\nlist.txt\n1.0E+37\nin.lib\nout.bin\n", "", 1,
               "COVER CD, GROUP 1"},
        // Numbers of the text beyond the range of 32-bit reals, in items that
        // pass unchanged: no infinity in the binary file.
        // numbers beyond the range of 32-bit reals are unreadable, never infinities
        BadRun{"BoundaryOutOfRange", kGood, with_line(2, " 1.000E+01 2.000E+45"), 2,
               "beyond the range"},
        BadRun{"LamOutOfRange", kGood, with_line(13, " 1.500E+45GY*CM2             0         0"), 2,
               "beyond the range"}),
    [](const auto& info) { return std::string(info.param.name); });

// An existing output file is never touched.
TEST(Fostel, RefusesAnExistingOutputFile) {
  ScratchDir dir("fostelold");
  testkit::write_file(dir / "in.lib", kLibrary);
  testkit::write_file(dir / "out.bin", "keep me");
  const auto run = testkit::run_program("fostel", kGood, dir.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("UNIT 15"), std::string::npos) << run.err;
  EXPECT_EQ(testkit::read_file(dir / "out.bin"), "keep me");
}

}  // namespace
