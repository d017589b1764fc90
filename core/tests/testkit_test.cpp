// The test kit finds the built programs and the source tree from any test.
#include "core/testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Testkit, PathsNameTheBuildAndSourceFolders) {
  const auto exe = vorn::testkit::program_path("soprin");
  EXPECT_TRUE(exe.is_absolute()) << exe;
  EXPECT_EQ(exe.parent_path().filename(), "bin");
  EXPECT_TRUE(std::filesystem::exists(vorn::testkit::source_path("core/units.h")));
}

}  // namespace
