// The measurement data file: see datafile.h.
#include "measure/datafile.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/errors.h"
#include "core/stop.h"
#include "core/text.h"
#include "measure/readfault.h"

namespace vorn::measure {

namespace {

// Wraps the runtime's reads so that a failed one goes to detail::fault with the label of its item,
// and holds the checks on counts and boundaries. Reads advance the unit, so the calls below must
// keep the order of the items in the file.
class Reader {
 public:
  Reader(core::Runtime& rt, int unit) : rt_(rt), unit_(unit) {}

  std::string line_item(const std::string& what) {
    std::string h(core::kHeadlineLength, ' ');
    const core::ReadResult r = rt_.try_read(unit_, "A80", {core::Text{&h, core::kHeadlineLength}});
    if (!r.ok()) detail::fault(rt_, unit_, r, what);
    return core::fixed(h, core::kHeadlineLength);
  }
  int32_t count_item(const std::string& what) {
    int32_t n = 0;
    const core::ReadResult r = rt_.try_read_free(unit_, {&n});
    if (!r.ok()) detail::fault(rt_, unit_, r, what);
    return n;
  }
  std::vector<float> reals_item(int n, std::string_view layout, const std::string& what) {
    // A count below zero gives an empty vector instead of a huge size_t. The vector has its final
    // size before refs points into it and must not be resized until the read is done.
    std::vector<float> v(static_cast<size_t>(std::max(n, 0)), 0.0F);
    core::InRefs refs;
    refs.add(std::span<float>(v));
    const core::ReadResult r = rt_.try_read(unit_, layout, refs);
    if (!r.ok()) detail::fault(rt_, unit_, r, what);
    return v;
  }
  Triangle triangle_item(int n, const std::string& what) {
    Triangle t(n);
    core::InRefs refs;
    refs.add(std::span<int32_t>(t.values()));
    const core::ReadResult r = rt_.try_read(unit_, kTriangleLayout, refs);
    if (!r.ok()) detail::fault(rt_, unit_, r, what);
    return t;
  }
  void check(const std::string& what, long long n, long long min, long long max) {
    core::check_count(unit_, rt_.file_name(unit_), what, n, min, max);
  }

  // A stop after a message about the data: on the console and the listing.
  [[noreturn]] void stop(std::string_view layout, const core::Values& list) {
    core::data_stop(rt_, core::StopTo::Both, layout, list);
  }
  // Group boundaries of an item must ascend strictly (a group width divides).
  void check_ascending(std::span<const float> b, const std::string& part) {
    const int g = first_non_ascending(b);
    if (g == 0) return;
    stop(R"(" GROUP BOUNDARIES OF THE ",A," DO NOT ASCEND AT GROUP",I5,", STOP!")", {part, g});
  }
  // LN(hi/lo) needs a positive lowest boundary (ascending boundaries then
  // give positive ratios everywhere).
  void check_log(int mode, std::span<const float> b, const std::string& part) {
    // Fewer than two boundaries make no group, so no ratio is taken and a lowest boundary of 0
    // passes. With any MODE other than 3 it passes too.
    if (mode != 3 || b.size() < 2 || b[0] > 0.0F) return;
    stop(R"(" MODE=3 NEEDS LN(E2/E1) BUT THE LOWEST BOUNDARY OF THE ",A," IS",1P,E11.3,", STOP!")",
         {part, b[0]});
  }

  core::Runtime& rt_;
  int unit_;
};

}  // namespace

MeasurementData read_measurement_data(core::Runtime& rt, int unit, MeasurementQuestions& q) {
  Reader in(rt, unit);
  MeasurementData d;

  // Items 1-8: the activities and their covariance.
  d.headline = in.line_item("ITEM 1 (HEADLINE)");
  d.na = in.count_item("ITEM 2 (NUMBER OF ACTIVITIES)");
  in.check("NUMBER OF ACTIVITIES (ITEM 2)", d.na, 0, kGestolMaxActivities);
  // Item 3: pairs of activity and code, three to a line.
  const size_t na = static_cast<size_t>(d.na);
  // The range check on NA must come first: a negative count cast to size_t would ask for an
  // enormous vector.
  d.activity.assign(na, 0.0F);
  std::vector<std::string> w1(na, "    "), w2(na, "    ");
  {
    // The list runs activity, first word, second word for each pair, matching E10.3 and 2A4 of the
    // layout. Three pairs fill a line, so NA=7 takes three lines, the last with one pair.
    core::InRefs refs;
    for (size_t i = 0; i < na; ++i)
      refs.add(&d.activity[i]).add(core::Text{&w1[i], 4}).add(core::Text{&w2[i], 4});
    const core::ReadResult r = rt.try_read(unit, "3(E10.3,1X,2A4,2X)", refs);
    if (!r.ok()) detail::fault(rt, unit, r, "ITEM 3 (ACTIVITIES AND REACTION CODES)");
  }
  for (size_t i = 0; i < na; ++i)
    d.codes.push_back(core::join_words(std::array<std::string, 2>{w1[i], w2[i]}));
  // The text is dropped, but the line must be read to bring the unit to item 5.
  in.line_item("ITEM 4");
  d.act_cov_headline = in.line_item("ITEM 5 (HEADLINE OF THE ACTIVITY COVARIANCE)");
  const int32_t na6 = in.count_item("ITEM 6 (NUMBER OF ACTIVITIES)");
  in.check("NUMBER OF ACTIVITIES (ITEM 6)", na6, 0, kGestolMaxActivities);
  // Items 7 and 8 are sized by NA of item 2, so a different count here would put the following
  // reads out of step with the file.
  if (na6 != d.na)
    in.stop(
        R"(" NUMBER OF ACTIVITIES OF ITEM 2, NA=",I5,", DIFFERS FROM ITEM 6, NA=",I5,", STOP!")",
        {d.na, na6});
  d.act_sd = in.reals_item(d.na, "8E10.3", "ITEM 7 (STANDARD DEVIATIONS OF THE ACTIVITIES)");
  d.act_corr = in.triangle_item(d.na, "ITEM 8 (CORRELATIONS OF THE ACTIVITIES)");

  // Items 9-21: the prior fluence and its covariance.
  in.line_item("ITEM 9");
  d.fluence_headline = in.line_item("ITEM 10 (HEADLINE OF THE FLUENCE)");
  d.fluence_description = in.line_item("ITEM 11 (DESCRIPTION OF THE FLUENCE)");
  // Asked before item 12 is read: d holds the fluence headline and description, but no group data
  // yet.
  d.fluence_mode = q.fluence_mode(d);
  d.ng = in.count_item("ITEM 12 (NUMBER OF FLUENCE GROUPS)");
  if (d.ng > kGestolMaxGroups)
    rt.write(core::kStar, R"(" MORE THEN 100 GROUPS, STOP! NG=",I5)", {d.ng});
  in.check("NUMBER OF FLUENCE GROUPS (ITEM 12)", d.ng, 0, kGestolMaxGroups);
  d.eg = in.reals_item(d.ng + 1, "8E10.3", "ITEM 13 (FLUENCE GROUP BOUNDARIES)");
  d.fluence = in.reals_item(d.ng, "8E10.3", "ITEM 14 (FLUENCE VALUES)");
  // Ascent is tested before the logarithm because check_log looks at the lowest boundary alone and
  // relies on the others being larger.
  in.check_ascending(d.eg, "FLUENCE (ITEM 13)");
  in.check_log(d.fluence_mode, d.eg, "FLUENCE (ITEM 13)");

  const std::string first = in.line_item("ITEM 15 (FIRST LINE OF THE FLUENCE COVARIANCE PART)");
  // A line starting ABCDEFGHIJ gives the key EFGH. The loop of item 21 compares the same four
  // columns.
  d.end_key = first.substr(4, 4);
  d.flu_cov_headline = in.line_item("ITEM 16 (HEADLINE OF THE FLUENCE COVARIANCE)");
  d.ngc = in.count_item("ITEM 17 (NUMBER OF COVARIANCE GROUPS)");
  in.check("NUMBER OF COVARIANCE GROUPS (ITEM 17)", d.ngc, 0, kGestolMaxGroups);
  d.ec = in.reals_item(d.ngc + 1, "1P,8E10.3", "ITEM 18 (COVARIANCE GROUP BOUNDARIES)");
  in.check_ascending(d.ec, "FLUENCE COVARIANCE (ITEM 18)");
  d.sc = in.reals_item(d.ngc, "1P,8E10.3", "ITEM 19 (STANDARD DEVIATIONS OF THE FLUENCE)");
  d.corr = in.triangle_item(d.ngc, "ITEM 20 (CORRELATIONS OF THE FLUENCE)");
  // Item 21: the comment lines, up to and including the one with the end key.
  for (;;) {
    const std::string line =
        in.line_item("ITEM 21 (COMMENT LINES UP TO THE END KEY \"" + d.end_key + "\")");
    // Stored before the test, so that the line with the end key is kept as well. If the key never
    // turns up, the loop goes on until a read fails, and the fault names item 21.
    d.comments.push_back(line);
    if (line.substr(4, 4) == d.end_key) break;
  }

  // Items 22-27: the weighting spectrum.
  d.weight_headline = in.line_item("ITEM 22 (HEADLINE OF THE WEIGHTING SPECTRUM)");
  d.weight_line23 = in.line_item("ITEM 23");
  d.weight_line24 = in.line_item("ITEM 24");
  d.ngw = q.weighting_groups(d);
  // NGW was typed in, hence the console's unit and name in the error. It must be in range before
  // it sizes items 25 and 27.
  core::check_count(core::kConsoleUnit, rt.file_name(core::kConsoleUnit),
                    "NUMBER OF WEIGHTING GROUPS", d.ngw, 0, kGestolMaxWeightGroups);
  d.ew = in.reals_item(d.ngw + 1, "7E11.3", "ITEM 25 (WEIGHTING BOUNDARIES)");
  in.check_ascending(d.ew, "WEIGHTING SPECTRUM (ITEM 25)");
  d.weight_description = in.line_item("ITEM 26 (DESCRIPTION OF THE WEIGHTING SPECTRUM)");
  d.weight_mode = q.weighting_mode(d);
  d.weight = in.reals_item(d.ngw, "7E11.3", "ITEM 27 (WEIGHTING VALUES)");
  // This test cannot stand beside the ascent check of item 25, since MODE is asked only after item
  // 26.
  in.check_log(d.weight_mode, d.ew, "WEIGHTING SPECTRUM (ITEM 25)");
  return d;
}

}  // namespace vorn::measure
