// JURN7M: coarse-group cross-section covariances from ENDF-6 covariance data.
#include "core/program.h"
#include "covariance/jurn7m.h"

int main() { return vorn::core::run_program("JURN7M", vorn::covariance::JURN7M); }
