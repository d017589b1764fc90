// Writers and readers of the cross-section library (see xslib.h for the
// layouts).  Every line and record goes through the unit table; this file
// only knows which item comes next and how it is laid out.
#include "library/xslib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/text.h"

namespace vorn::library {

namespace {

// Layouts of the formatted library.
constexpr std::string_view kCountLayout = "I10";
constexpr std::string_view kValuesLayout = "1P,8E10.3";
constexpr std::string_view kCodeLayout = "A2";
constexpr std::string_view kNamesLayout = "A8,2X,A16";
// The fields add up to 10 + 8 + 2 + 20 = 40 columns, and the 1P has no effect on the two integers.
constexpr std::string_view kReactionHeaderLayout = "1P,E10.3,A8,2X,2I10";

// "LINE 12" / "RECORD 3": where a count stands, for the error line.
std::string where(core::Runtime& rt, int unit, const char* kind) {
  // Both callers build this text after the count has been read, so the unit's record number is
  // taken at that point and not before the read.
  return std::string(kind) + " " + std::to_string(rt.record_number(unit));
}

// A count with no upper limit in the layout (covers, reactions): only a
// negative one is refused.
constexpr int32_t kNoLimit = -1;

// Passing kNoLimit as max switches off the upper test; the lower test remains. Both count readers
// call this before they return, so a bad count stops the run before it can size a vector or drive
// a loop.
void check(core::Runtime& rt, int unit, const std::string& what, int32_t n, int32_t min,
           int32_t max) {
  if (max == kNoLimit) {
    // The error text says "negative" because the open-ended counts here, NC and NL, are checked
    // with min = 0.
    if (n < min)
      throw core::IoError(unit, rt.file_name(unit),
                          what + " = " + std::to_string(n) + " is negative");
    return;
  }
  core::check_count(unit, rt.file_name(unit), what, n, min, max);
}

}  // namespace

float scale_value(float value, float factor) {
  // Two 24-bit significands give a product of at most 48 bits, which long double holds exactly.
  // The cast below is therefore the single rounding step.
  const long double p = static_cast<long double>(factor) * static_cast<long double>(value);
  return static_cast<float>(p);
}

Library scaled(const Library& lib, float factor) {
  // Work goes on in a full copy, so the caller's library keeps its unscaled values, and whatever
  // the two loops do not touch carries over as it was.
  Library out = lib;
  for (Cover& c : out.covers)
    for (float& v : c.values) v = scale_value(v, factor);
  for (Reaction& r : out.reactions)
    for (float& v : r.values) v = scale_value(v, factor);
  return out;
}

int non_ascending_group(std::span<const float> boundaries) {
  // Group k lies between boundaries[k-1] and boundaries[k], so the index is already the 1-based
  // group number: for 0, 1, 1, 2 the test fails at k = 2 and 2 is returned. The negated comparison
  // also catches NaN, and the finite tests catch a list ending in infinity, which would otherwise
  // count as ascending. With fewer than two boundaries the loop does not run and the result is 0.
  for (size_t k = 1; k < boundaries.size(); ++k)
    if (!(boundaries[k] > boundaries[k - 1]) || !std::isfinite(boundaries[k - 1]) ||
        !std::isfinite(boundaries[k]))
      return static_cast<int>(k);
  return 0;
}

// ---------------------------------------------------------------- XSLIBF

void write_f_count(core::Runtime& rt, int unit, int32_t n) { rt.write(unit, kCountLayout, {n}); }

void write_f_values(core::Runtime& rt, int unit, std::span<const float> v) {
  // The whole list goes out in one WRITE. One WRITE per value would put each number on its own
  // line, which read_f_values could not take back.
  core::Values list;
  list.add(v);
  rt.write(unit, kValuesLayout, list);
}

void write_f_cover_code(core::Runtime& rt, int unit, std::string_view code) {
  rt.write(unit, kCodeLayout, {core::fixed(code, kCoverCodeLen)});
}

void write_f_names(core::Runtime& rt, int unit, std::string_view short_name,
                   std::string_view long_name) {
  // Under Fortran rules an A edit right-justifies a text shorter than its field, so both names are
  // first brought to full width to start in their first column.
  rt.write(unit, kNamesLayout,
           {core::fixed(short_name, kShortNameLen), core::fixed(long_name, kLongNameLen)});
}

void write_f_reaction_header(core::Runtime& rt, int unit, float lam, std::string_view unit_text,
                             int32_t mat, int32_t mt) {
  rt.write(unit, kReactionHeaderLayout, {lam, core::fixed(unit_text, kUnitTextLen), mat, mt});
}

void write_f_reaction(core::Runtime& rt, int unit, const Reaction& r) {
  write_f_names(rt, unit, r.short_name, r.long_name);
  write_f_reaction_header(rt, unit, r.lam, r.unit_text, r.mat, r.mt);
  write_f_values(rt, unit, r.values);
}

void write_xslibf(core::Runtime& rt, int unit, const Library& lib) {
  // The counts come from the vector sizes, but a values list has no count of its own in the file.
  // Each one must hold lib.groups() numbers, because the reader derives that length from MPL1 and
  // a different length would shift everything behind it.
  write_f_count(rt, unit, lib.mpl1());
  write_f_values(rt, unit, lib.boundaries);
  write_f_count(rt, unit, static_cast<int32_t>(lib.covers.size()));
  for (const Cover& c : lib.covers) {
    write_f_cover_code(rt, unit, c.code);
    write_f_values(rt, unit, c.values);
  }
  write_f_count(rt, unit, static_cast<int32_t>(lib.reactions.size()));
  for (const Reaction& r : lib.reactions) write_f_reaction(rt, unit, r);
}

int32_t read_f_count(core::Runtime& rt, int unit, const std::string& what, int32_t min,
                     int32_t max) {
  int32_t n = 0;
  rt.read(unit, kCountLayout, {&n});
  // The check comes after the READ, so a refused count has already been consumed and the unit
  // stands behind it.
  check(rt, unit, what + " (" + where(rt, unit, "LINE") + ")", n, min, max);
  return n;
}

// n must be a checked count: a negative one would turn into a huge size in the cast. read_xslibf
// passes MPL1 or MPL1 - 1, which is at least 1.
std::vector<float> read_f_values(core::Runtime& rt, int unit, int n) {
  std::vector<float> v(static_cast<size_t>(n), 0.0f);
  core::InRefs list;
  // The list refers to the elements of v through a span, so v must have its final size before this
  // line and must not be resized until the READ is done.
  list.add(std::span<float>(v));
  rt.read(unit, kValuesLayout, list);
  return v;
}

std::string read_f_cover_code(core::Runtime& rt, int unit) {
  std::string code;
  rt.read(unit, kCodeLayout, {core::Text{&code, kCoverCodeLen}});
  return core::fixed(code, kCoverCodeLen);
}

void read_f_names(core::Runtime& rt, int unit, std::string& short_name, std::string& long_name) {
  rt.read(unit, kNamesLayout,
          {core::Text{&short_name, kShortNameLen}, core::Text{&long_name, kLongNameLen}});
  // Readers search by exact comparison of the short name, so it must have its full 8 characters,
  // trailing blanks included.
  short_name = core::fixed(short_name, kShortNameLen);
  long_name = core::fixed(long_name, kLongNameLen);
}

void read_f_reaction_header(core::Runtime& rt, int unit, float& lam, std::string& unit_text,
                            int32_t& mat, int32_t& mt) {
  rt.read(unit, kReactionHeaderLayout, {&lam, core::Text{&unit_text, kUnitTextLen}, &mat, &mt});
  unit_text = core::fixed(unit_text, kUnitTextLen);
}

int32_t read_f_mpl1(core::Runtime& rt, int unit) {
  return read_f_count(rt, unit, "NUMBER OF BOUNDARIES MPL1", kMinBoundaries, kMaxBoundaries);
}

int32_t read_f_nc(core::Runtime& rt, int unit) {
  return read_f_count(rt, unit, "NUMBER OF COVERS NC", 0, kNoLimit);
}

int32_t read_f_nl(core::Runtime& rt, int unit) {
  return read_f_count(rt, unit, "NUMBER OF REACTIONS NL", 0, kNoLimit);
}

Library read_xslibf(core::Runtime& rt, int unit) {
  Library lib;
  const int32_t mpl1 = read_f_mpl1(rt, unit);
  // Only MPL1 is stored, and M follows from it. With MPL1 = 641 a cover takes 1 + 80 = 81 lines
  // and a reaction 2 + 80 = 82, so a wrong MPL1 would misplace every later block.
  const int m = mpl1 - 1;
  lib.boundaries = read_f_values(rt, unit, mpl1);
  const int32_t nc = read_f_nc(rt, unit);
  for (int32_t i = 0; i < nc; ++i) {
    Cover c;
    c.code = read_f_cover_code(rt, unit);
    c.values = read_f_values(rt, unit, m);
    lib.covers.push_back(std::move(c));
  }
  const int32_t nl = read_f_nl(rt, unit);
  for (int32_t i = 0; i < nl; ++i) {
    Reaction r;
    read_f_names(rt, unit, r.short_name, r.long_name);
    read_f_reaction_header(rt, unit, r.lam, r.unit_text, r.mat, r.mt);
    r.values = read_f_values(rt, unit, m);
    lib.reactions.push_back(std::move(r));
  }
  return lib;
}

// ---------------------------------------------------------------- XSLIBB

void write_b_count(core::Runtime& rt, int unit, int32_t n) {
  rt.write_record(unit, core::Record().i32(n));
}

void write_b_values(core::Runtime& rt, int unit, std::span<const float> v) {
  // The list is a single record whatever its length: 641 boundaries make 2564 bytes of data.
  rt.write_record(unit, core::Record().f32s(v));
}

void write_b_cover_code(core::Runtime& rt, int unit, std::string_view code, int code_bytes) {
  // The converter's 4-byte item is the code read with an A2 edit into a
  // 4-character word: the two characters, then two blanks.
  rt.write_record(
      unit, core::Record().text(core::fixed(code, kCoverCodeLen), static_cast<size_t>(code_bytes)));
}

void write_b_names(core::Runtime& rt, int unit, std::string_view short_name,
                   std::string_view long_name) {
  // The names stand side by side, 8 + 16 = 24 bytes, without the two blanks that separate them in
  // the formatted layout.
  rt.write_record(unit,
                  core::Record().text(short_name, kShortNameLen).text(long_name, kLongNameLen));
}

void write_b_reaction_header(core::Runtime& rt, int unit, float lam, std::string_view unit_text,
                             int32_t mat, int32_t mt) {
  // The items take 4 + 8 + 4 + 4 = 20 bytes, and read_b_reaction_header must take them in this
  // same order.
  rt.write_record(unit, core::Record().f32(lam).text(unit_text, kUnitTextLen).i32(mat).i32(mt));
}

void write_b_reaction(core::Runtime& rt, int unit, const Reaction& r) {
  write_b_names(rt, unit, r.short_name, r.long_name);
  write_b_reaction_header(rt, unit, r.lam, r.unit_text, r.mat, r.mt);
  write_b_values(rt, unit, r.values);
}

// With 2 covers and 3 reactions, records 1 to 3 are MPL1, boundaries and NC, 4 to 7 the covers, 8
// is NL and 9 to 17 the reactions. Code that skips by record number relies on this, so an added or
// split record also requires a change to nskip() and record_count().
void write_xslibb(core::Runtime& rt, int unit, const Library& lib, int code_bytes) {
  write_b_count(rt, unit, lib.mpl1());
  write_b_values(rt, unit, lib.boundaries);
  write_b_count(rt, unit, static_cast<int32_t>(lib.covers.size()));
  for (const Cover& c : lib.covers) {
    write_b_cover_code(rt, unit, c.code, code_bytes);
    write_b_values(rt, unit, c.values);
  }
  write_b_count(rt, unit, static_cast<int32_t>(lib.reactions.size()));
  for (const Reaction& r : lib.reactions) write_b_reaction(rt, unit, r);
}

int32_t read_b_count(core::Runtime& rt, int unit, const std::string& what, int32_t min,
                     int32_t max) {
  auto rd = rt.read_items(unit);
  const int32_t n = rd.i32();
  check(rt, unit, what + " (" + where(rt, unit, "RECORD") + ")", n, min, max);
  return n;
}

// A caller with smaller tables passes its own limit, so that an oversized file is refused here,
// before any boundary is read.
int32_t read_b_mpl1(core::Runtime& rt, int unit, int32_t max_boundaries) {
  return read_b_count(rt, unit, "NUMBER OF BOUNDARIES MPL1", kMinBoundaries, max_boundaries);
}

int32_t read_b_nc(core::Runtime& rt, int unit) {
  return read_b_count(rt, unit, "NUMBER OF COVERS NC", 0, kNoLimit);
}

int32_t read_b_nl(core::Runtime& rt, int unit) {
  return read_b_count(rt, unit, "NUMBER OF REACTIONS NL", 0, kNoLimit);
}

std::vector<float> read_b_values(core::Runtime& rt, int unit, int n) {
  auto rd = rt.read_items(unit);
  // The vector gets its length first because f32s fills the span it is given; n decides how many
  // reals are taken from the record.
  std::vector<float> v(static_cast<size_t>(n), 0.0f);
  rd.f32s(v);
  return v;
}

std::string read_b_cover_code(core::Runtime& rt, int unit) {
  // 2 bytes from the library builder, 4 (code and two blanks) from the
  // converter: the code is the first two characters either way.
  auto rd = rt.read_items(unit);
  return rd.text(kCoverCodeLen);
}

void read_b_names(core::Runtime& rt, int unit, std::string& short_name, std::string& long_name) {
  // Both names come from this one record reader. A second read_items call would go on to the
  // reaction header record.
  auto rd = rt.read_items(unit);
  short_name = rd.text(kShortNameLen);
  long_name = rd.text(kLongNameLen);
}

void read_b_reaction_header(core::Runtime& rt, int unit, float& lam, std::string& unit_text,
                            int32_t& mat, int32_t& mt) {
  auto rd = rt.read_items(unit);
  lam = rd.f32();
  unit_text = rd.text(kUnitTextLen);
  mat = rd.i32();
  mt = rd.i32();
}

// m must be the file's group count. A smaller m returns just the first m values, yet the file
// still ends up before the next reaction, since each reader uses one whole record.
Reaction read_b_reaction(core::Runtime& rt, int unit, int m) {
  Reaction r;
  read_b_names(rt, unit, r.short_name, r.long_name);
  read_b_reaction_header(rt, unit, r.lam, r.unit_text, r.mat, r.mt);
  r.values = read_b_values(rt, unit, m);
  return r;
}

BinaryHeader read_b_header_records(core::Runtime& rt, int unit, int32_t max_boundaries,
                                   int32_t max_covers) {
  BinaryHeader h;
  const int32_t mpl1 = read_b_mpl1(rt, unit, max_boundaries);
  h.boundaries = read_b_values(rt, unit, mpl1);
  // This calls read_b_count directly and not read_b_nc, so that the caller's max_covers applies.
  // Its default of -1 equals kNoLimit and leaves just the test for a negative count.
  const int32_t nc = read_b_count(rt, unit, "NUMBER OF COVERS NC", 0, max_covers);
  for (int32_t i = 0; i < nc; ++i) {
    Cover c;
    c.code = read_b_cover_code(rt, unit);
    c.values = read_b_values(rt, unit, mpl1 - 1);
    h.covers.push_back(std::move(c));
  }
  h.nl = read_b_nl(rt, unit);
  return h;
}

Library read_xslibb(core::Runtime& rt, int unit) {
  BinaryHeader h = read_b_header_records(rt, unit);
  Library lib;
  // The boundaries must be moved before the loop below: lib.groups() is computed from them and
  // would give 0 while they are missing, leaving each reaction without values.
  lib.boundaries = std::move(h.boundaries);
  lib.covers = std::move(h.covers);
  // h.nl is a plain integer and stays valid after the moves, whereas h.groups() must no longer be
  // used here because its boundaries have been moved away.
  for (int32_t i = 0; i < h.nl; ++i)
    lib.reactions.push_back(read_b_reaction(rt, unit, lib.groups()));
  return lib;
}

}  // namespace vorn::library
