// The frame of every program: run the program's body with a fresh unit
// table, turn the ways out into exit codes, and close every unit on every
// way out.
//
//   int main() { return vorn::core::run_program("SOPRIN", body); }
//
// body returns normally for a stop with code 0.  DataStop gives its code;
// IoError prints its one line on standard error and gives 2; any other
// exception is an internal error: its line on standard error, exit 70
// (kExitInternal).  On any error
// every unit is flushed and closed, and output files that the run created
// and left empty are removed.
#pragma once

#include <functional>
#include <string>

#include "core/units.h"

namespace vorn::core {

int run_program(const std::string& name, const std::function<void(Runtime&)>& body);

}  // namespace vorn::core
