// FINDRX, the reaction locator of the binary cross-section file.
#include "unfold/findrx.h"

#include "core/text.h"

namespace vorn::unfold {

namespace {

// Passes over one record without looking at it; the end of the file here is
// an error of input.
void skip_record(core::Runtime& rt) { (void)rt.read_record(kXslibUnit); }

}  // namespace

bool FINDRX(core::Runtime& rt, std::string_view name, int32_t nl, int32_t& k, int32_t nskip) {
  const std::string want = core::fixed(name, core::kNameLength);
  bool first_pass = true;

  // The wrap: back to the first reaction, once per call.
  auto wrap = [&] {
    first_pass = false;
    k = 0;
    rt.rewind(kXslibUnit);
    for (int32_t i = 0; i < nskip; ++i) skip_record(rt);
  };

  if (k == nl) wrap();
  std::string short_name;
  std::string long_name;
  for (;;) {
    // The name record: the two words of the short name, then the long name.
    library::read_b_names(rt, kXslibUnit, short_name, long_name);
    ++k;
    if (short_name == want) {
      skip_record(rt);  // the header record; the values record is next
      return true;
    }
    skip_record(rt);  // header record
    skip_record(rt);  // values record
    if (k < nl) continue;
    if (first_pass) {
      wrap();
      continue;
    }
    rt.write(core::kListingUnit, R"(" ","REACTION ",2A4,"   NOT ON CROSS SECTION FILE")",
             core::words(want, 2));
    return false;
  }
}

bool read_found_reaction(core::Runtime& rt, bool found, int ng, library::Reaction& out) {
  rt.backspace(kXslibUnit);
  rt.backspace(kXslibUnit);
  if (!found) return false;
  out = library::read_b_reaction(rt, kXslibUnit, ng);
  return true;
}

}  // namespace vorn::unfold
