// JURN7M on a fuzzed ENDF-6 tape of covariance sections (MF=33): the copy of
// each reaction's section and the reading of its NC- and NI-type tables,
// with the small fixed run of fuzz/data/jurn7m/ (five fine groups, two
// coarse groups, two reactions and a standard), 1/E weighting, no XSC1.
#include "covariance/jurn7m.h"
#include "fuzz/program.h"

using namespace vorn;

VORN_FUZZ_TARGET(jurn7m) {
  static const std::vector<std::pair<std::string, std::string>> others = {
      {"act.dat", fuzz::source_file("fuzz/data/jurn7m/act.dat")},
      {"coarse.flu", fuzz::source_file("fuzz/data/jurn7m/coarse.flu")},
      {"fine.xslibb", fuzz::source_file("fuzz/data/jurn7m/fine.xslibb")}};
  fuzz::run_whole(in, {covariance::JURN7M,
                       "j.lst\nact.dat\ncoarse.flu\nfine.xslibb\n0\ntape.endf\nout.xsccov\n"
                       "out.xslibf\nout.xslibb\n0\n",
                       "tape.endf", others});
}
