// The layouts of docs/formats.md, applied to the shipped example files and to
// the files the demo chain writes: every row of the tables below is a column
// range, a field layout or a record offset as the document states it, and the
// value the document's example lines show there.  When a program's layout
// changes, or the document's columns drift, a row fails.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/freeform.h"
#include "core/testkit/testkit.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

// The demo chain, run once into a scratch folder (make demo's job).
const fs::path& demo_dir() {
  static testkit::ScratchDir dir("formats-doc");
  static const bool ran = [] {
    const fs::path bin = testkit::program_path("soprin").parent_path();
    const std::string cmd = "bash '" + testkit::source_path("examples/demo.sh").string() + "' '" +
                            bin.string() + "' '" + (dir / "demo-run").string() + "' > '" +
                            (dir / "demo.log").string() + "' 2>&1";
    return std::system(cmd.c_str()) == 0;
  }();
  EXPECT_TRUE(ran) << testkit::read_file(dir / "demo.log");
  static const fs::path run = dir / "demo-run";
  return run;
}

// "examples/x" is a shipped file, "demo/x" one the demo writes.
fs::path file_path(const std::string& name) {
  if (name.rfind("demo/", 0) == 0) return demo_dir() / name.substr(5);
  return testkit::source_path(name);
}

std::string line_of(const std::string& file, int line) {
  const std::vector<std::string> lines = testkit::read_lines(file_path(file));
  if (line < 1 || line > static_cast<int>(lines.size())) {
    ADD_FAILURE() << file << " has no line " << line;
    return {};
  }
  return lines[static_cast<size_t>(line - 1)];
}

// A source that serves one line, as a read of one record of a file takes it.
core::LineSource one_line(std::string text) {
  auto served = std::make_shared<bool>(false);
  return [text = std::move(text), served]() -> std::optional<std::string> {
    if (*served) return std::nullopt;
    *served = true;
    return text;
  };
}

std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Reads the columns first..last of text with one field layout ("E10.3",
// "1P,E10.3", "A8", "I5"), the field alone, as a fixed-field read takes it.
// The layout's width must be the width of the columns.  Returns the value as
// text (A) or as a number printed in full.
std::string read_field(const std::string& text, int first, int last, const std::string& layout) {
  // The field's kind and width: the first A, I, F or E followed by digits.
  char kind = 0;
  int w = 0;
  for (size_t i = 0; i + 1 < layout.size() && kind == 0; ++i)
    if (std::strchr("AIFE", layout[i]) != nullptr &&
        std::isdigit(static_cast<unsigned char>(layout[i + 1]))) {
      kind = layout[i];
      w = std::atoi(layout.c_str() + i + 1);
    }
  EXPECT_NE(kind, 0) << layout;
  EXPECT_EQ(w, last - first + 1) << layout << " in columns " << first << "-" << last;
  std::string field = text.size() >= static_cast<size_t>(first) ? text.substr(first - 1) : "";
  field.resize(static_cast<size_t>(last - first + 1), ' ');
  const core::LineSource one = one_line(field);
  if (kind == 'A') {
    std::string s;
    EXPECT_TRUE(core::Format(layout).read(one, {core::Text{&s, last - first + 1}}).ok());
    return rtrim(s);
  }
  if (kind == 'I') {
    int32_t i = 0;
    EXPECT_TRUE(core::Format(layout).read(one, {&i}).ok()) << field;
    return std::to_string(i);
  }
  float f = 0.0F;
  EXPECT_TRUE(core::Format(layout).read(one, {&f}).ok()) << field;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  return buf;
}

// A number as the document writes it against the value read (32-bit reals):
// one written with an exponent to half a unit of its last digit, one without
// as exactly as a 32-bit real holds it.
void expect_value(const std::string& got, const std::string& want) {
  char* end = nullptr;
  const double w = std::strtod(want.c_str(), &end);
  if (end == want.c_str() || *end != '\0') {
    EXPECT_EQ(got, want);
    return;
  }
  double tolerance = 1e-6 * std::fabs(w) + 1e-30;
  const size_t e = want.find_first_of("Ee");
  if (e != std::string::npos) {
    const size_t point = want.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(e - point - 1);
    tolerance += 0.5 * std::pow(10.0, std::stoi(want.substr(e + 1)) - decimals);
  }
  EXPECT_NEAR(std::stod(got), w, tolerance) << got;
}

struct FieldCase {
  const char* file;
  int line;
  int first, last;  // columns
  const char* layout;
  const char* value;
};

TEST(FormatsDocument, FixedFieldsOfTheTextFiles) {
  const FieldCase cases[] = {
      // The measurement data file, item 3: pairs at 1-10/12-19, 22-31/33-40,
      // 43-52/54-61; the fourth pair on the next line.
      {"examples/fe-cf252.dat", 3, 1, 10, "E10.3", "3.436E-03"},
      {"examples/fe-cf252.dat", 3, 12, 19, "A8", "FE54N2N"},
      {"examples/fe-cf252.dat", 3, 22, 31, "E10.3", "8.645E+01"},
      {"examples/fe-cf252.dat", 3, 33, 40, "A8", "FE54NP"},
      {"examples/fe-cf252.dat", 3, 43, 52, "E10.3", "1.111E+00"},
      {"examples/fe-cf252.dat", 3, 54, 61, "A8", "FE54NA"},
      {"examples/fe-cf252.dat", 4, 12, 19, "A8", "FE56NP"},
      // Item 7 (8E10.3), item 8 (16I5), item 13 (two lines of eight).
      {"examples/fe-cf252.dat", 8, 31, 40, "E10.3", "2.973"},
      {"examples/fe-cf252.dat", 9, 6, 10, "I5", "269"},
      {"examples/fe-cf252.dat", 9, 46, 50, "I5", "1000"},
      {"examples/fe-cf252.dat", 14, 71, 80, "E10.3", "3.0"},
      {"examples/fe-cf252.dat", 15, 71, 80, "E10.3", "20.0"},
      // Item 15's end key in columns 5-8, and the last line of item 21.
      {"examples/fe-cf252.dat", 18, 5, 8, "A4", "FLUC"},
      {"examples/fe-cf252.dat", 26, 5, 8, "A4", "FLUC"},
      // Items 18 and 19 under 1P, item 20.
      {"examples/fe-cf252.dat", 21, 11, 20, "1P,E10.3", "0.1"},
      {"examples/fe-cf252.dat", 22, 1, 10, "1P,E10.3", "50.0"},
      {"examples/fe-cf252.dat", 23, 71, 75, "I5", "1000"},
      // Items 25 and 27: seven fields of 11 columns, lines 30-121 and 123-214.
      {"examples/fe-cf252.dat", 30, 1, 11, "E11.3", "1.0E-10"},
      {"examples/fe-cf252.dat", 30, 67, 77, "E11.3", "1.35E-10"},
      {"examples/fe-cf252.dat", 121, 34, 44, "E11.3", "20.0"},
      {"examples/fe-cf252.dat", 214, 23, 33, "E11.3", "1.7741E-04"},
      // The reaction-code file.
      {"examples/fe-codes.txt", 3, 1, 8, "A8", "FE54N2N"},
      {"examples/fe-codes.txt", 3, 30, 35, "I6", "2625"},
      {"examples/fe-codes.txt", 3, 37, 40, "I4", "16"},
      {"examples/fe-codes.txt", 6, 30, 35, "I6", "2631"},
      // The activity file as GESTOL writes it, and its tail.
      {"demo/fe-cf252.act", 4, 1, 8, "A8", "FE54NP"},
      {"demo/fe-cf252.act", 4, 9, 18, "E10.3", "8.645E+01"},
      {"demo/fe-cf252.act", 4, 19, 28, "F10.3", "2.5"},
      {"demo/fe-cf252.act", 4, 30, 35, "I6", "2625"},
      {"demo/fe-cf252.act", 4, 37, 40, "I4", "103"},
      {"demo/fe-cf252.act", 8, 1, 8, "A8", "FE56NP"},
      {"demo/fe-cf252.act", 11, 1, 8, "A8", "FE54NP"},
      // BRANOK's activity file: the cover fields after column 40.
      {"examples/branok.act", 3, 1, 8, "A8", "FE54N2N"},
      {"examples/branok.act", 3, 42, 43, "A2", ""},
      {"examples/branok.act", 3, 44, 53, "E10.3", "0.0"},
      {"examples/branok.act", 3, 55, 64, "E10.3", "4.960E-05"},
      {"examples/branok.act", 6, 55, 64, "E10.3", "7.790E-04"},
      {"examples/branok.act", 8, 1, 8, "A8", "PHI-TOT*"},
      // The covariance files.
      {"demo/fe-cf252.actcov", 3, 11, 20, "1P,E10.3", "2.5"},
      {"demo/fe-cf252.actcov", 4, 11, 15, "I5", "1000"},
      {"demo/fe-prior.flucov", 4, 71, 80, "1P,E10.3", "20.0"},
      {"demo/fe-prior.flucov", 5, 1, 10, "1P,E10.3", "50.0"},
      // The reaction-name file.
      {"examples/fe640.names", 4, 1, 8, "A8", "FE54NP"},
      {"examples/fe640.names", 4, 30, 35, "I6", "2625"},
      {"examples/fe640.names", 4, 37, 40, "I4", "103"},
      {"examples/fe640.names", 4, 53, 68, "A16", "FE-54(N,P)MN-54"},
      // The formatted library.
      {"examples/fe-coarse.xslibf", 1, 1, 10, "I10", "16"},
      {"examples/fe-coarse.xslibf", 2, 71, 80, "1P,E10.3", "3.0"},
      {"examples/fe-coarse.xslibf", 4, 1, 10, "I10", "0"},
      {"examples/fe-coarse.xslibf", 5, 1, 10, "I10", "4"},
      {"examples/fe-coarse.xslibf", 6, 1, 8, "A8", "FE54N2N"},
      {"examples/fe-coarse.xslibf", 6, 11, 26, "A16", "FE-54(N,2N)FE-53"},
      {"examples/fe-coarse.xslibf", 7, 1, 10, "1P,E10.3", "0.0"},
      {"examples/fe-coarse.xslibf", 7, 21, 30, "I10", "2625"},
      {"examples/fe-coarse.xslibf", 7, 31, 40, "I10", "16"},
      {"examples/fe-coarse.xslibf", 9, 51, 60, "1P,E10.3", "4.686E-05"},
      {"demo/fe640.xslibf", 1, 1, 10, "I10", "641"},
      {"demo/fe-resp.xslibf", 84, 1, 10, "I10", "17"},  // NL: 4 responses, 13 pseudo
      {"demo/fe-resp.xslibf", 85, 1, 8, "A8", "FE54N2N"},
      // The response matrix file.
      {"examples/fe-resp.rsp", 94, 1, 8, "A8", "FE54N2N"},
      {"examples/fe-resp.rsp", 95, 1, 16, "A16", "FE-54(N,2N)FE-53"},
      // The cross-section covariance file of the demo.
      {"demo/fe.xsccov", 1, 1, 8, "A8", "FE54N2N"},
      {"demo/fe.xsccov", 1, 11, 15, "I5", "2625"},
      {"demo/fe.xsccov", 1, 16, 20, "I5", "16"},
      {"demo/fe.xsccov", 1, 21, 25, "I5", "15"},
      {"demo/fe.xsccov", 1, 26, 30, "I5", "14"},
      {"demo/fe.xsccov", 1, 31, 35, "I5", "15"},
      {"demo/fe.xsccov", 2, 11, 20, "E10.3", "5.633E-03"},
      // BRANOK's coarse library: no covers, the five reactions written.
      {"demo/fe-branok.xslibf", 4, 1, 10, "I10", "0"},
      {"demo/fe-branok.xslibf", 5, 1, 10, "I10", "5"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line) + " columns " +
                 std::to_string(c.first) + "-" + std::to_string(c.last));
    expect_value(read_field(line_of(c.file, c.line), c.first, c.last, c.layout), c.value);
  }
}

// Whole lines read with the layouts the document gives for them.
TEST(FormatsDocument, LineLayoutsReadTheirFields) {
  {
    std::string w1(4, ' '), w2(4, ' ');
    int32_t mat = 0, mt = 0;
    const std::string text = line_of("examples/fe-codes.txt", 4);
    const core::LineSource src = one_line(text);
    ASSERT_TRUE(core::Format("2A4,21X,I6,1X,I4")
                    .read(src, {core::Text{&w1, 4}, core::Text{&w2, 4}, &mat, &mt})
                    .ok());
    EXPECT_EQ(w1 + w2, "FE54NP  ");
    EXPECT_EQ(mat, 2625);
    EXPECT_EQ(mt, 103);
  }
  {
    std::string n(8, ' '), l(16, ' ');
    int32_t mat = 0, mt = 0;
    const std::string text = line_of("examples/fe640.names", 6);
    const core::LineSource src = one_line(text);
    ASSERT_TRUE(core::Format("A8,21X,I6,1X,I4,12X,A16")
                    .read(src, {core::Text{&n, 8}, &mat, &mt, core::Text{&l, 16}})
                    .ok());
    EXPECT_EQ(n, "FE56NP  ");
    EXPECT_EQ(mat, 2631);
    EXPECT_EQ(mt, 103);
    EXPECT_EQ(l, "FE-56(N,P)MN-56 ");
  }
}

// Counts and fluence-file lines in free form: file, line, position of the
// value on the line, value.
TEST(FormatsDocument, FreeFormLines) {
  struct Case {
    const char* file;
    int line;
    int position;
    const char* value;
  };
  const Case cases[] = {
      {"examples/fe-cf252.dat", 2, 1, "4"},         // item 2, NA
      {"examples/fe-cf252.dat", 7, 1, "4"},         // item 6
      {"examples/fe-cf252.dat", 13, 1, "15"},       // item 12, NG
      {"examples/fe-cf252.dat", 20, 1, "5"},        // item 17, NGC
      {"examples/fe-codes.txt", 2, 1, "4"},         // NCODE
      {"examples/fe640.names", 2, 1, "4"},          // NR
      {"examples/fe640.names", 7, 1, "0"},          // NC
      {"demo/fe-cf252.act", 7, 1, "3"},             // ND of the tail
      {"examples/cf252-vorn640.flu", 2, 1, "2"},    // MODE
      {"examples/cf252-vorn640.flu", 2, 2, "1"},    // MEV
      {"examples/cf252-vorn640.flu", 3, 3, "640"},  // N
      {"examples/cf252-vorn640.flu", 3, 4, "20.0"},
      {"examples/cf252-vorn640.flu", 3, 5, "0"},  // IUN
      {"demo/watt.flu", 4, 2, "3.4634E-14"},
      {"demo/fe-prior.flu", 3, 5, "1"},  // IUN: a third value follows
      {"demo/fe-prior.flu", 4, 1, "1.0E-10"},
      {"demo/fe-prior.flu", 4, 3, "1.92869E-01"},
      {"demo/pruvek.flu", 2, 3, "1.0"},  // PRUVEK's extra value on line 2
      {"demo/pruvek.flu", 4, 3, "0.81799E+12"},
      {"demo/kledon.flu", 3, 4, "20.0"},
      {"demo/kledon.flu", 4, 3, "0.180828E+00"},
      {"demo/fe-weight.flu", 3, 3, "640"},
      {"examples/fe-resp.rsp", 2, 1, "90"},       // NP
      {"examples/fe-resp.rsp", 3, 1, "1.0E-05"},  // the first energy, eV
      {"examples/fe-resp.rsp", 92, 1, "2.0E+07"},
      {"examples/fe-resp.rsp", 93, 1, "4"},  // NR
      {"demo/fe-resp640.flu", 3, 1, "1"},    // I1 of the point fluence file
      {"demo/fe-resp640.flu", 3, 5, "0"},    // IUN, before three columns
      {"demo/fe-resp640.flu", 4, 2, "6.5125E-03"},
      {"demo/fe-resp640.flu", 4, 3, "6.5101E-03"},
      {"examples/branok.act", 2, 1, "4"},  // NA
      {"examples/branok.act", 2, 2, "1"},  // IGEOM
      {"examples/branok.act", 7, 1, "1"},  // ND of the tail
      {"demo/fe-branok.flu", 2, 1, "1"},
      {"demo/fe-branok.flu", 3, 4, "20.0"},
      {"demo/fe-branok.flu", 4, 2, "0.42886E+00"},
      {"demo/fe-branok.flu", 4, 3, "0.42886E+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line));
    const std::string text = line_of(c.file, c.line);
    const core::LineSource src = one_line(text);
    std::vector<double> v(static_cast<size_t>(c.position), 0.0);
    core::InRefs refs;
    refs.add(std::span<double>(v));
    ASSERT_TRUE(core::read_free(src, refs).ok()) << text;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v.back());
    expect_value(buf, c.value);
  }
  // Line 3 of a fluence file without IUN holds four values (PRUVEK, KLEDON,
  // BRANOK).
  for (const char* f : {"demo/pruvek.flu", "demo/kledon.flu", "demo/fe-branok.flu"}) {
    const std::string text = line_of(f, 3);
    const core::LineSource src = one_line(text);
    std::vector<double> v(5, -1.0);
    core::InRefs refs;
    refs.add(std::span<double>(v));
    EXPECT_EQ(core::read_free(src, refs).status, core::ReadStatus::End) << f;
  }
}

// The warning of the document: what shifted fields are read as.
TEST(FormatsDocument, ShiftedFieldsReadAsOtherNumbers) {
  const std::string shifted = "FE54NP    8.645E+01    2.500   2625  103";
  expect_value(read_field(shifted, 9, 18, "E10.3"), "8.645");
  expect_value(read_field(shifted, 19, 28, "F10.3"), "12.5");
  const std::string triangle = "  1000  269 1000";
  expect_value(read_field(triangle, 1, 5, "I5"), "100");
  expect_value(read_field(triangle, 6, 10, "I5"), "26");
  expect_value(read_field(triangle, 11, 15, "I5"), "9100");
  // No decimal point: the last three digits are decimals; under 1P a value
  // without exponent is a tenth.
  expect_value(read_field("      8645", 1, 10, "E10.3"), "8.645");
  expect_value(read_field("      50.0", 1, 10, "1P,E10.3"), "5.0");
}

// Binary records: file, record (1-based), byte offset, item type, value.
// Type "size" checks the record's length in bytes.
TEST(FormatsDocument, BinaryRecords) {
  struct Case {
    const char* file;
    int record;
    size_t offset;
    const char* type;  // i32, f32, f64, size, or tN (a text of N bytes)
    const char* value;
  };
  const Case cases[] = {
      // FOSTEL's library (BRANOK's formatted matrix converted): MPL1,
      // boundaries, NC, NL, then three records per reaction; the responses
      // keep DOLMIR's MAT and MT of 0.
      {"demo/fe-fostel.xslibb", 1, 0, "i32", "16"},
      {"demo/fe-fostel.xslibb", 2, 0, "size", "64"},
      {"demo/fe-fostel.xslibb", 2, 60, "f32", "20.0"},
      {"demo/fe-fostel.xslibb", 3, 0, "i32", "0"},
      {"demo/fe-fostel.xslibb", 4, 0, "i32", "5"},
      {"demo/fe-fostel.xslibb", 5, 0, "t24", "FE54N2N FE-54(N,2N)FE-53"},
      {"demo/fe-fostel.xslibb", 6, 0, "size", "20"},
      {"demo/fe-fostel.xslibb", 6, 0, "f32", "0.0"},
      {"demo/fe-fostel.xslibb", 6, 4, "t8", ""},
      {"demo/fe-fostel.xslibb", 6, 12, "i32", "0"},
      {"demo/fe-fostel.xslibb", 6, 16, "i32", "0"},
      {"demo/fe-fostel.xslibb", 7, 0, "size", "60"},
      {"demo/fe-fostel.xslibb", 7, 52, "f32", "7.234E-05"},
      // VANTUR's library: 4 tape reactions, then the pseudo-reactions.
      {"demo/fe640.xslibb", 1, 0, "i32", "641"},
      {"demo/fe640.xslibb", 4, 0, "i32", "17"},
      {"demo/fe640.xslibb", 23, 0, "t24", "PHI-0.1*PHI < 0.1 MEV **"},
      {"demo/fe640.xslibb", 25, 4 * 404, "f32", "0.0"},  // group 405, below 0.1 MeV
      {"demo/fe640.xslibb", 25, 4 * 405, "f32", "1.0"},  // group 406, from 0.1 MeV
      {"demo/fe640.xslibb", 29, 0, "t24", "PHI-TOT*PHI-TOTAL ******"},
      {"demo/fe640.xslibb", 32, 0, "t24", "< E > **MEAN ENERGY <E>*"},
      {"demo/fe640.xslibb", 34, 4 * 639, "f32", "19.95"},  // (19.9 + 20) / 2
      {"demo/fe640.xslibb", 35, 0, "t24", "1/V*    1/V RESPONSE FKT"},
      // Group 451, 1.0 to 1.1 MeV: 2 (sqrt(1.1) - 1) / 0.1.
      {"demo/fe640.xslibb", 37, 4 * 450, "f32", "0.976177"},
      {"demo/fe640.xslibb", 53, 0, "t24", "FROM 5.05.0MEV TO 20 MEV"},
      // GESTOL's first plot data set.
      {"demo/PLOTOB.gestol", 1, 0, "size", "68"},
      {"demo/PLOTOB.gestol", 1, 0, "i32", "16"},
      {"demo/PLOTOB.gestol", 1, 4, "i32", "-2"},
      {"demo/PLOTOB.gestol", 1, 8, "i32", "-1"},
      {"demo/PLOTOB.gestol", 1, 12, "i32", "1"},
      {"demo/PLOTOB.gestol", 1, 16, "f32", "1.0"},
      {"demo/PLOTOB.gestol", 1, 20, "i32", "1"},
      {"demo/PLOTOB.gestol", 1, 24, "t20", "fe-prior.flu  OUTPUT"},
      {"demo/PLOTOB.gestol", 1, 44, "t20", "FLUX PER DLNE"},
      {"demo/PLOTOB.gestol", 1, 64, "i32", "1"},
      {"demo/PLOTOB.gestol", 2, 0, "size", "192"},
      {"demo/PLOTOB.gestol", 2, 0, "f32", "1.0E-10"},
      {"demo/PLOTOB.gestol", 2, 64, "f32", "3.85739E-01"},
      {"demo/PLOTOB.gestol", 2, 128, "f32", "1.92869E-01"},
      // KLEDON's fluence covariance.
      {"demo/kledon.cov", 1, 0, "size", "12"},
      {"demo/kledon.cov", 1, 0, "i32", "15"},
      {"demo/kledon.cov", 1, 4, "i32", "1"},
      {"demo/kledon.cov", 1, 8, "i32", "15"},
      {"demo/kledon.cov", 2, 0, "size", "120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " record " + std::to_string(c.record) + " offset " +
                 std::to_string(c.offset));
    const auto recs = testkit::read_fortran_records(file_path(c.file));
    ASSERT_LE(static_cast<size_t>(c.record), recs.size());
    const auto& r = recs[static_cast<size_t>(c.record - 1)];
    const std::string type = c.type;
    if (type == "size") {
      EXPECT_EQ(std::to_string(r.size()), c.value);
    } else if (type == "i32") {
      EXPECT_EQ(std::to_string(testkit::get_i32(r, c.offset)), c.value);
    } else if (type == "f32" || type == "f64") {
      const double v =
          type == "f32" ? testkit::get_f32(r, c.offset) : testkit::get_f64(r, c.offset);
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.9g", v);
      expect_value(buf, c.value);
    } else {
      const size_t len = std::stoul(type.substr(1));
      EXPECT_EQ(rtrim(testkit::get_text(r, c.offset, len)), c.value);
    }
  }
  // Record counts: 4 + 2 NC + 3 NL for the libraries, N + 1 for FLUCVB.
  EXPECT_EQ(testkit::read_fortran_records(file_path("demo/fe-fostel.xslibb")).size(), 19u);
  EXPECT_EQ(testkit::read_fortran_records(file_path("demo/fe640.xslibb")).size(), 55u);
  EXPECT_EQ(testkit::read_fortran_records(file_path("demo/kledon.cov")).size(), 16u);
}

// FLUCVB holds covariances of group fluences: the square root of its diagonal
// over the group width is the third column of KLEDON's fluence file.
TEST(FormatsDocument, FlucvbDiagonalIsTheDeviationOfTheFluenceFile) {
  const auto recs = testkit::read_fortran_records(file_path("demo/kledon.cov"));
  const std::vector<std::string> flu = testkit::read_lines(file_path("demo/kledon.flu"));
  ASSERT_EQ(recs.size(), 16u);
  ASSERT_EQ(flu.size(), 18u);
  for (int k = 1; k <= 15; ++k) {
    SCOPED_TRACE(k);
    double v[2][3] = {};
    for (int j = 0; j < 2; ++j) {
      if (k + j > 15) break;
      const std::string text = flu[static_cast<size_t>(k + 2 + j)];
      const core::LineSource src = one_line(text);
      ASSERT_TRUE(core::read_free(src, {&v[j][0], &v[j][1], &v[j][2]}).ok());
    }
    const double hi = k < 15 ? v[1][0] : 20.0;
    const double width = hi - v[0][0];
    const double sd = std::sqrt(testkit::get_f64(recs[static_cast<size_t>(k)], 8 * (k - 1)));
    // Six digits written, the deviation computed in 32 bits.
    EXPECT_NEAR(sd / width, v[0][2], 5e-6 * v[0][2]);
  }
}

}  // namespace
