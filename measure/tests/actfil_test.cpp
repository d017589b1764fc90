// The activity file, its tail and the reaction-code file: what the writer
// writes column by column, and each reader's way of reading it back.
#include "measure/actfil.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/text.h"

namespace vorn::measure {
namespace {

using testkit::read_lines;
using testkit::ScratchDir;
using testkit::write_file;

// The name is padded to the fixed length, so "FE54NP" becomes "FE54NP  " with two blanks. The
// readers return names of that same length, and the tests can compare them with plain equality.
RxLine rx(std::string name, float a, float sd, int mat, int mt) {
  RxLine l;
  l.name = core::fixed(name, core::kNameLength);
  l.activity = a;
  l.sd = sd;
  l.mat = mat;
  l.mt = mt;
  return l;
}

TEST(ActFil, WriterLaysOutTheReactionLinesByColumns) {
  ScratchDir dir("actfil");
  const std::string path = (dir / "act").string();
  ActFile f;
  f.headline = "IRRADIATION 7";
  f.lines = {rx("FE54NP", 1234.0F, 2.5F, 2625, 103), rx("AU197NG", -3.5e-12F, 12.25F, 0, 0),
             rx("CO59NG", 9.99996e5F, 1.0F, 1234, 9999)};
  {
    // The inner block ends the Runtime, and with it the unit, before read_lines opens the same
    // file.
    core::Runtime rt;
    rt.open(8, path, core::Status::New);
    write_actfil(rt, 8, f);
  }
  const auto lines = read_lines(path);
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[0], core::fixed("IRRADIATION 7", core::kHeadlineLength));
  EXPECT_EQ(lines[1], "    3");
  // 1234.0 with 2.5 per cent: 1.234E+03 in columns 10-18, 2.500 in 24-28.
  EXPECT_EQ(lines[2], "FE54NP   1.234E+03     2.500   2625  103");
  EXPECT_EQ(lines[2].substr(9, 9), "1.234E+03");
  EXPECT_EQ(lines[2].substr(23, 5), "2.500");
  // A code the code file lacks: MAT 0 and MT 0 right-aligned in 30-35, 37-40.
  EXPECT_EQ(lines[3], "AU197NG -3.500E-12    12.250      0    0");
  // At three decimals 9.99996 rounds up to 10.000, so the mantissa is shifted and the exponent
  // raised: 1.000E+06 and not 10.000E+05.
  EXPECT_EQ(lines[4], "CO59NG   1.000E+06     1.000   1234 9999");
}

// A value too wide for its field never reaches the file as asterisks: the
// write stops with a message naming the unit, the file, the line and the
// item, and that line is not written.
TEST(ActFil, ValueTooWideForItsFieldStopsTheWrite) {
  ScratchDir dir("actfil");
  const std::string path = (dir / "act").string();
  ActFile f;
  // 1234567.0 with three decimals needs 11 characters, "1234567.000", and F10.3 has 10. The good
  // first line shows that the writer stops at the faulty one and not before the file is begun.
  f.lines = {rx("FE54NP", 1234.0F, 2.5F, 2625, 103), rx("CO59NG", 1.0F, 1234567.0F, 0, 0)};
  core::Runtime rt;
  rt.open(8, path, core::Status::New);
  try {
    write_actfil(rt, 8, f);
    FAIL() << "no stop";
  } catch (const core::DataStop& s) {
    EXPECT_EQ(s.code(), 1);
    EXPECT_EQ(s.text(), "UNIT 8, FILE " + path +
                            ", RECORD 4: COLUMNS 19-28, VALUE 1.23457E+06 DOES NOT FIT ITS FIELD "
                            "F10.3; "
                            "THE RECORD IS NOT WRITTEN");
  }
  // The Runtime is still in scope here, so the unit is closed by hand before the file is read. The
  // three lines left are the headline, the count and the first reaction; the count already says 2.
  rt.close(8);
  EXPECT_EQ(read_lines(path).size(), 3U);
}

TEST(ActFil, NoActivitiesWritesTheHeadlineAndTheCountOnly) {
  ScratchDir dir("actfil");
  const std::string path = (dir / "act").string();
  {
    core::Runtime rt;
    rt.open(8, path, core::Status::New);
    write_actfil(rt, 8, ActFile{});
  }
  const auto lines = read_lines(path);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1], "    0");
}

// A file as GESTOL writes it, with a tail added by hand.
ActFile two_lines() {
  ActFile f;
  f.headline = "HEADLINE OF THE TEST FILE";
  // The values have at most four significant digits, so the three decimals of their fields hold
  // them in full: 7.125e-13 is written as 7.125E-13 and comes back as the same float. More digits
  // would break the exact comparisons of the round trip.
  f.lines = {rx("FE54N2N", 2.5e-15F, 3.0F, 2625, 16), rx("FE56NP", 7.125e-13F, 4.5F, 2631, 103)};
  return f;
}

// Lets write_actfil write the file, then rewrites it whole with the tail text appended, since the
// writer itself puts out no tail. The path is opened as a new file, so a caller that uses the same
// directory twice has to remove the file in between.
std::string write_with_tail(const ScratchDir& dir, const ActFile& f, const std::string& tail) {
  const std::string path = (dir / "act").string();
  {
    core::Runtime rt;
    rt.open(8, path, core::Status::New);
    write_actfil(rt, 8, f);
  }
  write_file(path, testkit::read_file(path) + tail);
  return path;
}

TEST(ActFil, EachReaderReadsBackWhatTheWriterWrote) {
  ScratchDir dir("actfil");
  const ActFile f = two_lines();
  const std::string path =
      write_with_tail(dir, f, "   2\nFE56NP  \nFE54N2N rest not read\nFE56NP\n");
  for (RxLayout layout : {RxLayout::Activities, RxLayout::ActivitiesScaled, RxLayout::Full}) {
    core::Runtime rt;
    rt.open(20, path, core::Status::Old);
    // The 30 is the largest count accepted, and the false asks for a strict reader, which throws
    // at a faulty line instead of returning what it has so far.
    const ActFile r = read_actfil(rt, 20, ActReadSpec{layout, 30, false});
    EXPECT_EQ(r.headline, core::fixed(f.headline, core::kHeadlineLength));
    ASSERT_EQ(r.na, 2);
    EXPECT_EQ(r.lines_read, 2);
    EXPECT_TRUE(r.complete);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(r.lines[i].name, f.lines[i].name);
      EXPECT_EQ(r.lines[i].activity, f.lines[i].activity);
      EXPECT_EQ(r.lines[i].sd, f.lines[i].sd);
      EXPECT_EQ(r.lines[i].mat, layout == RxLayout::Full ? f.lines[i].mat : 0);
    }
    // read_tail goes on from where read_actfil left the unit, so the order of the two calls is
    // fixed. The spec gives the most names allowed, whether a reference line follows them, and
    // whether missing lines are tolerated.
    const ActTail t = read_tail(rt, 20, TailReadSpec{19, true, true});
    EXPECT_EQ(t.nd, 2);
    // A name is the first 8 columns of its line: "FE54N2N rest not read" gives "FE54N2N ", and the
    // bare "FE56NP" of the reference line is filled up with two blanks.
    EXPECT_EQ(t.names, (std::vector<std::string>{"FE56NP  ", "FE54N2N "}));
    ASSERT_TRUE(t.reference.has_value());
    EXPECT_EQ(*t.reference, "FE56NP  ");
  }
  // The reaction lines serve as the entries of a code file (JURN7M's layout).
  core::Runtime rt;
  rt.open(27, path, core::Status::Old);
  const ActFile r = read_actfil(rt, 27, ActReadSpec{RxLayout::Codes, 30, false});
  EXPECT_EQ(r.lines[1].mat, 2631);
  EXPECT_EQ(r.lines[1].mt, 103);
}

TEST(ActFil, ScaleMarkReadsAnActivityWithoutExponentAsATenth) {
  ScratchDir dir("actfil");
  const std::string path = (dir / "act").string();
  write_file(path, "H\n 2\nFE54NP        2.5     3.000\nFE56NP     2.5E+00     3.000\n");
  // With the scale mark a number without an exponent is divided by 10, as the Fortran P edit
  // descriptor does on input: 2.5 becomes 0.25, while 2.5E+00 stays 2.5.
  for (auto [layout, first] :
       {std::pair{RxLayout::Activities, 2.5F}, std::pair{RxLayout::ActivitiesScaled, 0.25F}}) {
    core::Runtime rt;
    rt.open(20, path, core::Status::Old);
    const ActFile r = read_actfil(rt, 20, ActReadSpec{layout, 30, true});
    EXPECT_FLOAT_EQ(r.lines[0].activity, first);
    EXPECT_FLOAT_EQ(r.lines[1].activity, 2.5F);
    // The deviation has no exponent either and still reads as 3.0 under both layouts, so the scale
    // must end with the activity field.
    EXPECT_FLOAT_EQ(r.lines[0].sd, 3.0F);
  }
}

TEST(ActFil, LenientReaderStopsSilentlyAndKeepsTheCount) {
  ScratchDir dir("actfil");
  const std::string path = (dir / "act").string();
  write_file(path, "H\n 3\nFE54NP   1.000E+00     3.000\nFE56NP   x.000E+00     3.000\n");
  core::Runtime rt;
  rt.open(20, path, core::Status::Old);
  const ActFile r = read_actfil(rt, 20, ActReadSpec{});
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.na, 3);
  EXPECT_EQ(r.lines_read, 1);
  // lines is sized by the count in the file, not by the lines read, and the unread third entry is
  // blank and zero. Callers must go by complete or lines_read: lines.size() is 3 here after one
  // good line.
  ASSERT_EQ(r.lines.size(), 3U);
  EXPECT_EQ(r.lines[2].name, "        ");
  EXPECT_EQ(r.lines[2].activity, 0.0F);

  core::Runtime strict;
  strict.open(20, path, core::Status::Old);
  try {
    read_actfil(strict, 20, ActReadSpec{RxLayout::Activities, 30, false});
    FAIL() << "a strict reader must refuse the line";
  } catch (const core::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("UNIT 20"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("LINE 4"), std::string::npos) << e.what();
  }
}

TEST(ActFil, CountsOutsideTheCallersTableAreErrorsOfInput) {
  ScratchDir dir("actfil");
  const std::string path = (dir / "act").string();
  // Leniency covers faulty reaction lines, not the count: the default reader, which stops silently
  // in the test above, throws for 31 and for -1.
  for (const char* count : {" 31", " -1"}) {
    write_file(path, std::string("H\n") + count + "\n");
    core::Runtime rt;
    rt.open(20, path, core::Status::Old);
    EXPECT_THROW(read_actfil(rt, 20, ActReadSpec{}), core::IoError) << count;
  }
  write_file(path, "H\n 0\n  20\n");
  core::Runtime rt;
  rt.open(20, path, core::Status::Old);
  read_actfil(rt, 20, ActReadSpec{});
  EXPECT_THROW(read_tail(rt, 20, TailReadSpec{19, false, true}), core::IoError);
}

TEST(ActFil, TailCases) {
  ScratchDir dir("actfil");
  struct Case {
    const char* tail;
    TailReadSpec spec;
    std::vector<std::string> names;
    std::optional<std::string> reference;
  };
  const std::vector<Case> cases = {
      // ND = 0 on its own line: KLEDON still reads its reference line.
      {"0\nFE54NP\n", {19, true, true}, {}, std::string("FE54NP  ")},
      // ND anywhere on its line, the rest of the line skipped.
      {"      1   rest\nFE54NA\n", {19, false, true}, {"FE54NA  "}, std::nullopt},
      // ND = 2 with one name line only: the second name stays blank.
      {"2\nFE54NA\n", {19, false, true}, {"FE54NA  ", "        "}, std::nullopt},
      // No reference line after the names: 8 blanks.
      {"1\nFE54NA\n", {19, true, true}, {"FE54NA  "}, std::string("        ")},
  };
  for (const Case& c : cases) {
    const std::string path = write_with_tail(dir, two_lines(), c.tail);
    core::Runtime rt;
    rt.open(20, path, core::Status::Old);
    read_actfil(rt, 20, ActReadSpec{});
    const ActTail t = read_tail(rt, 20, c.spec);
    EXPECT_EQ(t.names, c.names) << c.tail;
    EXPECT_EQ(t.reference, c.reference) << c.tail;
    // write_with_tail opens this path as a new file in the next round, so the file of this round
    // has to go first.
    std::filesystem::remove(path);
  }
  // A strict reader (BRANOK) refuses a missing name line.
  const std::string path = write_with_tail(dir, two_lines(), "2\nFE54NA\n");
  core::Runtime rt;
  rt.open(16, path, core::Status::Old);
  read_actfil(rt, 16, ActReadSpec{RxLayout::Full, 30, false});
  EXPECT_THROW(read_tail(rt, 16, TailReadSpec{40, false, false}), core::IoError);
}

TEST(ActFil, FileWithoutTailEndsAtTheCountOfTheTail) {
  ScratchDir dir("actfil");
  const std::string path = write_with_tail(dir, two_lines(), "");
  core::Runtime rt;
  rt.open(20, path, core::Status::Old);
  read_actfil(rt, 20, ActReadSpec{});
  try {
    // Names may be missing, but the count of the tail may not: with nothing after the reaction
    // lines read_tail throws under its default spec instead of reporting a tail of no names.
    read_tail(rt, 20, TailReadSpec{});
    FAIL() << "no tail";
  } catch (const core::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("UNIT 20"), std::string::npos) << e.what();
  }
}

// The collapse program's activity file: NA and IGEOM on line 2, cover
// symbol and thicknesses after column 40.
TEST(CoverActFil, WriterAndReaderAgreeColumnByColumn) {
  ScratchDir dir("coveract");
  const std::string path = (dir / "act").string();
  CoverActFile f;
  f.headline = "FOILS BEHIND CADMIUM";
  f.IGEOM = 2;
  // The cover fields of the second line are left as constructed: a blank symbol and two
  // thicknesses of 0, which the writer puts out as two blanks and 0.000E+00.
  f.lines.resize(2);
  f.lines[0].rx = rx("AU197NG", 1.5e-12F, 2.0F, 7925, 102);
  f.lines[0].COVSYM = "CD";
  f.lines[0].COVTHK = 4.635e-3F;
  f.lines[0].FOLTHK = 1.25e-4F;
  f.lines[1].rx = rx("FE54NP", 86.45F, 2.5F, 2625, 103);
  {
    core::Runtime rt;
    rt.open(8, path, core::Status::New);
    write_cover_actfil(rt, 8, f);
  }
  // A third line as a user types it, ending at column 40; then the tail.
  write_file(path,
             testkit::read_file(path) + "IN115NN  1.000E+00     1.000   4931    4\n 1\nPHI-TOT*\n");
  const auto lines = read_lines(path);
  EXPECT_EQ(lines[1], "    2    2");
  EXPECT_EQ(lines[2], "AU197NG  1.500E-12     2.000   7925  102 CD 4.635E-03  1.250E-04");
  EXPECT_EQ(lines[3].substr(41), "   0.000E+00  0.000E+00");

  // The written count is 2; the file now holds 3 lines before its tail.
  write_file(path, testkit::read_file(path).replace(lines[0].size() + 1, 10, "    3    2"));
  core::Runtime rt;
  rt.open(16, path, core::Status::Old);
  const CoverActFile r = read_cover_actfil(rt, 16, 30);
  EXPECT_EQ(r.headline, core::fixed(f.headline, core::kHeadlineLength));
  EXPECT_EQ(r.IGEOM, 2);
  ASSERT_EQ(r.lines.size(), 3U);
  EXPECT_EQ(r.lines[0].rx.name, "AU197NG ");
  EXPECT_EQ(r.lines[0].rx.mat, 7925);
  EXPECT_EQ(r.lines[0].COVSYM, "CD");
  EXPECT_FLOAT_EQ(r.lines[0].COVTHK, 4.635e-3F);
  EXPECT_FLOAT_EQ(r.lines[0].FOLTHK, 1.25e-4F);
  EXPECT_EQ(r.lines[1].COVSYM, "  ");
  EXPECT_EQ(r.lines[1].FOLTHK, 0.0F);
  EXPECT_EQ(r.lines[2].rx.name, "IN115NN ");
  // The typed line ends before the symbol's columns, and what it lacks reads as blanks: a blank
  // symbol and thicknesses of 0, not an error.
  EXPECT_EQ(r.lines[2].COVSYM, "  ");
  EXPECT_EQ(r.lines[2].COVTHK, 0.0F);
  EXPECT_EQ(r.lines[2].FOLTHK, 0.0F);
  const ActTail t = read_tail(rt, 16, TailReadSpec{37, false, false});
  EXPECT_EQ(t.names, (std::vector<std::string>{"PHI-TOT*"}));
}

TEST(CoverActFil, FaultsAreErrorsOfInputNamingTheLine) {
  ScratchDir dir("coveract");
  const std::string path = (dir / "act").string();
  const std::string good = "FE54NP   8.645E+01     2.500   2625  103    0.000E+00  4.960E-05\n";
  struct Case {
    std::string label, text, where;
  };
  const std::vector<Case> cases = {
      // Line 2 alone gives NA and IGEOM: the read does not run on into the
      // first reaction line.
      {"one number on line 2", "H\n 1\n" + good, "LINE 2"},
      {"no line 2", "H\n", "END OF FILE"},
      {"NA above the table", "H\n 31 1\n", "31"},
      {"a thickness that is not a number",
       "H\n 2 1\n" + good + "FE56NP   1.463E+00     2.973   2631  103    0.000E+00  x.960E-05\n",
       "LINE 4"},
      {"a cover symbol field with a text in a number field",
       "H\n 1 1\nFE54NP   8.645E+01     2.500   2625  103 CD CD\n", "LINE 3"},
      {"fewer reaction lines than NA", "H\n 2 1\n" + good, "REACTION LINE 2"},
  };
  for (const Case& c : cases) {
    write_file(path, c.text);
    core::Runtime rt;
    rt.open(16, path, core::Status::Old);
    try {
      read_cover_actfil(rt, 16, 30);
      // ADD_FAILURE lets the loop go on to the remaining cases; FAIL would return from the test at
      // the first one accepted.
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const core::IoError& e) {
      EXPECT_NE(std::string(e.what()).find("UNIT 16"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos)
          << c.label << ": " << e.what();
    }
  }
}

TEST(ReactionCodes, LastEntryWinsAndMissingCodesGiveZero) {
  ScratchDir dir("codes");
  const std::string path = (dir / "codes").string();
  write_file(path,
             "CODES\n 4\n"
             "FE54NP   ignored columns 9-29   9999  999\n"
             "FE56NP                         2631  103\n"
             "FE54NP                         2625  103\n"
             "FE54NP2                        1111   11\n");
  core::Runtime rt;
  rt.open(17, path, core::Status::Old);
  const CodeTable t = read_codes(rt, 17);
  ASSERT_EQ(t.entries.size(), 4U);
  // FE54NP2 shares the first six characters but must not match, since the name is compared as
  // "FE54NP  ".
  const MatMt dup = lookup_code(t, "FE54NP");
  EXPECT_TRUE(dup.found);
  EXPECT_EQ(dup.mat, 2625);
  EXPECT_EQ(dup.mt, 103);
  EXPECT_EQ(lookup_code(t, "FE56NP  ").mat, 2631);
  // Compared in all 8 characters, blanks included.
  const MatMt missing = lookup_code(t, " FE56NP");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.mat, 0);
  EXPECT_EQ(missing.mt, 0);
}

TEST(ReactionCodes, MoreThanTheStoreOrAShortFileIsAnErrorOfInput) {
  ScratchDir dir("codes");
  const std::string path = (dir / "codes").string();
  std::string text = "CODES\n 61\n";
  // All 61 lines are present, so the throw comes from the count above the store and not from the
  // file ending early.
  for (int i = 0; i < 61; ++i) text += "FE54NP                         2625  103\n";
  write_file(path, text);
  {
    core::Runtime rt;
    rt.open(17, path, core::Status::Old);
    EXPECT_THROW(read_codes(rt, 17), core::IoError);
  }
  write_file(path, "CODES\n 2\nFE54NP                         2625  103\n");
  core::Runtime rt;
  rt.open(17, path, core::Status::Old);
  EXPECT_THROW(read_codes(rt, 17), core::IoError);
}

}  // namespace
}  // namespace vorn::measure
