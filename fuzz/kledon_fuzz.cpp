// KLEDON on a fuzzed prior fluence file (group values with uncertainties),
// with the 6-group input set of its tests: activities, their covariance,
// the binary library, the cross-section covariance and the fluence
// covariance; one pass of the adjustment.
#include "adjust/kledon.h"
#include "fuzz/program.h"

using namespace vorn;

VORN_FUZZ_TARGET(kledon) {
  static const std::vector<std::pair<std::string, std::string>> others = {
      {"act6.act", fuzz::source_file("adjust/tests/data/act6.act")},
      {"act6.cov", fuzz::source_file("adjust/tests/data/act6.cov")},
      {"xs6.bin", fuzz::source_file("fuzz/corpus/xslibb/xs6-4byte-codes.xslibb")},
      {"xs6.xsccov", fuzz::source_file("adjust/tests/data/xs6.xsccov")},
      {"flu6.flucov", fuzz::source_file("adjust/tests/data/flu6.flucov")}};
  fuzz::run_whole(in, {adjust::KLEDON,
                       "LIST\nact6.act\n1.0\n1\nact6.cov\nxs6.bin\n1\nxs6.xsccov\n2\nflu6.flu\n1\n"
                       "flu6.flucov\nout.flu\nout.cov\n1\n",
                       "flu6.flu", others});
}
