// GESTOL: the measurement data file of one irradiation -> the activity
// file, the covariance files of the activities and of the fluence, the prior
// fluence file and the weighting-spectrum file.  The measurement data file
// (unit 7) is read whole first (measure/datafile.h), asking MODE and NGW on
// the console when the reading reaches them.
//
// Every output file is written whole once its data are read and checked, in
// the order activity file, activity covariance, fluence file, fluence
// covariance, weighting spectrum.
#include "measure/gestol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/stop.h"
#include "core/sum32.h"
#include "core/text.h"
#include "measure/actfil.h"
#include "measure/datafile.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"

namespace vorn::measure {

float group_value(int mode, float value, float lo, float hi) {
  const double v = value;
  if (mode == 1) return static_cast<float>(v * (static_cast<double>(hi) - static_cast<double>(lo)));
  if (mode == 3)
    return static_cast<float>(v * std::log(static_cast<double>(hi) / static_cast<double>(lo)));
  return value;
}

// Works in two passes: the first finds a covariance group for every fluence group, the second
// copies deviations and correlations through that table. With eg = {1, 2, 4} and ec = {0.5, 2,
// 10}, group 1 starts at 1 and falls in covariance group 1, while group 2 starts at 2 and falls in
// group 2, because the upper end of an interval is excluded. Upper boundaries of the fluence
// groups play no part.
CovMapping map_covariance(std::span<const float> eg, std::span<const float> ec,
                          std::span<const float> sc, const Triangle& corr) {
  // An empty span counts as no groups; without the test the subtraction would give -1.
  const int ng = eg.empty() ? 0 : static_cast<int>(eg.size()) - 1;
  const int ngc = ec.empty() ? 0 : static_cast<int>(ec.size()) - 1;
  CovMapping out;
  out.sd.assign(static_cast<size_t>(ng), 0.0F);
  out.corr = Triangle(ng);
  // Covariance groups are numbered from 1, which leaves 0 free to mean that none was found.
  std::vector<int> m(static_cast<size_t>(ng), 0);
  for (int i = 1; i <= ng; ++i) {
    const float e = eg[i - 1];
    for (int k = 1; k <= ngc; ++k) {
      if (ec[k - 1] <= e && e < ec[k]) {
        m[i - 1] = k;
        break;
      }
    }
    if (m[i - 1] == 0) {
      // The deviations are still zeros at this point, so a caller must look at missing_group
      // before using the rest of the result.
      out.missing_group = i;
      return out;
    }
  }
  for (int i = 1; i <= ng; ++i) {
    const int mi = m[i - 1];
    out.sd[i - 1] = sc[mi - 1];
    // With both sets of boundaries ascending, m never decreases, so m[j - 1] <= mi and the lookup
    // stays in the lower triangle. Two fluence groups inside one covariance group take its
    // diagonal element.
    for (int j = 1; j <= i; ++j) out.corr.at(i, j) = corr.at(mi, m[j - 1]);
  }
  return out;
}

// Needs one boundary more than there are values, in strictly ascending order, since each value is
// divided by its group width.
Weighting weighting_per_mev(int mode, std::span<const float> bounds,
                            std::span<const float> values) {
  Weighting w;
  w.per_mev.assign(values.begin(), values.end());
  // Stands in for a previous positive value until one is met, so a spectrum that starts with 0
  // gets 1.0E-24 there.
  float last = 1.0E-20F;
  for (size_t i = 0; i < w.per_mev.size(); ++i) {
    const float lo = bounds[i];
    const float hi = bounds[i + 1];
    float v = group_value(mode, w.per_mev[i], lo, hi);
    v = static_cast<float>(static_cast<double>(v) /
                           (static_cast<double>(hi) - static_cast<double>(lo)));
    // The test follows the division, so a quotient that underflows to 0 is replaced as well. With
    // unit widths and MODE 2, the values 2, 0, -1 become 2, 2.0E-4, 2.0E-4: last is not updated by
    // a replacement, so a run of zeros does not shrink further from group to group.
    if (v > 0.0F) {
      last = v;
    } else {
      v = static_cast<float>(1.0E-4 * static_cast<double>(last));
      w.corrected = true;
    }
    w.per_mev[i] = v;
  }
  return w;
}

namespace {

using core::kStar;
using core::Values;

using core::kConsoleUnit;
using core::kListingUnit;
// These numbers are also printed as TAPE7 to TAPE12 and TAPE17 by the opening dialogue, so a
// change here must be made there too.
constexpr int kDataUnit = 7;
constexpr int kActivityUnit = 8;
constexpr int kActcovUnit = 9;
constexpr int kFluenceUnit = 10;
constexpr int kFlucovUnit = 11;
constexpr int kWeightingUnit = 12;
constexpr int kCodesUnit = 17;

// One run of the program: its units and what it has read so far.
class Run : public MeasurementQuestions {
 public:
  explicit Run(core::Runtime& rt) : rt_(rt) {}
  void go();

 private:
  void dialogue();
  void activity_part();
  void fluence_part();
  void weighting_part();

  // A stop after a message about the data: on the console and the listing.
  [[noreturn]] void stop(std::string_view layout, const Values& list) {
    core::data_stop(rt_, core::StopTo::Both, layout, list);
  }
  // A value divided by a narrow group's width can leave the range of the
  // 32-bit real it is written from: the run stops, naming the item and the
  // group, before the file is written.
  void check_real(double v, const std::string& what, int group) {
    // Written as a test for the good case so that NaN, which fails every comparison, stops the run
    // along with infinities and values that are too large.
    if (std::fabs(v) <= std::numeric_limits<float>::max()) return;
    stop(R"(" ",A," OF GROUP",I5," IS BEYOND THE RANGE OF 32-BIT REALS, STOP!")", {what, group});
  }

  // The MODE question after a description line.
  int ask_mode(const std::string& description) {
    // The layout takes the description as 20 words of four characters, the way the headlines are
    // printed.
    rt_.write(kStar,
              R"(" DATA ON THE INPUT FLUENCE FILE:",/," ",20A4,/,)"
              R"(" MODE=1 :GROUP FLUENCE RATE PER UNIT ENERGY",/,)"
              R"(" MODE=2 :GROUP FLUENCE RATE VALUES",/,)"
              R"(" MODE=3      ""   ""      ""   PER UNIT LETHARGY",/," GIVE MODE")",
              core::words(description, core::kHeadlineWords));
    int32_t mode = 0;
    // The answer is not restricted to 1, 2 or 3: group_value takes values under any other MODE as
    // group values.
    rt_.read_free(kConsoleUnit, {&mode});
    return mode;
  }

  // The questions of the reading of the measurement data file.
  int fluence_mode(const MeasurementData& d) override {
    // Called back from within read_measurement_data, while d_ is still empty. The three question
    // methods must therefore use their argument d and not the member.
    rt_.write(kStar, R"(" ",/," HEADLINE FOR THE INPUT FLUENCE:",/," ",20A4,/)",
              core::words(d.fluence_headline, core::kHeadlineWords));
    return ask_mode(d.fluence_description);
  }
  int32_t weighting_groups(const MeasurementData& d) override {
    rt_.write(kStar, R"(" ",/," HEADLINES FOR WEIGHTING SPECTRUM:",/," ",20A4,/)",
              core::words(d.weight_headline, core::kHeadlineWords));
    for (const std::string* line : {&d.weight_line23, &d.weight_line24})
      rt_.write(kStar, R"(" ",20A4)", core::words(*line, core::kHeadlineWords));
    rt_.write_line(kStar, " GIVE NUMBER OF ENERGY GROUPS FOR WEIGHTING SPECTRUM");
    int32_t ngw = 0;
    rt_.read_free(kConsoleUnit, {&ngw});
    // Returned as typed; the reading checks the range before it sizes anything with it.
    return ngw;
  }
  int weighting_mode(const MeasurementData& d) override { return ask_mode(d.weight_description); }

  std::string ask_name() { return rt_.read_text(kConsoleUnit, core::kFileNameLength); }

  core::Runtime& rt_;
  std::string data_name_, act_name_, actcov_name_, codes_name_;
  std::string flu_name_, flucov_name_, weight_name_;
  CodeTable codes_;
  MeasurementData d_;
  // Set by fluence_part and used by weighting_part to scale the plot, so the fluence must be done
  // first.
  float fluence_sum_ = 0.0F;  // the norm of the output fluence
};

// The order is fixed by what the steps hand on: dialogue opens the units, the code table is needed
// by activity_part, and the reading fills d_ for all three parts. Passing *this lets the reading
// put its questions through this object. Since the whole data file is read before the first part
// runs, an error in a late item stops the run before any output data are written.
void Run::go() {
  dialogue();
  codes_ = read_codes(rt_, kCodesUnit, kMaxCodes);
  rt_.close(kCodesUnit);
  d_ = read_measurement_data(rt_, kDataUnit, *this);
  activity_part();
  fluence_part();
  weighting_part();
}

void Run::dialogue() {
  for (const char* line :
       {" PROGRAM GESTOL TO CONVERT THE DATA FILE TO USER FORMAT", " VERSION 11-90", "",
        " TAPE5  = INPUT FILE (TERMINAL) ", " TAPE6  = OUTPUT FILE (LINE PRINTER) (LPT1)",
        " TAPE7  = ONE OF THE DATA FILES, E.G. PS1.DAN", "                                 ",
        " TAPE8  = ACTIVITY OUTPUT FILE     ", " TAPE9  = COVARIANCE OF ACTIVITIES ",
        "                                   ", " TAPE10 = FLUENCE OUTPUT FILE IN SPECIAL FORMAT",
        " TAPE11 = OUTPUT FILE COVARIANCE OF FLUENCE   ",
        "                                               ",
        " TAPE12 = WEIGHTING SPECTRUM OUTPUT FILE IN SPECIAL FORMAT",
        " TAPE17 = DATA FILE CONNECTING THE REACTION CODES WITH ",
        "          THE MAT AND MT-NUMBERS", " "})
    rt_.write_line(kStar, line);
  // The banner goes out through kStar before this unit is opened; the unit is needed from the
  // first ask_name on.
  rt_.open(kConsoleUnit, "CON", core::Status::Unknown);

  rt_.write_line(kStar, " GIVE NAME OF PRINTER FILE (LPT1)");
  const std::string listing = ask_name();
  // An existing listing file is taken and written from its start, a missing
  // one created.
  rt_.open(kListingUnit, listing, core::Status::Unknown);
  // The listing has to be open before the data file is read, because stops on bad data write to it
  // as well as to the console.
  rt_.write(kListingUnit,
            R"(" ***********PROGRAM GESTOL***********************",/,/,)"
            R"(" TO CONVERT THE INPUT DATA FILE TO USER FORMAT",/," VERSION 11-90",/,/)");

  rt_.write_line(kStar, " GIVE NAME OF INPUT DATA FILE");
  data_name_ = ask_name();
  // Both input files, this one and the code table, are opened as soon as they are named and before
  // any of the five output files.
  rt_.open(kDataUnit, data_name_, core::Status::Old);
  rt_.write_line(kStar, " GIVE NAME OF OUTPUT ACTIVITY FILE");
  act_name_ = ask_name();
  rt_.write_line(kStar, " GIVE NAME OF OUTPUT COVARIANCE FILE OF ACTIVITIES");
  actcov_name_ = ask_name();
  rt_.write_line(kStar, " GIVE NAME OF FILE 17 FOR THE CONNECTION OF");
  rt_.write_line(kStar, " THE REACTION CODES WITH MAT AND MT NUMBERS");
  codes_name_ = ask_name();
  rt_.open(kCodesUnit, codes_name_, core::Status::Old);
  // The names are brought to a fixed length for the A20 fields, so that the columns line up
  // whatever was typed.
  rt_.write(kListingUnit,
            R"(" ",/," INPUT DATA FILE           :  ",A20,/," DATA FILE CONNECTING THE",/,)"
            R"(" REACTION CODE WITH MAT, MT:  ",A20,/," OUTPUT ACTIVITY FILE      :  ",A20,/,)"
            R"(" COVARIANCE OF ACTIVITIES  :  ",A20,/)",
            {core::fixed(data_name_, core::kFileNameLength),
             core::fixed(codes_name_, core::kFileNameLength),
             core::fixed(act_name_, core::kFileNameLength),
             core::fixed(actcov_name_, core::kFileNameLength)});
  rt_.open(kActivityUnit, act_name_, core::Status::New);
  rt_.open(kActcovUnit, actcov_name_, core::Status::New);

  rt_.write_line(kStar, " GIVE NAME OF OUTPUT FLUENCE FILE");
  flu_name_ = ask_name();
  rt_.open(kFluenceUnit, flu_name_, core::Status::New);
  rt_.write_line(kStar, " GIVE NAME OF OUTPUT FLUENCE COVARIANCE FILE");
  flucov_name_ = ask_name();
  rt_.open(kFlucovUnit, flucov_name_, core::Status::New);
  rt_.write_line(kStar, " GIVE NAME OF OUTPUT FLUENCE WEIGHTING FILE");
  weight_name_ = ask_name();
  rt_.open(kWeightingUnit, weight_name_, core::Status::New);
  rt_.write(kListingUnit,
            R"(" ",/," OUTPUT FLUENCE FILE     : ",A20,/," FLUENCE COVARIANCE FILE : ",A20,/,)"
            R"(" WEIGHTING SPECTRUM      : ",A20,/)",
            {core::fixed(flu_name_, core::kFileNameLength),
             core::fixed(flucov_name_, core::kFileNameLength),
             core::fixed(weight_name_, core::kFileNameLength)});
}

// Items 1-8: the activity file and the activity covariance file.
void Run::activity_part() {
  ActFile act;
  act.headline = d_.headline;
  // The list is the file name followed by the words of the headline, in the order of the A20 and
  // the 20A4 of the layout.
  rt_.write(kListingUnit, R"(" ",/," HEADLINE OF THE INPUT DATA FILE 7 (",A20," ) :",/," ",20A4,/)",
            Values{core::fixed(data_name_, core::kFileNameLength)}.add(std::span<const core::Value>(
                core::words(act.headline, core::kHeadlineWords).items())));
  const int32_t na = d_.na;
  rt_.write(kListingUnit, R"(" NUMBER OF ACTIVITIES: ",I5,/)", {na});

  ActCov cov;
  cov.headline = d_.act_cov_headline;
  cov.sd = d_.act_sd;
  rt_.write(kListingUnit, R"(" ",/," CONTENTS OF THE ACTIVITY FILE :",/)");
  for (int32_t i = 0; i < na; ++i) {
    const size_t k = static_cast<size_t>(i);
    RxLine line;
    // Entry k of the codes, activities and deviations describes the same reaction. All three were
    // read with NA entries, so one index serves them.
    line.name = d_.codes[k];
    line.activity = d_.activity[k];
    line.sd = cov.sd[k];
    const MatMt m = lookup_code(codes_, line.name);
    line.mat = m.mat;
    line.mt = m.mt;
    act.lines.push_back(line);
    // A literal blank is put ahead of kRxlineLayout, which shifts the listing row by one
    // character.
    rt_.write(kListingUnit, std::string(R"(" ",)") + std::string(kRxlineLayout),
              rxline_values(line));
  }
  // Written only after the loop has looked up every code, so the file is not begun with some lines
  // still unresolved.
  write_actfil(rt_, kActivityUnit, act);
  rt_.close(kActivityUnit);

  cov.corr = d_.act_corr;
  write_actcov(rt_, kActcovUnit, cov);
  rt_.close(kActcovUnit);
}

// Items 9-21: the prior fluence and its covariance.
void Run::fluence_part() {
  const std::string& flu_head = d_.fluence_headline;
  const int mode = d_.fluence_mode;
  const int32_t ng = d_.ng;
  rt_.write(kListingUnit, R"(" ",/," NUMBER OF GROUPS IN FLUENCE PART: ",I5,/)", {ng});
  const std::vector<float>& eg = d_.eg;
  // A working copy that changes its meaning twice: values as read, then group values, then values
  // per MeV. With MODE 1, a value of 3 on a group from 1 to 3 MeV becomes 6, adds 6 to the norm,
  // and is 3 again when written. d_.fluence keeps what was read.
  std::vector<float> f = d_.fluence;
  for (int32_t i = 0; i < ng; ++i) {
    const size_t k = static_cast<size_t>(i);
    f[k] = group_value(mode, f[k], eg[k], eg[k + 1]);
  }

  // Items 15-20: the covariance, perhaps on other groups.
  FluCov fc;
  fc.headline = d_.flu_cov_headline;
  const int32_t ngc = d_.ngc;
  rt_.write(kListingUnit, R"(" NUMBER OF GROUPS COVARIANCE FILE OF FLUENCE: ",I4,/)", {ngc});
  const std::vector<float>& ec = d_.ec;
  const std::vector<float>& sc = d_.sc;
  const Triangle& corr = d_.corr;

  std::vector<float> x;
  // The number of groups decides: with equal counts the covariance is taken over group by group,
  // otherwise it is mapped by the boundaries.
  if (ngc == ng) {
    x = sc;
    fc.corr = corr;
  } else {
    rt_.write_line(kListingUnit, " DIFFERENT GROUP STRUCTURE, COVARIANCE MATRIX CONVERTED");
    CovMapping mp = map_covariance(eg, ec, sc, corr);
    // Must be tested before mp.sd and mp.corr are used, since an incomplete mapping still holds
    // zeros. A nonzero missing_group is at least 1, so the index below is valid.
    if (mp.missing_group != 0)
      stop(
          R"(" FLUENCE GROUP",I5," (LOWER BOUNDARY",1P,E11.3," MEV) LIES IN NO COVARIANCE GROUP, STOP!")",
          {mp.missing_group, eg[mp.missing_group - 1]});
    x = mp.sd;
    fc.corr = std::move(mp.corr);
  }
  fc.bounds = eg;
  // Has to come before the loop that turns x into absolute deviations: here x is still in per
  // cent.
  fc.sd = x;

  // A pass of its own, so that a bad last group stops the run before anything is written to the
  // fluence file. The widths are positive because the reading has checked that eg ascends
  // strictly.
  for (int32_t i = 0; i < ng; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double per_mev =
        static_cast<double>(f[k]) / (static_cast<double>(eg[k + 1]) - static_cast<double>(eg[k]));
    check_real(per_mev, "FLUENCE PER MEV (ITEM 14)", i + 1);
    // Repeats the arithmetic of the conversion below, including the narrowing of per_mev to 32
    // bits, so that it judges the number that will be stored. The narrowing relies on the check
    // just before it.
    check_real(static_cast<double>(x[k]) * static_cast<float>(per_mev) / 100.0,
               "STANDARD DEVIATION PER MEV (ITEM 19)", i + 1);
  }

  // The fluence file: per MeV, with absolute deviations per MeV.
  // The plot arrays are the stores of 641 values; past the last group they
  // hold zeros.
  std::vector<float> y(kGestolStore, 0.0F), z(kGestolStore, 0.0F);
  float sum = 0.0F;
  for (int32_t i = 0; i < ng; ++i) {
    const size_t k = static_cast<size_t>(i);
    // The norm adds up group values, so this line must stay ahead of the division by the width.
    sum = sum + f[k];
    f[k] = static_cast<float>(static_cast<double>(f[k]) /
                              (static_cast<double>(eg[k + 1]) - static_cast<double>(eg[k])));
    // Uses f[k] already per MeV: 10 per cent of 3 per MeV gives 0.3 per MeV.
    x[k] = static_cast<float>(static_cast<double>(x[k]) * static_cast<double>(f[k]) / 100.0);
    y[k] = f[k];
    z[k] = x[k];
  }
  // The energies are the NG lower boundaries; the upper end of the last group goes separately as
  // top.
  spectra::write_fluence_file(rt_, kFluenceUnit, spectra::kGestolPriorLayout,
                              {.headline = flu_head,
                               .top = eg[ng],
                               .iun = 1,
                               .energies = std::span<const float>(eg).first(ng),
                               .values = f,
                               .third = x});
  fluence_sum_ = sum;
  rt_.write(kListingUnit, R"(" ",/," NORM OF OUTPUT FLUENCE: ",1P,E12.4)", {sum});
  // The first 14 characters of the name and the 6 of OUTPUT make a title of 20.
  const std::string title = core::fixed(flu_name_, core::kFileNameLength).substr(0, 14) + "OUTPUT";
  // One point for each boundary. With NG=3 there are 4 points, and the last has the value and
  // deviation 0 left from the initial fill.
  const int n = ng + 1;
  spectra::WRPLOT(rt_, {.x = eg,
                        .y = y,
                        .z = z,
                        .n = n,
                        .control1 = -2,
                        .control2 = -1,
                        .title1 = title,
                        .title2 = "FLUX PER DLNE"});
  // The arrays are those of the call before; control1 and the second title differ.
  spectra::WRPLOT(rt_, {.x = eg,
                        .y = y,
                        .z = z,
                        .n = n,
                        .control1 = 2,
                        .control2 = -1,
                        .title1 = title,
                        .title2 = "FLUX PER DE"});
  spectra::WRPLOT(rt_, {.x = eg,
                        .y = y,
                        .z = z,
                        .n = n,
                        .control1 = -2,
                        .control2 = -1,
                        .control4 = 0,
                        .title1 = title,
                        .title2 = "FLUX PER DLNE"});
  rt_.close(kFluenceUnit);

  // Item 21: the comment lines, up to and including the one with the end key.
  fc.comments = d_.comments;
  // Comes last because fc is complete only with its comments; headline, boundaries, deviations and
  // correlations were set further up.
  write_flucov(rt_, kFlucovUnit, fc);
  rt_.close(kFlucovUnit);
}

// Items 22-27: the weighting spectrum.
void Run::weighting_part() {
  const std::string& head = d_.weight_headline;
  const int32_t ngw = d_.ngw;
  const std::vector<float>& ew = d_.ew;
  const int mode = d_.weight_mode;
  const std::vector<float>& wv = d_.weight;

  const Weighting w = weighting_per_mev(mode, ew, wv);
  // An overflow in the conversion has become an infinity by now and is caught here, before it can
  // reach the norm or the file.
  for (int32_t i = 0; i < ngw; ++i)
    check_real(w.per_mev[static_cast<size_t>(i)], "WEIGHTING VALUE PER MEV (ITEM 27)", i + 1);
  // The norm is the sum of width times value per MeV, so replaced values count in it too. Widths 1
  // and 2 with values 3 and 0.5 give 3 + 1 = 4.
  const float normw = core::sum32(static_cast<size_t>(ngw), [&](size_t k) {
    return (static_cast<double>(ew[k + 1]) - static_cast<double>(ew[k])) *
           static_cast<double>(w.per_mev[k]);
  });
  // The plot scales the spectrum to the norm of the fluence, dividing by
  // NORMW once for every group.  A spectrum of no groups divides by nothing
  // and is written as it stands (its norm is 0); a norm that vanishes under
  // the values of some groups (a float underflow) would put Inf into the plot.
  if (ngw > 0 && !(normw > 0.0F))
    stop(R"(" NORM OF THE WEIGHTING SPECTRUM IS",1P,E12.4,", STOP!")", {normw});

  // The spectrum has no deviations of its own, so the same values fill both columns. With no
  // groups ew still holds one boundary, which keeps ew[ngw] valid.
  spectra::write_fluence_file(rt_, kWeightingUnit, spectra::kGestolWeightingLayout,
                              {.headline = head,
                               .top = ew[ngw],
                               .iun = 0,
                               .energies = std::span<const float>(ew).first(ngw),
                               .values = w.per_mev,
                               .third = w.per_mev});
  if (w.corrected)
    rt_.write(kListingUnit, R"(" ",/," SPECTRAL FLUENCE VALUES OF THE WEIGHTING",/,)"
                            R"(" SPECTRUM WERE FOUND TO VANISH. THESE VALUES WERE CORRECTED",/,)"
                            R"(" TO A SMALL CONTRIBUTION",/)");

  std::vector<float> px(kGestolPlotPoints, 0.0F), py(kGestolPlotPoints, 0.0F),
      pz(kGestolPlotPoints, 0.0F);
  // Fits because NGW is at most 640, which makes at most 641 boundaries, the size of px. Raising
  // the limit on NGW means raising kGestolPlotPoints with it.
  std::copy(ew.begin(), ew.end(), px.begin());
  for (int32_t i = 0; i < ngw; ++i) {
    const size_t k = static_cast<size_t>(i);
    pz[k] = w.per_mev[k];
    // With a fluence norm of 8 and a spectrum norm of 4 every value is doubled, so that py
    // integrates to 8. pz keeps the unscaled values.
    py[k] = static_cast<float>(static_cast<double>(w.per_mev[k]) *
                               static_cast<double>(fluence_sum_) / static_cast<double>(normw));
  }
  // The full length is passed whatever NGW is; entries past the last boundary are zeros in all
  // three arrays.
  spectra::WRPLOT(rt_, {.x = px,
                        .y = py,
                        .z = pz,
                        .n = kGestolPlotPoints,
                        .control1 = 0,
                        .title1 = core::fixed(weight_name_, core::kFileNameLength),
                        .title2 = "FLUX PER DLNE"});
  rt_.write(kListingUnit, R"(" ",/,/," NORM WEIGHTING  SPECTRUM: ",1P,E12.4)", {normw});
}

}  // namespace

void GESTOL(core::Runtime& rt) { Run(rt).go(); }

}  // namespace vorn::measure
