// Every input a fuzz target once failed on (fuzz/regress/<target>/) and
// every seed (fuzz/corpus/<target>/), fed to the same target function: each
// must end normally or with the error or stop a damaged file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/program.h"
#include "fuzz/target.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  std::string target;
  fs::path file;
};

std::vector<Case> cases_under(const char* folder) {
  std::vector<Case> out;
  const fs::path root = fs::path(VORN_SOURCE_DIR) / "fuzz" / folder;
  if (!fs::exists(root)) return out;
  for (const auto& dir : fs::directory_iterator(root)) {
    if (!dir.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(dir.path()))
      if (f.is_regular_file()) out.push_back({dir.path().filename().string(), f.path()});
  }
  std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) { return a.file < b.file; });
  return out;
}

// Every file of the folder through its target; seeds of a whole-program
// target must also run to the program's normal end, or its answers no
// longer fit the program and the fuzzing stops at the first question.
void replay(const char* folder, bool to_the_end = false) {
  const std::vector<Case> cases = cases_under(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    auto it = vorn::fuzz::targets().find(c.target);
    ASSERT_NE(it, vorn::fuzz::targets().end()) << "no fuzz target " << c.target;
    std::ifstream f(c.file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    vorn::fuzz::last_run_failed() = false;
    EXPECT_NO_THROW(vorn::fuzz::run_one(it->second, reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size()));
    if (to_the_end) {
      EXPECT_FALSE(vorn::fuzz::last_run_failed()) << "the run stopped early";
    }
  }
}

TEST(FuzzReplay, FindingsKeptAsRegressionCases) { replay("regress"); }

TEST(FuzzReplay, Seeds) {
  replay("corpus", true);
  // Every target has seeds, so the fuzzing starts from real files.
  for (const auto& [name, body] : vorn::fuzz::targets())
    EXPECT_TRUE(fs::is_directory(fs::path(VORN_SOURCE_DIR) / "fuzz" / "corpus" / name)) << name;
}

}  // namespace
