/*
 * Runs KLEDON through the shared program runner, whose result becomes the exit status.
 */
#include "adjust/kledon.h"
#include "core/program.h"

int main() { return vorn::core::run_program("KLEDON", vorn::adjust::KLEDON); }
