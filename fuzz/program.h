// Whole programs as fuzz targets: one input file of a run fuzzed, the
// other files and the console answers fixed.
//
// The run takes place in a scratch folder of this process (the programs
// open their files by name), which is emptied before each run; the fuzzed
// bytes are written there as the file the answers name.  The console reads
// the answers from memory and its output is dropped.  As core::run_program
// does, every unit is closed at the end, the run's new files removed when
// it failed; only an error of input or a stop after a data message may end
// the run early.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/units.h"
#include "fuzz/target.h"

namespace vorn::fuzz {

using ProgramBody = void (*)(core::Runtime&);

struct ProgramRun {
  ProgramBody body;
  std::string answers;                                      // the console answers
  std::string input;                                        // file name of the fuzzed bytes
  std::vector<std::pair<std::string, std::string>> others;  // files written as they stand
};

// A file of the source tree (a fixed input of a program target), read once.
inline std::string source_file(const std::string& relative) {
  std::ifstream f(std::filesystem::path(VORN_SOURCE_DIR) / relative, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The scratch folder of this process, removed when the process ends.
inline const std::filesystem::path& scratch_folder() {
  struct Folder {
    std::filesystem::path path;
    Folder()
        : path(std::filesystem::temp_directory_path() /
               ("vorn-fuzz-" + std::to_string(static_cast<long long>(::getpid())))) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

// Whether the last whole run ended on an error or a stop (the replay test
// asks it of the seeds, which must run to their normal end).
inline bool& last_run_failed() {
  static bool failed = false;
  return failed;
}

inline void run_whole(Input& in, const ProgramRun& run) {
  namespace fs = std::filesystem;
  const fs::path& dir = scratch_folder();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  auto put = [&](const std::string& name, std::string_view bytes) {
    std::ofstream f(dir / name, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  put(run.input, in.bytes());
  for (const auto& [name, text] : run.others) put(name, text);

  struct InFolder {
    fs::path old = fs::current_path();
    explicit InFolder(const fs::path& d) { fs::current_path(d); }
    ~InFolder() { fs::current_path(old); }
  } here(dir);
  std::istringstream answers(run.answers);
  std::ostringstream console;
  core::Runtime rt(answers, console);
  bool failed = true;
  try {
    run.body(rt);
    failed = false;
  } catch (const core::IoError&) {
  } catch (const core::DataStop&) {
  }
  try {
    rt.close_all(failed);
  } catch (const core::IoError&) {
    failed = true;
  }
  last_run_failed() = failed;
}

}  // namespace vorn::fuzz
