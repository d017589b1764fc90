// The reaction-name file of the library builder.
#include "fuzz/target.h"
#include "library/vantur.h"

using namespace vorn;

VORN_FUZZ_TARGET(names) {
  in.open(19, "reactions.names", {core::Status::Old});
  std::vector<library::ReactionItem> reactions;
  std::vector<library::CoverItem> covers;
  library::read_names(in.runtime(), 19, reactions, covers);
}
