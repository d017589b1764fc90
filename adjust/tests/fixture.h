// Test fixtures of KLEDON: the small hand-made input set of adjust/tests/data
// (6 groups, 3 activity reactions, one cover, a dose list) and a session that
// runs KLEDON's routines in-process with console answers from a string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/kledon_data.h"
#include "core/testkit/testkit.h"
#include "core/units.h"
#include "library/xslib.h"

namespace vorn::adjust::testing {

namespace fs = std::filesystem;

inline fs::path data_path(const std::string& name) {
  return testkit::source_path("adjust/tests/data/" + name);
}

// The binary cross-section file made from a formatted library (cover code
// records of 4 bytes).
inline void make_binary_library(const fs::path& xslibf, const fs::path& out) {
  core::Runtime rt;
  rt.open(1, xslibf.string(), core::Status::Old);
  const library::Library lib = library::read_xslibf(rt, 1);
  rt.open(2, out.string(), core::Status::New, core::Form::Unformatted);
  library::write_xslibb(rt, 2, lib, library::kCoverCodeBytesConverter);
  rt.close_all(false);
}

// The fixture files copied into dir under short names: act6.act, act6.cov,
// xs6.bin (binary from xs6.xslibf), xs6.xsccov, flu6.flu, flu6.flucov.
inline void copy_fixture(const fs::path& dir) {
  for (const char* f :
       {"act6.act", "act6.cov", "xs6.xsccov", "flu6.flu", "flu6.flucov", "xs6.xslibf"}) {
    fs::copy_file(data_path(f), dir / f, fs::copy_options::overwrite_existing);
  }
  make_binary_library(data_path("xs6.xslibf"), dir / "xs6.bin");
}

// Runs routines of the program in-process inside a scratch folder: the
// console reads the answers given, its output is kept; the listing is the
// file LIST of the folder.
class Session {
 public:
  explicit Session(const std::string& answers) : old_dir_(fs::current_path()), in_(answers) {
    fs::current_path(dir_.path());
    copy_fixture(dir_.path());
    old_in_ = std::cin.rdbuf(in_.rdbuf());
    old_out_ = std::cout.rdbuf(out_.rdbuf());
    std::cin.clear();
    rt.open(core::kConsoleUnit, "CON");
    rt.open(core::kListingUnit, "LIST", core::Status::Unknown);
  }
  ~Session() {
    rt.close_all(false);
    std::cin.rdbuf(old_in_);
    std::cout.rdbuf(old_out_);
    std::cin.clear();
    fs::current_path(old_dir_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const fs::path& dir() const { return dir_.path(); }
  // The listing as written so far.
  std::vector<std::string> listing() {
    rt.flush_all();
    return testkit::read_lines(dir_.path() / "LIST");
  }
  std::string console() const { return out_.str(); }
  void write(const std::string& name, const std::string& text) {
    testkit::write_file(dir_.path() / name, text);
  }

  core::Runtime rt;
  KledonData d;

 private:
  testkit::ScratchDir dir_{"kledon"};
  fs::path old_dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::streambuf* old_in_ = nullptr;
  std::streambuf* old_out_ = nullptr;
};

// Index of the first listing line equal to text, or -1.
inline int find_line(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
    if (lines[i] == text) return static_cast<int>(i);
  }
  return -1;
}

// True when some listing line contains text.
inline bool has_text(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace vorn::adjust::testing
