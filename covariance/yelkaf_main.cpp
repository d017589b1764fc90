// YELKAF: the direct-access covariance file XSC1 from the library NEPT.COV.
#include "core/program.h"
#include "covariance/yelkaf.h"

int main() { return vorn::core::run_program("YELKAF", vorn::covariance::YELKAF); }
