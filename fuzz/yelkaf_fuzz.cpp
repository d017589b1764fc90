// YELKAF on a fuzzed group covariance library NEPT.COV: its reader, the
// direct-access file XSC1 written from it and read back to complete the
// rows, and the listing of that file.
#include "covariance/yelkaf.h"
#include "fuzz/program.h"

using namespace vorn;

VORN_FUZZ_TARGET(yelkaf) { fuzz::run_whole(in, {covariance::YELKAF, "", "NEPT.COV", {}}); }
