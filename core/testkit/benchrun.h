// Running a program of the package as a user does, for the benchmarks that
// time whole runs: the program started in a folder with its standard input
// from an answer file and its standard output to a file, and the timed loop
// of such runs.  Header only, as core/testkit/limit.h.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>

extern char** environ;

namespace vorn::testkit {

// The folder of the running benchmark, where the programs are built too.
inline std::filesystem::path bench_bin_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Runs program in dir, standard input from dir/answers, standard output to
// dir/console; returns its exit status (-1 when it could not be started or
// did not exit).
inline int run_in(const std::filesystem::path& program, const std::filesystem::path& dir) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string in = (dir / "answers").string();
  const std::string out = (dir / "console").string();
  posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string prog = program.string();
  char* argv[] = {const_cast<char*>(prog.c_str()), nullptr};
  pid_t pid = 0;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv, environ);
  std::filesystem::current_path(old);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The wall time of the runs of a timed loop and their number.
struct TimedRuns {
  double seconds = 0;
  double runs = 0;
};

// One run of program in dir (as run_in) per iteration of the benchmark, each
// after removing the files outputs of dir that the run before it wrote; the
// time counted is that of run_in alone.  A run that does not exit 0 ends the
// loop and marks the benchmark as failed.
inline TimedRuns time_runs(benchmark::State& state, const std::filesystem::path& program,
                           const std::filesystem::path& dir,
                           std::initializer_list<const char*> outputs) {
  TimedRuns t;
  for (auto _ : state) {
    for (const char* name : outputs) std::filesystem::remove(dir / name);
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = run_in(program, dir);
    t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.runs += 1;
    if (rc != 0) {
      const std::string message = program.filename().string() + " did not exit 0";
      state.SkipWithError(message.c_str());
      break;
    }
  }
  return t;
}

}  // namespace vorn::testkit
