/*
 * Runs programs as child processes and decodes the files they leave. Both runners send the child's
 * output to hidden files in the run folder, read these into a RunResult once the child has ended,
 * then remove them. run_program feeds standard input from a file, so the child meets its end;
 * interrupt_program uses a pipe held open, so the child can still be waiting for input when the
 * signal comes. For data files, read_fortran_records splits the file into byte vectors, and the
 * get functions decode items from them by offset.
 */
#include "core/testkit/testkit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorn::testkit {

ScratchDir::ScratchDir(const std::string& tag) {
  // Shared by all objects of the process, so names differ within it even when the random part
  // repeats.
  static std::atomic<int> counter{0};
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() /
            (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(rd() % 100000));
    std::error_code ec;
    // True only when the folder was newly made: a name already taken gives false and the loop
    // tries another, so an existing folder is never adopted.
    if (fs::create_directories(path_, ec)) break;
  }
}

ScratchDir::~ScratchDir() {
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path program_path(const std::string& program) {
#ifdef VORN_BIN_DIR
  return fs::path(VORN_BIN_DIR) / program;
#else
  return fs::path(program);
#endif
}

fs::path source_path(const std::string& relative) {
#ifdef VORN_SOURCE_DIR
  return fs::path(VORN_SOURCE_DIR) / relative;
#else
  return fs::path(relative);
#endif
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> read_lines(const fs::path& p) {
  std::vector<std::string> out;
  // A line end closes a line and opens no new one: "a\n\nb\n" gives "a", "" and "b".
  std::istringstream in(read_file(p));
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  // A failed open leaves the stream in a failed state, so this check reports that as well as a
  // failed write.
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

RunResult run_program(const std::string& program, const std::string& answers, const fs::path& dir) {
  fs::path exe = program_path(program);
  fs::path in = dir / (".stdin-" + program);
  fs::path out = dir / (".stdout-" + program);
  fs::path err = dir / (".stderr-" + program);
  write_file(in, answers);
  std::string cmd = "cd '" + dir.string() + "' && '" + exe.string() + "' < '" + in.string() +
                    "' > '" + out.string() + "' 2> '" + err.string() + "'";
  int st = std::system(cmd.c_str());
  RunResult r;
  r.exit_code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  r.out = read_file(out);
  r.err = read_file(err);
  std::error_code ec;
  fs::remove(in, ec);
  fs::remove(out, ec);
  fs::remove(err, ec);
  return r;
}

RunResult interrupt_program(const std::string& program, const std::string& answers,
                            const fs::path& dir, const std::string& wait_for, int sig) {
  const fs::path exe = program_path(program);
  const fs::path out = dir / (".stdout-" + program);
  const fs::path err = dir / (".stderr-" + program);
  int in[2];
  if (::pipe(in) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    // Opened before the chdir, so a relative dir means the same folder here as in the parent,
    // which reads these files later.
    FILE* o = std::fopen(out.c_str(), "w");
    FILE* e = std::fopen(err.c_str(), "w");
    // 127 marks a child that never became the program. _exit skips the exit handlers and buffers
    // copied from the parent.
    if (!o || !e || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(::fileno(o), 1);
    ::dup2(::fileno(e), 2);
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  const ssize_t n = ::write(in[1], answers.data(), answers.size());
  (void)n;
  // 3000 waits of 10 ms make the 30 s limit. The signal is sent even when the text never appeared.
  for (int i = 0; i < 3000; ++i) {
    std::error_code ec;
    if (fs::exists(out, ec) && read_file(out).find(wait_for) != std::string::npos) break;
    ::usleep(10000);
  }
  ::kill(pid, sig);
  // The write end is closed only after the child is gone; closing it earlier would give the child
  // an end of input that could end it before the signal does.
  int st = 0;
  ::waitpid(pid, &st, 0);
  ::close(in[1]);
  RunResult r;
  // Exit code 3 gives exit_code 3 and signal 0; an end by signal 15 gives -1 and 15.
  r.exit_code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  r.out = read_file(out);
  r.err = read_file(err);
  std::error_code ec;
  fs::remove(out, ec);
  fs::remove(err, ec);
  return r;
}

std::vector<std::vector<uint8_t>> read_fortran_records(const fs::path& p) {
  std::string data = read_file(p);
  std::vector<std::vector<uint8_t>> recs;
  size_t pos = 0;
  // For a first record of 8 bytes the count is at 0..3, the data at 4..11 and the second count at
  // 12..15, so the next record starts at 16. An empty file gives no records.
  while (pos < data.size()) {
    if (pos + 4 > data.size()) throw std::runtime_error("truncated record length");
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
      n = (n << 8) | static_cast<uint8_t>(data[pos + static_cast<size_t>(i)]);
    // The 8 covers both counts, so this also guards the read of the closing count below.
    if (pos + 8 + n > data.size()) throw std::runtime_error("truncated record");
    uint32_t m = 0;
    for (int i = 3; i >= 0; --i)
      m = (m << 8) | static_cast<uint8_t>(data[pos + 4 + n + static_cast<size_t>(i)]);
    if (m != n) throw std::runtime_error("record lengths differ");
    recs.emplace_back(data.begin() + static_cast<long>(pos + 4),
                      data.begin() + static_cast<long>(pos + 4 + n));
    pos += 8 + n;
  }
  return recs;
}

int32_t get_i32(const std::vector<uint8_t>& rec, size_t offset) {
  if (offset + 4 > rec.size()) throw std::out_of_range("get_i32 past the record");
  uint32_t v = 0;
  // Goes from the highest byte down, so the result does not depend on the machine's byte order:
  // bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
  for (int i = 3; i >= 0; --i) v = (v << 8) | rec[offset + static_cast<size_t>(i)];
  return static_cast<int32_t>(v);
}

float get_f32(const std::vector<uint8_t>& rec, size_t offset) {
  // get_i32 does the range check and the byte order; the bits are then copied unchanged into the
  // float.
  uint32_t v = static_cast<uint32_t>(get_i32(rec, offset));
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

double get_f64(const std::vector<uint8_t>& rec, size_t offset) {
  if (offset + 8 > rec.size()) throw std::out_of_range("get_f64 past the record");
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | rec[offset + static_cast<size_t>(i)];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

std::string get_text(const std::vector<uint8_t>& rec, size_t offset, size_t len) {
  // A text may end exactly at the end of the record; its padding blanks are kept.
  if (offset + len > rec.size()) throw std::out_of_range("get_text past the record");
  return std::string(rec.begin() + static_cast<long>(offset),
                     rec.begin() + static_cast<long>(offset + len));
}

}  // namespace vorn::testkit
