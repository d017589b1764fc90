// DOLMIR: response matrices and a point fluence onto a group structure.
#include "core/program.h"
#include "response/dolmir.h"

int main() { return vorn::core::run_program("DOLMIR", vorn::response::DOLMIR); }
