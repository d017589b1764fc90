// FOSTEL on a fuzzed formatted library: listing on the console, factor 1.0.
#include "fuzz/program.h"
#include "library/fostel.h"

using namespace vorn;

VORN_FUZZ_TARGET(fostel) {
  fuzz::run_whole(in, {library::FOSTEL, "CON\nfostel.lst\n1.0\nlib.f\nlib.b\n", "lib.f", {}});
}
