// The evaluated-data tape: the search for cross-section sections, each
// search going on from where the one before left the tape.
#include "fuzz/target.h"
#include "library/endf_tape.h"
#include "library/xs_search.h"

using namespace vorn;

namespace {

// The iron reactions of the shipped tape, and one section it lacks.
constexpr int32_t kSections[][2] = {{2625, 16}, {2631, 103}, {2625, 103}, {9999, 1}};

}  // namespace

VORN_FUZZ_TARGET(endf) {
  in.open(10, "tape.endf", {core::Status::Old});
  library::EndfTape tape(in.runtime(), 10);
  for (const auto& s : kSections) {
    const library::XsSection x = library::find_xs_section(tape, s[0], s[1]);
    std::vector<float> values(library::kTapeGroups);
    std::vector<float> el(library::kMaxPoints);
    library::align_to_structure(x, values, el);
  }
}
