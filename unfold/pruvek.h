// PRUVEK: unfolding of a neutron spectrum from measured activities by the
// VORN-II iteration, a logarithmic correction of a start spectrum group by
// group.
//
// A run:
//   OPNFIL  console dialogue: listing, activity file (unit 20), binary
//           cross-section file (unit 15), IFLUSS and the spectrum file
//           (unit 14: new for IFLUSS=0, old for IFLUSS=1, written over);
//   RDACTF  headline, activities and their standard deviations, times the
//           factor asked on the console;
//   RDRLST  the list of dose reactions after the reaction lines;
//   RDXSBN  group boundaries and, through FINDRX, the group cross sections
//           of the activity and dose reactions;
//   STSPEC  start spectrum: 1/E joined above 0.2 MeV to a fission-like
//           SQRT(E)*EXP(-E/1.29 MeV) shape, with an optional mono-energetic
//           part, or an old fluence file;
//   UNFOLD  the iteration with its normalisation, stopping rules and plot
//           data sets, the results listing and the unfolded fluence file;
//   DOSRES  the dose values of the dose reactions with the final spectrum.
//
// The iteration itself (weights, normalisation, passes, stopping rules) is
// kept apart from the console and the files so that it can be run on its
// own (tests, benchmark).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/units.h"

namespace vorn::unfold {

// Table limits of the program.
inline constexpr int kMaxActivities = 30;
inline constexpr int kMaxGroups = 640;
inline constexpr int kMaxBoundaries = kMaxGroups + 1;
inline constexpr int kMaxDoseRows = 16;

// Units.
using core::kConsoleUnit;
using core::kListingUnit;
inline constexpr int kSpectrumUnit = 14;
inline constexpr int kXsUnit = 15;
inline constexpr int kActivityUnit = 20;

// The shared data of one run.  Cross sections are stored row by row with a
// row length of kMaxGroups: sigma[i * kMaxGroups + k] is the cross section of
// activity reaction i in group k (0-based).
struct PruvekData {
  std::string headline = std::string(80, ' ');
  int32_t na = 0;
  std::vector<std::string> names = std::vector<std::string>(kMaxActivities, std::string(8, ' '));
  std::vector<float> a = std::vector<float>(kMaxActivities, 0.0f);    // activities times factor
  std::vector<float> var = std::vector<float>(kMaxActivities, 0.0f);  // absolute variances
  int32_t nd = 0;
  std::vector<std::string> dose_names;
  int32_t ng = 0;
  std::vector<float> e = std::vector<float>(kMaxBoundaries, 0.0f);  // boundaries, MeV
  std::vector<float> sigma = std::vector<float>(kMaxActivities * kMaxGroups, 0.0f);
  std::vector<float> dose_sigma = std::vector<float>(kMaxDoseRows * kMaxGroups, 0.0f);
  int32_t ifluss = 0;
  std::string spectrum_file;  // name of unit 14 as answered (12 characters at most)

  // Start spectrum and the iteration's state.
  std::vector<float> phi = std::vector<float>(kMaxGroups, 0.0f);    // group values
  std::vector<float> c = std::vector<float>(kMaxActivities, 0.0f);  // calculated activities
  std::vector<float> w = std::vector<float>(kMaxActivities, 0.0f);  // weights
  // The activity cross sections group by group, sigma_by_group[k * na + i],
  // so that the calculated activities advance all their sums together; made
  // from sigma by group_major() (once per run, after the cross sections are
  // read, and again by prepare()).
  std::vector<float> sigma_by_group;

  float& xs(int i, int k) { return sigma[static_cast<size_t>(i) * kMaxGroups + k]; }
  float xs(int i, int k) const { return sigma[static_cast<size_t>(i) * kMaxGroups + k]; }
  float& dose_xs(int i, int k) { return dose_sigma[static_cast<size_t>(i) * kMaxGroups + k]; }
  float dose_xs(int i, int k) const { return dose_sigma[static_cast<size_t>(i) * kMaxGroups + k]; }
};

// ---------------------------------------------------------------- the steps

void OPNFIL(core::Runtime& rt, PruvekData& d);
void RDACTF(core::Runtime& rt, PruvekData& d);
void RDRLST(core::Runtime& rt, PruvekData& d);
void RDXSBN(core::Runtime& rt, PruvekData& d);
void STSPEC(core::Runtime& rt, PruvekData& d);
void UNFOLD(core::Runtime& rt, PruvekData& d);
void DOSRES(core::Runtime& rt, const PruvekData& d);

// The whole run, in the order above.
void PRUVEK(core::Runtime& rt);

// ---------------------------------------------------------------- start spectrum

// The computed start spectrum (IFLUSS = 0) on the groups of d: 1/E group
// values, from the first group whose lower boundary lies above 0.2 MeV on a
// SQRT(E)*EXP(-E/1.29) shape per unit energy matched there, and, when
// emono != 0, the normalisation that gives group imono the weight wmono and
// the other groups 1 - wmono.  Returns imono (1-based, 0 for none).
// emono must lie in the structure when it is not 0 (the caller checks).
int start_spectrum(PruvekData& d, float emono, float wmono);

// ---------------------------------------------------------------- the iteration

struct UnfoldOptions {
  float eps = 0.0f;   // relative limit of the change of CHI
  int32_t mvor3 = 0;  // maximum number of passes
  int32_t idr = 1;    // every IDR-th pass is printed
  int32_t modp = 1;   // 1 log-lin per d ln E, otherwise log-log per dE
};

// NotFinite: CHI came out as NaN or an infinity (activities or cross
// sections beyond what the arithmetic holds); no rule could ever hold, so
// the passes end at once and the run stops.
enum class StopRule { None, Chi, Change, Passes, NotFinite };

// CHI = sum over activities with A != 0 and C != 0 of W*LN(A/C)**2, the
// logarithms in extended precision, the sum in double.
double CHISQ(const float* a, const float* c, const float* w, int32_t n);

// The group-major copy of the activity cross sections (sigma_by_group).
void group_major(PruvekData& d);

// C(I) = sum over groups of sigma(I,K)*PHI(K), 32-bit accumulation, the
// groups in their order; all NA sums advance together, group by group, over
// sigma_by_group (made first when it does not have NA*NG values).
void calc_activities(PruvekData& d);

// W(I) = A(I)**2/V(I), 0 for an activity of 0 or a variance of 0.
void set_weights(PruvekData& d);

// Number of activities with A, C and W all non-zero: the terms of the
// normalisation.
int normalisation_terms(const PruvekData& d);

// The weighted geometric mean of A/C, applied to every C and PHI; returns
// NORM.  Needs normalisation_terms(d) > 0.
float normalise(PruvekData& d);

// One correction of PHI from the current C (per-group sums num and den of
// ng values each, cleared here).  A group that no weighted activity reaches
// (den = 0) keeps its value; then the floor of 1.0E-20 applies.
void vorn2_pass(PruvekData& d, std::vector<double>& num, std::vector<double>& den);

// The stopping rules after a pass, in their order.
StopRule stop_rule(double chi, double prev_chi, int32_t na, float eps, int32_t passes,
                   int32_t mvor3);

// What a pass reports to its observer (listing lines, plot data sets).
struct PassReport {
  int32_t pass = 0;          // passes made so far
  float sn = 0.0f;           // sum of the corrected group values
  double chi_before = 0;     // CHI of the spectrum before the correction
  double chi = 0;            // CHI after it
  bool printed = false;      // the pass line is printed (print count >= IDR)
  bool print_reset = false;  // print count = IDR: the pass is a printed one
};

struct IterationResult {
  int32_t passes = 0;
  double chi = 0;
  StopRule rule = StopRule::None;
};

// The start of the iteration after the options: the group-major copy of
// the cross sections, weights, calculated activities and, when there is a term for it, the
// normalisation.  Returns the number of normalisation terms (0: nothing normalised; the caller
// stops).
int prepare(PruvekData& d);

// The passes after prepare(): CHI of the normalised spectrum, then passes
// until a stopping rule fires.  on_pass (may be empty) is called after each
// pass, after its CHI.  A CHI that is not finite (before the first pass or
// after any) ends the passes at once, before on_pass: rule NotFinite.
IterationResult iterate_passes(PruvekData& d, const UnfoldOptions& opt,
                               const std::function<void(const PassReport&)>& on_pass);

}  // namespace vorn::unfold
