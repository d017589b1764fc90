/*
 * Reads the inputs of the adjustment by console dialogue and from files, and leaves them in
 * KledonData and on two scratch units. RDACT comes first and gives the activities; RDXSEC needs
 * their names, takes the group structure from the cross-section library and calls RDRLST, which
 * reads on in the activity file where RDACT stopped. RDFLU follows, since the prior is built on
 * those groups, and ends with F0 normalised to a sum of 1. Activity and fluence covariances are
 * kept relative here, while cross-section covariances are written as absolute values.
 */
#include "adjust/inputs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "adjust/prcorr.h"
#include "adjust/scratch.h"
#include "core/errors.h"
#include "core/stop.h"
#include "covariance/xsccov.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "measure/covfile.h"
#include "spectra/flufil.h"
#include "unfold/findrx.h"

namespace vorn::adjust {

using core::Form;
using core::Runtime;
using core::Status;

void prompt(Runtime& rt, std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) rt.write_line(core::kConsoleUnit, l);
  rt.write_line(core::kConsoleUnit, "");
}

std::string rule(int n, char c) { return std::string(static_cast<size_t>(n), c); }

namespace {

void line(Runtime& rt, std::string_view text) { rt.write_line(core::kListingUnit, text); }

// Messages before a stop about the data go to the listing.
constexpr core::StopTo kStopTo = core::StopTo::Listing;

// ------------------------------------------------------------------ RDACT

// The activity covariance file on unit 39: standard deviations replace those
// of the activity file, COVA from the correlation integers.
void read_activity_covariance(Runtime& rt, KledonData& d) {
  // RDACT has already set KA and the standard deviations in sact; the values read here overwrite
  // the latter before COVA is formed from them.
  prompt(rt, {" GIVE NAME OF ACTIVITY FORMATTED COVARIANCE FILE"});
  const std::string name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  rt.open(kUnitActcov, name, Status::Old);
  line(rt, "");
  line(rt, rule(72));
  line(rt, " COVARIANCE MATRIX OF ACTIVITIES FROM: " + core::fixed(name, core::kFileNameLength));
  line(rt, "");

  const std::string error = " ERROR IN READING COVARIANCE-FILE OF ACTIVITIES";
  try {
    const std::string headline = measure::read_cov_headline(rt, kUnitActcov);
    line(rt, " ");
    line(rt, " HEADLINE CORRELATION FILE:");
    line(rt, " ");
    line(rt, " " + core::fixed(headline, core::kHeadlineLength));

    const int32_t kac =
        measure::read_cov_count(rt, kUnitActcov, "NUMBER OF ACTIVITIES KAC", 0, kMaxAct);
    // A larger count is only noted: with KA = 5 and KAC = 7 all seven standard deviations are
    // read, to get past them in the file, and the first five are used. KAC = 4 stops the run.
    if (kac != d.KA) rt.write(core::kListingUnit, R"(" KAC.NE. KA     KA,KAC:",2I5)", {d.KA, kac});
    // Fewer standard deviations than activities would leave the last
    // activities with a standard deviation of nothing read.
    if (kac < d.KA) core::data_stop(rt, kStopTo, error);

    const std::vector<float> sd = measure::read_cov_reals(rt, kUnitActcov, kac, "8E10.3");
    for (int i = 1; i <= d.KA; ++i) d.sact(i) = static_cast<double>(sd[i - 1]) / 100.0;

    const measure::Triangle corr = measure::read_cov_triangle(rt, kUnitActcov, d.KA);
    for (int i = 1; i <= d.KA; ++i) {
      for (int j = 1; j <= d.KA; ++j)
        d.cova(i, j) = corr.covariance<double>(i, j, d.sact(j), d.sact(i));
    }
  } catch (const measure::CovReadError&) {
    core::data_stop(rt, kStopTo, error);
  }
  rt.close(kUnitActcov);
}

// ----------------------------------------------------------------- RDXSEC

// One block of the cross-section covariance file for activity reaction i,
// turned into absolute covariances on unit 35.
void xs_covariance_block(Runtime& rt, KledonData& d, int i) {
  auto read_error = [&rt] {
    core::data_stop(rt, kStopTo, R"(" ERROR READING CROSS SECTION COVARIANCE FILE",/)", {});
  };

  // Blocks are taken strictly in file order, one for each call, so the calls have to run through
  // the activity reactions from 1 to KA. d.cross must hold reaction i already.
  covariance::XsccovBlock b;
  if (!covariance::read_xsccov_header(rt, kUnitXsccov, b).ok()) read_error();

  // The file is read by position: the block must belong to activity
  // reaction i and to the groups of this run.
  std::string fault = covariance::xsccov_header_fault(b, d.KG);
  if (fault.empty() && b.name != d.rxname(i)) {
    fault = "REACTION " + b.name + " IS NOT ACTIVITY REACTION " + d.rxname(i);
  }
  if (!fault.empty()) {
    core::Values v{i};
    core::add_words(v, b.name, 2).add(fault);
    core::data_stop(rt, kStopTo, R"(" CROSS SECTION COVARIANCE BLOCK",I4," (",2A4,"): ",A)", v);
  }
  if (!covariance::read_xsccov_rows(rt, kUnitXsccov, b, 0).ok()) read_error();

  // A block without rows (a reaction without response) still gets its
  // header, so that the blocks of the later reactions are found.
  if (b.empty()) {
    // With ILG = 20 the header is 0, 21, 20. load_xs_blocks recognises K0 above ILG as a block
    // without rows and leaves the reaction's sum at 0.
    write_block_header(rt, {0, b.ilg + 1, b.ilg});
    return;
  }
  // A first diagonal value of 0 drops the group IFG from rows and columns.
  const int k0 = b.r(b.ifg, b.ifg) == 0.0f ? b.ifg + 1 : b.ifg;
  write_block_header(rt, {b.ilg - k0 + 1, k0, b.ilg});
  std::vector<double> v(static_cast<size_t>(std::max(b.ilg - k0 + 1, 0)));
  for (int j = k0; j <= b.ilg; ++j) {
    for (int l = k0; l <= b.ilg; ++l) {
      // The file's values are relative; the product with both cross sections makes them absolute.
      // WWMAT and EFFSIG therefore multiply only by fluences, and no cross section must be applied
      // to unit 35 again.
      v[l - k0] = static_cast<double>(d.cross(i, j)) * static_cast<double>(d.cross(i, l)) *
                  static_cast<double>(b.r(j, l));
    }
    write_row(rt, kUnitXsblocks, v);
  }
}

// ------------------------------------------------------------------ RDFLU

struct Prior {
  // The meaning depends on the prior: 1.0 for 1/E, F0 itself for the moderated spectrum, the
  // absolute uncertainty of the group value for a file. rows_from_intervals replaces it by
  // relative values.
  std::vector<double> u;  // uncertainty basis of IVARF = 2 and 3
  std::vector<double> t;  // fission part of the moderated spectrum
  bool has_u = true;      // false: a fluence file without uncertainties
};

void prior_one_over_e(Runtime& rt, KledonData& d, Prior& p) {
  line(rt, " ");
  line(rt, " ********* ARBITRARY SPECTRUM, 1/E USED");
  line(rt, "");
  for (int k = 1; k <= d.KG; ++k) {
    // The integral of 1/E over the group, which is its lethargy width: from 0.1 to 1.0 MeV it is
    // 2.303. RDFLU has made sure that the lowest boundary is above 0.
    d.f0(k) = std::log(static_cast<double>(d.e(k + 1)) / static_cast<double>(d.e(k)));
    // Taken as a relative uncertainty by rows_from_spectrum, so IVARF = 2 means 100 % for each
    // group of this prior.
    p.u[k - 1] = 1.0;
  }
}

void prior_moderated(Runtime& rt, KledonData& d, Prior& p) {
  line(rt, " ");
  line(rt, " ********** MODERATED REACTOR SPECTRUM");
  line(rt, "");
  const int kg = d.KG;
  auto& t = p.t;
  double sum = 0.0;
  for (int k = 1; k <= kg; ++k) {
    // Geometric mean of the boundaries, rounded to 32 bits; the fission shape is evaluated at this
    // one energy and multiplied by the group width.
    const float em = static_cast<float>(std::sqrt(static_cast<double>(d.e(k + 1)) * d.e(k)));
    t[k - 1] = (static_cast<double>(d.e(k + 1)) - d.e(k)) * std::sqrt(static_cast<double>(em)) *
               std::exp(-static_cast<double>(em) / static_cast<double>(1.29f));
    sum += t[k - 1];
  }
  // Scaled to a sum of 1 so that tail below is a fraction: 1 for the first group, falling towards
  // the highest.
  for (int k = 1; k <= kg; ++k) t[k - 1] /= sum;
  for (int k = 1; k <= kg; ++k) {
    double tail = 0.0;
    for (int l = k; l <= kg; ++l) tail += t[l - 1];
    // The fission share of the group plus a 1/E part fed by the fission neutrons born in this
    // group or above. Shares 0.2, 0.3, 0.5 give a tail of 0.8 for the second group; with a
    // lethargy width of 0.5 its F0 is 0.3 + 0.4 = 0.7.
    d.f0(k) =
        t[k - 1] + std::log(static_cast<double>(d.e(k + 1)) / static_cast<double>(d.e(k))) * tail;
    p.u[k - 1] = d.f0(k);
  }
}

void prior_from_file(Runtime& rt, KledonData& d, Prior& p) {
  d.IFLUX = 1;
  prompt(rt, {" NAME OF SPECTRUM INPUT FILE?"});
  const std::string name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  line(rt, " ");
  line(rt, " NAME OF SPECTRUM INPUT FILE: " + core::fixed(name, core::kFileNameLength));
  rt.open(kUnitFlu, name, Status::Old);

  spectra::FluenceFile f;
  spectra::read_fluence_headline(rt, kUnitFlu, f);
  line(rt, " ");
  line(rt, " HEADLINE INPUT FLUENCE FILE 14: ");
  line(rt, " " + core::fixed(f.headline, core::kHeadlineLength));
  line(rt, "");

  // Each call continues in the file where the last one stopped and adds to f, so headline, modes,
  // counts and data keep this order.
  spectra::read_fluence_modes(rt, kUnitFlu, f);
  if (f.mode == 0) {
    core::data_stop(rt, kStopTo, R"(" NO GROUP AVERAGES AS INPUT, MODE=",I5)", {f.mode});
  }
  spectra::check_fluence_mode(rt, f);

  spectra::FluenceReadOptions opt;
  opt.min_groups = 1;
  opt.max_groups = library::kMaxGroups;
  spectra::read_fluence_counts(rt, kUnitFlu, f, opt);
  if (f.n != d.KG) {
    core::data_stop(rt, kStopTo,
                    R"(" NUMBER KG1 OF GROUPS IN FLUX FILE NOT EQUALS KG"," KG1=",I5," KG=",I5,/)",
                    {f.n, d.KG});
  }
  spectra::read_fluence_data(rt, kUnitFlu, f, opt);

  // The file's own MODE and MEV checked (boundaries ascending, a lethargy
  // width for every group) by the shared reader.
  (void)spectra::fluence_groups(rt, f);
  // Only a three-column file brings uncertainties. Without them u becomes 0 below, and
  // rows_from_spectrum stops on has_u instead of taking the 0 for an exact value.
  p.has_u = f.columns == 3;

  // F0 and U are 64-bit: the values as the reader keeps them; the
  // energies are 32-bit.
  const int kg = d.KG;
  rt.close(kUnitFlu);

  // Boundaries in MeV: energies in eV times 1.0E-6, in keV times 1.0E-3
  // (32-bit constants).
  const float to_mev = f.mev == 0 ? 1.0E-6f : f.mev == 2 ? 1.0E-3f : 1.0f;
  const double per_unit = f.mev == 0   ? 1.0E6
                          : f.mev == 2 ? 1.0E3
                                       : 1.0;  // per eV, per keV -> per MeV
  for (int k = 1; k <= kg; ++k) {
    // These replace the boundaries that RDXSEC took from the library; later widths and logarithms
    // use the spectrum file's values.
    d.e(k) = static_cast<float>(static_cast<double>(f.energies32[k - 1]) * to_mev);
  }
  d.e(kg + 1) = static_cast<float>(static_cast<double>(f.top32) * to_mev);
  // Checked after the conversion too, because rounding to 32 bits can make two close boundaries
  // equal, which would give a group of width 0.
  if (const int bad = measure::first_non_ascending(
          std::span<const float>(d.E.data(), static_cast<size_t>(kg + 1)));
      bad != 0) {
    core::data_stop(rt, kStopTo, R"(" SPECTRUM INPUT FILE: ENERGIES NOT ASCENDING AT GROUP",I5)",
                    {bad});
  }

  // Group values by the meaning of MODE: per unit energy times the group
  // width, group values as they stand, per unit lethargy times the
  // lethargy width.
  for (int k = 1; k <= kg; ++k) {
    const double lo = d.e(k);
    const double hi = d.e(k + 1);
    double to_group = 1.0;
    // The boundaries are in MeV by now, so a value per eV first needs the factor 1.0E6: 5.0 per eV
    // from 0.1 to 0.3 MeV gives 0.2 * 1.0E6 * 5.0 = 1.0E6 in the group.
    if (f.mode == 1) to_group = (hi - lo) * per_unit;
    if (f.mode == 3) to_group = std::log(hi / lo);
    d.f0(k) = f.values[k - 1] * to_group;
    // The same factor as for the value keeps the ratio U/F0, which is what rows_from_spectrum
    // takes from u for a file prior.
    p.u[k - 1] = (p.has_u ? f.uncertainties[k - 1] : 0.0) * to_group;
  }
}

// A diagonal relative covariance with the given diagonal.
void write_diagonal_rows(Runtime& rt, const KledonData& d, const std::vector<double>& diag) {
  std::vector<double> row(static_cast<size_t>(d.KG));
  for (int k = 1; k <= d.KG; ++k) {
    // Cleared for each group, otherwise the diagonal values of earlier groups would stay in the
    // row. Whole rows are written because the readers expect KG values per record.
    std::fill(row.begin(), row.end(), 0.0);
    row[k - 1] = diag[k - 1];
    write_row(rt, kUnitFlurows, row);
  }
}

void rows_single_percentage(Runtime& rt, const KledonData& d) {
  prompt(rt, {" NO COVARIANCE AVAILABLE, COVARIANCE MATRIX TAKEN AS DIAGONAL",
              " WITH X.XX % CONTRIBUTION.   GIVE X.XX "});
  float p = 0.0f;
  rt.read_free(core::kConsoleUnit, {&p});
  // 5 typed in becomes 0.05, and the diagonal gets its square, 0.0025, for each group.
  p = static_cast<float>(static_cast<double>(0.01f) * p);
  std::vector<double> diag(static_cast<size_t>(d.KG),
                           static_cast<double>(p) * static_cast<double>(p));
  write_diagonal_rows(rt, d, diag);
}

void rows_from_covariance_file(Runtime& rt, const KledonData& d) {
  prompt(rt, {" GIVE NAME OF FORMATTED COVARIANCE FILE OF FLUENCE"});
  const std::string name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  rt.open(kUnitFlucov, name, Status::Old);
  line(rt, " ");
  line(rt, " COVARIANCE MATRIX OF FLUENCE FROM: " + core::fixed(name, core::kFileNameLength));
  line(rt, "");

  int32_t ngc = 0;
  std::vector<float> sd;
  try {
    const std::string headline = measure::read_cov_headline(rt, kUnitFlucov);
    line(rt, " HEADLINE FLUENCE COVARIANCE FILE:");
    line(rt, " " + core::fixed(headline, core::kHeadlineLength));
    ngc = measure::read_cov_count(rt, kUnitFlucov, "NUMBER OF GROUPS NGC", 0, kMaxGroups);
    line(rt, " ");
    rt.write(core::kListingUnit, R"(" NUMBER OF GROUPS FROM COVARIANCE-FILE: ",I4)", {ngc});
    line(rt, "");
    if (ngc != d.KG) {
      core::data_stop(rt, kStopTo,
                      R"(" NUMBER OF GROUPS OF FLUENCE COVARIANCE FILE",I5," NOT EQUALS KG=",I5)",
                      {ngc, d.KG});
    }
    // The boundaries are only tested for rising order; reading them also brings the unit to the
    // standard deviations behind them.
    const std::vector<float> bounds = measure::read_cov_reals(rt, kUnitFlucov, ngc + 1, "8E10.3");
    if (const int bad = measure::first_non_ascending(bounds); bad != 0) {
      core::data_stop(rt, kStopTo,
                      R"(" FLUENCE COVARIANCE FILE: ENERGIES NOT ASCENDING AT GROUP",I5)", {bad});
    }
    sd = measure::read_cov_reals(rt, kUnitFlucov, ngc, "8E10.3");
  } catch (const measure::CovReadError&) {
    core::data_stop(rt, core::StopTo::Console, " ERROR READING COVARIANCE FLUENCE FILE");
  }
  for (float& s : sd) s = static_cast<float>(static_cast<double>(s) / 100.0);

  // The correlation integers: a fault here is an error of input.
  const measure::Triangle corr = measure::read_cov_triangle(rt, kUnitFlucov, ngc);
  std::vector<double> row(static_cast<size_t>(ngc));
  for (int i = 1; i <= ngc; ++i) {
    for (int j = 1; j <= ngc; ++j) {
      row[j - 1] = corr.covariance<double>(i, j, sd[i - 1], sd[j - 1]);
    }
    // One record per group, in the order in which normalise_and_list and COVAFL read them back.
    // ngc equals KG here, so the count in the head record holds.
    write_row(rt, kUnitFlurows, row);
  }
  rt.close(kUnitFlucov);
}

void rows_from_spectrum(Runtime& rt, const KledonData& d, int irac, const Prior& p) {
  const int kg = d.KG;
  if (irac == 1) {
    // The calculated moderated spectrum: the rows in a buffer of their own,
    // T still being needed for every row.
    std::vector<double> row(static_cast<size_t>(kg));
    for (int k = 1; k <= kg; ++k) {
      for (int j = 1; j <= kg; ++j) {
        double s = 0.0;
        // Group l feeds only groups up to l, since the tail in prior_moderated starts at the group
        // itself. Groups k and j therefore share contributions from the higher of the two upwards:
        // for k = 2 and j = 4 the sum starts at 4.
        for (int l = std::max(k, j); l <= kg; ++l) {
          const float a =
              static_cast<float>(static_cast<double>(d.e(k + 1)) - d.e(k) + (l == k ? 1.0 : 0.0));
          const float b =
              static_cast<float>(static_cast<double>(d.e(j + 1)) - d.e(j) + (l == j ? 1.0 : 0.0));
          const double tl = p.t[l - 1];
          s += tl * tl * static_cast<double>(a) * static_cast<double>(b);
        }
        // Unit 36 holds relative covariances, hence the division by both group values. A relative
        // covariance does not change when F0 is normalised later.
        row[j - 1] = s / (d.f0(k) * d.f0(j));
      }
      write_row(rt, kUnitFlurows, row);
    }
    return;
  }
  std::vector<double> diag(static_cast<size_t>(kg));
  if (irac == 2) {
    // The third column of a fluence file is the absolute uncertainty of the
    // value: the relative variance is (U/F0)^2.
    if (!p.has_u) {
      core::data_stop(rt, kStopTo, " IVARF=2: THE SPECTRUM INPUT FILE HOLDS NO UNCERTAINTIES");
    }
    for (int k = 1; k <= kg; ++k) {
      if (d.f0(k) == 0.0) {
        core::data_stop(
            rt, kStopTo,
            R"(" IVARF=2: GROUP",I5," OF THE SPECTRUM INPUT FILE HAS A ZERO VALUE,"," NO RELATIVE UNCERTAINTY")",
            {k});
      }
      // A value of 2.0 with an uncertainty of 0.1 gives 0.05, and 0.0025 on the diagonal.
      const double rel = p.u[k - 1] / d.f0(k);
      diag[k - 1] = rel * rel;
    }
  } else {
    // Reached for the 1/E prior, whose u is already relative.
    for (int k = 1; k <= kg; ++k) {
      const double u = p.u[k - 1];
      diag[k - 1] = u * u;
    }
  }
  write_diagonal_rows(rt, d, diag);
}

void rows_from_intervals(Runtime& rt, const KledonData& d, Prior& p) {
  prompt(
      rt,
      {" IFLUX=1 AND ICOVF=0 AND IVARF=3",
       " DIAGONAL COVARIANCE MATRIX OF FLUX SHALL BE CONSTRUCTED",
       " GIVE IN ASCENDING ORDER:", " LEFT ENERGY IN MEV, % CONTRIBUTION OF STANDARD DEVIATION",
       " THE INTERVAL IS TAKEN FROM THIS ENERGY TO NEXT LEFT ENERGY",
       " OR TO THE RIGHT END OF THE WHOLE ENERGY RANGE ,IF ENERGY=0.0", " LAST INPUT: 0.0,0.0 "});
  const int kg = d.KG;
  std::vector<float> ei;
  std::vector<float> pi;
  for (int n = 1;; ++n) {
    // Counted before the pair is read, so the closing pair takes up one of the kMaxPairs places
    // too.
    core::check_count(core::kConsoleUnit, "CON", "ENERGY/PERCENTAGE PAIRS (IVARF=3)", n, 1,
                      kMaxPairs);
    float e = 0.0f;
    float pc = 0.0f;
    rt.read_free(core::kConsoleUnit, {&e, &pc});
    // The intervals run from each left energy to the next: an energy that
    // does not rise would make an empty or backward interval and hand its
    // groups the next percentage.  Only the closing 0.0 stands for the top.
    if (!ei.empty() && e != 0.0f && !(e > ei.back()))
      core::data_stop(
          rt, kStopTo,
          R"(" IVARF=3: LEFT ENERGY",1P,E11.3," MEV DOES NOT EXCEED THE PREVIOUS ONE,",E11.3," MEV")",
          {e, ei.back()});
    // Either zero closes the list. The closing entry only marks the right end of the last
    // interval: the top boundary for energy 0.0, otherwise the energy given, and groups above that
    // get no contribution. Its percentage is stored but not used.
    if (e == 0.0f || pc == 0.0f) {
      ei.push_back(e == 0.0f ? d.e(kg + 1) : e);
      pi.push_back(pc);
      break;
    }
    ei.push_back(e);
    pi.push_back(pc);
  }
  // The entries bound one interval fewer than their number; interval i runs from ei[i - 1] to
  // ei[i] with pi[i - 1] per cent.
  const int ni = static_cast<int>(ei.size()) - 1;
  // The first interval is stretched down to the lowest group boundary, so that groups below the
  // first energy given are covered as well.
  if (d.e(1) < ei[0]) ei[0] = d.e(1);

  std::vector<double> diag(static_cast<size_t>(kg));
  for (int k = 1; k <= kg; ++k) {
    float s = 0.0f;
    const float lo = d.e(k);
    const float hi = d.e(k + 1);
    for (int i = 1; i <= ni; ++i) {
      const float a = ei[i - 1];
      const float b = ei[i];
      // The left energies rise, so no later interval can reach into this group.
      if (a >= hi) break;
      if (b > lo) {
        // Sums percentage times overlap; the division by the group width then gives the mean. A
        // group from 1 to 3 MeV with 10 % up to 2 MeV and 20 % above has s = 30, u = 0.15 and
        // 0.0225 on the diagonal.
        s = static_cast<float>(static_cast<double>(s) +
                               static_cast<double>(pi[i - 1]) *
                                   (static_cast<double>(std::min(b, hi)) - std::max(a, lo)));
      }
    }
    const double u = (static_cast<double>(s) / 100.0) / (static_cast<double>(hi) - lo);
    p.u[k - 1] = u;
    diag[k - 1] = u * u;
  }
  write_diagonal_rows(rt, d, diag);
}

// Normalises F0 to a sum of 1.0 and lists it with the uncertainties of
// unit 36.
void normalise_and_list(Runtime& rt, KledonData& d) {
  // The rows have just been written, so the unit goes back to its start, and the head record must
  // be read before the first row.
  rt.rewind(kUnitFlurows);
  const int n = read_rows_head(rt);
  line(rt, rule(72));
  line(rt, " INPUT NORMALIZED SPECTRAL FLUENCE AND STANDARD DEVIATION:");
  line(rt, "");
  line(rt, std::string("    ENERGY     SPECTRAL               UNCERTAINTY") + std::string(7, ' ') +
               " F(E)*E");
  line(rt, "               FLUENCE         RELATIVE     ABSOLUTE");
  line(rt, "");

  double sum = 0.0;
  for (int k = 1; k <= n; ++k) sum += d.f0(k);
  if (sum == 0.0)
    core::data_stop(rt, kStopTo, " THE PRIOR FLUENCE SUMS TO 0: IT CANNOT BE NORMALIZED");
  d.FNORM = static_cast<float>(sum);
  // Only F0 changes. The rows on unit 36 are relative and stay valid, and FNORM keeps the sum that
  // was divided out.
  for (int k = 1; k <= n; ++k) d.f0(k) = d.f0(k) / sum;

  double sc = 0.0;
  double st = 0.0;
  std::vector<double> row(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    read_row(rt, kUnitFlurows, row);
    // With F0 summing to 1 this double sum is the relative variance of the total fluence. Two
    // groups of 0.5 with 0.04 on the diagonal and no correlation give 0.02, listed as 14.142 %.
    for (int j = 1; j <= n; ++j) sc += d.f0(k) * d.f0(j) * row[j - 1];
    const double rkk = row[k - 1];
    st += d.f0(k) * d.f0(k) * rkk;
    const double width = static_cast<double>(d.e(k + 1)) - d.e(k);
    const float sd = static_cast<float>(100.0 * std::sqrt(std::fabs(rkk)));
    // Group value to value per MeV; fl below divides by the lethargy width instead, which gives
    // the F(E)*E column.
    const float fe = static_cast<float>(d.f0(k) / width);
    const float abs_unc = static_cast<float>(static_cast<double>(sd) * fe / 100.0);
    const float fl = static_cast<float>(
        d.f0(k) / std::log(static_cast<double>(d.e(k + 1)) / static_cast<double>(d.e(k))));
    rt.write(core::kListingUnit, R"(" ",1P,E12.4,E12.4," +- ",0P,F7.3,"%","  +-",1P,E12.3,E12.3)",
             {d.e(k), fe, sd, abs_unc, fl});
  }
  rt.rewind(kUnitFlurows);
  line(rt, "");
  rt.write(core::kListingUnit, R"(" NORM OF INPUT FLUENCE: ",1P,D12.4," NORMALIZED TO 1.0")",
           {sum});
  line(rt, "");
  line(rt, " ");
  rt.write(core::kListingUnit, R"(" TRACE OF FLUENCE COVARIANCE MATRIX : ",1P,D12.5)", {st});
  rt.write(core::kListingUnit, R"(" SUM OVER ROWS AND COLUMNS          : ",1P,D12.5)", {sc});
  line(rt, "");
  rt.write(core::kListingUnit, R"(" REL. UNCERTAINTY OF INPUT FLUENCE  : ",0P,F10.3," %")",
           {100.0 * std::sqrt(sc)});
  line(rt, "");
}

}  // namespace

// ===================================================================== RDACT

void RDACT(Runtime& rt, KledonData& d) {
  prompt(rt, {" GIVE NAME OF ACTIVITY FILE"});
  const std::string name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  line(rt, " ");
  line(rt, rule(70));
  line(rt, " INFORMATION ON INPUT ACTIVITIES:");
  line(rt, rule(70));
  line(rt, "");
  line(rt, " INPUT ACTIVITY FILE: " + core::fixed(name, core::kFileNameLength));
  // The unit stays open on return, standing behind the reaction lines, where RDRLST goes on
  // reading.
  rt.open(kUnitAct, name, Status::Old);

  // The headline, KA and the reaction lines: name, activity and standard
  // deviation in per cent (columns 1-28), in 64 bits; a line missing or
  // unreadable is an error of input.
  measure::ActReadSpec spec;
  spec.layout = measure::RxLayout::Activities;
  spec.max_reactions = kMaxAct;
  spec.lenient = false;
  spec.reals64 = true;
  const measure::ActFile f = measure::read_actfil(rt, kUnitAct, spec);
  d.HEADLINE = f.headline;
  line(rt, " ");
  line(rt, " HEADLINE ACTIVITY FILE:");
  line(rt, " ");
  line(rt, " " + d.HEADLINE);
  line(rt, "");
  line(rt, "");

  const int32_t ka = f.na;
  d.KA = ka;
  if (ka == 0) {
    core::data_stop(rt, kStopTo,
                    " NO ACTIVITY REACTIONS ON THE ACTIVITY FILE (KA=0): NOTHING TO ADJUST");
  }
  const std::vector<double>& pct = f.sd64;
  for (int i = 1; i <= ka; ++i) {
    d.rxname(i) = f.lines[i - 1].name;
    d.act(i) = f.activity64[i - 1];
  }

  prompt(rt, {" GIVE FACTOR FOR MULTIPLICATION WITH ACTIVITIES"});
  float factor = 0.0f;
  rt.read_free(core::kConsoleUnit, {&factor});
  // The range check that follows is written as a negated "not greater", so a product that is not a
  // number stops the run just as an infinite one does. It goes through the reactions before the
  // first activity is changed.
  rt.write(core::kListingUnit, R"(" ALL ACTIVITIES ARE MULTIPLIED BY :",1P,E12.4)", {factor});
  // The activities times the factor, and the fluence adjusted to them, go
  // into files of 32-bit reals: a product beyond their range stops the run
  // at the answer.
  for (int i = 1; i <= ka; ++i)
    if (!(std::fabs(static_cast<double>(factor) * d.act(i)) <= std::numeric_limits<float>::max()))
      core::data_stop(rt, kStopTo,
                      R"(" FACTOR",1P,E12.4," TIMES THE ACTIVITY OF REACTION ",A8,)"
                      R"(" IS BEYOND THE RANGE OF 32-BIT REALS")",
                      {factor, d.rxname(i)});
  line(rt, "");
  line(rt, rule(72));
  line(rt, " INPUT REACTIONS WITH STANDARD DEVIATIONS:");
  line(rt, "");
  for (int i = 1; i <= ka; ++i) {
    const double pc = pct[i - 1];
    // Only the activity takes the factor, the relative deviation does not: 200 with 3 % and a
    // factor of 0.5 becomes 100, listed with +- 3, and sact is 0.03.
    d.act(i) = static_cast<double>(factor) * d.act(i);
    core::Values v{i};
    core::add_words(v, d.rxname(i), 2).add(static_cast<float>(d.act(i)));
    v.add(static_cast<float>(d.act(i) * pc / 100.0));
    v.add(static_cast<float>(pc));
    rt.write(core::kListingUnit, R"(" ",I4,2X,2A4,1P,E12.4,2X,"+-",E12.4,2X," +-",0P,F8.3,"%")", v);
    d.sact(i) = pc / 100.0;
  }

  prompt(rt, {" GIVE IVAR FOR THE INFORMATION OF AVAILABLE ", " COVARIANCE INFORMATION",
              " IVAR=0 : NO COVARIANCE INFORMATION ON THE ACTIVITIES",
              "     =1 : COVARIANCE INFORMATION ON FORMATTED FILE, ",
              "          NAME OF THIS FILE IS ASKED LATER", " GIVE IVAR !"});
  int32_t ivar = 0;
  rt.read_free(core::kConsoleUnit, {&ivar});
  if (ivar == 0) {
    for (int i = 1; i <= ka; ++i) {
      for (int j = 1; j <= ka; ++j) d.cova(i, j) = 0.0;
      d.cova(i, i) = d.sact(i) * d.sact(i);
    }
  } else {
    read_activity_covariance(rt, d);
  }

  line(rt, "");
  line(rt, rule(72));
  line(rt, " RELATIVE COVARIANCE MATRIX OF INPUT ACTIVITIES:");
  line(rt, "");
  // The final 0 goes with a relative matrix; the listings of absolute matrices in COVAFL and WWMAT
  // pass 1.
  PRCORR(rt, ka, d.COVA.data(), d.ACT.data(), kActDim, 0);
}

// ==================================================================== RDRLST

void RDRLST(Runtime& rt, KledonData& d) {
  measure::TailReadSpec spec;
  spec.max_names = kMaxDose;
  spec.reference = true;
  spec.lenient_names = true;
  const measure::ActTail tail = measure::read_tail(rt, kUnitAct, spec);
  d.ND = tail.nd;
  for (int j = 1; j <= d.ND; ++j) d.list(j) = core::fixed(tail.names[j - 1], core::kNameLength);
  // The reference goes into the entry behind the last dose reaction, where effsig_rates looks for
  // it. It gets the same fixed length as the names it is compared with.
  d.list(d.ND + 1) = core::fixed(tail.reference.value_or(""), core::kNameLength);
}

// ==================================================================== RDXSEC

void RDXSEC(Runtime& rt, KledonData& d) {
  prompt(rt, {" NAME OF FILE 15, BINARY CROSS SECTION FILE", "  (E.G. CROSSBIN ?"});
  const std::string name = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  rt.open(kUnitXslib, name, Status::Old, Form::Unformatted);
  line(rt, rule(72));
  line(rt, "");
  line(rt, " BINARY CROSS SECTION INPUT FILE:  " + core::fixed(name, core::kFileNameLength));

  // Header records: boundaries, covers (not used), number of reactions.
  const library::BinaryHeader h = library::read_b_header_records(rt, kUnitXslib, kMaxBounds);
  // The library sets the number of groups for the run; the covariance blocks and the fluence file
  // are held to it.
  d.KG = h.groups();
  if (const int bad = measure::first_non_ascending(h.boundaries); bad != 0) {
    core::data_stop(rt, kStopTo,
                    R"(" BINARY CROSS SECTION FILE: BOUNDARIES NOT ASCENDING AT GROUP",I5)", {bad});
  }
  std::copy(h.boundaries.begin(), h.boundaries.end(), d.E.begin());
  const int32_t nl = h.nl;
  const int32_t nskip = h.nskip();

  int32_t k = 0;
  std::vector<int> missing;
  for (int i = 1; i <= d.KA; ++i) {
    const bool found = unfold::FINDRX(rt, d.rxname(i), nl, k, nskip);
    library::Reaction r;
    if (unfold::read_found_reaction(rt, found, d.KG, r)) {
      for (int g = 1; g <= d.KG; ++g) d.cross(i, g) = r.values[g - 1];
    } else {
      // Collected instead of stopping at once, so that the listing names all of them.
      missing.push_back(i);
    }
  }
  // An activity reaction without cross sections has no calculated activity:
  // every ratio with it would be undefined.
  if (!missing.empty()) {
    // One line for each missing reaction; the stop comes with the last.
    constexpr std::string_view missing_line =
        R"(" ACTIVITY REACTION ",2A4," NOT ON CROSS SECTION FILE: NO ADJUSTMENT POSSIBLE")";
    for (size_t m = 0; m + 1 < missing.size(); ++m)
      rt.write(core::kListingUnit, missing_line, core::words(d.rxname(missing[m]), 2));
    core::data_stop(rt, kStopTo, missing_line, core::words(d.rxname(missing.back()), 2));
  }

  RDRLST(rt, d);
  for (int j = 1; j <= d.ND; ++j) {
    const bool found = unfold::FINDRX(rt, d.list(j), nl, k, nskip);
    library::Reaction r;
    // A dose reaction that is not found does not stop the run, unlike an activity reaction: its
    // name and its crossd row just stay as they were.
    if (unfold::read_found_reaction(rt, found, d.KG, r)) {
      d.list(j) = core::fixed(r.short_name, core::kNameLength);
      for (int g = 1; g <= d.KG; ++g) d.crossd(j, g) = r.values[g - 1];
    }
  }
  rt.close(kUnitXslib);

  prompt(rt, {" GIVE ICOVC FOR THE INFORMATION OF AVAILABLE ",
              " COVARIANCE INFORMATION OF THE CROSS SECTIONS",
              " ICOVC=0 : NO COVARIANCE INFORMATION ON THE X-SECTIONS",
              "      =1 : COVARIANCE INFORMATION ON FORMATTED FILE, ",
              "          NAME OF THIS FILE IS ASKED LATER", " GIVE ICOVC !"});
  rt.read_free(core::kConsoleUnit, {&d.ICOVC});
  // Without covariance information unit 35 is not opened here, so load_xs_blocks may be called
  // only when ICOVC is not 0, as EFFSIG does.
  if (d.ICOVC == 0) {
    line(rt, " ");
    line(rt, " NO COVARIANCE INFORMATION ON CROSS SECTIONS");
    line(rt, " AVAILABLE (ICOVC=0)");
    line(rt, "");
    return;
  }
  prompt(rt, {" GIVE NAME OF FORMATTED COVARIANCE FILE OF X-SECTIONS"});
  const std::string cname = rt.read_text(core::kConsoleUnit, core::kFileNameLength);
  rt.open(kUnitXsccov, cname, Status::Old);
  line(rt, " ");
  line(rt, " COVARIANCE MATRIX OF X-SECTIONS FROM: " + core::fixed(cname, core::kFileNameLength));
  line(rt, "");
  line(rt, "");
  rt.open(kUnitXsblocks, "", Status::Scratch, Form::Unformatted);
  // The blocks stand on unit 35 in the order of the reaction numbers, and load_xs_blocks reads
  // them back in the same order.
  for (int i = 1; i <= d.KA; ++i) xs_covariance_block(rt, d, i);
  rt.close(kUnitXsccov);
  rt.rewind(kUnitXsblocks);
}

// ===================================================================== RDFLU

void RDFLU(Runtime& rt, KledonData& d) {
  line(rt, "");
  line(rt, rule(72));
  prompt(rt, {" ", " NOTHING KNOWN ABOUT SPECTRUM      : IRAC=0",
              " MODERATED REACTOR SPECTRUM        : IRAC=1",
              " PRE INFORMATION SPECTRUM IN A FILE: IRAC=2", " GIVE IRAC"});
  int32_t irac = 0;
  rt.read_free(core::kConsoleUnit, {&irac});
  if (irac < 0 || irac > 2) {
    core::data_stop(rt, kStopTo, R"(" IRAC=",I5," IS NOT 0, 1 OR 2: NO PRIOR SPECTRUM")", {irac});
  }

  // The calculated priors are per unit lethargy, LN(E(K+1)/E(K)): a lowest
  // boundary of zero would make the first group infinite.
  if (irac != 2 && !(d.e(1) > 0.0f)) {
    core::data_stop(
        rt, kStopTo,
        R"(" IRAC=",I5,": LOWEST GROUP BOUNDARY",1P,E10.3," MEV IS NOT ABOVE ZERO, NO PRIOR SPECTRUM")",
        {irac, d.e(1)});
  }
  Prior p;
  p.u.assign(static_cast<size_t>(d.KG), 0.0);
  p.t.assign(static_cast<size_t>(d.KG), 0.0);
  if (irac == 0) prior_one_over_e(rt, d, p);
  if (irac == 1) prior_moderated(rt, d, p);
  if (irac == 2) prior_from_file(rt, d, p);
  double sum = 0.0;
  for (int k = 1; k <= d.KG; ++k) sum += d.f0(k);
  d.FNORM = static_cast<float>(sum);

  rt.open(kUnitFlurows, "", Status::Scratch, Form::Unformatted);
  // The head record goes first; each way of building the covariance below then adds exactly KG
  // rows, and the readers count on both.
  write_rows_head(rt, d.KG);

  prompt(rt, {" GIVE IVARF FOR THE INFORMATION OF AVAILABLE ", " COVARIANCE INFORMATION",
              " IVARF=0 : NO COVARIANCE INFORMATION ON THE FLUENCE",
              "      =1 : COVARIANCE INFORMATION ON FORMATTED FILE, ",
              "           NAME OF THIS FILE IS ASKED LATER",
              "      =2 : NO COVARIANCE INFORMATION, BUT ERRORS TAKEN",
              "           FROM THE FLUENCE FILE.", "           FOR THE MODERATED FISSION SPECTRUM:",
              "           TAKE THE CALCULATED VALUES",
              "      =3 : NO COVARIANCE INFORMATION, BUT ERRORS TAKEN",
              "           FROM TERMINAL INPUT (SEE BELOW)", " GIVE IVARF !"});
  int32_t ivarf = 0;
  rt.read_free(core::kConsoleUnit, {&ivarf});
  // The covariance is built after the prior because IVARF = 2 and 3 draw on F0, t, u or the final
  // group boundaries.
  switch (ivarf) {
    case 0:
      rows_single_percentage(rt, d);
      break;
    case 1:
      rows_from_covariance_file(rt, d);
      break;
    case 2:
      rows_from_spectrum(rt, d, irac, p);
      break;
    case 3:
      rows_from_intervals(rt, d, p);
      break;
    default:
      core::data_stop(rt, kStopTo,
                      R"(" IVARF=",I5," IS NOT 0, 1, 2 OR 3: NO COVARIANCE OF THE PRIOR FLUENCE")",
                      {ivarf});
  }
  normalise_and_list(rt, d);
}

}  // namespace vorn::adjust
