// FINDRX, the reaction locator of the binary cross-section file.
#include "unfold/findrx.h"

#include "core/record.h"

namespace vorn::unfold {

namespace {

// Passes over one record without looking at it; the end of the file here is
// an error of input.
void skip_record(core::Runtime& rt) { (void)rt.read_record(XSLIB_UNIT); }

}  // namespace

std::string reaction_key(std::string_view name) {
  std::string key(name.substr(0, 8));
  key.resize(8, ' ');
  return key;
}

bool FINDRX(core::Runtime& rt, std::string_view name, int32_t nl, int32_t& k, int32_t nskip) {
  const std::string want = reaction_key(name);
  bool first_pass = true;

  // The wrap: back to the first reaction, once per call.
  auto wrap = [&] {
    first_pass = false;
    k = 0;
    rt.rewind(XSLIB_UNIT);
    for (int32_t i = 0; i < nskip; ++i) skip_record(rt);
  };

  if (k == nl) wrap();
  for (;;) {
    // The name record: two words of the short name and the long name.
    {
      auto rd = rt.read_record_items(XSLIB_UNIT);
      std::string short_name = rd->reader.text(8);
      (void)rd->reader.text(16);
      ++k;
      if (short_name == want) {
        skip_record(rt);  // the header record; the values record is next
        return true;
      }
    }
    skip_record(rt);  // header record
    skip_record(rt);  // values record
    if (k < nl) continue;
    if (first_pass) {
      wrap();
      continue;
    }
    rt.write(LISTING_UNIT, R"(" ","REACTION ",2A4,"   NOT ON CROSS SECTION FILE")",
             {want.substr(0, 4), want.substr(4, 4)});
    return false;
  }
}

bool read_found_reaction(core::Runtime& rt, bool found, int ng, FoundReaction& out) {
  rt.backspace(XSLIB_UNIT);
  rt.backspace(XSLIB_UNIT);
  if (!found) return false;
  {
    auto rd = rt.read_record_items(XSLIB_UNIT);
    out.name = rd->reader.text(8);
    out.long_name = rd->reader.text(16);
  }
  {
    auto rd = rt.read_record_items(XSLIB_UNIT);
    out.lam = rd->reader.f32();
    out.unit_text = rd->reader.text(8);
    out.mat = rd->reader.i32();
    out.mt = rd->reader.i32();
  }
  {
    auto rd = rt.read_record_items(XSLIB_UNIT);
    out.values.assign(static_cast<size_t>(ng < 0 ? 0 : ng), 0.0f);
    rd->reader.f32s(out.values);
  }
  return true;
}

}  // namespace vorn::unfold
