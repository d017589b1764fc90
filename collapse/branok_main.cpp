// BRANOK: collapse of group cross sections onto coarse groups.
#include "collapse/branok.h"
#include "core/program.h"

int main() { return vorn::core::run_program("BRANOK", vorn::collapse::BRANOK); }
