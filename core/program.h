// The frame of every program: run the program's body with a fresh unit
// table, turn the ways out into exit codes, and close every unit on every
// way out.
//
//   int main() { return vorn::core::run_program("SOPRIN", body); }
//
// body returns normally for a stop with code 0.  DataStop gives its code
// and writes its message on standard error too (so a run from an answer
// file shows why it stopped); IoError prints its one line on standard error
// and gives 2; any other exception (memory exhausted, say) is one line and
// code 70.  Error lines show control bytes escaped.  On any error every unit
// is flushed and closed, and the files the run opened as new are removed
// (see Runtime::close_all), so the same answers can be given again.
//
// SIGINT, SIGTERM and SIGHUP end the run the same way (listing and plot
// data kept, new files removed) and then take their default action: the
// shell sees 128 + the signal's number.
#pragma once

#include <functional>
#include <string>

#include "core/units.h"

namespace vorn::core {

int run_program(const std::string& name, const std::function<void(Runtime&)>& body);

}  // namespace vorn::core
