// The binary cross-section file: the whole file, then the header records
// and the search for reactions by name as the solving programs make it.
#include "fuzz/target.h"
#include "library/xslib.h"
#include "unfold/findrx.h"

using namespace vorn;

namespace {

constexpr core::OpenSpec kBinary{core::Status::Old, core::Form::Unformatted};

// Names of the shipped iron reactions, in and out of file order, and one
// that no file holds.
constexpr const char* kNames[] = {"FE56NP", "FE54NP", "AU197NG", "NONE"};

}  // namespace

VORN_FUZZ_TARGET(xslibb) {
  fuzz::attempt([&] {
    in.open(unfold::kXslibUnit, "library.xslibb", kBinary);
    (void)library::read_xslibb(in.runtime(), unfold::kXslibUnit);
  });
  core::Runtime& rt = in.fresh();
  in.open(unfold::kXslibUnit, "library.xslibb", kBinary);
  const library::BinaryHeader h = library::read_b_header_records(rt, unfold::kXslibUnit);
  int32_t k = 0;
  for (const char* name : kNames) {
    const bool found = unfold::FINDRX(rt, name, h.nl, k, h.nskip());
    library::Reaction r;
    (void)unfold::read_found_reaction(rt, found, h.groups(), r);
  }
}
