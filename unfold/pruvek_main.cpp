// PRUVEK: iterative unfolding of a neutron spectrum from activities.
#include "core/program.h"
#include "unfold/pruvek.h"

int main() { return vorn::core::run_program("PRUVEK", vorn::unfold::PRUVEK); }
