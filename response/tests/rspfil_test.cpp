// The response matrix file: a literal file read, written back and read
// again; the dose-equivalent factor; the limits and a file cut short; the
// groups around the points.
#include "response/rspfil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/testkit/testkit.h"

namespace vorn::response {
namespace {

using vorn::testkit::read_file;
using vorn::testkit::ScratchDir;
using vorn::testkit::write_file;

// Both responses hold the same three numbers, so after reading only the scaling can make them
// differ. The number lines vary on purpose: leading blanks, a trailing comma, an exponent. The
// second short name line runs past its 8 characters to show that the rest of that line is ignored.
const char* const kFile =
    "TWO RESPONSES AT THREE POINTS\n"
    "3\n"
    "1.0\n"
    " 10.0,\n"
    "1.0E2\n"
    "    2\n"
    "DOSE-EQU\n"
    "NEUTRON DOSE EQU\n"
    "2.0E-9\n"
    "4.0E-9\n"
    "8.0E-9\n"
    "DOSE-EQ   trailing text past the name field\n"
    "SHORTER NAME\n"
    "2.0E-9\n"
    "4.0E-9\n"
    "8.0E-9\n";

// Every call makes its own Runtime, so unit 15 is free each time. The error cases below look for
// "UNIT 15" in the message, so the number here and the text there must change together.
ResponseFile read(const std::filesystem::path& p) {
  core::Runtime rt;
  rt.open(15, p.string(), core::Status::Old);
  return read_response_file(rt, 15);
}

TEST(Rspfil, ReadWriteReadKeepsEveryItem) {
  ScratchDir dir("rspfil");
  write_file(dir / "in.rsp", kFile);
  const ResponseFile f = read(dir / "in.rsp");
  // The headline comes back padded to 80 characters: 29 of text and 51 blanks.
  EXPECT_EQ(f.headline, std::string("TWO RESPONSES AT THREE POINTS") + std::string(51, ' '));
  ASSERT_EQ(f.energies, (std::vector<float>{1.0f, 10.0f, 100.0f}));
  ASSERT_EQ(f.responses.size(), 2u);
  // Exactly "DOSE-EQU" is multiplied by 1.0E9 as read; "DOSE-EQ" is not.
  EXPECT_EQ(f.responses[0].short_name, "DOSE-EQU");
  EXPECT_EQ(f.responses[0].long_name, "NEUTRON DOSE EQU");
  EXPECT_FLOAT_EQ(f.responses[0].values[0], 2.0f);
  EXPECT_FLOAT_EQ(f.responses[0].values[2], 8.0f);
  // Names come back at fixed widths, 8 characters for the short one and 16 for the long one,
  // padded with blanks.
  EXPECT_EQ(f.responses[1].short_name, "DOSE-EQ ");
  EXPECT_EQ(f.responses[1].long_name, "SHORTER NAME    ");
  EXPECT_EQ(f.responses[1].values, (std::vector<float>{2.0E-9f, 4.0E-9f, 8.0E-9f}));

  // Written back with the second response's values and read again: the
  // same items (the writer writes values as they stand).
  ResponseFile g = f;
  // The "DOSE-EQU" response is dropped because reading it again would scale it again: its 2.0,
  // written as it stands, would come back as 2.0E9.
  g.responses.erase(g.responses.begin());
  {
    // The inner block ends the life of this Runtime before the file is read back through another
    // one.
    core::Runtime rt;
    rt.open(16, (dir / "out.rsp").string(), core::Status::New);
    write_response_file(rt, 16, g);
  }
  EXPECT_EQ(read_file(dir / "out.rsp").substr(0, 81),
            "TWO RESPONSES AT THREE POINTS" + std::string(51, ' ') + "\n");
  const ResponseFile h = read(dir / "out.rsp");
  EXPECT_EQ(h.headline, g.headline);
  EXPECT_EQ(h.energies, g.energies);
  ASSERT_EQ(h.responses.size(), 1u);
  EXPECT_EQ(h.responses[0].short_name, g.responses[0].short_name);
  EXPECT_EQ(h.responses[0].long_name, g.responses[0].long_name);
  // Exact equality holds only if the writer's format gives enough digits to recover each 32-bit
  // value.
  EXPECT_EQ(h.responses[0].values, g.responses[0].values);
}

TEST(Rspfil, LimitsAndShortFilesAreErrorsOfInput) {
  struct Bad {
    std::string text, says;
  };
  const std::vector<Bad> cases = {
      {"H\n101\n", "NUMBER OF ENERGY POINTS NP (LINE 2) = 101"},
      {"H\n-1\n", "NUMBER OF ENERGY POINTS NP (LINE 2) = -1"},
      {"H\n2\n1\n2\n38\n", "NUMBER OF RESPONSES NR (LINE 5) = 38"},
      {"H\n2\n1\n2\n-2\n", "NUMBER OF RESPONSES NR (LINE 5) = -2"},
      {"H\n2\n1\n2\n1\nA\nB\n1.0\n", "EXPECTED VALUE 2 OF RESPONSE 1"},
      {"H\n2\n1\nX\n", "CANNOT READ ENERGY 2 (EV) AT LINE 4"},
  };
  for (const Bad& c : cases) {
    ScratchDir dir("rspfil-bad");
    write_file(dir / "bad.rsp", c.text);
    try {
      read(dir / "bad.rsp");
      // Reached only when the read returns normally, which is a failure for each of these texts.
      ADD_FAILURE() << c.says;
    } catch (const core::IoError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("UNIT 15"), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // 100 points and 37 responses are within the limits.
  std::string ok = "H\n100\n";
  for (int j = 1; j <= 100; ++j) ok += std::to_string(j) + "\n";
  ok += "37\n";
  for (int i = 0; i < 37; ++i) {
    ok += "R\nLONG\n";
    for (int j = 0; j < 100; ++j) ok += "1.0\n";
  }
  ScratchDir dir("rspfil-ok");
  write_file(dir / "ok.rsp", ok);
  EXPECT_EQ(read(dir / "ok.rsp").responses.size(), 37u);
}

TEST(Rspfil, EnergiesAndTheirGroups) {
  // The result is the number, counted from 1, of the first energy that is not positive or not
  // above the one before it; 0 means there is none. Equal neighbours count as bad, so 1, 10, 10
  // gives 3.
  EXPECT_EQ(first_bad_energy(std::vector<float>{1, 10, 100}), 0);
  EXPECT_EQ(first_bad_energy(std::vector<float>{0, 10, 100}), 1);
  EXPECT_EQ(first_bad_energy(std::vector<float>{1, 10, 10}), 3);
  EXPECT_EQ(first_bad_energy(std::vector<float>{1, 10, 5}), 3);
  EXPECT_EQ(first_bad_energy(std::vector<float>{1, -10}), 2);

  // 1, 10 and 100 eV: boundaries 1.0E-6/SQRT(10), SQRT(10)*1.0E-6,
  // SQRT(1000)*1.0E-6 and 1.0E-4*SQRT(10) MeV.
  const std::vector<float> e = ev_to_mev(std::vector<float>{1, 10, 100});
  EXPECT_EQ(e[0], 1.0E-6f);
  // Three points give four boundaries. Each point is the geometric mean of the two boundaries
  // around it, which also places the outer two.
  const std::vector<float> b = point_boundaries(e);
  ASSERT_EQ(b.size(), 4u);
  const double r10 = std::sqrt(10.0);
  const double want[] = {1.0E-6 / r10, 1.0E-6 * r10, 1.0E-6 * std::sqrt(1000.0), 1.0E-4 * r10};
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(b[k], want[k], 2.0E-7 * want[k]) << k;
}

}  // namespace
}  // namespace vorn::response
