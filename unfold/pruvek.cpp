// PRUVEK: dialogue, input, start spectrum, VORN-II iteration, results.
#include "unfold/pruvek.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/stop.h"
#include "core/text.h"
#include "core/values.h"
#include "core/vectors.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"
#include "unfold/findrx.h"

namespace vorn::unfold {

namespace {

using core::Values;

// The run ends after a message about the data on the listing.
constexpr core::StopTo kStopTo = core::StopTo::Listing;

// The two 4-character words of a reaction name, for a 2A4 field pair.
void add_name(Values& v, const std::string& name) { core::add_words(v, name, 2); }

// An uncertainty s in per cent of a (32-bit); not a number when a is 0, so
// that its field lists as asterisks.
float per_cent(float s, float a) {
  return a != 0.0f ? static_cast<float>(100.0 * s / a) : std::numeric_limits<float>::quiet_NaN();
}

// A group value per MeV of group width, as the plot data sets and the
// output fluence file carry it.  Divided by the width of a narrow group, a
// large group value can leave the range of a 32-bit real: the run stops,
// naming the group.
float per_mev(core::Runtime& rt, const PruvekData& d, int k) {
  // The 32-bit boundaries are widened before they are subtracted, so the width of a narrow group
  // is not rounded again. It is not zero, because the boundaries have been checked to ascend
  // before any spectrum is divided.
  const double width = static_cast<double>(d.e[k + 1]) - static_cast<double>(d.e[k]);
  const double q = static_cast<double>(d.phi[k]) / width;
  // The test is written as a negated "<=" so that a quotient that is not a number stops the run
  // too; a plain ">" would let it pass. It must come before the conversion to 32 bits below.
  if (!(std::fabs(q) <= std::numeric_limits<float>::max()))
    core::data_stop(
        rt, kStopTo,
        R"(" FLUENCE PER MEV OF GROUP",I5," IS BEYOND THE RANGE OF 32-BIT REALS. STOP")", {k + 1});
  return static_cast<float>(q);
}

// A calculated activity below zero (negative group values of an old start
// spectrum, or negative cross sections) has no logarithm of A/C: the run
// stops naming the reaction rather than carry the undefined value into the
// normalisation, CHI and the unfolded fluence file.  A calculated activity
// of exactly 0 is no fault: that activity takes no part in the iteration.
void stop_on_negative_calculated(core::Runtime& rt, const PruvekData& d) {
  for (int i = 0; i < d.na; ++i) {
    // A reaction with a measured activity of 0 is passed over: CHISQ, normalise and vorn2_pass
    // skip it as well, so the sign of its calculated value never reaches a logarithm.
    if (d.a[i] != 0.0f && d.c[i] < 0.0f) {
      Values v;
      add_name(v, d.names[i]);
      v.add(d.c[i]);
      core::data_stop(rt, kStopTo,
                      R"(" NEGATIVE CALCULATED ACTIVITY OF REACTION ",2A4,":",1P,E12.4,". STOP")",
                      v);
    }
  }
}

}  // namespace

// ============================================================== OPNFIL

void OPNFIL(core::Runtime& rt, PruvekData& d) {
  // The console comes first because the names of all other files are asked there. The listing
  // follows at once, since every data stop of the run writes its message to it.
  rt.open(kConsoleUnit, "CON", core::Status::Unknown);

  rt.write(kConsoleUnit, R"(" GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):")");
  const std::string printer = rt.read_text(kConsoleUnit, core::kFileNameLength);
  rt.open(kListingUnit, printer, core::Status::Unknown);
  rt.write(kListingUnit,
           R"(" ",/,/," PROGRAM PRUVEK, UPDATED NOV  90",/,/,)"
           R"(" VORN-II     ESTIMATION OF FLUENCE RATE ",/,"                      ",/)");

  rt.write(kConsoleUnit, R"(" GIVE NAME OF ACTIVITY FILE")");
  const std::string act = rt.read_text(kConsoleUnit, core::kFileNameLength);
  rt.write(kListingUnit, R"(" INPUT ACTIVITY FILE:",A20)",
           {core::fixed(act, core::kFileNameLength)});
  rt.open(kActivityUnit, act, core::Status::Old);

  rt.write(kConsoleUnit,
           R"(" NAME OF FILE 15, BINARY CROSS SECTION FILE",/,"  (E.G. IRDF.BIN) ?")");
  const std::string xs = rt.read_text(kConsoleUnit, core::kFileNameLength);
  rt.open(kXsUnit, xs, core::Status::Old, core::Form::Unformatted);
  rt.write(kListingUnit,
           R"(" ",/,/," *************************",/," BINARY CROSS SECTION INPUT FILE:  ",A20)",
           {core::fixed(xs, core::kFileNameLength)});

  rt.write(kConsoleUnit, R"(" IFLUSS=0 : NEW SPECTRUM, IFLUSS=1: OLD SPECTRUM",/," IFLUSS ?")");
  rt.read_free(kConsoleUnit, {&d.ifluss});
  if (d.ifluss != 0 && d.ifluss != 1)
    core::data_stop(rt, kStopTo,
                    R"(" IFLUSS=",I6," IS NEITHER 0 (NEW SPECTRUM) NOR 1 (OLD SPECTRUM). STOP")",
                    {d.ifluss});

  rt.write(kConsoleUnit, R"(" NAME OF SPECTRUM FILE?")");
  d.spectrum_file = rt.read_text(kConsoleUnit, 12);
  // The spectrum file is opened here although UNFOLD writes it only after the iteration, so a name
  // that cannot be opened shows up before any computing. With IFLUSS=1 the same file is first read
  // as the start spectrum and then overwritten.
  rt.open(kSpectrumUnit, d.spectrum_file, d.ifluss == 0 ? core::Status::New : core::Status::Old);

  rt.write(kListingUnit, R"(" ",/," FLUX-FILE: ",A12)", {core::fixed(d.spectrum_file, 12)});
  if (d.ifluss == 0)
    rt.write(kListingUnit, R"(" NEW FILE, OUTPUT GROUP VALUES PER DE")");
  else
    rt.write(kListingUnit, R"(" OLD FILE, OUTPUT GROUP VALUES PER DE, OLD DATA LOST!")");
}

// ============================================================== RDACTF

void RDACTF(core::Runtime& rt, PruvekData& d) {
  measure::ActReadSpec spec;
  spec.layout = measure::RxLayout::Activities;
  spec.max_reactions = kMaxActivities;
  spec.lenient = true;
  const measure::ActFile f = measure::read_actfil(rt, kActivityUnit, spec);

  // The headline is listed when it could be read: the reading stopped at
  // the headline only when the file has no line at all.
  const bool headline_read = f.complete || f.na > 0 || rt.record_number(kActivityUnit) > 0;
  if (headline_read) {
    d.headline = core::fixed(f.headline, core::kHeadlineLength);
    rt.write(kListingUnit, R"(" ",/," ","HEADLINE ACTIVITIES:",/," ",/," ",20A4)",
             core::words(d.headline, core::kHeadlineWords));
  }
  d.na = f.na;
  for (int i = 0; i < d.na; ++i) {
    const measure::RxLine& line = f.lines[i];
    d.names[i] = core::fixed(line.name, core::kNameLength);
    d.a[i] = line.activity;
    d.var[i] = line.sd;  // per cent until the factor is applied
  }

  rt.write(kConsoleUnit, R"(" GIVE FACTOR FOR MULTIPLICATION WITH ACTIVITIES")");
  float factor = 0.0f;
  rt.read_free(kConsoleUnit, {&factor});
  rt.write(kListingUnit, R"(" ALL ACTIVITIES ARE MULTIPLICATED BY:",E12.4,/)", {factor});
  // The negated test also refuses a factor that is not a number. As the factor is above zero, it
  // cannot change the sign of an activity, and the check for negative activities further down
  // still sees the sign given in the file.
  if (!(factor > 0.0f))
    core::data_stop(rt, kStopTo,
                    R"(" FACTOR FOR THE ACTIVITIES NOT ABOVE ZERO:",1P,E12.4,". STOP")", {factor});

  // An activity times the factor is kept in a 32-bit real: a product
  // beyond its range stops the run at the answer.
  for (int i = 0; i < d.na; ++i)
    if (std::fabs(static_cast<double>(factor) * d.a[i]) > std::numeric_limits<float>::max()) {
      Values v{factor};
      add_name(v, d.names[i]);
      core::data_stop(rt, kStopTo,
                      R"(" FACTOR",1P,E12.4," TIMES THE ACTIVITY OF REACTION ",2A4,)"
                      R"(" IS BEYOND THE RANGE OF 32-BIT REALS. STOP")",
                      v);
    }
  std::vector<float> s(static_cast<size_t>(d.na), 0.0f);
  // The activity is scaled first and the standard deviation is then taken as per cent of the
  // scaled value, so the order of the two lines matters. An activity of 200 with 5 per cent and a
  // factor of 2 becomes 400 with a deviation of 20.
  for (int i = 0; i < d.na; ++i) {
    d.a[i] = static_cast<float>(static_cast<double>(factor) * d.a[i]);
    s[i] = static_cast<float>(static_cast<double>(d.var[i]) * d.a[i] / 100.0);
  }

  rt.write(kListingUnit, R"(" INPUT REACTIONS WITH STANDARD DEVIATIONS:",/)");
  for (int i = 0; i < d.na; ++i) {
    Values v{i + 1};
    add_name(v, d.names[i]);
    // No per-cent value of an activity of 0: it lists as asterisks.
    v.add(d.a[i]).add(s[i]).add(per_cent(s[i], d.a[i]));
    rt.write(kListingUnit, R"(" ",I4,2X,2A4,1P,E12.4,2X,"+-",1P,E12.4,2X," +-",0P,F8.3,"%")", v);
  }
  // This check comes after the table has been listed, so the user sees all input reactions before
  // the stop names the first negative one. An activity of exactly 0 is allowed and takes no part
  // in the fit.
  for (int i = 0; i < d.na; ++i) {
    if (d.a[i] < 0.0f) {
      Values v;
      add_name(v, d.names[i]);
      v.add(d.a[i]);
      core::data_stop(rt, kStopTo, R"(" NEGATIVE ACTIVITY OF REACTION ",2A4,":",1P,E12.4,". STOP")",
                      v);
    }
  }
  // From here on var holds the variance in the units of the scaled activity and no longer per
  // cent: a deviation of 20 gives 400. set_weights and the listings with their square roots rely
  // on this.
  for (int i = 0; i < d.na; ++i) d.var[i] = static_cast<float>(static_cast<double>(s[i]) * s[i]);
}

// ============================================================== RDRLST

void RDRLST(core::Runtime& rt, PruvekData& d) {
  measure::TailReadSpec spec;
  spec.max_names = kMaxDoseRows;
  spec.reference = false;
  spec.lenient_names = true;
  // The tail is read from where RDACTF left the activity file, so RDRLST has to run after it, and
  // the unit can be closed only now.
  measure::ActTail t = measure::read_tail(rt, kActivityUnit, spec);
  d.nd = t.nd;
  d.dose_names = std::move(t.names);
  rt.close(kActivityUnit);
}

// ============================================================== RDXSBN

void RDXSBN(core::Runtime& rt, PruvekData& d) {
  const library::BinaryHeader h = library::read_b_header_records(rt, kXsUnit);
  d.ng = h.groups();
  for (int k = 0; k <= d.ng; ++k) d.e[k] = h.boundaries[k];
  if (const int g = library::non_ascending_group(h.boundaries); g != 0)
    core::data_stop(rt, kStopTo, R"(" GROUP",I5," OF FILE 15: BOUNDARIES NOT ASCENDING. STOP")",
                    {g});
  const int32_t nl = h.nl;
  const int32_t nskip = h.nskip();
  // The header records have just been read, so the file stands before reaction 1 and the search
  // position is 0. The same k serves both loops below: each search goes on where the last one
  // ended, and names given in file order are found without a rewind.
  int32_t k = 0;

  library::Reaction r;
  for (int i = 0; i < d.na; ++i) {
    // FINDRX and read_found_reaction belong together. A found reaction leaves the file before its
    // values record, and two backspaces bring it to the name record. After a failed search k
    // equals nl, so the next FINDRX call rewinds first and the position left by the backspaces
    // does not matter.
    const bool found = FINDRX(rt, d.names[i], nl, k, nskip);
    if (!read_found_reaction(rt, found, d.ng, r)) {
      rt.write(kListingUnit, R"(" STOP, CORRECT INPUT ACTIVITY FILE!")");
      // Standard error gets the reaction that FINDRX named on the listing.
      const std::string want =
          core::format_line("2A4", {d.names[i].substr(0, 4), d.names[i].substr(4, 4)});
      throw core::DataStop(core::kExitData, "REACTION " + want +
                                                "   NOT ON CROSS SECTION FILE, STOP, CORRECT "
                                                "INPUT ACTIVITY FILE!");
    }
    d.names[i] = r.short_name;
    for (int g = 0; g < d.ng; ++g) d.xs(i, g) = r.values[g];
  }
  // The copy ordered by groups is built once all rows of d.sigma are filled; calc_activities in
  // STSPEC reads this copy and not d.sigma itself.
  group_major(d);
  for (int i = 0; i < d.nd; ++i) {
    // A dose reaction missing from the library does not end the run, unlike a missing activity
    // reaction above: FINDRX puts its line on the listing and the loop goes on with the next name.
    const bool found = FINDRX(rt, d.dose_names[i], nl, k, nskip);
    if (read_found_reaction(rt, found, d.ng, r))
      for (int g = 0; g < d.ng; ++g) d.dose_xs(i, g) = r.values[g];
  }
  rt.close(kXsUnit);
}

// ============================================================== STSPEC

int start_spectrum(PruvekData& d, float emono, float wmono) {
  using LD = long double;
  const float join = 0.2f;   // MeV: 1/E below, fission-like above
  const float temp = 1.29f;  // MeV
  int ijoin = 0;
  int imono = 0;
  for (int k = 1; k <= d.ng; ++k) {
    const LD el = d.e[k - 1];
    const LD eu = d.e[k];
    // Group value of a 1/E spectrum, with the energy taken as the geometric mean of the
    // boundaries. A group from 0.1 to 0.4 MeV gets 0.3 / sqrt(0.04) = 1.5.
    d.phi[k - 1] = static_cast<float>((eu - el) / std::sqrt(el * eu));
    // ijoin is the 1-based number of the first group whose lower boundary lies above the join
    // energy. It is set once and stays, so every later group takes the fission-like branch.
    if (ijoin == 0 && d.e[k - 1] > join) ijoin = k;
    if (ijoin != 0) {
      const LD ej = d.e[ijoin - 1];
      const LD wj = static_cast<LD>(d.e[ijoin]) - ej;
      // The shape sqrt(E)*exp(-E/temp) is scaled to the value of the join group. For the join
      // group itself the width ratio, the root and the exponential are all 1, so it keeps its 1/E
      // value and the two parts meet without a step.
      d.phi[k - 1] = static_cast<float>(static_cast<LD>(d.phi[ijoin - 1]) * (eu - el) / wj *
                                        std::sqrt(el / ej) * std::exp(-(el - ej) / temp));
    }
    // The lower boundary belongs to the group and the upper one does not. An energy of 1 MeV
    // between groups 0.96 to 1 and 1 to 1.1 therefore selects the second. An energy of 0 means
    // that no such part is wanted.
    if (emono != 0.0f && d.e[k - 1] <= emono && emono < d.e[k]) imono = k;
  }
  if (emono != 0.0f && imono != 0) {
    float s = 0.0f;
    for (int k = 0; k < d.ng; ++k) s += d.phi[k];
    // Only the other groups are normalised, to 1 - wmono, and the chosen group then receives
    // wmono. Values 2, 3, 5 with the second group chosen and a weight of 0.4 give s = 7 and end as
    // 0.171, 0.4, 0.429, which add up to 1. With a weight of 0 the chosen group keeps its scaled
    // value instead.
    s -= d.phi[imono - 1];
    for (int k = 0; k < d.ng; ++k)
      d.phi[k] = static_cast<float>(static_cast<LD>(d.phi[k]) * (1.0L - wmono) / s);
    if (wmono != 0.0f) d.phi[imono - 1] = wmono;
  }
  // The result is the 1-based number of the group that holds the mono-energy part, or 0 when there
  // is none.
  return imono;
}

namespace {

void new_spectrum(core::Runtime& rt, PruvekData& d) {
  rt.write(kListingUnit, R"(" ","NEW FILE")");
  rt.write(kConsoleUnit, R"(" GIVE ENERGY E  OF MONO-ENERGY PART IN MEV AND ",)"
                         R"("WEIGHT OF THIS CONTRIBUTION. WEIGHT BETWEEN 0.0 AND 1.0",/,)"
                         R"(" IF NO MONOENERGETIC CONTRIBUTION IS WANTED, TYPE: 0.0,0.0")");
  float emono = 0.0f;
  float wmono = 0.0f;
  rt.read_free(kConsoleUnit, {&emono, &wmono});
  rt.write(kListingUnit,
           R"(" ",/," MONOENERGY CONTRIBUTION:",/," E=",1P,E12.4," MEV, WEIGHT: ",0P,F10.3)",
           {emono, wmono});
  // Written as a negated range so that a weight that is not a number is refused as well. Both ends
  // are allowed; a weight of 1 sets all other groups to 0, and the first pass lifts them to its
  // lower limit.
  if (!(wmono >= 0.0f && wmono <= 1.0f))
    core::data_stop(rt, kStopTo,
                    R"(" WEIGHT OF THE MONO-ENERGY PART OUTSIDE 0.0 TO 1.0:",1P,E12.4,". STOP")",
                    {wmono});
  if (emono != 0.0f) {
    // The top boundary is excluded, as in the group search of start_spectrum, so an energy
    // accepted here always finds its group. On groups that end at 20 MeV, 19.95 is accepted and 20
    // is refused.
    if (!(emono >= d.e[0] && emono < d.e[d.ng]))
      core::data_stop(rt, kStopTo,
                      R"(" ENERGY OF THE MONO-ENERGY PART",1P,E12.4," MEV OUTSIDE THE GROUPS",)"
                      R"(" FROM",E12.4," TO",E12.4," MEV. STOP")",
                      {emono, d.e[0], d.e[d.ng]});
    // With a single group the sum over the other groups would be 0, and start_spectrum would
    // divide by it.
    if (d.ng < 2)
      core::data_stop(rt, kStopTo,
                      R"(" NO GROUP BESIDE THE GROUP OF THE MONO-ENERGY PART",)"
                      R"(" TO CARRY THE REST OF THE WEIGHT. STOP")",
                      {});
  }
  start_spectrum(d, emono, wmono);
}

void old_spectrum(core::Runtime& rt, PruvekData& d) {
  spectra::FluenceFile f;
  f.unit = kSpectrumUnit;
  f.file = rt.file_name(kSpectrumUnit);
  spectra::read_fluence_headline(rt, kSpectrumUnit, f);
  rt.write(kListingUnit, R"(" ",/," HEADLINE INPUT FLUENCE FILE 14: ",/," ",20A4,/)",
           core::words(f.headline, core::kHeadlineWords));

  spectra::read_fluence_modes(rt, kSpectrumUnit, f);
  if (f.mode == 0)
    core::data_stop(rt, kStopTo, R"(" NO GROUP FLUENCE VALUES IN FILE 14. STOP")", {});
  spectra::check_fluence_mode(rt, f);

  spectra::FluenceReadOptions opt;
  opt.min_groups = 1;
  opt.max_groups = kMaxGroups;
  opt.check_ascending = true;
  spectra::read_fluence_counts(rt, kSpectrumUnit, f, opt);
  // The counts are compared before the data are read, because group values and cross sections are
  // combined by group index and need the same number of groups.
  if (f.n != d.ng)
    core::data_stop(rt, kStopTo,
                    R"(" FILE 14 HAS",I5," GROUPS, THE CROSS SECTION FILE",I5,". STOP")",
                    {f.n, d.ng});
  spectra::read_fluence_data(rt, kSpectrumUnit, f, opt);

  const std::optional<spectra::FluenceGroups> g = spectra::fluence_groups(rt, f);
  if (!g) core::data_stop(rt, kStopTo, R"(" NO GROUP FLUENCE VALUES IN FILE 14. STOP")", {});
  d.ng = g->n;
  // The boundaries of the spectrum file replace those taken from the cross-section file; the
  // plots, the listing and the output file use them from here on.
  for (int k = 0; k <= d.ng; ++k) d.e[k] = g->boundaries[k];
  for (int k = 0; k < d.ng; ++k) d.phi[k] = g->group[k];
  // Back to the start of the file, so that the unfolded spectrum written by UNFOLD replaces the
  // old data instead of following them.
  rt.rewind(kSpectrumUnit);
}

}  // namespace

void STSPEC(core::Runtime& rt, PruvekData& d) {
  if (d.ifluss == 0)
    new_spectrum(rt, d);
  else
    old_spectrum(rt, d);

  rt.write(kListingUnit, R"(" ",/," NO COVARIANCE MATRIX OF ACTIVITIES USED",/)");
  // These are the activities of the start spectrum as it stands, before prepare scales it to the
  // measured ones, so the listed columns may differ by a large common factor.
  calc_activities(d);
  rt.write(kListingUnit, R"(" ",/,/," ACTIVITIES   CALCULATED      MEASURED     SIGMA",/)");
  for (int i = 0; i < d.na; ++i) {
    Values v;
    add_name(v, d.names[i]);
    v.add(d.c[i]).add(d.a[i]).add(static_cast<float>(std::sqrt(static_cast<double>(d.var[i]))));
    rt.write(kListingUnit, R"(" ",2A4,2X,1P,2(E12.4,2X)," +-",E12.4)", v);
  }
}

// ============================================================== iteration

double CHISQ(const float* a, const float* c, const float* w, int32_t n) {
  double chi = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    // A zero on either side has no usable logarithm. normalise and vorn2_pass skip the same
    // activities, so all three work on the same set.
    if (a[i] == 0.0f || c[i] == 0.0f) continue;
    const long double l = std::log(static_cast<long double>(a[i]) / c[i]);
    // Each term is the squared logarithm of measured over calculated, times the weight. For a =
    // 110, c = 100 and a deviation of 5 per cent, the weight is 400 and the term 400 * 0.0953^2,
    // about 3.63. The sum is rounded to 64 bits after every term, so the order of the activities
    // can affect the last digits.
    chi = static_cast<double>(chi + static_cast<long double>(w[i]) * l * l);
  }
  return chi;
}

// Copies the cross sections so that the values of all activities for one group lie side by side:
// with 30 activities, group 2 and activity 5 (counted from 0) are at index 65. Call it again
// whenever d.sigma changes, because calc_activities notices only a change of size.
void group_major(PruvekData& d) {
  const size_t na = static_cast<size_t>(d.na);
  d.sigma_by_group.assign(na * static_cast<size_t>(d.ng), 0.0f);
  for (int i = 0; i < d.na; ++i)
    for (int k = 0; k < d.ng; ++k) d.sigma_by_group[static_cast<size_t>(k) * na + i] = d.xs(i, k);
}

VORN_WIDE_VECTORS void calc_activities(PruvekData& d) {
  const size_t na = static_cast<size_t>(d.na);
  if (d.sigma_by_group.size() != na * static_cast<size_t>(d.ng)) group_major(d);
  // Each C(I) is a 32-bit sum (every term formed in 64 bits, added in 64
  // bits, the sum rounded to 32 bits), its terms in the order of the groups;
  // the NA sums are independent and advance side by side.
  float* c = d.c.data();
  for (size_t i = 0; i < na; ++i) c[i] = 0.0f;
  const float* col = d.sigma_by_group.data();
  // The outer loop runs over the groups and col moves on by na values each time, so the inner loop
  // reads and writes consecutive elements and can be vectorised without changing the order of
  // terms within any one sum.
  for (int k = 0; k < d.ng; ++k, col += na) {
    const double p = d.phi[k];
    for (size_t i = 0; i < na; ++i)
      c[i] = static_cast<float>(static_cast<double>(c[i]) + static_cast<double>(col[i]) * p);
  }
}

// The weight is the reciprocal of the squared relative deviation, a*a/var: a = 100 with a variance
// of 25 gives 400. An activity of 0 or a variance of 0 gets weight 0 and so has no influence,
// where a division would give an infinite weight.
void set_weights(PruvekData& d) {
  for (int i = 0; i < d.na; ++i) {
    float w = 0.0f;
    if (d.a[i] != 0.0f)
      w = static_cast<float>(static_cast<double>(d.var[i]) /
                             (static_cast<double>(d.a[i]) * d.a[i]));
    if (w != 0.0f) w = static_cast<float>(1.0 / w);
    d.w[i] = w;
  }
}

// Counts the activities that add something to both sums of normalise. A count of 0 means that its
// sum of weights is 0 and its quotient undefined, so callers look at this number first.
int normalisation_terms(const PruvekData& d) {
  int n = 0;
  for (int i = 0; i < d.na; ++i)
    if (d.a[i] != 0.0f && d.c[i] != 0.0f && d.w[i] != 0.0f) ++n;
  return n;
}

// The factor is the weighted geometric mean of measured over calculated, which is the common scale
// that makes CHI smallest. Ratios of 2 and 8 with equal weights give 4. At least one term with a
// non-zero weight is required.
float normalise(PruvekData& d) {
  float s1 = 0.0f;
  float s2 = 0.0f;
  for (int i = 0; i < d.na; ++i) {
    if (d.a[i] == 0.0f || d.c[i] == 0.0f) continue;
    s1 = static_cast<float>(s1 + static_cast<double>(d.w[i]) *
                                     std::log(static_cast<double>(d.a[i]) / d.c[i]));
    s2 = static_cast<float>(static_cast<double>(s2) + d.w[i]);
  }
  const float norm = static_cast<float>(std::exp(static_cast<double>(s1) / s2));
  // The calculated activities are linear in the group values, so scaling both by the same factor
  // keeps them consistent without summing over the groups again.
  for (int i = 0; i < d.na; ++i) d.c[i] = static_cast<float>(static_cast<double>(d.c[i]) * norm);
  for (int k = 0; k < d.ng; ++k)
    d.phi[k] = static_cast<float>(static_cast<double>(d.phi[k]) * norm);
  return norm;
}

// Brings the data into the state iterate_passes expects: weights set, and calculated activities
// that belong to the current spectrum. With no usable term the spectrum is left unscaled and 0 is
// returned, which UNFOLD turns into a stop.
int prepare(PruvekData& d) {
  group_major(d);
  set_weights(d);
  calc_activities(d);
  const int terms = normalisation_terms(d);
  if (terms > 0) normalise(d);
  return terms;
}

// Multiplies each group value by the exponential of a weighted mean of ln(a/c), where an activity
// counts in a group by its weight times the share of that group in c. If the only activity is
// measured at 20 and calculated at 10, every group it reaches doubles. d.c must match d.phi on
// entry and is out of date on return, so calc_activities has to follow.
VORN_WIDE_VECTORS void vorn2_pass(PruvekData& d, std::vector<double>& num,
                                  std::vector<double>& den) {
  num.assign(static_cast<size_t>(d.ng), 0.0);
  den.assign(static_cast<size_t>(d.ng), 0.0);
  for (int i = 0; i < d.na; ++i) {
    if (d.a[i] == 0.0f || d.c[i] == 0.0f) continue;
    const double l = std::log(static_cast<double>(d.a[i]) / d.c[i]);
    const double wi = d.w[i];
    const double ci = d.c[i];
    // The rows of d.sigma are kMaxGroups apart, whatever the number of groups in use, so the
    // offset must not be formed with d.ng.
    const float* row = &d.sigma[static_cast<size_t>(i) * kMaxGroups];
    for (int k = 0; k < d.ng; ++k) {
      const double g = static_cast<double>(row[k]) * d.phi[k] / ci;
      const double wg = wi * g;
      num[k] += wg * l;
      den[k] += wg;
    }
  }
  const float floor = 1.0E-20f;
  // The spectrum is changed only after the sums over all activities are complete; every correction
  // thus rests on the spectrum of the previous pass.
  for (int k = 0; k < d.ng; ++k) {
    // A group that no weighted activity reaches has no correction: it keeps
    // its value.
    if (den[k] != 0.0)
      d.phi[k] = static_cast<float>(static_cast<double>(d.phi[k]) * std::exp(num[k] / den[k]));
    // The correction is a factor, so a group at 0 could never grow again; the lower limit keeps it
    // able to. Negative values of an old spectrum are raised to the limit as well.
    if (d.phi[k] < floor) d.phi[k] = floor;
  }
}

StopRule stop_rule(double chi, double prev_chi, int32_t na, float eps, int32_t passes,
                   int32_t mvor3) {
  const float hundredth = 0.01f;
  // The rules are tried in this order, so a good fit is reported as such even on the last
  // permitted pass. With 30 activities the limit for CHI is about 0.3.
  if (static_cast<double>(hundredth) * na > chi) return StopRule::Chi;
  // Relative change of CHI over one pass: from 4.0 to 3.9 it is 0.025, which stops the run for an
  // eps of 0.03 but not for 0.01.
  if (std::fabs(chi / prev_chi - 1.0) <= eps) return StopRule::Change;
  if (passes < mvor3) return StopRule::None;
  return StopRule::Passes;
}

// Needs data that prepare has been through. The stop rule is asked only after a pass, so with a
// finite CHI at the start at least one pass is made, even if mvor3 is 0.
IterationResult iterate_passes(PruvekData& d, const UnfoldOptions& opt,
                               const std::function<void(const PassReport&)>& on_pass) {
  IterationResult res;
  double chi = CHISQ(d.a.data(), d.c.data(), d.w.data(), d.na);
  if (!std::isfinite(chi)) {
    res.chi = chi;
    res.rule = StopRule::NotFinite;
    return res;
  }
  int32_t passes = 0;
  int32_t print_count = 0;
  std::vector<double> num;
  std::vector<double> den;
  for (;;) {
    const double prev = chi;
    ++print_count;
    ++passes;
    vorn2_pass(d, num, den);
    float sn = 0.0f;
    for (int k = 0; k < d.ng; ++k) sn += d.phi[k];
    PassReport rep;
    rep.pass = passes;
    rep.sn = sn;
    rep.chi_before = prev;
    rep.printed = print_count >= opt.idr;
    // The activities are renewed between the pass and CHISQ; otherwise CHI would still describe
    // the spectrum before the correction, and the next pass would start from stale values.
    calc_activities(d);
    chi = CHISQ(d.a.data(), d.c.data(), d.w.data(), d.na);
    // This return comes before the report, so a pass with an undefined CHI is neither listed nor
    // plotted.
    if (!std::isfinite(chi)) {
      res.passes = passes;
      res.chi = chi;
      res.rule = StopRule::NotFinite;
      return res;
    }
    rep.chi = chi;
    // The counter starts again after every idr-th pass: with idr = 3, passes 3, 6 and 9 are
    // printed. With idr of 0 or below the counter never equals it, so there is no reset and every
    // pass is printed.
    rep.print_reset = print_count == opt.idr;
    // The callback sees the corrected spectrum with its matching activities, and it runs before
    // the stop rule, so the last pass is reported too. An empty function is allowed.
    if (on_pass) on_pass(rep);
    if (print_count == opt.idr) print_count = 0;
    const StopRule rule = stop_rule(chi, prev, d.na, opt.eps, passes, opt.mvor3);
    if (rule != StopRule::None) {
      res.passes = passes;
      res.chi = chi;
      res.rule = rule;
      return res;
    }
  }
}

// ============================================================== UNFOLD

namespace {

// The plot arrays of the current spectrum: the boundaries and the group
// values per MeV (point NG+1 carries the top boundary and 0).
void plot_arrays(core::Runtime& rt, const PruvekData& d, std::vector<float>& x,
                 std::vector<float>& y) {
  x.assign(static_cast<size_t>(kMaxBoundaries), 0.0f);
  y.assign(static_cast<size_t>(kMaxBoundaries), 0.0f);
  for (int k = 0; k <= d.ng; ++k) x[k] = d.e[k];
  for (int k = 0; k < d.ng; ++k) y[k] = per_mev(rt, d, k);
}

void plot_set(core::Runtime& rt, const PruvekData& d, int32_t pass, int32_t control1,
              int32_t control4) {
  std::vector<float> x;
  std::vector<float> y;
  plot_arrays(rt, d, x, y);
  const std::string title1(20, ' ');
  const std::string title2 = core::format_line(R"("RUN NO.   ",I4,6X)", {pass});
  spectra::WRPLOT(rt, {.x = x,
                       .y = y,
                       .z = y,
                       .n = d.ng + 1,
                       .control1 = control1,
                       .control4 = control4,
                       .title1 = title1,
                       .title2 = title2});
}

}  // namespace

void UNFOLD(core::Runtime& rt, PruvekData& d) {
  rt.write(kConsoleUnit, R"(" ","EPS: RELATIVE ITERATION LIMIT ",/,)"
                         R"(" ","FOR ABS(CHI(K+1)/CHI(K) -1) < EPS THE PROGRAM STOPS",/,)"
                         R"(" ","MVOR3: MAXIMUM NUMBER OF ITERATIONS",/,)"
                         R"(" ","IDR: EACH IDR-TH ITERATION IS PRINTED",/,)"
                         R"~(" ","MODP: 1 (LOG-LIN GROUP-FLUENCE PER DLN E)",/,)~"
                         R"~(" ","      2 (LOG-LOG GROUP-FLUENCE PER DE IS PLOTTED)",/,)~"
                         R"(" ","GIVE  EPS, MVOR3, IDR, MODP ")");
  UnfoldOptions opt;
  rt.read_free(kConsoleUnit, {&opt.eps, &opt.mvor3, &opt.idr, &opt.modp});
  rt.write(kListingUnit, R"(" ",/," EPS  =",1P,E12.4,/," IDR  =",I5,/," MVOR3=",I5,/," MODP =",I5)",
           {opt.eps, opt.idr, opt.mvor3, opt.modp});

  // The calculated activities of the start spectrum (listed by STSPEC).
  stop_on_negative_calculated(rt, d);
  // The check for negative calculated activities has to come before this call, because prepare
  // takes logarithms of a/c.
  if (prepare(d) == 0)
    core::data_stop(rt, kStopTo,
                    R"(" NO ACTIVITY WITH NON-ZERO ACTIVITY, CALCULATED ACTIVITY AND WEIGHT:",)"
                    R"(" NO NORMALISATION (TERMS:",I3,"). STOP")",
                    {0});

  const int32_t p = opt.modp == 1 ? -2 : 4;
  int32_t q = p;
  const IterationResult res = iterate_passes(d, opt, [&](const PassReport& rep) {
    // Checked first in every report, so that nothing is listed or plotted for a pass that produced
    // a negative calculated activity.
    stop_on_negative_calculated(rt, d);
    if (rep.printed)
      rt.write(kListingUnit, R"(/," ","MVORN=",I4," NORM=",1P,E12.4," CHI=",1P,D12.4)",
               {rep.pass, rep.sn, rep.chi_before});
    if (rep.pass == 4) {
      plot_set(rt, d, rep.pass, p, 1);
      plot_set(rt, d, rep.pass, p, 2);
    }
    // Pass 4 writes its plot here as well, with q still equal to p. Afterwards q is p only for the
    // pass that follows a reset of the print count, and 0 otherwise: with idr = 3, pass 6 resets
    // the count and pass 7 is plotted with p.
    if (rep.pass >= 4) {
      plot_set(rt, d, rep.pass, q, 2);
      q = rep.print_reset ? p : 0;
    }
  });
  if (res.rule == StopRule::NotFinite)
    core::data_stop(rt, kStopTo, R"(" CHI IS NOT A FINITE NUMBER AFTER ITERATION",I5,". STOP")",
                    {res.passes});
  plot_set(rt, d, res.passes, p, 1);

  // Results.
  rt.write(kListingUnit, R"(" ",/," ","RESULTS",/," ")");
  rt.write(kListingUnit, R"(" ",/," ","ITERATIONS:",I6,"   CHI=",1P,D12.4,/," ")",
           {res.passes, res.chi});
  rt.write(kListingUnit, R"~(/," ","        E(I)        F(I) (GROUP-VALUES)",/,/)~");
  Values table;
  float sn = 0.0f;
  for (int k = 0; k < d.ng; ++k) {
    table.add(k + 1).add(d.e[k]).add(d.phi[k]);
    sn += d.phi[k];
  }
  rt.write(kListingUnit, R"(" ",5(I4,1P,2E10.3))", table);

  calc_activities(d);
  rt.write(kListingUnit, R"(" ",/,/," ACTIVITIES  CALCULATED     MEASURED ","    UNCERTAINTY",/)");
  for (int i = 0; i < d.na; ++i) {
    const float s = static_cast<float>(std::sqrt(static_cast<double>(d.var[i])));
    Values v;
    add_name(v, d.names[i]);
    v.add(d.c[i]).add(d.a[i]).add(s).add(per_cent(s, d.a[i]));
    rt.write(kListingUnit, R"(" ",2A4,2X,1P,2(E12.4,2X)," +-",1P,E12.4,"  ",0P,F10.3,"%")", v);
  }
  // The value listed as NORM is the plain sum of the group values, formed in 32 bits in the order
  // of the groups as in iterate_passes.
  rt.write(kListingUnit, R"(/,/," ","NORM=",1P,E12.4,/,/)", {sn});

  // The unfolded fluence file: group values per MeV at the lower boundaries.
  std::vector<float> values(static_cast<size_t>(d.ng));
  for (int k = 0; k < d.ng; ++k) values[k] = per_mev(rt, d, k);
  // The file holds one energy per group, the lower boundary, so the top boundary is handed over
  // separately. The unit still stands at its beginning here: a new file has not been touched, and
  // an old one was rewound after reading.
  spectra::write_fluence_file(rt, kSpectrumUnit, spectra::kPruvekLayout,
                              {.headline = d.headline,
                               .top = d.e[d.ng],
                               .energies = std::span<const float>(d.e.data(), values.size()),
                               .values = values,
                               .third = values});
}

// ============================================================== DOSRES

void DOSRES(core::Runtime& rt, const PruvekData& d) {
  rt.write(kListingUnit, R"(" ","DOSE RESULTS",/,/)");
  // 32-bit sums over the groups in their order, all dose reactions together.
  std::vector<float> dose(static_cast<size_t>(d.nd), 0.0f);
  // The group values are already integrated over their groups, so the dose is the sum of cross
  // section times group value with no width. This uses the spectrum UNFOLD left in d.phi.
  for (int k = 0; k < d.ng; ++k) {
    const double p = d.phi[k];
    for (int i = 0; i < d.nd; ++i)
      dose[i] = static_cast<float>(static_cast<double>(dose[i]) +
                                   static_cast<double>(d.dose_xs(i, k)) * p);
  }
  for (int i = 0; i < d.nd; ++i) {
    Values v;
    add_name(v, d.dose_names[i]);
    v.add(dose[i]);
    rt.write(kListingUnit, R"(" ",2A4,2X,1P,E12.4)", v);
  }
}

// The steps share one PruvekData and depend on their order: the activity file supplies the names
// looked up in the library, the library supplies the groups for the start spectrum, and the dose
// sums need the unfolded result.
void PRUVEK(core::Runtime& rt) {
  PruvekData d;
  OPNFIL(rt, d);
  RDACTF(rt, d);
  RDRLST(rt, d);
  RDXSBN(rt, d);
  STSPEC(rt, d);
  UNFOLD(rt, d);
  DOSRES(rt, d);
}

}  // namespace vorn::unfold
