// The direct-access file XSC1: records of 2564 bytes written whole (read
// back from the disk bytes, not through the package), the search through
// materials and reactions with its listing, and the counts it refuses.
#include "covariance/xsc1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/testkit/testkit.h"
#include "core/units.h"

namespace vorn::covariance {
namespace {

using testkit::get_f32;
using testkit::get_i32;
using testkit::get_text;

// A reaction as the file holds it: name, N, boundaries, full rows.
struct FileReaction {
  std::string name;
  std::vector<float> x;
  std::vector<std::vector<float>> rows;
};

// Writes an XSC1 of the given materials through the record routines.
void write_file(core::Runtime& rt, int unit, const std::string& title,
                const std::vector<std::pair<int32_t, std::vector<FileReaction>>>& mats) {
  write_xsc1_title(rt, unit, title);
  const int32_t nmat = static_cast<int32_t>(mats.size());
  WRDIRI(rt, unit, 2, {&nmat, 1});
  int rec = 2;
  for (const auto& [mat, reactions] : mats) {
    WRDIRI(rt, unit, ++rec, {&mat, 1});
    const int32_t irei = static_cast<int32_t>(reactions.size());
    WRDIRA(rt, unit, ++rec, {&irei, 1});
    for (const FileReaction& r : reactions) {
      WRNAME(rt, unit, ++rec, r.name);
      const int32_t n = static_cast<int32_t>(r.rows.size());
      WRDIRI(rt, unit, ++rec, {&n, 1});
      WRDIRR(rt, unit, ++rec, r.x);
      for (const auto& row : r.rows) WRDIRR(rt, unit, ++rec, row);
    }
  }
}

FileReaction three_groups(const std::string& name, float scale) {
  return {name,
          {1.0e-5f, 1.0f, 1.0e3f, 2.0e7f},
          {{1 * scale, 2 * scale, 3 * scale},
           {2 * scale, 4 * scale, 5 * scale},
           {3 * scale, 5 * scale, 6 * scale}}};
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Xsc1, RecordsAreWholeWithZeroBytesAfterTheirItems) {
  testkit::ScratchDir dir;
  const auto path = dir / "XSC1";
  {
    core::Runtime rt;
    rt.open(16, path.string(), xsc1_open_spec(core::Status::New));
    write_file(rt, 16, "TITLE OF THE TEST", {{2625, {three_groups("FE54NP", 0.25f)}}});
    rt.close(16);
  }
  const std::string disk = testkit::read_file(path);
  ASSERT_EQ(disk.size(), 10u * 2564u);  // title, NMAT, MAT, IREI, name, N, X, 3 rows
  auto rec = [&](int k) { return bytes_of(disk.substr(static_cast<size_t>(k - 1) * 2564, 2564)); };
  EXPECT_EQ(get_text(rec(1), 0, 80), "TITLE OF THE TEST" + std::string(63, ' '));
  EXPECT_EQ(get_i32(rec(2), 0), 1);
  EXPECT_EQ(get_i32(rec(3), 0), 2625);
  EXPECT_EQ(get_i32(rec(4), 0), 1);
  EXPECT_EQ(get_text(rec(5), 0, 8), "FE54NP  ");
  EXPECT_EQ(get_i32(rec(6), 0), 3);
  EXPECT_EQ(get_f32(rec(7), 12), 2.0e7f);
  EXPECT_EQ(get_f32(rec(9), 8), 1.25f);
  // The bytes after the items of each record are zero.
  const std::vector<std::pair<int, size_t>> used = {{1, 80}, {2, 4},  {5, 8},  {6, 4},
                                                    {7, 16}, {8, 12}, {10, 12}};
  for (const auto& [k, n] : used) {
    const auto r = rec(k);
    for (size_t b = n; b < r.size(); ++b) ASSERT_EQ(r[b], 0) << "record " << k << " byte " << b;
  }
  // Read back through the routines.
  core::Runtime rt;
  rt.open(16, path.string(), xsc1_open_spec(core::Status::Old));
  EXPECT_EQ(RDNAME(rt, 16, 5), "FE54NP  ");
  EXPECT_EQ(RDDIRI(rt, 16, 6, 1), std::vector<int32_t>{3});
  EXPECT_EQ(RDDIRR(rt, 16, 10, 3), (std::vector<float>{0.75f, 1.25f, 1.5f}));
  // A row written with fewer items reads as zeros after them.
  EXPECT_EQ(RDDIRR(rt, 16, 6, 3), (std::vector<float>{4.2e-45f, 0.0f, 0.0f}));
}

TEST(Xsc1, SearchWalksMaterialsAndReactions) {
  testkit::ScratchDir dir;
  core::Runtime rt;
  rt.open(16, (dir / "XSC1").string(), xsc1_open_spec(core::Status::New));
  // Two materials; the first with two reactions of 3 groups: the second
  // reaction's name record is record 11 (5 + 3 + 3), its boundaries 13.
  write_file(rt, 16, "T",
             {{2625, {three_groups("FE54NP", 1), three_groups("FE54NA", 2)}},
              {2631, {three_groups("FE56NP", 3)}}});
  struct Case {
    int32_t mat;
    std::string name;
    bool found;
    int32_t nrc;
  };
  const std::vector<Case> cases = {
      {2625, "FE54NP", true, 7},   {2625, "FE54NA  ", true, 13},
      {2631, "FE56NP", true, 21},  {2631, "FE54NP", false, 0},  // the name under another MAT
      {2625, "FE54NPX", false, 0}, {2625, "NOTKNOWN", false, 0},
  };
  for (const Case& c : cases) {
    const Xsc1Search s = find_xsc1_reaction(rt, 16, c.mat, c.name);
    EXPECT_EQ(s.found, c.found) << c.name << " " << c.mat;
    EXPECT_EQ(s.nrc, c.nrc) << c.name << " " << c.mat;
    EXPECT_EQ(s.n, c.found ? 3 : 0);
  }
  const Xsc1Matrix m = read_xsc1_matrix(rt, 16, 13, 3);
  EXPECT_EQ(m.x.back(), 2.0e7f);
  EXPECT_EQ(m.at(2, 3), 10.0f);
  EXPECT_EQ(m.at(3, 2), 10.0f);
}

TEST(Xsc1, SearchListing) {
  testkit::ScratchDir dir;
  {
    core::Runtime rt;
    rt.open(16, (dir / "XSC1").string(), xsc1_open_spec(core::Status::New));
    rt.open(6, (dir / "list").string());
    write_file(rt, 16, "RESONANCE COVARIANCES", {{2625, {three_groups("FE54NP", 1)}}});
    SECRP(rt, 16, 2625, "FE54NP");
    SECRP(rt, 16, 2625, "NOTKNOWN");
    rt.close_all(false);
  }
  const std::string title = "RESONANCE COVARIANCES" + std::string(59, ' ');
  const std::vector<std::string> expected = {
      "",
      "",
      "",
      "",
      "   SEARCH FOR COVARIANCE DATA OF:         2625      FE54NP  ",
      " COVARIANCE-FILE: " + title,
      "0SEARCH COMPLETED, NRC=    7",
      " " + std::string(50, '-') + " SUBR. SECRP " + std::string(8, '-'),
      "",
      "",
      "",
      "",
      "   SEARCH FOR COVARIANCE DATA OF:         2625      NOTKNOWN",
      " COVARIANCE-FILE: " + title,
      " COVARIANCE DATA DERIVED FROM RESONANCE PARAMETERS",
      "   FOR: MAT= 2625, NAME= NOTKNOWN",
      " ARE NOT AVAILABLE ON THE FILE NO. 16",
      "",
  };
  EXPECT_EQ(testkit::read_lines(dir / "list"), expected);
}

// A file damaged in one record: the search stops with one line naming the
// unit, the file and the record.
TEST(Xsc1, SearchRefusesCountsOutOfRangeAndRecordsPastTheEnd) {
  struct Case {
    const char* what;
    int recno;  // record overwritten with value
    int32_t value;
    const char* expected;  // part of the error line
  };
  const std::vector<Case> cases = {
      {"NMAT negative", 2, -1, "RECORD 2: NUMBER OF MATERIALS (NMAT) = -1"},
      {"IREI negative", 4, -3, "RECORD 4: NUMBER OF REACTIONS (IREI) OF MAT 2625 = -3"},
      {"N 641", 6, 641, "RECORD 6: NUMBER OF GROUPS (LENIJ) OF FE54NP   = 641"},
      {"N 0", 6, 0, "RECORD 6: NUMBER OF GROUPS (LENIJ) OF FE54NP   = 0"},
      {"NMAT beyond the file", 2, 2, "record 11 is not in the file (it has 10 records)"},
      {"IREI beyond the file", 4, 2, "record 11 is not in the file (it has 10 records)"},
  };
  for (const Case& c : cases) {
    testkit::ScratchDir dir;
    core::Runtime rt;
    rt.open(16, (dir / "XSC1").string(), xsc1_open_spec(core::Status::New));
    write_file(rt, 16, "T", {{2625, {three_groups("FE54NP", 1)}}});
    WRDIRI(rt, 16, c.recno, {&c.value, 1});
    try {
      find_xsc1_reaction(rt, 16, 2625, "FE54NA");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const core::IoError& e) {
      const std::string line = e.what();
      EXPECT_NE(line.find("UNIT 16, FILE "), std::string::npos) << line;
      EXPECT_NE(line.find(c.expected), std::string::npos) << c.what << ": " << line;
    }
  }
}

TEST(Xsc1, ValueThatIsNotFiniteIsUnreadable) {
  testkit::ScratchDir dir;
  core::Runtime rt;
  rt.open(16, (dir / "XSC1").string(), xsc1_open_spec(core::Status::New));
  float inf = 0.0f;
  const uint32_t bits = 0x7f800000u;
  std::memcpy(&inf, &bits, 4);
  const float row[] = {1.0f, inf};
  // The writer never puts such a value into the file; a file damaged
  // otherwise (its bytes written here as they stand) is unreadable.
  EXPECT_THROW(WRDIRR(rt, 16, 1, row), core::DataStop);
  rt.write_direct(16, 1, core::Record(core::Record().f32s(row).bytes()));
  EXPECT_THROW(RDDIRR(rt, 16, 1, 2), core::IoError);
  EXPECT_EQ(RDDIRR(rt, 16, 1, 1), std::vector<float>{1.0f});
}

}  // namespace
}  // namespace vorn::covariance
