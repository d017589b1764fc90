// PRUVEK on a fuzzed activity file (reaction lines and tail), with the
// 6-group binary library of the seeds: start spectrum computed, factor 1.0,
// no mono-energetic part, at most 20 passes.
#include "fuzz/program.h"
#include "unfold/pruvek.h"

using namespace vorn;

VORN_FUZZ_TARGET(pruvek) {
  static const std::string library = fuzz::source_file("fuzz/corpus/xslibb/xs6-4byte-codes.xslibb");
  fuzz::run_whole(in, {unfold::PRUVEK,
                       "pruvek.lst\nact.act\nxs6.bin\n0\nout.flu\n1.0\n0.0,0.0\n1.0E-3, 20, 1, 1\n",
                       "act.act",
                       {{"xs6.bin", library}}});
}
