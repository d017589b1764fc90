// The card reader of ENDF-6 tapes and the MF=3 cross-section search on
// small tapes written by the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/units.h"
#include "library/endf_tape.h"
#include "library/tests/tape_builder.h"
#include "library/xs_search.h"
#include "spectra/zunt.h"

namespace vorn::library {
namespace {

using testing::card;
using testing::TapeBuilder;

constexpr int kTape = 15;
constexpr int kMsg = 7;  // stands in for the console: the messages land in a file

// Point energies and values easy to recognise: X(k) = k eV, Y(k) = k barns.
double xk(int k) { return k; }
double yk(int k) { return k; }
// Another section's values, to tell sections apart.
double yk1000(int k) { return 1000.0 + k; }

class TapeTest : public ::testing::Test {
 protected:
  vorn::testkit::ScratchDir dir{"vantur-endf"};
  core::Runtime rt;

  void open_tape(const std::string& text) {
    vorn::testkit::write_file(dir / "tape", text);
    rt.open(kTape, (dir / "tape").string(), core::Status::Old);
    rt.open(kMsg, (dir / "messages").string(), core::Status::Unknown);
  }
  std::vector<std::string> messages() {
    rt.close(kMsg);
    return vorn::testkit::read_lines(dir / "messages");
  }
};

// ---------------------------------------------------------------- cards

TEST_F(TapeTest, CardsGiveTheirIdentificationAndFields) {
  TapeBuilder t;
  t.raw(card(std::string(" 1.000000-5") + "1.0499999-4" + "   1.0E-05 " + "     12345 " +
                 "           " + "         -7",
             2625, 3, 16, 3));
  t.raw(std::string(66, ' ') + "  -1 0  0");  // a card cut short after its MT
  open_tape(t.text());
  EndfTape tape(rt, kTape);

  Card tpid = *tape.next();
  EXPECT_EQ(tpid.id, (CardId{1, 0, 0}));
  EXPECT_EQ(tpid.text.size(), 80u);

  Card c = *tape.next();
  EXPECT_EQ(c.id, (CardId{2625, 3, 16}));
  EXPECT_EQ(c.number, 2);
  EXPECT_FLOAT_EQ(tape.real(c, 1), 1.0e-5f);
  EXPECT_EQ(tape.real(c, 2), 1.0499999e-4f);
  EXPECT_FLOAT_EQ(tape.real(c, 3), 1.0e-5f);
  EXPECT_FLOAT_EQ(tape.real(c, 4), 1.2345f);  // no point: four implied decimals
  EXPECT_EQ(tape.real(c, 5), 0.0f);           // blank field
  EXPECT_EQ(tape.integer(c, 6), -7);
  EXPECT_EQ(tape.integer(c, 5), 0);

  Card end = *tape.next();
  EXPECT_EQ(end.id, (CardId{-1, 0, 0}));
  EXPECT_EQ(end.text.size(), 80u);
  EXPECT_FALSE(tape.next().has_value());
  EXPECT_EQ(tape.last_id(), (CardId{-1, 0, 0}));

  // One card back gives the last card again; a rewind the first.
  tape.back();
  EXPECT_EQ(tape.next()->id.mat, -1);
  tape.rewind();
  EXPECT_EQ(tape.next()->id.mat, 1);
  EXPECT_EQ(tape.last_id(), (CardId{1, 0, 0}));

  // Back to a card by its number: the tape stands after it, whatever was
  // read since.
  tape.seek(2);
  EXPECT_EQ(tape.last_id(), (CardId{2625, 3, 16}));
  Card after = *tape.next();
  EXPECT_EQ(after.number, 3);
  EXPECT_EQ(after.id.mat, -1);
  tape.seek(0);
  EXPECT_EQ(tape.next()->number, 1);
}

TEST_F(TapeTest, UnreadableCardsNameUnitAndCard) {
  TapeBuilder t;
  t.raw(card(" 1.0000X0-5", 2625, 3, 16));
  t.raw(std::string(66, ' ') + "26A5 3 16");
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  tape.next();
  Card c = *tape.next();
  try {
    tape.real(c, 1);
    FAIL() << "no error";
  } catch (const core::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("15"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("CARD 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(tape.next(), core::IoError);  // MAT not an integer
  EXPECT_THROW(tape.next_required("THE NEXT SECTION"), core::IoError);
}

// ---------------------------------------------------------------- search

TEST_F(TapeTest, FullSectionFillsEveryGroupAndItsBoundaries) {
  std::vector<float> zunt = spectra::vorn_boundaries();
  // Points on the structure's boundaries in eV (7 digits), values 1..641.
  auto x = [&](int k) { return static_cast<double>(zunt[static_cast<size_t>(k - 1)]) * 1.0e6; };
  TapeBuilder t;
  t.mf1(100).section(100, 1, 641, x, yk).fend(100).mend().tend();
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  XsSection s = find_xs_section(tape, 100, 1, kMsg);
  EXPECT_EQ(s.np, 641);
  EXPECT_EQ(s.nr, 1);
  EXPECT_EQ(s.ranges, (std::vector<int32_t>{641, 1}));
  EXPECT_FLOAT_EQ(s.awr, 53.47f);

  std::vector<float> v(640, -1.0f);
  std::vector<float> el = zunt;
  align_to_structure(s, v, el);
  for (int j = 1; j <= 640; ++j)
    ASSERT_EQ(v[static_cast<size_t>(j - 1)], j) << j;  // Y(641) dropped
  EXPECT_EQ(el[640], 20.0f);                           // the top is never replaced
  int same = 0;
  for (size_t j = 0; j < 640; ++j) same += el[j] == zunt[j];
  EXPECT_GT(same, 550);  // 7-digit energies give most boundaries back exactly

  EXPECT_EQ(messages(), (std::vector<std::string>{
                            " FOUND: MAT= 100",
                            " FOUND: MT=   1",
                            " NUMBER OF POINTS NP=  641    INTERVALS :   1",
                            " DATA ARE READ IN  , NP=  641",
                        }));
}

TEST_F(TapeTest, ShortSectionIsAlignedToTheTopOfTheStructure) {
  TapeBuilder t;
  t.mf1(100).section(100, 1, 500, xk, yk).fend(100).mend().tend();
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  XsSection s = find_xs_section(tape, 100, 1, kMsg);

  std::vector<float> zunt = spectra::vorn_boundaries();
  std::vector<float> v(640, -1.0f), el = zunt;
  align_to_structure(s, v, el);
  for (int j = 1; j <= 141; ++j) ASSERT_EQ(v[static_cast<size_t>(j - 1)], 0.0f) << j;
  EXPECT_EQ(v[141], 1.0f);    // group 142 takes Y(1)
  EXPECT_EQ(v[639], 499.0f);  // group 640 takes Y(499)
  for (int j = 1; j <= 141; ++j)
    ASSERT_EQ(el[static_cast<size_t>(j - 1)], zunt[static_cast<size_t>(j - 1)]);
  EXPECT_EQ(el[141], 1.0f * 1.0e-6f);    // boundary 142: X(1) eV in MeV
  EXPECT_EQ(el[639], 499.0f * 1.0e-6f);  // boundary 640: X(499)
  EXPECT_EQ(el[640], 20.0f);

  // A cover changes no boundary.
  std::vector<float> el2 = zunt;
  align_to_structure(s, v, {});
  EXPECT_EQ(el2, zunt);
}

TEST_F(TapeTest, SearchWrapsOnceSilentlyAtTheEndOfTapeCard) {
  TapeBuilder t;
  t.mf1(100).section(100, 1, 10, xk, yk).section(100, 2, 10, xk, yk1000).fend(100).mend().tend();
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  EXPECT_EQ(find_xs_section(tape, 100, 2, kMsg).y[0], 1001.0f);
  // MT 1 lies behind: to the end, one rewind, found.
  EXPECT_EQ(find_xs_section(tape, 100, 1, kMsg).y[0], 1.0f);
  std::vector<std::string> m = messages();
  for (const auto& line : m) EXPECT_EQ(line.find("END OF FILE"), std::string::npos) << line;
  EXPECT_EQ(m.size(), 9u);
}

TEST_F(TapeTest, TapeWithoutEndCardReportsTheEndOfFileAndWraps) {
  TapeBuilder t;
  t.mf1(100).section(100, 1, 10, xk, yk).section(100, 2, 10, xk, yk1000).fend(100).mend();
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  find_xs_section(tape, 100, 2, kMsg);
  EXPECT_EQ(find_xs_section(tape, 100, 1, kMsg).y[9], 10.0f);
  std::vector<std::string> m = messages();
  // After the first item: the scan of MAT 100 runs off the end (the last
  // card read is the MEND card), then wraps and finds MT 1.
  ASSERT_EQ(m.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(m.begin() + 4, m.begin() + 8),
            (std::vector<std::string>{" FOUND: MAT= 100", " END OF FILE ENCOUNTERED WITH MAT.NE.-1",
                                      " MAT=   0 MF= 0 MT=  0", " CONTINUED WITH: MAT=-1"}));
  EXPECT_EQ(m[8], " FOUND: MAT= 100");
}

TEST_F(TapeTest, MissingSectionStopsWithNotOnTape) {
  for (bool with_tend : {true, false}) {
    SCOPED_TRACE(with_tend ? "end-of-tape card" : "no end-of-tape card");
    TapeBuilder t;
    t.mf1(100).section(100, 1, 10, xk, yk).fend(100).mend();
    if (with_tend) t.tend();
    open_tape(t.text());
    EndfTape tape(rt, kTape);
    try {
      find_xs_section(tape, 100, 16, kMsg);
      FAIL() << "found";
    } catch (const core::DataStop& s) {
      EXPECT_EQ(s.code(), 1);
    }
    std::vector<std::string> m = messages();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(m.end() - 3, m.end()),
        (std::vector<std::string>{" MAT=   100 MT=   16 NOT ON TAPE", " CORRECT INPUT FILE", ""}));
    int eof = 0, found = 0;
    for (const auto& line : m) {
      eof += line == " END OF FILE ENCOUNTERED WITH MAT.NE.-1";
      found += line == " FOUND: MAT= 100";
    }
    EXPECT_EQ(eof, with_tend ? 0 : 2);  // once per pass over the tape
    EXPECT_EQ(found, 2);
  }
}

TEST_F(TapeTest, MissingMaterialStopsWithNotOnTape) {
  TapeBuilder t;
  t.mf1(100).section(100, 1, 10, xk, yk).fend(100).mend().tend();
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  EXPECT_THROW(find_xs_section(tape, 200, 1, kMsg), core::DataStop);
  EXPECT_EQ(messages(), (std::vector<std::string>{" MAT=   200 MT=    1 NOT ON TAPE",
                                                  " CORRECT INPUT FILE", ""}));
}

// A card of another material with the wanted MT sends the search back to
// the material scan, which goes on; the material's next head card is the
// very card that finds the material again.
TEST_F(TapeTest, OtherMaterialWithTheWantedMtIsPassed) {
  TapeBuilder t;
  t.mf1(100).section(100, 1, 10, xk, yk).fend(100);
  t.section(200, 16, 10, xk, yk1000).fend(200);
  t.section(100, 16, 12, xk, yk).fend(100).mend().tend();
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  XsSection s = find_xs_section(tape, 100, 16, kMsg);
  ASSERT_EQ(s.np, 12);
  EXPECT_EQ(s.y[11], 12.0f);
  std::vector<std::string> m = messages();
  EXPECT_EQ(m[0], " FOUND: MAT= 100");
  EXPECT_EQ(m[1], " FOUND: MAT= 100");
  EXPECT_EQ(m[2], " FOUND: MT=  16");
}

// The head card itself finds the material: a material without MF=1, and
// sections without SEND cards between them.
TEST_F(TapeTest, HeadCardThatFindsTheMaterialIsTaken) {
  TapeBuilder t;
  t.section(100, 1, 10, xk, yk, 1, false)
      .section(100, 2, 7, xk, yk1000, 1, true)
      .fend(100)
      .mend()
      .tend();
  open_tape(t.text());
  EndfTape tape(rt, kTape);
  XsSection a = find_xs_section(tape, 100, 1, kMsg);
  ASSERT_EQ(a.np, 10);
  EXPECT_EQ(a.y, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  XsSection b = find_xs_section(tape, 100, 2, kMsg);
  ASSERT_EQ(b.np, 7);
  EXPECT_EQ(b.y[0], 1001.0f);
  EXPECT_EQ(b.x[6], 7.0f);
}

// Sections the tables cannot hold, and sections cut off: an error naming
// MAT, MT and NP, nothing taken.
TEST_F(TapeTest, OversizedAndCutOffSectionsAreErrors) {
  struct Case {
    const char* name;
    std::function<void(TapeBuilder&)> make;
    int np;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"642 points", [](TapeBuilder& t) { t.section(100, 1, 642, xk, yk); }, 642,
       "NUMBER OF POINTS"},
      {"61 ranges", [](TapeBuilder& t) { t.section(100, 1, 100, xk, yk, 61); }, 100, "NR=61"},
      {"negative NP",
       [](TapeBuilder& t) {
         t.raw(card(testing::endf_real(26054.0), 100, 3, 1, 1));
         t.raw(card(std::string(44, ' ') + testing::endf_int(1) + testing::endf_int(-3), 100, 3, 1,
                    2));
       },
       -3, "NUMBER OF POINTS"},
      {"end of file in the points",
       [](TapeBuilder& t) { t.section(100, 1, 30, xk, yk, 1, false).drop(2); }, 30,
       "END OF THE FILE"},
      {"SEND card in the points",
       [](TapeBuilder& t) {
         t.section(100, 1, 30, xk, yk, 1, false).drop(2);
         t.raw(card("", 100, 3, 0, 99999)).fend(100).mend().tend();
       },
       30, "CUT OFF AT CARD"},
      {"end of file after the head card",
       [](TapeBuilder& t) { t.raw(card(testing::endf_real(26054.0), 100, 3, 1, 1)); }, 0,
       "END OF THE FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TapeBuilder t;
    t.mf1(100);
    c.make(t);
    open_tape(t.text());
    EndfTape tape(rt, kTape);
    try {
      find_xs_section(tape, 100, 1, kMsg);
      FAIL() << "no error";
    } catch (const core::IoError& e) {
      const std::string w = e.what();
      EXPECT_NE(w.find("MAT=100"), std::string::npos) << w;
      EXPECT_NE(w.find("MT=1 "), std::string::npos) << w;
      EXPECT_NE(w.find("NP=" + std::to_string(c.np)), std::string::npos) << w;
      EXPECT_NE(w.find(c.says), std::string::npos) << w;
      EXPECT_NE(w.find("UNIT 15"), std::string::npos) << w;
    }
  }
}

// The shipped tape: every point energy read as a 32-bit real times the
// 32-bit 1.0E-6 gives the structure's boundary back, except at K = 4, where
// no 11-column decimal does (the tape's note).
TEST_F(TapeTest, ShippedTapeGivesTheStructureBack) {
  rt.open(kTape, vorn::testkit::source_path("examples/fe-vorn640.endf").string(),
          core::Status::Old);
  rt.open(kMsg, (dir / "messages").string(), core::Status::Unknown);
  EndfTape tape(rt, kTape);
  const std::vector<float> zunt = spectra::vorn_boundaries();
  for (auto [mat, mt] : {std::pair{2625, 16}, {2625, 103}, {2625, 107}, {2631, 103}}) {
    SCOPED_TRACE(std::to_string(mat) + "/" + std::to_string(mt));
    XsSection s = find_xs_section(tape, mat, mt, kMsg);
    ASSERT_EQ(s.np, 641);
    std::vector<float> v(640), el = zunt;
    align_to_structure(s, v, el);
    for (size_t j = 0; j < 641; ++j)
      if (j == 3)
        EXPECT_EQ(el[j], 1.15000003e-10f);
      else
        ASSERT_EQ(el[j], zunt[j]) << j;
    EXPECT_EQ(s.y[640], 0.0f);
  }
}

}  // namespace
}  // namespace vorn::library
