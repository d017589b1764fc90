#include "core/program.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <new>
#include <thread>

#include "core/errors.h"

namespace vorn::core {

namespace {

// The signals that end a run from outside: an interrupt at the terminal, a
// kill, a closed terminal.  They are blocked in every thread and taken by
// one watcher thread, which ends the run as a failed run (the listing and
// the plot data kept, the files the run opened as new removed) and then
// lets the signal take its default action, so the shell sees 128 + its
// number.
sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

std::mutex watch_mu;
Runtime* watched = nullptr;  // the run the watcher ends, under watch_mu

// Lets sig take its default action in this process (unblocked here), and
// exits with 128 + sig should the process outlive it.
[[noreturn]] void take_default_action(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

[[noreturn]] void end_by_signal(int sig) {
  std::unique_lock lock(watch_mu);
  if (watched != nullptr) {
    auto units = watched->hold();  // held until the process is gone
    try {
      watched->close_all(true);
    } catch (...) {
    }
    std::cout.flush();
    take_default_action(sig);
  }
  take_default_action(sig);
}

void start_watcher() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
      int sig = 0;
      while (sigwait(&set, &sig) != 0) {
      }
      end_by_signal(sig);
    }).detach();
  });
}

// The run the watcher ends while body runs.
class Watched {
 public:
  explicit Watched(Runtime& rt) {
    start_watcher();
    std::lock_guard lock(watch_mu);
    watched = &rt;
  }
  ~Watched() {
    std::lock_guard lock(watch_mu);
    watched = nullptr;
  }
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched&) = delete;
};

void error_line(const std::string& name, const std::string& text) {
  std::cerr << " " << name << ": " << escape_bytes(text) << '\n';
}

}  // namespace

int run_program(const std::string& name, const std::function<void(Runtime&)>& body) {
  Runtime rt;
  Watched watch(rt);
  int code = 0;
  bool failed = false;
  try {
    body(rt);
  } catch (const DataStop& s) {
    code = s.code();
    failed = code != 0;
    if (failed)
      error_line(name, s.text().empty() ? "stopped after a message about the data (exit code " +
                                              std::to_string(code) + ")"
                                        : s.text());
  } catch (const IoError& e) {
    error_line(name, e.what());
    code = kExitIo;
    failed = true;
  } catch (const std::bad_alloc&) {
    std::cerr << " " << name << ": internal error: out of memory\n";
    code = kExitInternal;
    failed = true;
  } catch (const std::exception& e) {
    error_line(name, std::string("internal error: ") + e.what());
    code = kExitInternal;
    failed = true;
  } catch (...) {
    std::cerr << " " << name << ": internal error: an unknown exception\n";
    code = kExitInternal;
    failed = true;
  }
  try {
    rt.close_all(failed);
  } catch (const std::exception& e) {
    error_line(name, e.what());
    if (code == 0) code = kExitIo;
  }
  std::cout.flush();
  std::cerr.flush();
  return code;
}

}  // namespace vorn::core
