// VEXOL on a fuzzed cross-section covariance file (read by position, under
// the scale mark 1P), with the 6-group input set of KLEDON's tests: the
// activities, their covariance and the binary library; the start spectrum
// computed, one short walk.
#include "fuzz/program.h"
#include "montecarlo/vexol.h"

using namespace vorn;

VORN_FUZZ_TARGET(vexol) {
  static const std::vector<std::pair<std::string, std::string>> others = {
      {"act6.act", fuzz::source_file("adjust/tests/data/act6.act")},
      {"act6.cov", fuzz::source_file("adjust/tests/data/act6.cov")},
      {"xs6.bin", fuzz::source_file("fuzz/corpus/xslibb/xs6-4byte-codes.xslibb")}};
  fuzz::run_whole(in, {montecarlo::VEXOL,
                       "vexol.lst\nact6.act\n1.0\n1\nact6.cov\nxs6.bin\n1\nxs6.xsccov\n0\n"
                       "vexol.flu\nvexol.cov\n1,1,1,0.1\n1.0\n",
                       "xs6.xsccov", others});
}
