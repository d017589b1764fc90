// Damaged and extreme inputs along the usual chain of runs: each row spoils
// one answer or one file of the shipped example and runs one program.  None
// may end with exit 0 and an infinity, a NaN or asterisks in a data file:
// the run stops with its exit code and a message (on standard error, and on
// the listing for a stop about the data), and leaves none of the files it
// was to create.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/testkit/testkit.h"

namespace tk = vorn::testkit;
namespace fs = std::filesystem;

namespace {

// The example files and the results of VANTUR, GESTOL (with the tail
// appended to the activity file), DOLMIR, BRANOK and FOSTEL on them, as the
// demo makes them, made once.
class Chain {
 public:
  static const fs::path& dir() {
    static std::unique_ptr<tk::ScratchDir> d = make();
    return d->path();
  }

 private:
  static std::unique_ptr<tk::ScratchDir> make() {
    auto d = std::make_unique<tk::ScratchDir>("chain");
    for (const char* f : {"fe-vorn640.endf", "cf252-vorn640.flu", "fe640.names", "fe-cf252.dat",
                          "fe-codes.txt", "fe-resp.rsp", "branok.act"})
      fs::copy_file(tk::source_path(std::string("examples/") + f), d->path() / f);
    for (const char* p : {"vantur", "gestol", "dolmir", "branok", "fostel"}) {
      if (std::string(p) == "fostel")
        fs::copy_file(d->path() / "fe-branok.xslibf", d->path() / "fe-branok.f");
      const tk::RunResult r = tk::run_program(
          p, tk::read_file(tk::source_path(std::string("examples/") + p + ".answers")), d->path());
      EXPECT_EQ(r.exit_code, 0) << p << ": " << r.err;
    }
    tk::write_file(d->path() / "fe-cf252.act",
                   tk::read_file(d->path() / "fe-gestol.act") +
                       tk::read_file(tk::source_path("examples/demo-tail.txt")));
    return d;
  }
};

std::string answers_of(const std::string& program) {
  return tk::read_file(tk::source_path("examples/" + program + ".answers"));
}

// The answers of a program with one line replaced (0-based).
std::string answer_with(const std::string& program, size_t line, const std::string& text) {
  std::vector<std::string> lines;
  const std::string all = answers_of(program);
  size_t start = 0;
  while (start < all.size()) {
    const size_t nl = all.find('\n', start);
    lines.push_back(all.substr(start, nl - start));
    start = nl + 1;
  }
  lines.at(line) = text;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A text file with the first occurrence of from replaced by to.
void replace_in(const fs::path& p, const std::string& from, const std::string& to) {
  std::string t = tk::read_file(p);
  const size_t at = t.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  t.replace(at, from.size(), to);
  tk::write_file(p, t);
}

// A binary file with one 32-bit real of a record (1-based) replaced by its
// bytes: the package's writers refuse to write such a value.
void damage_real(const fs::path& p, size_t record, size_t offset, float value) {
  std::vector<std::vector<uint8_t>> recs = tk::read_fortran_records(p);
  ASSERT_LE(offset + 4, recs.at(record - 1).size());
  std::memcpy(recs[record - 1].data() + offset, &value, 4);
  std::string out;
  for (const auto& r : recs) {
    const uint32_t n = static_cast<uint32_t>(r.size());
    out.append(reinterpret_cast<const char*>(&n), 4);
    out.append(r.begin(), r.end());
    out.append(reinterpret_cast<const char*>(&n), 4);
  }
  tk::write_file(p, out);
}

struct Damage {
  const char* name;
  const char* program;
  std::function<void(const fs::path&)> spoil;  // damages a file of the run's folder
  std::string answers;
  int exit_code;
  const char* message;             // on standard error (and on the listing for exit 1)
  std::vector<const char*> files;  // the files the run was to create
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedInput : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedInput, StopsWithItsMessageAndLeavesNoDataFile) {
  const Damage& c = GetParam();
  tk::ScratchDir dir("damaged");
  for (const auto& e : fs::directory_iterator(Chain::dir()))
    fs::copy_file(e.path(), dir / e.path().filename().string());
  for (const char* f : c.files) fs::remove(dir / f);
  if (c.spoil) c.spoil(dir.path());
  const tk::RunResult r = tk::run_program(c.program, c.answers, dir.path());
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  if (c.exit_code == 1) {
    const std::string lst = tk::read_file(dir / (std::string(c.program) + ".lst"));
    EXPECT_NE(lst.find(c.message), std::string::npos) << lst;
  }
  for (const char* f : c.files) EXPECT_FALSE(fs::exists(dir / f)) << f;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const std::vector<const char*> kVantur = {"fe640.xslibf", "fe640.xslibb"};
const std::vector<const char*> kGestol = {"fe-gestol.act", "fe-cf252.actcov", "fe-prior.flu",
                                          "fe-prior.flucov", "fe-weight.flu"};
const std::vector<const char*> kKledon = {"kledon.flu", "kledon.cov"};

// Record 2 of BRANOK's coarse library, which KLEDON reads, holds its 16
// boundaries, record 7 the 15 group values of its first reaction.
auto library_real(size_t record, size_t item, float v) {
  return [=](const fs::path& d) { damage_real(d / "fe-branok.xslibb", record, 4 * item, v); };
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedInput,
    ::testing::Values(
        Damage{"VanturFactor",
               "vantur",
               {},
               answer_with("vantur", 6, "1.0E+38"),
               1,
               ": VALUE TIMES FACTOR IS OUT OF THE RANGE OF 32-BIT REALS",
               kVantur},
        Damage{"PruvekFactor",
               "pruvek",
               {},
               answer_with("pruvek", 5, "1.0E+38"),
               1,
               "FACTOR  1.0000E+38 TIMES THE ACTIVITY OF REACTION FE54NP   IS BEYOND THE RANGE "
               "OF 32-BIT REALS. STOP",
               {"pruvek.flu"}},
        Damage{"KledonFactor",
               "kledon",
               {},
               answer_with("kledon", 2, "1.0E+38"),
               1,
               "FACTOR  1.0000E+38 TIMES THE ACTIVITY OF REACTION FE54NP   IS BEYOND THE RANGE "
               "OF 32-BIT REALS",
               kKledon},
        // Group 1 of the 640 groups is 5.0E-12 MeV wide: 1.0E+30 in it is
        // 2.0E+41 per MeV.
        Damage{"FluenceValueInANarrowGroup", "vantur",
               [](const fs::path& d) {
                 replace_in(d / "cf252-vorn640.flu", "3.2547E-14", "1.0000E+30");
               },
               answers_of("vantur"), 1, "FLUENCE PER MEV OF GROUP 1 IS BEYOND THE RANGE", kVantur},
        Damage{"NaNLibraryValue", "kledon", library_real(7, 0, kNaN), answers_of("kledon"), 2,
               "UNIT 15, FILE fe-branok.xslibb, RECORD 7: the real at byte offset 0 is NaN",
               kKledon},
        Damage{"PlusInfLibraryValue", "kledon", library_real(7, 3, kInf), answers_of("kledon"), 2,
               "RECORD 7: the real at byte offset 12 is +Inf", kKledon},
        Damage{"MinusInfLibraryValue", "kledon", library_real(7, 14, -kInf), answers_of("kledon"),
               2, "RECORD 7: the real at byte offset 56 is -Inf", kKledon},
        Damage{"NaNBoundary", "kledon", library_real(2, 5, kNaN), answers_of("kledon"), 2,
               "RECORD 2: the real at byte offset 20 is NaN", kKledon},
        Damage{"PlusInfTopBoundary", "kledon", library_real(2, 15, kInf), answers_of("kledon"), 2,
               "RECORD 2: the real at byte offset 60 is +Inf", kKledon},
        Damage{"MinusInfLowestBoundary", "kledon", library_real(2, 0, -kInf), answers_of("kledon"),
               2, "RECORD 2: the real at byte offset 0 is -Inf", kKledon},
        // 1.0E+30 per cent does not fit the F10.3 field of the activity file.
        Damage{"StandardDeviationOfE30PerCent", "gestol",
               [](const fs::path& d) {
                 replace_in(d / "fe-cf252.dat", " 5.946E+00 2.500E+00", " 1.000E+30 2.500E+00");
               },
               answers_of("gestol"), 1,
               "UNIT 8, FILE fe-gestol.act, RECORD 3: COLUMNS 19-28, VALUE 1E+30 DOES NOT FIT ITS "
               "FIELD F10.3",
               kGestol},
        // A group fluence of 3.4E+38 in the prior's first group (1.0E-10 to
        // 1.0E-06 MeV) is far beyond the range per MeV.
        Damage{"PriorFluenceOf3E38", "gestol",
               [](const fs::path& d) {
                 replace_in(d / "fe-cf252.dat", " 3.857E-07 1.219E-02", " 3.400E+38 1.219E-02");
               },
               answers_of("gestol"), 1,
               "FLUENCE PER MEV (ITEM 14) OF GROUP    1 IS BEYOND THE RANGE OF 32-BIT REALS",
               kGestol}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
