// Test helpers for every subsystem: running a program of the package on an
// answer file in a scratch folder, reading files back, and an independent
// reader of Fortran unformatted records (4-byte count, bytes, count).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn::testkit {

// A fresh, empty folder under the system's temporary folder, removed when
// the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag = "vorn");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exit_code = -1;  // -1 when the run ended by a signal
  int signal = 0;      // the signal that ended the run, 0 for an exit
  std::string out;     // standard output (the console)
  std::string err;     // standard error
};

// Path of a program built by this project (bin folder of the build).
std::filesystem::path program_path(const std::string& program);
// Path of a file of the source tree, relative to its root.
std::filesystem::path source_path(const std::string& relative);

// Runs a program of the package in dir, its standard input fed from the
// text answers.
RunResult run_program(const std::string& program, const std::string& answers,
                      const std::filesystem::path& dir);

// Runs a program in dir whose standard input stays open after the answers
// (as a user at the console would leave it), waits until its console
// output holds wait_for (at most 30 s), sends it sig and waits for its end.
RunResult interrupt_program(const std::string& program, const std::string& answers,
                            const std::filesystem::path& dir, const std::string& wait_for, int sig);

std::string read_file(const std::filesystem::path& p);
std::vector<std::string> read_lines(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& text);

// The records of a Fortran unformatted sequential file, read with its own
// code (not the package's) so that tests check the framing independently.
std::vector<std::vector<uint8_t>> read_fortran_records(const std::filesystem::path& p);

// Little-endian items at a byte offset of a record.
int32_t get_i32(const std::vector<uint8_t>& rec, size_t offset);
float get_f32(const std::vector<uint8_t>& rec, size_t offset);
double get_f64(const std::vector<uint8_t>& rec, size_t offset);
std::string get_text(const std::vector<uint8_t>& rec, size_t offset, size_t len);

}  // namespace vorn::testkit
