// Edit descriptors as a standard Fortran run time writes and reads them.
#include "core/format.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <stdexcept>

#include "core/freeform.h"

using namespace vorn::core;

namespace {

struct WriteCase {
  const char* layout;
  Values list;
  std::vector<std::string> lines;
};

class WriteTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTable, WritesAsFortranDoes) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(format_lines(c.layout, c.list), c.lines) << c.layout;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WriteTable,
    ::testing::Values(
        WriteCase{"E12.4", {1.0e-10f}, {"  0.1000E-09"}},
        WriteCase{"1P,E12.4", {1.0e-10f}, {"  1.0000E-10"}},
        WriteCase{"1P E12.5", {20.0f}, {" 2.00000E+01"}},
        WriteCase{"1PE10.3", {0.0f}, {" 0.000E+00"}}, WriteCase{"E10.3", {0.0f}, {" 0.000E+00"}},
        WriteCase{"E9.4", {1234.5f}, {".1234E+04"}}, WriteCase{"E10.3", {-1234.5f}, {"-0.123E+04"}},
        WriteCase{"1P,E10.3", {-1234.5f}, {"-1.234E+03"}},
        WriteCase{"1P,E10.3", {1234.0f}, {" 1.234E+03"}},
        WriteCase{"2P,E12.4", {1.5f}, {"  15.000E-01"}},
        WriteCase{"-1P,E12.4", {1.5f}, {"  0.0150E+02"}},
        WriteCase{"1P,E12.4", {1.0e120}, {"  1.0000+120"}},
        WriteCase{"1P,D12.4", {1.5}, {"  1.5000D+00"}},
        WriteCase{"E12.4E3", {1.0e5f}, {" 0.1000E+006"}},
        WriteCase{"E10.3", {0.99995f}, {" 0.100E+01"}},
        WriteCase{"1P,E10.3", {9.9995f}, {" 1.000E+01"}}, WriteCase{"E8.3", {-1.5f}, {"********"}},
        WriteCase{"1P,E8.3", {1.5f}, {"********"}}, WriteCase{"E10.3", {-0.0f}, {"-0.000E+00"}},
        WriteCase{"F4.2", {0.125f}, {"0.12"}}, WriteCase{"F4.2", {0.135f}, {"0.14"}},
        WriteCase{"F3.2", {0.5f}, {".50"}}, WriteCase{"F5.2", {-0.5f}, {"-0.50"}},
        WriteCase{"F4.2", {-0.5f}, {"-.50"}}, WriteCase{"F5.1", {1234.5f}, {"*****"}},
        WriteCase{"1P,F8.2", {1.5f}, {"   15.00"}}, WriteCase{"F10.3", {0.0f}, {"     0.000"}},
        WriteCase{"F6.0", {2.5f}, {"    2."}}, WriteCase{"F6.0", {3.5f}, {"    4."}},
        WriteCase{"F4.1", {-0.04f}, {"-0.0"}}, WriteCase{"F8.3", {1.0e10f}, {"********"}},
        WriteCase{"I4", {12345}, {"****"}},
        WriteCase{"1P,E10.3", {std::numeric_limits<double>::quiet_NaN()}, {"**********"}},
        WriteCase{"F6.2", {-std::numeric_limits<float>::infinity()}, {"******"}},
        WriteCase{"I4", {-123}, {"-123"}}, WriteCase{"I4.3", {5}, {" 005"}},
        WriteCase{"I1", {0}, {"0"}}, WriteCase{"I4.0", {0}, {"    "}},
        WriteCase{"A5", {"abcdefg"}, {"abcde"}}, WriteCase{"A5", {"ab"}, {"   ab"}},
        WriteCase{"A", {"text "}, {"text "}}, WriteCase{"20A4", {"HEAD", "LINE"}, {"HEADLINE"}}));

INSTANTIATE_TEST_SUITE_P(
    Layouts, WriteTable,
    ::testing::Values(
        // reversion to the last repeated group, and the end-of-list rule
        WriteCase{R"(A,1P,3(E12.4,","))",
                  {"[", 1.0f, 2.0f, 3.0f, 4.0f, 5.0f},
                  {"[  1.0000E+00,  2.0000E+00,  3.0000E+00,", "  4.0000E+00,  5.0000E+00,"}},
        WriteCase{R"(A,1P,3(E12.4,","))", {"[", 1.0f}, {"[  1.0000E+00,"}},
        WriteCase{R"(A,I3,2(I2,"x"))",
                  {"[", 1, 2, 3, 4, 5, 6, 7, 8},
                  {"[  1 2x 3x", " 4x 5x", " 6x 7x", " 8x"}},
        // an empty list writes the texts before the first data field
        WriteCase{R"(" ",2(I4,","))", {}, {" "}},
        WriteCase{R"((" ",2(I4,","),"END"))", {1, 2}, {"    1,   2,END"}},
        WriteCase{"1P,8E10.3",
                  {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f},
                  {" 1.000E+00 2.000E+00 3.000E+00 4.000E+00 5.000E+00 6.000E+00 7.000E+00 "
                   "8.000E+00",
                   " 9.000E+00 1.000E+01"}},
        WriteCase{R"(" MODE=",I4," MEV=",I4)", {2, 1}, {" MODE=   2 MEV=   1"}},
        WriteCase{R"(" ",3(I4,","),1P E12.5,", ",I4)",
                  {1, 640, 640, 20.0f, 0},
                  {"    1, 640, 640, 2.00000E+01,    0"}},
        WriteCase{R"(2A4,1P E10.3,0P F10.3,1X,I6,1X,I4)",
                  {"FE54", "NP  ", 1234.0f, 2.5f, 2625, 103},
                  {"FE54NP   1.234E+03     2.500   2625  103"}},
        WriteCase{R"(" A"/" B"/)", {}, {" A", " B", ""}},
        WriteCase{R"(I2,:," after")", {7}, {" 7"}}, WriteCase{"'it''s',2X,I1", {3}, {"it's  3"}},
        WriteCase{"1H*,I2", {5}, {"* 5"}},
        // blanks of a trailing X are not written; scale factors hold after reversion
        WriteCase{"A,I3,5X,A", {"[", 1, "]"}, {"[  1     ]"}}, WriteCase{"I3,5X", {1}, {"  1"}},
        WriteCase{"A,1P,2(E10.3),F8.3",
                  {"[", 1.5f, 2.5f, 1.5f, 2.0f, 3.0f},
                  {"[ 1.500E+00 2.500E+00  15.000", " 2.000E+00 3.000E+00"}}));

// ---------------------------------------------------------------- reading

LineSource lines_of(std::deque<std::string>& q) {
  return [&q]() -> std::optional<std::string> {
    if (q.empty()) return std::nullopt;
    std::string s = q.front();
    q.pop_front();
    return s;
  };
}

float read_one(const char* layout, const char* text) {
  std::deque<std::string> q{text};
  float x = -99.f;
  ReadResult r = Format(layout).read(lines_of(q), {&x});
  EXPECT_TRUE(r.ok()) << layout << " " << text << " " << r.detail;
  return x;
}

TEST(FixedRead, RealFields) {
  EXPECT_FLOAT_EQ(read_one("E10.3", "  1.5E+03"), 1500.f);
  EXPECT_FLOAT_EQ(read_one("E10.3", "      1234"), 1.234f);      // implied decimals
  EXPECT_FLOAT_EQ(read_one("1P,E10.3", "      1234"), 0.1234f);  // and the scale
  EXPECT_FLOAT_EQ(read_one("1P,E10.3", "    1.2345"), 0.12345f);
  EXPECT_FLOAT_EQ(read_one("1P,E10.3", "  1.23E+01"), 12.3f);  // exponent: as written
  EXPECT_FLOAT_EQ(read_one("E11.0", " 1.000000-5"), 1.0e-5f);  // sign-only exponent
  EXPECT_FLOAT_EQ(read_one("E10.0", "  -1.5-3  "), -1.5e-3f);  // blanks after the number
  EXPECT_FLOAT_EQ(read_one("F10.3", "          "), 0.f);       // blank field
  EXPECT_FLOAT_EQ(read_one("F10.3", "  1.5D+02 "), 150.f);
  EXPECT_FLOAT_EQ(read_one("F4.2", "  12"), 0.12f);
  EXPECT_FLOAT_EQ(read_one("2P,F5.0", "1.5E3"), 1500.f);
  EXPECT_FLOAT_EQ(read_one("2P,F5.0", "15"), 0.15f);
  EXPECT_FLOAT_EQ(read_one("E10.3", "1.5"), 1.5f);  // a short record is padded with blanks
  // 32-bit values rounded once from the decimal text
  EXPECT_EQ(read_one("E12.0", " 1.0499999-4"), 1.0499999e-4f);
}

TEST(FixedRead, IntegersTextsAndRecords) {
  std::deque<std::string> q{"1 2 3  -12", "abcdefghij", "ab"};
  int32_t i = 0, j = 0;
  std::string a, b, c;
  ReadResult r = Format("I5,I5/A10/A4").read(lines_of(q), {&i, &j, Text{&a, 8}, Text{&b, 8}});
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(i, 123);
  EXPECT_EQ(j, -12);
  EXPECT_EQ(a, "cdefghij");  // a wider field gives its rightmost characters
  EXPECT_EQ(b, "ab      ");  // a narrower one is padded
  EXPECT_TRUE(q.empty());
}

TEST(FixedRead, NumbersBeyondTheRangeAreUnreadable) {
  std::deque<std::string> q{" 2.000E+45", " 2.000E+45", "1.0E+400"};
  float f = 0;
  double d = 0;
  EXPECT_EQ(Format("E10.3").read(lines_of(q), {&f}).status, ReadStatus::Bad);
  EXPECT_TRUE(Format("E10.3").read(lines_of(q), {&d}).ok());  // fits a 64-bit real
  EXPECT_DOUBLE_EQ(d, 2.0e45);
  EXPECT_EQ(read_free(lines_of(q), {&d}).status, ReadStatus::Bad);
}

TEST(FixedRead, StatusAndEmptyList) {
  std::deque<std::string> q{"  1.x", "next"};
  float x = 0;
  EXPECT_EQ(Format("E5.0").read(lines_of(q), {&x}).status, ReadStatus::Bad);
  EXPECT_EQ(Format("E5.0").read(lines_of(q), {}).status, ReadStatus::Ok);  // takes "next"
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(Format("E5.0").read(lines_of(q), {&x}).status, ReadStatus::End);
}

TEST(FixedRead, ReversionTakesNewRecords) {
  std::deque<std::string> q{" 1.000E+00 2.000E+00", " 3.000E+00", "rest"};
  float v[3] = {};
  InRefs refs;
  refs.add(std::span<float>(v, 3));
  ASSERT_TRUE(Format("1P,2E10.3").read(lines_of(q), refs).ok());
  EXPECT_FLOAT_EQ(v[2], 3.f);
  EXPECT_EQ(q.size(), 1u);
}

TEST(FreeForm, ValuesSeparatorsAndLines) {
  std::deque<std::string> q{"  2,   1,", " 1.0000E-10, 2.5, 3*7", "skipped", "9"};
  int32_t mode = 0, mev = 0;
  double e = 0, f = 0;
  int32_t r[3] = {};
  ASSERT_TRUE(read_free(lines_of(q), {&mode, &mev}).ok());
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(mev, 1);
  ASSERT_TRUE(read_free(lines_of(q), {&e, &f, &r[0], &r[1]}).ok());
  EXPECT_DOUBLE_EQ(e, 1.0e-10);
  EXPECT_DOUBLE_EQ(f, 2.5);
  EXPECT_EQ(r[1], 7);
  // the rest of the last record is skipped; the next read starts anew
  EXPECT_EQ(read_free(lines_of(q), {&r[2]}).status, ReadStatus::Bad);  // "skipped"
  ASSERT_TRUE(read_free(lines_of(q), {&r[2]}).ok());
  EXPECT_EQ(r[2], 9);
  EXPECT_EQ(read_free(lines_of(q), {&r[2]}).status, ReadStatus::End);
}

TEST(FreeForm, NullsSlashContinuationAndTexts) {
  std::deque<std::string> q{",5,,", "6 / 7", "'a b' name,x", "1.5"};
  int32_t a = -1, b = -1, c = -1, d = -1, e = -1;
  ASSERT_TRUE(read_free(lines_of(q), {&a, &b, &c, &d, &e}).ok());
  EXPECT_EQ(a, -1);  // leading comma: a null value
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, -1);  // empty place between commas
  EXPECT_EQ(d, 6);   // continued on the next record
  EXPECT_EQ(e, -1);  // the slash ends the read
  std::string t1, t2;
  ASSERT_TRUE(read_free(lines_of(q), {Text{&t1, 4}, Text{&t2, 6}}).ok());
  EXPECT_EQ(t1, "a b ");
  EXPECT_EQ(t2, "name  ");
  int32_t n = 0;
  EXPECT_EQ(read_free(lines_of(q), {&n}).status, ReadStatus::Bad);  // 1.5 is no integer
}

TEST(FreeForm, WritingReadsBack) {
  float f = 1.0e-10f * 3.3f;
  double d = 1.0 / 3.0;
  std::string line = write_free({7, f, d, -2.5f});
  std::deque<std::string> q{line};
  int32_t i = 0;
  float g = 0, h = 0;
  double e = 0;
  ASSERT_TRUE(read_free(lines_of(q), {&i, &g, &e, &h}).ok()) << line;
  EXPECT_EQ(line[0], ' ');
  EXPECT_EQ(i, 7);
  EXPECT_EQ(g, f);
  EXPECT_EQ(e, d);
  EXPECT_EQ(h, -2.5f);
}

// Layouts the interpreter refuses instead of overflowing a count or writing
// records without end; a layout is part of the program, so this is a
// program error (std::invalid_argument), never an answer's fault.
TEST(Layout, RefusesCountsBeyondAnIntAndReversionWithoutData) {
  for (const char* layout : {"2147483648I5", "I99999999999", "3(F4000000000.1)", "99999999999X"})
    EXPECT_THROW(Format{layout}, std::invalid_argument) << layout;
  EXPECT_NO_THROW(Format{"2147483647X"});
  // The list outlasts the layout and its last group holds no data field.
  for (const char* layout : {"I5,(1X)", "I5,('A',/)", "I5,2(:)"}) {
    EXPECT_THROW(Format(layout).write({1, 2}), std::invalid_argument) << layout;
    std::deque<std::string> q{"    1", "    2", "    3"};
    int32_t a = 0, b = 0;
    EXPECT_THROW(Format(layout).read(lines_of(q), {&a, &b}), std::invalid_argument) << layout;
  }
  // One item is no reversion: the layout writes as before.
  EXPECT_EQ(format_lines("I5,(1X)", {1}), std::vector<std::string>{"    1"});
}

// A number that would print as asterisks is reported with its record and
// columns, so that a data file can refuse it; the listing takes the line.
TEST(Layout, ReportsTheFirstFieldOfAsterisks) {
  FieldFault f;
  const auto lines =
      Format("I3,F6.2/1P,E10.3").write({12, 3.5, std::numeric_limits<double>::infinity()}, &f);
  EXPECT_EQ(lines, (std::vector<std::string>{" 12  3.50", "**********"}));
  EXPECT_EQ(f.record, 2);
  EXPECT_EQ(f.column, 1);
  EXPECT_EQ(f.field, "E10.3");
  FieldFault g;
  Format("I3,F6.2").write({1234, 3.5}, &g);
  EXPECT_EQ(g.record, 1);
  EXPECT_EQ(g.field, "I3");
  FieldFault none;
  Format("I3,F6.2").write({-12, -99.99}, &none);
  EXPECT_EQ(none.record, 0);
}

// Free-form writing never writes INF or NAN.
TEST(FreeForm, NonFiniteIsNeverWrittenAsANumber) {
  const std::string line = write_free(
      {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 1.5});
  EXPECT_EQ(line, " *** *** 1.5");
}

}  // namespace
