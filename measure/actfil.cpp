// The activity file, its tail and the reaction-code file.
#include "measure/actfil.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "core/freeform.h"
#include "core/text.h"
#include "measure/readfault.h"

namespace vorn::measure {

namespace {

using detail::fault;

}  // namespace

// The name is read with one A8 field: the same 8 columns, the same blank
// padding of a short line, as the two words of 2A4.
std::string_view rxline_read_layout(RxLayout layout) {
  switch (layout) {
    case RxLayout::Activities:
      return "A8,E10.3,F10.3";
    case RxLayout::ActivitiesScaled:
      // The 0P is needed because a scale factor stays in force for the fields after it. Without it
      // the standard deviation would be scaled too, and 5.0 written without an exponent would be
      // read as 0.5.
      return "A8,1P,E10.3,0P,F10.3";
    case RxLayout::Codes:
      // Columns 9-29 are skipped (8 + 21 = 29), so MAT starts in column 30 even where a reaction
      // line carries its activity and standard deviation there.
      return "A8,21X,I6,1X,I4";
    case RxLayout::Full:
      return "A8,E10.3,F10.3,1X,I6,1X,I4";
  }
  return "A8,E10.3,F10.3";
}

// The fields are added in the order in which rxline_read_layout names them for the same layout, so
// the two switches have to change together. The list points into line, which must stay in place
// until the read is done.
core::InRefs rxline_refs(RxLine& line, RxLayout layout) {
  core::InRefs refs;
  refs.add(core::Text{&line.name, core::kNameLength});
  switch (layout) {
    case RxLayout::Activities:
    case RxLayout::ActivitiesScaled:
      refs.add(&line.activity).add(&line.sd);
      break;
    case RxLayout::Codes:
      refs.add(&line.mat).add(&line.mt);
      break;
    case RxLayout::Full:
      refs.add(&line.activity).add(&line.sd).add(&line.mat).add(&line.mt);
      break;
  }
  return refs;
}

// The name goes out as two words of four characters to match 2A4, which makes six items for the
// six fields of kRxlineLayout.
core::Values rxline_values(const RxLine& line) {
  core::Values v;
  return core::add_words(v, line.name, 2)
      .add(line.activity)
      .add(line.sd)
      .add(line.mat)
      .add(line.mt);
}

void write_rxline(core::Runtime& rt, int unit, const RxLine& line) {
  rt.write(unit, kRxlineLayout, rxline_values(line));
}

// Format and input list come from the same layout value, which keeps their fields in step.
core::ReadResult try_read_rxline(core::Runtime& rt, int unit, RxLine& line, RxLayout layout) {
  return rt.try_read(unit, rxline_read_layout(layout), rxline_refs(line, layout));
}

void write_actfil(core::Runtime& rt, int unit, const ActFile& file) {
  rt.write(unit, kHeadlineLayout, core::words(file.headline, core::kHeadlineWords));
  rt.write(unit, kCountLayout, {static_cast<int>(file.lines.size())});
  for (const RxLine& l : file.lines) write_rxline(rt, unit, l);
}

// Each step has the same two ways out: a strict caller gets the error from fault, a lenient one
// gets the file as filled so far with complete = false. The steps follow the lines of the file,
// since the unit only moves forward from one read to the next.
ActFile read_actfil(core::Runtime& rt, int unit, const ActReadSpec& spec) {
  ActFile f;
  core::ReadResult r = rt.try_read(unit, "A80", {core::Text{&f.headline, core::kHeadlineLength}});
  if (!r.ok()) {
    if (!spec.lenient) fault(rt, unit, r, "THE HEADLINE OF THE ACTIVITY FILE");
    f.complete = false;
    return f;
  }
  int32_t na = 0;
  r = rt.try_read_free(unit, {&na});
  if (!r.ok()) {
    if (!spec.lenient) fault(rt, unit, r, "THE NUMBER OF ACTIVITIES");
    f.complete = false;
    return f;
  }
  // This check binds lenient callers too. It must come before the assign below, where a negative
  // NA cast to size_t would ask for an enormous table.
  core::check_count(unit, rt.file_name(unit), "NUMBER OF ACTIVITIES", na, 0, spec.max_reactions);
  f.na = na;
  f.lines.assign(static_cast<size_t>(na), RxLine{});
  if (spec.reals64) {
    f.activity64.assign(static_cast<size_t>(na), 0.0);
    f.sd64.assign(static_cast<size_t>(na), 0.0);
  }
  for (int32_t i = 0; i < na; ++i) {
    // The 64-bit list is name, activity and standard deviation whatever spec.layout says, so
    // reals64 only goes with a layout of those three fields.
    if (spec.reals64)
      r = rt.try_read(
          unit, rxline_read_layout(spec.layout),
          {core::Text{&f.lines[i].name, core::kNameLength}, &f.activity64[i], &f.sd64[i]});
    else
      r = try_read_rxline(rt, unit, f.lines[i], spec.layout);
    // With NA = 5 and an unreadable third line, a lenient caller gets na = 5, five entries and
    // lines_read = 2. The third entry may be partly filled, so only the first lines_read entries
    // count as read.
    if (!r.ok()) {
      if (!spec.lenient) fault(rt, unit, r, "REACTION LINE " + std::to_string(i + 1));
      f.complete = false;
      return f;
    }
    f.lines_read = i + 1;
  }
  return f;
}

ActTail read_tail(core::Runtime& rt, int unit, const TailReadSpec& spec) {
  ActTail t;
  int32_t nd = 0;
  core::ReadResult r = rt.try_read_free(unit, {&nd});
  if (!r.ok())
    fault(rt, unit, r, "THE NUMBER OF DOSE OR REFERENCE REACTIONS (TAIL OF THE ACTIVITY FILE)");
  core::check_count(unit, rt.file_name(unit), "NUMBER OF DOSE OR REFERENCE REACTIONS", nd, 0,
                    spec.max_names);
  t.nd = nd;
  t.names.assign(static_cast<size_t>(nd), std::string(core::kNameLength, ' '));
  for (int32_t j = 0; j < nd; ++j) {
    std::string& name = t.names[j];
    r = rt.try_read(unit, "A8", {core::Text{&name, core::kNameLength}});
    // A lenient caller still gets nd names: a failed read does not end the loop, and the entry is
    // brought back to 8 characters so that exact comparisons keep working.
    if (!r.ok()) {
      if (!spec.lenient_names) fault(rt, unit, r, "DOSE REACTION NAME " + std::to_string(j + 1));
      name = core::fixed(name, core::kNameLength);
    }
  }
  // The status of this read is not looked at. The optional is therefore set whenever it was asked
  // for, and having a value does not show that the line was there.
  if (spec.reference) {
    std::string ref(core::kNameLength, ' ');
    r = rt.try_read(unit, "A8", {core::Text{&ref, core::kNameLength}});
    t.reference = core::fixed(ref, core::kNameLength);
  }
  return t;
}

void write_cover_actfil(core::Runtime& rt, int unit, const CoverActFile& file) {
  rt.write(unit, kHeadlineLayout, core::words(file.headline, core::kHeadlineWords));
  rt.write(unit, "2I5", {static_cast<int>(file.lines.size()), file.IGEOM});
  for (const CoverRxLine& l : file.lines) {
    // The first 40 columns use the same item list as a plain reaction line. The cover fields must
    // follow in the order of kCoverRxlineLayout, with the symbol brought to the two characters of
    // A2.
    core::Values v = rxline_values(l.rx);
    v.add(core::fixed(l.COVSYM, kCovsymLength)).add(l.COVTHK).add(l.FOLTHK);
    rt.write(unit, kCoverRxlineLayout, v);
  }
}

CoverActFile read_cover_actfil(core::Runtime& rt, int unit, int max_reactions) {
  CoverActFile f;
  core::ReadResult r = rt.try_read(unit, "A80", {core::Text{&f.headline, core::kHeadlineLength}});
  if (!r.ok()) fault(rt, unit, r, "THE HEADLINE OF THE ACTIVITY FILE");
  f.headline = core::fixed(f.headline, core::kHeadlineLength);

  // NA and IGEOM from line 2 alone: a free-form read that may not run on
  // into the first reaction line.
  const std::optional<std::string> line2 = rt.read_line(unit);
  int32_t na = 0;
  if (!line2) {
    r.status = core::ReadStatus::End;
  } else {
    r = core::read_free_line(*line2, {&na, &f.IGEOM});
    // End from read_free_line means that the line ran out of numbers, as with "12" alone, not that
    // the file ended. It gets its own message before the general fault below can word it as an end
    // of file.
    if (r.status == core::ReadStatus::End)
      rt.fail(unit, "LINE 2 HOLDS FEWER THAN TWO NUMBERS, EXPECTED NA AND IGEOM");
  }
  if (!r.ok()) fault(rt, unit, r, "NA AND IGEOM");
  core::check_count(unit, rt.file_name(unit), "NUMBER OF REACTION LINES NA", na, 0, max_reactions);

  // The reaction line as the solving programs read it, then the cover fields.
  const std::string layout =
      std::string(rxline_read_layout(RxLayout::Full)) + ",1X,A2,E10.3,1X,E10.3";
  f.lines.assign(static_cast<size_t>(na), CoverRxLine{});
  for (int32_t i = 0; i < na; ++i) {
    CoverRxLine& l = f.lines[static_cast<size_t>(i)];
    // The list starts with the five fields of Full, just as the layout string does, and the cover
    // fields are appended to both in the same order.
    core::InRefs refs = rxline_refs(l.rx, RxLayout::Full);
    refs.add(core::Text{&l.COVSYM, kCovsymLength}).add(&l.COVTHK).add(&l.FOLTHK);
    r = rt.try_read(unit, layout, refs);
    if (!r.ok()) fault(rt, unit, r, "REACTION LINE " + std::to_string(i + 1));
    l.rx.name = core::fixed(l.rx.name, core::kNameLength);
    l.COVSYM = core::fixed(l.COVSYM, kCovsymLength);
  }
  return f;
}

CodeTable read_codes(core::Runtime& rt, int unit, int max_codes) {
  CodeTable table;
  core::ReadResult r =
      rt.try_read(unit, "A80", {core::Text{&table.headline, core::kHeadlineLength}});
  if (!r.ok()) fault(rt, unit, r, "THE HEADLINE OF THE REACTION-CODE FILE");
  int32_t ncode = 0;
  r = rt.try_read_free(unit, {&ncode});
  if (!r.ok()) fault(rt, unit, r, "THE NUMBER OF REACTION CODES");
  core::check_count(unit, rt.file_name(unit), "NUMBER OF REACTION CODES", ncode, 0, max_codes);
  table.entries.assign(static_cast<size_t>(ncode), CodeEntry{});
  for (int32_t i = 0; i < ncode; ++i) {
    CodeEntry& e = table.entries[i];
    // These are the fields of RxLayout::Codes, read into a CodeEntry. The code is stored as the
    // read leaves it, and lookup_code brings it to 8 characters when comparing.
    r = rt.try_read(unit, "A8,21X,I6,1X,I4",
                    {core::Text{&e.code, core::kNameLength}, &e.mat, &e.mt});
    if (!r.ok()) fault(rt, unit, r, "REACTION-CODE ENTRY " + std::to_string(i + 1));
  }
  return table;
}

MatMt lookup_code(const CodeTable& table, std::string_view code) {
  // Key and entry both pass through core::fixed, so a code given without its trailing blanks still
  // matches an entry read from 8 columns.
  const std::string key = core::fixed(code, core::kNameLength);
  MatMt m;
  // There is no early exit, because a later match has to overwrite an earlier one: with the same
  // code in entries 2 and 5, the numbers of entry 5 are returned.
  for (const CodeEntry& e : table.entries) {
    if (core::fixed(e.code, core::kNameLength) == key) {
      m.mat = e.mat;
      m.mt = e.mt;
      // found tells a missing code from an entry that itself holds 0 and 0.
      m.found = true;
    }
  }
  return m;
}

}  // namespace vorn::measure
