// The frame of every fuzz target: one reader (or one whole program) run on
// bytes that stand for a damaged input file.
//
//   VORN_FUZZ_TARGET(flufil) {
//     core::Runtime& rt = in.runtime();
//     in.open(kUnit, "fluence.flu", {core::Status::Old});
//     spectra::read_fluence_file(rt, kUnit);
//   }
//
// The body gets `in`, an Input holding the bytes and a fresh run for them
// (console input empty, console output dropped, unit 6 a scratch unit, as
// the readers list there).  The body may start afresh for each reader it
// tries (in.fresh()).  An error of input (core::IoError) or a stop after a
// message about the data (core::DataStop) is what a damaged file must give:
// the frame catches exactly these two.  Anything else is a finding: another
// exception, a sanitizer report, a time-out, an allocation beyond the limit.
//
// Built with VORN_FUZZ_ENTRY (the fuzz build), the file is a libFuzzer
// target of its own; without it (the normal build) the target is entered in
// a table that the replay test of fuzz/regress/ reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/text.h"
#include "core/units.h"

namespace vorn::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {
    fresh();
  }

  std::string_view bytes() const { return bytes_; }

  // A fresh run: every unit closed, console answers `answers`.
  core::Runtime& fresh(std::string answers = {}) {
    rt_.reset();
    console_in_ = std::istringstream(std::move(answers));
    console_out_.str({});
    console_out_.clear();
    rt_ = std::make_unique<core::Runtime>(console_in_, console_out_);
    rt_->open(core::kListingUnit, "LISTING", core::Status::Scratch);
    return *rt_;
  }
  core::Runtime& runtime() { return *rt_; }

  // The bytes as the file of unit, opened with spec.
  void open(int unit, std::string_view name, core::OpenSpec spec) {
    rt_->open_bytes(unit, name, bytes_, spec);
  }

 private:
  std::string bytes_;
  std::istringstream console_in_;
  std::ostringstream console_out_;
  std::unique_ptr<core::Runtime> rt_;
};

using Body = void (*)(Input&);

// Runs one body on one input: IoError and DataStop are the answers a
// damaged file may give; everything else goes on to the caller.
inline void run_one(Body body, const uint8_t* data, size_t size) {
  Input in(data, size);
  try {
    body(in);
  } catch (const core::IoError&) {
  } catch (const core::DataStop&) {
  }
}

// Runs body, catching the two answers, for a target that tries several
// readers on one input.
template <class F>
void attempt(F&& body) {
  try {
    body();
  } catch (const core::IoError&) {
  } catch (const core::DataStop&) {
  }
}

// The targets of the normal build, by name.
inline std::map<std::string, Body>& targets() {
  static std::map<std::string, Body> t;
  return t;
}

struct Enter {
  Enter(const char* name, Body body) { targets()[name] = body; }
};

}  // namespace vorn::fuzz

#ifdef VORN_FUZZ_ENTRY
#define VORN_FUZZ_REGISTER(name)                                            \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    ::vorn::fuzz::run_one(name##_fuzz_body, data, size);                    \
    return 0;                                                               \
  }
#else
#define VORN_FUZZ_REGISTER(name) \
  static const ::vorn::fuzz::Enter name##_fuzz_entry(#name, name##_fuzz_body);
#endif

#define VORN_FUZZ_TARGET(name)                        \
  static void name##_fuzz_body(::vorn::fuzz::Input&); \
  VORN_FUZZ_REGISTER(name)                            \
  static void name##_fuzz_body([[maybe_unused]] ::vorn::fuzz::Input& in)
