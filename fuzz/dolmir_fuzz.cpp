// DOLMIR on a fuzzed response matrix file, one group around each point
// (MVORN 0), with a flat five-group point fluence of fuzz/data/dolmir/.
#include "fuzz/program.h"
#include "response/dolmir.h"

using namespace vorn;

VORN_FUZZ_TARGET(dolmir) {
  static const std::vector<std::pair<std::string, std::string>> others = {
      {"weight.flu", fuzz::source_file("fuzz/data/dolmir/weight.flu")}};
  fuzz::run_whole(in, {response::DOLMIR,
                       "dolmir.lst\n0\nresp.rsp\nout.xslibf\nweight.flu\nout.xslibb\nout.flu\n",
                       "resp.rsp", others});
}
