// GESTOL on a fuzzed measurement data file, with its reaction-code file and
// the demo's answers (a weighting spectrum of 7 groups, both MODEs group
// values).
#include "fuzz/program.h"
#include "measure/gestol.h"

using namespace vorn;

namespace {

const char* kCodes =
    "REACTION CODES OF THE IRON DOSIMETRY REACTIONS\n"
    "    4\n"
    "FE54N2N  FE-54(N,2N)FE-53      2625   16\n"
    "FE54NP   FE-54(N,P)MN-54       2625  103\n"
    "FE54NA   FE-54(N,A)CR-51       2625  107\n"
    "FE56NP   FE-56(N,P)MN-56       2631  103\n";

}  // namespace

VORN_FUZZ_TARGET(gestol) {
  fuzz::run_whole(in, {measure::GESTOL,
                       "gestol.lst\nmeasured.dat\nout.act\nout.actcov\ncodes.txt\nout.flu\n"
                       "out.flucov\nout.wgt\n2\n7\n2\n",
                       "measured.dat",
                       {{"codes.txt", kCodes}}});
}
