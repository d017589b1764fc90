// The reaction locator on small binary cross-section files: sequences of
// wanted names (file order, reverse order, a name twice, a miss, names that
// differ in a trailing blank) with covers of both code widths to skip, the
// search position after each call, the reaction read after it and the
// listing line of a miss.
#include "unfold/findrx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/text.h"
#include "core/units.h"
#include "library/xslib.h"

namespace vorn::unfold {
namespace {

using core::Runtime;
using testkit::ScratchDir;

constexpr int kGroups = 3;
const std::vector<std::string> kNames = {"FE54N2N ", "FE54NP  ", "FE54NA  ", "FE56NP  ",
                                         "IN115NN1"};

// Reaction j (1-based) carries the values 100*j + group.
library::Library make_library(int covers) {
  library::Library lib;
  lib.boundaries = {1.0f, 2.0f, 3.0f, 4.0f};
  for (int c = 0; c < covers; ++c)
    lib.covers.push_back({c == 0 ? "CD" : "B ", {-1.0f, -2.0f, -3.0f}});
  for (size_t j = 0; j < kNames.size(); ++j) {
    library::Reaction r;
    r.short_name = kNames[j];
    r.long_name = "LONG NAME " + std::to_string(j + 1) + "     ";
    r.long_name.resize(16, ' ');
    r.unit_text = "        ";
    r.mat = 2600 + static_cast<int>(j);
    r.mt = 103;
    for (int g = 1; g <= kGroups; ++g) r.values.push_back(100.0f * (j + 1) + g);
    lib.reactions.push_back(r);
  }
  return lib;
}

struct Call {
  std::string name;
  bool found;
  int k_after;  // search position after FINDRX
};

struct Case {
  std::string label;
  int covers;
  int code_bytes;
  // NSKIP given to FINDRX; -1 = the file's own.  A wrong count shows that a
  // sequence never wraps (the wrap would run past the end of the file).
  int nskip;
  std::vector<Call> calls;
  std::vector<std::string> listing;  // lines the misses leave
};

// Shown by name in test listings.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class FindrxTable : public ::testing::TestWithParam<Case> {};

TEST_P(FindrxTable, PositionsAndReadsEachReaction) {
  const Case& tc = GetParam();
  ScratchDir dir("findrx");
  const library::Library lib = make_library(tc.covers);
  {
    Runtime rt;
    rt.open(kXslibUnit, (dir / "xs.bin").string(), core::Status::New, core::Form::Unformatted);
    library::write_xslibb(rt, kXslibUnit, lib, tc.code_bytes);
    rt.close(kXslibUnit);
  }
  Runtime rt;
  rt.open(core::kListingUnit, (dir / "list.txt").string(), core::Status::New);
  rt.open(kXslibUnit, (dir / "xs.bin").string(), core::Status::Old, core::Form::Unformatted);
  const library::BinaryHeader h = library::read_b_header_records(rt, kXslibUnit);
  ASSERT_EQ(h.nskip(), 2 * tc.covers + 4);
  const int nskip = tc.nskip < 0 ? h.nskip() : tc.nskip;
  int32_t k = 0;
  for (const Call& call : tc.calls) {
    SCOPED_TRACE(tc.label + ": " + call.name);
    const bool found = FINDRX(rt, call.name, h.nl, k, nskip);
    EXPECT_EQ(found, call.found);
    EXPECT_EQ(k, call.k_after);
    library::Reaction r;
    EXPECT_EQ(read_found_reaction(rt, found, kGroups, r), call.found);
    if (call.found) {
      // K is the index of the reaction found, and its records are its own.
      EXPECT_EQ(r.short_name, kNames[static_cast<size_t>(k - 1)]);
      EXPECT_EQ(r.mat, 2600 + k - 1);
      EXPECT_EQ(r.values, (std::vector<float>{100.0f * k + 1, 100.0f * k + 2, 100.0f * k + 3}));
    }
  }
  rt.close(core::kListingUnit);
  EXPECT_EQ(testkit::read_lines(dir / "list.txt"), tc.listing);
}

const std::string kMissXx = " REACTION XX99XX     NOT ON CROSS SECTION FILE";

INSTANTIATE_TEST_SUITE_P(
    Sequences, FindrxTable,
    ::testing::Values(Case{"file order no wrap",
                           0,
                           2,
                           9999,
                           {{"FE54N2N ", true, 1},
                            {"FE54NP  ", true, 2},
                            {"FE54NA  ", true, 3},
                            {"FE56NP  ", true, 4},
                            {"IN115NN1", true, 5}},
                           {}},
                      Case{"file order with gaps no wrap",
                           1,
                           4,
                           9999,
                           {{"FE54NP  ", true, 2}, {"FE56NP  ", true, 4}, {"IN115NN1", true, 5}},
                           {}},
                      Case{"reverse order two covers of 2 bytes",
                           2,
                           2,
                           -1,
                           {{"IN115NN1", true, 5},
                            {"FE56NP  ", true, 4},
                            {"FE54NA  ", true, 3},
                            {"FE54NP  ", true, 2},
                            {"FE54N2N ", true, 1}},
                           {}},
                      Case{"reverse order one cover of 4 bytes",
                           1,
                           4,
                           -1,
                           {{"FE56NP  ", true, 4}, {"FE54NP  ", true, 2}, {"FE54N2N ", true, 1}},
                           {}},
                      Case{"a name twice in a row",
                           2,
                           4,
                           -1,
                           {{"FE54NP  ", true, 2}, {"FE54NP  ", true, 2}, {"FE54NA  ", true, 3}},
                           {}},
                      Case{"a miss then the search wraps at once",
                           2,
                           2,
                           -1,
                           {{"FE54NA  ", true, 3},
                            {"XX99XX  ", false, 5},
                            {"FE54N2N ", true, 1},
                            {"XX99XX", false, 5}},
                           {kMissXx, kMissXx}},
                      Case{"trailing blanks are part of the name",
                           0,
                           2,
                           -1,
                           {{"IN115NN ", false, 5},
                            {"FE56NP", true, 4},
                            {"FE56NP ", true, 4},
                            {"FE56NPX ", false, 5},
                            {"FE54NA", true, 3}},
                           {" REACTION IN115NN    NOT ON CROSS SECTION FILE",
                            " REACTION FE56NPX    NOT ON CROSS SECTION FILE"}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string n = info.param.label;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The wrap skips NSKIP records: a count one short of the header makes the
// search read the count of reactions as a name record, which is too short.
TEST(Findrx, WrapWithWrongHeaderCountIsAnInputError) {
  ScratchDir dir("findrx");
  Runtime rt;
  rt.open(kXslibUnit, (dir / "xs.bin").string(), core::Status::New, core::Form::Unformatted);
  library::write_xslibb(rt, kXslibUnit, make_library(1), 2);
  rt.close(kXslibUnit);
  rt.open(core::kListingUnit, (dir / "list.txt").string(), core::Status::New);
  rt.open(kXslibUnit, (dir / "xs.bin").string(), core::Status::Old, core::Form::Unformatted);
  const library::BinaryHeader h = library::read_b_header_records(rt, kXslibUnit);
  int32_t k = h.nl;
  EXPECT_THROW(FINDRX(rt, "FE54NP  ", h.nl, k, h.nskip() - 1), core::IoError);
}

// More reactions announced than the file holds: the end of the file where a
// name record is expected.
TEST(Findrx, FileShorterThanItsReactionCountIsAnInputError) {
  ScratchDir dir("findrx");
  Runtime rt;
  rt.open(kXslibUnit, (dir / "xs.bin").string(), core::Status::New, core::Form::Unformatted);
  library::write_xslibb(rt, kXslibUnit, make_library(0), 2);
  rt.close(kXslibUnit);
  rt.open(core::kListingUnit, (dir / "list.txt").string(), core::Status::New);
  rt.open(kXslibUnit, (dir / "xs.bin").string(), core::Status::Old, core::Form::Unformatted);
  const library::BinaryHeader h = library::read_b_header_records(rt, kXslibUnit);
  int32_t k = 0;
  EXPECT_THROW(FINDRX(rt, "NOTHERE ", h.nl + 1, k, h.nskip()), core::IoError);
}

}  // namespace
}  // namespace vorn::unfold
