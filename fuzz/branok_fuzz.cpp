// BRANOK on a fuzzed activity file (covers and foil thicknesses), with the
// 6-group binary library of the seeds: 1/E weighting, 3 coarse groups of
// equal fluence.
#include "collapse/branok.h"
#include "fuzz/program.h"

using namespace vorn;

VORN_FUZZ_TARGET(branok) {
  static const std::vector<std::pair<std::string, std::string>> others = {
      {"xs6.bin", fuzz::source_file("fuzz/corpus/xslibb/xs6-4byte-codes.xslibb")}};
  fuzz::run_whole(in, {collapse::BRANOK,
                       "out.lst\n0\nxs6.bin\nout.xslibf\nout.xslibb\nact.txt\nout.flu\n2\n3\n",
                       "act.txt", others});
}
