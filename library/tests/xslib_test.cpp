// The cross-section library in both layouts: every item written and read
// back, the text of the formatted lines, the records of the binary file as
// an independent reader of Fortran records sees them, the two widths of the
// cover-code record, and the refused inputs.
#include "library/xslib.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/units.h"

namespace vorn::library {
namespace {

using core::Runtime;
using testkit::ScratchDir;

// The refusal tests search the messages for the literal texts "UNIT 25" and "UNIT 15", so a change
// to either number must be carried into those strings as well.
constexpr int kUnitF = 25;
constexpr int kUnitB = 15;

// Ten groups (so both the boundaries and the values need a second line of
// the 8-to-a-line layout); values of four significant digits, which the
// E10.3 text carries exactly.
Library small_library(bool with_covers) {
  Library lib;
  // Eleven boundaries enclose ten groups, so each values list below must hold ten entries. The
  // boundaries must ascend strictly, because XslibValues expects non_ascending_group to return 0
  // for them.
  lib.boundaries = {1.0e-10f, 1.0e-6f, 1.0e-3f, 0.1f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 20.0f};
  // Without covers the list stays empty and the cover count is written as 0, which moves the
  // reaction count up to follow it directly.
  if (with_covers) {
    // The binary test looks for 98.76 at byte offset 12 of this cover's values, and the scaling
    // test takes it as values[3]. Keep it fourth in the list.
    lib.covers.push_back(
        {"AU", {0.0f, 1.0f, 2.5f, 98.76f, 1.234e-3f, 5.0e-1f, 7.0f, 8.0f, 9.0f, 1.0e-10f}});
    lib.covers.push_back({"CD", {2.0e3f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.333f}});
  }
  // Names and unit text are padded to their full widths of 8, 16 and 8 characters. The round trip
  // compares strings exactly, so a trimmed literal here would not match the padded text that comes
  // back.
  lib.reactions.push_back(
      {"AU197NG ",
       "AU-197(N,G)AU198",
       0.0f,
       "        ",
       7925,
       102,
       {98.76f, 12.5f, 1.0f, 0.5f, 0.25f, 0.1f, 5.0e-2f, 2.0e-2f, 1.0e-2f, 1.0e-3f}});
  // A nonzero lam and a partly filled unit text show that both header fields are carried through,
  // which the zero and blanks of the first reaction could not show.
  lib.reactions.push_back(
      {"FE56NP  ",
       "FE-56(N,P)MN-56 ",
       1.5e-3f,
       "MB      ",
       2631,
       103,
       {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.684e-13f, 3.397e-7f, 4.935e-3f, 1.114e-1f}});
  // The negative lam and the negative first value occupy the sign column of a ten-character field,
  // so adjoining numbers have no blank between them in the formatted file. MAT and MT of zero must
  // survive as well.
  lib.reactions.push_back({"DOSE    ",
                           "TISSUE KERMA    ",
                           -2.0f,
                           "GY*CM2  ",
                           0,
                           0,
                           {-2.5e-7f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.999e9f}});
  return lib;
}

// Floats are compared exactly, with no tolerance. A failed size ASSERT leaves this helper before
// the loops could index past the shorter list, but it does not end the calling test. ASSERT also
// requires that the function return void.
void expect_equal(const Library& a, const Library& b) {
  EXPECT_EQ(a.boundaries, b.boundaries);
  ASSERT_EQ(a.covers.size(), b.covers.size());
  for (size_t i = 0; i < a.covers.size(); ++i) {
    EXPECT_EQ(a.covers[i].code, b.covers[i].code);
    EXPECT_EQ(a.covers[i].values, b.covers[i].values);
  }
  ASSERT_EQ(a.reactions.size(), b.reactions.size());
  for (size_t i = 0; i < a.reactions.size(); ++i) {
    const Reaction& x = a.reactions[i];
    const Reaction& y = b.reactions[i];
    EXPECT_EQ(x.short_name, y.short_name);
    EXPECT_EQ(x.long_name, y.long_name);
    EXPECT_EQ(x.lam, y.lam);
    EXPECT_EQ(x.unit_text, y.unit_text);
    EXPECT_EQ(x.mat, y.mat);
    EXPECT_EQ(x.mt, y.mt);
    EXPECT_EQ(x.values, y.values);
  }
}

void write_formatted(const std::string& path, const Library& lib) {
  Runtime rt;
  // Each helper has a Runtime of its own, so writing and reading share nothing but the file on
  // disk.
  rt.open(kUnitF, path, core::Status::New);
  write_xslibf(rt, kUnitF, lib);
  rt.close(kUnitF);
}

Library read_formatted(const std::string& path) {
  Runtime rt;
  rt.open(kUnitF, path, core::Status::Old);
  return read_xslibf(rt, kUnitF);
}

void write_binary(const std::string& path, const Library& lib, int code_bytes) {
  Runtime rt;
  rt.open(kUnitB, path, core::Status::New, core::Form::Unformatted);
  // The width code_bytes is passed to the writer alone. read_xslibb is given no width, so it has
  // to cope with either one from the file itself.
  write_xslibb(rt, kUnitB, lib, code_bytes);
  rt.close(kUnitB);
}

Library read_binary(const std::string& path) {
  Runtime rt;
  rt.open(kUnitB, path, core::Status::Old, core::Form::Unformatted);
  return read_xslibb(rt, kUnitB);
}

TEST(XslibFormatted, WritesTheLayoutLineByLineAndReadsEveryItemBack) {
  ScratchDir dir("xslibf");
  const std::string path = (dir / "lib.xslibf").string();
  const Library lib = small_library(true);
  write_formatted(path, lib);

  // At eight values to a line, 11 boundaries take lines of 8 and 3, and ten group values take
  // lines of 8 and 2. Each list starts on a new line. In the name lines two blanks separate the
  // 8-character short name from the long name.
  const std::vector<std::string> expected = {
      "        11",
      " 1.000E-10 1.000E-06 1.000E-03 1.000E-01 5.000E-01 1.000E+00 2.000E+00 3.000E+00",
      " 5.000E+00 1.000E+01 2.000E+01",
      "         2",
      "AU",
      " 0.000E+00 1.000E+00 2.500E+00 9.876E+01 1.234E-03 5.000E-01 7.000E+00 8.000E+00",
      " 9.000E+00 1.000E-10",
      "CD",
      " 2.000E+03 1.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00",
      " 0.000E+00 3.333E+00",
      "         3",
      "AU197NG   AU-197(N,G)AU198",
      " 0.000E+00                7925       102",
      " 9.876E+01 1.250E+01 1.000E+00 5.000E-01 2.500E-01 1.000E-01 5.000E-02 2.000E-02",
      " 1.000E-02 1.000E-03",
      "FE56NP    FE-56(N,P)MN-56 ",
      " 1.500E-03MB              2631       103",
      " 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 0.000E+00 4.684E-13 3.397E-07",
      " 4.935E-03 1.114E-01",
      "DOSE      TISSUE KERMA    ",
      "-2.000E+00GY*CM2             0         0",
      "-2.500E-07 1.000E+00 2.000E+00 3.000E+00 4.000E+00 5.000E+00 6.000E+00 7.000E+00",
      " 8.000E+00 9.999E+09",
  };
  // The text is compared before the round trip, because a writer and reader that shared the same
  // layout mistake would still agree with each other.
  EXPECT_EQ(testkit::read_lines(path), expected);
  expect_equal(read_formatted(path), lib);
}

TEST(XslibFormatted, NoCoversPutsTheReactionCountRightAfterTheCoverCount) {
  ScratchDir dir("xslibf0");
  const std::string path = (dir / "lib.xslibf").string();
  const Library lib = small_library(false);
  write_formatted(path, lib);
  const auto lines = testkit::read_lines(path);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], "         0");
  EXPECT_EQ(lines[4], "         3");
  EXPECT_EQ(lines[5], "AU197NG   AU-197(N,G)AU198");
  expect_equal(read_formatted(path), lib);
}

// Under 1P a number without an exponent is a tenth of its digits; one with
// an exponent (also the bare-sign form) reads as written; without a point
// the last three digits are decimals.  (Checked against a Fortran run time.)
TEST(XslibFormatted, ValuesWithoutExponentReadUnderTheScaleFactor) {
  ScratchDir dir("xslib1p");
  const std::string path = (dir / "values.txt").string();
  // Six fields of ten columns each, so the blanks matter. Field 2, 12345, has no point: three
  // implied decimals give 12.345 and the scale factor makes it 1.2345. Field 5, 5, becomes 0.005
  // and then 5.0e-4. Field 3, 1.5-03, has an exponent and stays 1.5e-3.
  testkit::write_file(path, "    1.2345     12345    1.5-03  1.5E+00          5   -0.0625\n");
  Runtime rt;
  rt.open(kUnitF, path, core::Status::Old);
  const std::vector<float> v = read_f_values(rt, kUnitF, 6);
  const std::vector<float> expected = {0.12345f, 1.2345f, 1.5e-3f, 1.5f, 5.0e-4f, -6.25e-3f};
  ASSERT_EQ(v.size(), expected.size());
  for (size_t i = 0; i < v.size(); ++i) EXPECT_FLOAT_EQ(v[i], expected[i]) << "field " << i;
}

// The parameter is the byte width of the cover-code record, so the test body runs once for each
// width listed in the instantiation below.
class XslibBinary : public ::testing::TestWithParam<int> {};

TEST_P(XslibBinary, RecordsAsAFortranReaderSeesThemAndEveryItemBack) {
  const int code_bytes = GetParam();
  ScratchDir dir("xslibb");
  const std::string path = (dir / "lib.xslibb").string();
  const Library lib = small_library(true);
  write_binary(path, lib, code_bytes);

  const auto recs = testkit::read_fortran_records(path);
  // 4 + 2*NC + 3*NL
  ASSERT_EQ(recs.size(), 4u + 2u * 2u + 3u * 3u);
  ASSERT_EQ(recs[0].size(), 4u);
  EXPECT_EQ(testkit::get_i32(recs[0], 0), 11);
  // Eleven 32-bit reals make 44 bytes. The values are then compared exactly, since binary storage
  // involves no decimal rounding.
  ASSERT_EQ(recs[1].size(), 44u);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(testkit::get_f32(recs[1], 4 * k), lib.boundaries[k]);
  EXPECT_EQ(testkit::get_i32(recs[2], 0), 2);
  // The code has two letters and blanks fill the rest of the record. A width below 2 would turn
  // negative here and become a huge size_t.
  const std::string pad(static_cast<size_t>(code_bytes - 2), ' ');
  ASSERT_EQ(recs[3].size(), static_cast<size_t>(code_bytes));
  EXPECT_EQ(testkit::get_text(recs[3], 0, code_bytes), "AU" + pad);
  ASSERT_EQ(recs[4].size(), 40u);
  EXPECT_EQ(testkit::get_f32(recs[4], 12), 98.76f);
  EXPECT_EQ(testkit::get_text(recs[5], 0, code_bytes), "CD" + pad);
  EXPECT_EQ(testkit::get_f32(recs[6], 36), 3.333f);
  EXPECT_EQ(testkit::get_i32(recs[7], 0), 3);
  // Records 0 to 2 hold the boundary count, the boundaries and the cover count, 3 to 6 the two
  // covers, and 7 the reaction count. Names therefore start at record 8, and each reaction takes
  // three records: names, header and values. The last one read is 10 + 3*2 = 16, of 17 in all.
  for (int r = 0; r < 3; ++r) {
    const Reaction& x = lib.reactions[r];
    const auto& names = recs[8 + 3 * r];
    const auto& head = recs[9 + 3 * r];
    const auto& vals = recs[10 + 3 * r];
    // 8 + 16 bytes: the two blanks between the names in the formatted file do not occur here.
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(testkit::get_text(names, 0, 8), x.short_name);
    EXPECT_EQ(testkit::get_text(names, 8, 16), x.long_name);
    // The 20 bytes are lam (4), unit text (8), MAT (4) and MT (4), which gives the offsets 0, 4,
    // 12 and 16 used below.
    ASSERT_EQ(head.size(), 20u);
    EXPECT_EQ(testkit::get_f32(head, 0), x.lam);
    EXPECT_EQ(testkit::get_text(head, 4, 8), x.unit_text);
    EXPECT_EQ(testkit::get_i32(head, 12), x.mat);
    EXPECT_EQ(testkit::get_i32(head, 16), x.mt);
    ASSERT_EQ(vals.size(), 40u);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(testkit::get_f32(vals, 4 * k), x.values[k]);
  }

  // The same reader takes both widths of the cover-code record.
  expect_equal(read_binary(path), lib);
}

INSTANTIATE_TEST_SUITE_P(CoverCodeWidths, XslibBinary,
                         ::testing::Values(kCoverCodeBytesBuilder, kCoverCodeBytesConverter));

TEST(XslibBinaryLayout, NoCoversPutsTheReactionCountRightAfterTheCoverCount) {
  ScratchDir dir("xslibb0");
  const std::string path = (dir / "lib.xslibb").string();
  const Library lib = small_library(false);
  write_binary(path, lib, kCoverCodeBytesConverter);
  const auto recs = testkit::read_fortran_records(path);
  // With no covers the 2*NC term drops out, leaving 4 + 9 = 13 records, and the first name record
  // moves from index 8 to index 4.
  ASSERT_EQ(recs.size(), 4u + 3u * 3u);
  EXPECT_EQ(testkit::get_i32(recs[2], 0), 0);
  EXPECT_EQ(testkit::get_i32(recs[3], 0), 3);
  EXPECT_EQ(testkit::get_text(recs[4], 0, 8), "AU197NG ");
  expect_equal(read_binary(path), lib);
}

// The header reader leaves the file before the first name record, which is
// where a reaction search starts; nskip counts the records passed.
TEST(XslibBinaryLayout, HeaderRecordsLeaveTheFileBeforeTheFirstReaction) {
  ScratchDir dir("xslibbh");
  const std::string path = (dir / "lib.xslibb").string();
  write_binary(path, small_library(true), kCoverCodeBytesBuilder);
  Runtime rt;
  rt.open(kUnitB, path, core::Status::Old, core::Form::Unformatted);
  const BinaryHeader h = read_b_header_records(rt, kUnitB);
  EXPECT_EQ(h.groups(), 10);
  EXPECT_EQ(h.nl, 3);
  // Two covers give 4 + 2*2 = 8 records ahead of the first reaction. The unit's own record number
  // must agree with this count.
  EXPECT_EQ(h.nskip(), 8);
  ASSERT_EQ(h.covers.size(), 2u);
  EXPECT_EQ(h.covers[1].code, "CD");
  EXPECT_EQ(rt.record_number(kUnitB), 8);
  std::string s, l;
  read_b_names(rt, kUnitB, s, l);
  EXPECT_EQ(s, "AU197NG ");
  // Step back over it and take the whole reaction.
  rt.backspace(kUnitB);
  // read_b_reaction takes the name record too, so the file must stand before it. Without the
  // backspace it would meet the 20-byte header where it needs the names.
  const Reaction r = read_b_reaction(rt, kUnitB, h.groups());
  EXPECT_EQ(r.mat, 7925);
  EXPECT_EQ(r.values.front(), 98.76f);
}

// ---------------------------------------------------------------- refusals

struct BadText {
  // Also serves as the test's name in GoogleTest, so it must be unique within its suite and hold
  // no blanks or punctuation. For the binary cases it is the key that bad_records looks up.
  const char* name;
  std::string text;
  // Each part must occur somewhere in the message; their order is not checked.
  std::vector<std::string> message_parts;
};

// GoogleTest finds this overload by the argument's type and prints the case name in its reports
// instead of a dump of the struct's bytes.
void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }

const std::string kTwoBounds = " 1.000E-10 2.000E+01\n";

class XslibFormattedBad : public ::testing::TestWithParam<BadText> {};

TEST_P(XslibFormattedBad, StopsWithOneLineNamingUnitAndLine) {
  const BadText& c = GetParam();
  ScratchDir dir("xslibbad");
  const std::string path = (dir / "bad.xslibf").string();
  testkit::write_file(path, c.text);
  Runtime rt;
  rt.open(kUnitF, path, core::Status::Old);
  try {
    read_xslibf(rt, kUnitF);
    // Reached when the reader accepts the bad file. An exception of another type than IoError is
    // not caught here, and GoogleTest reports it as a failure.
    FAIL() << "no error";
  } catch (const core::IoError& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    EXPECT_NE(msg.find("UNIT 25"), std::string::npos) << msg;
    EXPECT_NE(msg.find("bad.xslibf"), std::string::npos) << msg;
    for (const auto& p : c.message_parts) EXPECT_NE(msg.find(p), std::string::npos) << msg;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XslibFormattedBad,
    ::testing::Values(
        BadText{"TooManyBoundaries", "       642\n", {"MPL1", "LINE 1", "642", "641"}},
        BadText{"OneBoundary", "         1\n", {"MPL1", "LINE 1", "= 1"}},
        BadText{"NegativeBoundaryCount", "        -3\n", {"MPL1", "-3"}},
        BadText{"NegativeCoverCount",
                "         2\n" + kTwoBounds + "        -1\n",
                {"NC", "LINE 3", "-1"}},
        BadText{"NegativeReactionCount",
                "         2\n" + kTwoBounds + "         0\n        -2\n",
                {"NL", "LINE 4", "-2"}},
        BadText{"CountNotANumber", "       ABC\n", {"record 1", "not a number"}},
        BadText{
            "ValueNotANumber", "         2\n 1.000E-10 2.0X0E+01\n", {"record 2", "not a number"}},
        BadText{"EndInsideBoundaries", "         9\n" + kTwoBounds, {"end of file", "record 3"}},
        BadText{"EndBeforeLastReaction",
                "         2\n" + kTwoBounds + "         0\n         2\n" +
                    "AU197NG   AU-197(N,G)AU198\n 0.000E+00                7925       102\n" +
                    " 1.000E+00\n",
                {"end of file", "record 8"}}),
    [](const auto& info) { return std::string(info.param.name); });

class XslibBinaryBad : public ::testing::TestWithParam<BadText> {};

// The bad binary files, written record by record (the case's text is unused).
std::vector<core::Record> bad_records(const std::string& which) {
  using core::Record;
  // Two boundaries make one group, so a valid values record in these files would hold a single
  // real.
  const std::vector<float> two = {1.0e-10f, 20.0f};
  if (which == "TooManyBoundaries") return {Record().i32(642)};
  if (which == "NegativeBoundaryCount") return {Record().i32(-5)};
  // A count of 3 calls for 12 bytes of boundaries, but record 2 holds 8.
  if (which == "ShortBoundaries") return {Record().i32(3), Record().f32s(two)};
  if (which == "NegativeCoverCount") return {Record().i32(2), Record().f32s(two), Record().i32(-1)};
  if (which == "CoverCodeOfOneByte")
    return {Record().i32(2), Record().f32s(two), Record().i32(1), Record().text("A")};
  if (which == "EndBeforeReactionCount")
    return {Record().i32(2), Record().f32s(two), Record().i32(0)};
  // Eight bytes stand where the name record needs 24. It is record 5, after the boundary count,
  // boundaries, cover count and reaction count.
  if (which == "ShortNameRecord")
    return {Record().i32(2), Record().f32s(two), Record().i32(0), Record().i32(1),
            Record().text("AU197NG ")};
  // Damaged reals, written as bytes (the writers refuse such values).
  const float inf = std::numeric_limits<float>::infinity();
  // The inner record packs the floats and the outer one is built from the resulting bytes alone.
  const auto raw = [](std::vector<float> v) { return Record(Record().f32s(v).bytes()); };
  if (which == "NaNBoundary")
    return {Record().i32(2), raw({1.0e-10f, std::numeric_limits<float>::quiet_NaN()})};
  if (which == "PlusInfBoundary") return {Record().i32(2), raw({1.0e-10f, inf})};
  if (which == "MinusInfBoundary") return {Record().i32(2), raw({-inf, 20.0f})};
  if (which == "InfCoverValue")
    return {Record().i32(2), Record().f32s(two), Record().i32(1), Record().text("CD  "),
            raw({-inf})};
  // A name not matched above ends here and gives a file with no records, so a new case needs a
  // branch of its own as well as an entry in the instantiation.
  return {};
}

TEST_P(XslibBinaryBad, StopsWithOneLineNamingUnitAndRecord) {
  const BadText& c = GetParam();
  ScratchDir dir("xslibbbad");
  const std::string path = (dir / "bad.xslibb").string();
  {
    // This Runtime closes the unit and goes out of scope before a second one opens the same file
    // for reading.
    Runtime rt;
    rt.open(kUnitB, path, core::Status::New, core::Form::Unformatted);
    for (const auto& r : bad_records(c.name)) rt.write_record(kUnitB, r);
    rt.close(kUnitB);
  }
  Runtime rt;
  rt.open(kUnitB, path, core::Status::Old, core::Form::Unformatted);
  try {
    read_xslibb(rt, kUnitB);
    FAIL() << "no error";
  } catch (const core::IoError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("UNIT 15"), std::string::npos) << msg;
    EXPECT_NE(msg.find("bad.xslibb"), std::string::npos) << msg;
    for (const auto& p : c.message_parts) EXPECT_NE(msg.find(p), std::string::npos) << msg;
  }
}

// Byte offsets count from the start of the record's data: the second of two reals is at offset 4,
// the first at 0. InfCoverValue fails in record 5, the values that follow the cover code in record
// 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, XslibBinaryBad,
    ::testing::Values(BadText{"TooManyBoundaries", "", {"MPL1", "RECORD 1", "642", "641"}},
                      BadText{"NegativeBoundaryCount", "", {"MPL1", "RECORD 1", "-5"}},
                      BadText{"ShortBoundaries", "", {"RECORD 2"}},
                      BadText{"NegativeCoverCount", "", {"NC", "RECORD 3", "-1"}},
                      BadText{"CoverCodeOfOneByte", "", {"RECORD 4"}},
                      BadText{"EndBeforeReactionCount", "", {"end of file", "record 4"}},
                      BadText{"ShortNameRecord", "", {"RECORD 5"}},
                      BadText{"NaNBoundary", "", {"RECORD 2", "byte offset 4 is NaN"}},
                      BadText{"PlusInfBoundary", "", {"RECORD 2", "byte offset 4 is +Inf"}},
                      BadText{"MinusInfBoundary", "", {"RECORD 2", "byte offset 0 is -Inf"}},
                      BadText{"InfCoverValue", "", {"RECORD 5", "is -Inf, not a finite number"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XslibValues, ScalingTouchesGroupValuesOnly) {
  const Library lib = small_library(true);
  const Library two = scaled(lib, 2.0f);
  EXPECT_EQ(two.boundaries, lib.boundaries);
  // Doubling a float changes its exponent and not its digits, so the exact comparisons here and on
  // the next line hold without a tolerance.
  EXPECT_EQ(two.covers[0].values[3], 2.0f * 98.76f);
  EXPECT_EQ(two.reactions[2].values[0], -5.0e-7f);
  EXPECT_EQ(two.reactions[1].lam, lib.reactions[1].lam);
  EXPECT_EQ(two.reactions[1].mat, 2631);
  // Product in extended precision, rounded once to 32 bits.
  const float a = 0.1f, f = 3.0f;
  EXPECT_EQ(scale_value(a, f),
            static_cast<float>(static_cast<long double>(a) * static_cast<long double>(f)));
  // Zero means that every group ascends. Otherwise the result is a group number counted from 1: in
  // {1, 2, 2, 3} group 2 runs from 2 to 2, so the answer is 2.
  EXPECT_EQ(non_ascending_group(lib.boundaries), 0);
  const std::vector<float> bad = {1.0f, 2.0f, 2.0f, 3.0f};
  EXPECT_EQ(non_ascending_group(bad), 2);
  // An infinite or undefined boundary does not ascend to anything.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(non_ascending_group(std::vector<float>{1.0f, 2.0f, inf}), 2);
  EXPECT_EQ(non_ascending_group(std::vector<float>{-inf, 1.0f, 2.0f}), 1);
  // Both groups touch the NaN, and the lower number is the one returned.
  EXPECT_EQ(non_ascending_group(std::vector<float>{1.0f, nan, 2.0f}), 1);
}

}  // namespace
}  // namespace vorn::library
