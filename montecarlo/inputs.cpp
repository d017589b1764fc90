/*
 * Fills one VexolData from console answers and input files before the random walk, echoing the
 * input to the listing. RDACT has to run first, since RDXSEC looks up cross sections for its
 * reactions and calls RDRLST to read on in the activity file. RDSPEC then needs the groups from
 * RDXSEC, START_ACTIVITIES folds the spectrum with the cross sections, and WGTMAT comes last
 * because it overwrites the covariances V with their inverse. Cross-section covariances travel
 * outside VexolData, on a scratch unit that RDXSEC writes and WGTMAT reads.
 */
#include "montecarlo/inputs.h"

#include <cmath>
#include <string>
#include <vector>

#include "adjust/matinv.h"
#include "adjust/scratch.h"
#include "core/errors.h"
#include "core/stop.h"
#include "core/text.h"
#include "covariance/xsccov.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "measure/covfile.h"
#include "spectra/flufil.h"
#include "unfold/findrx.h"

namespace vorn::montecarlo {

using core::Form;
using core::Runtime;
using core::Status;

namespace {

// Questions and their answers go through the console unit kCon; what was read is echoed on the
// listing unit L.
constexpr int L = core::kListingUnit;
constexpr int kCon = core::kConsoleUnit;

void say(Runtime& rt, std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) rt.write_line(kCon, l);
}
std::string file20(std::string_view s) { return core::fixed(s, core::kFileNameLength); }

// The activity covariance file on unit 38: its headline replaces the
// activity file's, its standard deviations those of the activity file, and
// the correlation integers give V.
void read_activity_covariance(Runtime& rt, VexolData& d) {
  say(rt, {" GIVE NAME OF ACTIVITY FORMATTED COVARIANCE FILE"});
  const std::string name = rt.read_text(kCon, 20);
  rt.open(kUnitCov, name, Status::Old);
  rt.write(L, R"(" ",/," COVARIANCE MATRIX OF ACTIVITIES FROM: ",A20,/)", {file20(name)});

  // One message serves both a file with too few deviations and a read that throws CovReadError.
  const std::string error = " ERROR IN READING COVARIANCE-FILE OF ACTIVITIES";
  try {
    d.HEADLINE = core::fixed(measure::read_cov_headline(rt, kUnitCov), core::kHeadlineLength);
    rt.write(L, R"(" ",/," HEADLINE CORRELATION FILE",/," ",/," ",20A4)",
             core::words(d.HEADLINE, core::kHeadlineWords));
    const int32_t kac =
        measure::read_cov_count(rt, kUnitCov, "NUMBER OF ACTIVITIES KAC", 0, kMaxAct);
    // A differing count is listed first. A larger KAC does not stop the run: all KAC deviations
    // are read, but only the first NA are used.
    if (kac != d.NA) rt.write(L, R"(" ","KAC.NE. KA     KA,KAC:",2I5)", {d.NA, kac});
    // Fewer standard deviations than activities would give the last
    // activities a deviation of zero.
    if (kac < d.NA) core::data_stop(rt, core::StopTo::Listing, error);
    const std::vector<float> pct = measure::read_cov_reals(rt, kUnitCov, kac, "10(8E10.3,/)");
    for (int i = 1; i <= d.NA; ++i) {
      // The file gives per cent of the activity, which RDACT has already multiplied by the user's
      // factor: activity 200 with 3 per cent gives a deviation of 6.
      d.sd(i) = static_cast<float>(static_cast<double>(d.act(i)) *
                                   static_cast<double>(pct[static_cast<size_t>(i - 1)]) / 100.0);
    }
    const measure::Triangle corr = measure::read_cov_triangle(rt, kUnitCov, d.NA);
    for (int i = 1; i <= d.NA; ++i) {
      for (int j = 1; j <= d.NA; ++j) {
        // Each element is built from the deviations set in the loop above, so that loop must
        // finish first; otherwise V would carry the deviations of the activity file.
        d.v(i, j) = static_cast<float>(corr.covariance<double>(i, j, d.sd(i), d.sd(j)));
      }
    }
  } catch (const measure::CovReadError&) {
    core::data_stop(rt, core::StopTo::Listing, error);
  }
  rt.close(kUnitCov);
}

// One block of the cross-section covariance file for activity reaction i,
// turned into absolute covariances on unit 35.
void xs_covariance_block(Runtime& rt, const VexolData& d, int i) {
  auto read_error = [&rt] {
    core::data_stop(rt, core::StopTo::Listing,
                    R"(" ERROR READING CROSS SECTION COVARIANCE FILE",/)", {});
  };
  covariance::XsccovBlock b;
  if (!covariance::read_xsccov_header(rt, kUnitCov, b).ok()) read_error();

  // The file is read by position: the block must belong to activity
  // reaction i and to the groups of this run.
  std::string fault = covariance::xsccov_header_fault(b, d.NG);
  // The name is compared only when the header itself has no fault, so the message reports the more
  // basic error first.
  if (fault.empty() && b.name != d.RXNAME[static_cast<size_t>(i - 1)]) {
    fault =
        "REACTION " + b.name + " IS NOT ACTIVITY REACTION " + d.RXNAME[static_cast<size_t>(i - 1)];
  }
  if (!fault.empty()) {
    core::Values v{i};
    core::add_words(v, b.name, 2);
    v.add(fault);
    core::data_stop(rt, core::StopTo::Listing,
                    R"(" CROSS SECTION COVARIANCE BLOCK",I4," (",2A4,"): ",A)", v);
  }
  if (!covariance::read_xsccov_rows(rt, kUnitCov, b, 1).ok()) read_error();

  // A block without rows keeps its header, so that the later reactions
  // find theirs.
  if (b.empty()) {
    // WGTMAT reads one header per activity reaction. With a row count of 0 it reads no rows and
    // adds nothing to that variance.
    adjust::write_block_header(rt, {0, b.ifg, b.ilg});
    return;
  }
  // A first diagonal value of 0 leaves the first group out.
  const int ifg = b.r(b.ifg, b.ifg) == 0.0f ? b.ifg + 1 : b.ifg;
  // Example: groups 5 to 100 with a first diagonal of 0 start at 6 and give n = 95. If group 40 is
  // the only one and its diagonal is 0, ifg becomes 41 and n = 0, so just the header is written.
  const int n = b.ilg - ifg + 1;
  adjust::write_block_header(rt, {n, ifg, b.ilg});
  std::vector<double> row(static_cast<size_t>(n > 0 ? n : 0));
  for (int j = ifg; j <= b.ilg; ++j) {
    for (int k = ifg; k <= b.ilg; ++k) {
      // The file's values are relative, so each is multiplied by the cross sections of both
      // groups. Whole rows are written, not a triangle, because WGTMAT sums over the full square.
      // Sigma of reaction i must therefore be filled before this runs.
      row[static_cast<size_t>(k - ifg)] = static_cast<double>(b.r(j, k)) *
                                          static_cast<double>(d.sigma(i, j)) *
                                          static_cast<double>(d.sigma(i, k));
    }
    adjust::write_row(rt, kUnitXsblocks, row);
  }
}

// The old spectrum file on unit 14, read by its own MODE and MEV; its groups
// and boundaries replace those of the cross-section file.
void read_old_spectrum(Runtime& rt, VexolData& d, const std::string& name) {
  rt.open(kUnitSpectrum, name, Status::Old);
  spectra::FluenceFile f;
  spectra::read_fluence_headline(rt, kUnitSpectrum, f);
  rt.write(L, R"(" ",/," HEADLINE INPUT FLUENCE FILE 14: ",/," ",20A4,/)",
           core::words(f.headline, core::kHeadlineWords));
  spectra::read_fluence_modes(rt, kUnitSpectrum, f);
  // Mode 0 is refused here, before the counts and data are read, because the start spectrum has to
  // be given as group values.
  if (f.mode == 0) {
    core::data_stop(rt, core::StopTo::Listing, R"(" NO GROUP AVERAGES AS INPUT, MODE=",I5)",
                    {f.mode});
  }
  spectra::check_fluence_mode(rt, f);
  spectra::FluenceReadOptions opt;
  opt.min_groups = 1;
  opt.max_groups = kMaxGroups;
  spectra::read_fluence_counts(rt, kUnitSpectrum, f, opt);
  // Sigma is already stored for NG groups, so a spectrum with another number of groups could not
  // be folded with it.
  if (f.n != d.NG) {
    core::data_stop(
        rt, core::StopTo::Listing,
        R"(" OLD SPECTRUM FILE HAS",I4," GROUPS, THE CROSS SECTION FILE",I4,": NO START SPECTRUM")",
        {f.n, d.NG});
  }
  spectra::read_fluence_data(rt, kUnitSpectrum, f, opt);
  const spectra::FluenceGroups g = *spectra::fluence_groups(rt, f);
  // NG groups have NG + 1 boundaries, hence the longer loop here than for the group values.
  for (int k = 1; k <= d.NG + 1; ++k) d.e(k) = g.boundaries[static_cast<size_t>(k - 1)];
  for (int k = 1; k <= d.NG; ++k) d.phi(k) = g.group[static_cast<size_t>(k - 1)];
  // Unit 14 must be free again, as RDSPEC opens the new spectrum file on the same unit.
  rt.close(kUnitSpectrum);
}

}  // namespace

// ===================================================================== RDACT

void RDACT(Runtime& rt, VexolData& d) {
  // Reads the activities, scales them and sets up their covariance matrix V. The activity file
  // stays open at the end, because RDRLST later reads the dose reaction names from it.
  say(rt, {" GIVE NAME OF ACTIVITY FILE"});
  const std::string name = rt.read_text(kCon, 20);
  rt.write(L, R"(" ",/," ",50("*"),/," INPUT ACTIVITY FILE:",A20)", {file20(name)});
  rt.open(kUnitAct, name, Status::Old);

  measure::ActReadSpec spec;
  spec.layout = measure::RxLayout::ActivitiesScaled;
  spec.max_reactions = kMaxAct;
  spec.lenient = false;
  const measure::ActFile f = measure::read_actfil(rt, kUnitAct, spec);
  d.HEADLINE = core::fixed(f.headline, core::kHeadlineLength);
  rt.write(L, R"(" ",/," ","HEADLINE ACTIVITY FILE:",/," ",/," ",20A4,/,/)",
           core::words(d.HEADLINE, core::kHeadlineWords));
  d.NA = f.na;
  // The per cent deviations are kept aside until the factor is known, since the absolute
  // deviations refer to the scaled activities.
  std::vector<float> pct(static_cast<size_t>(d.NA));
  for (int i = 1; i <= d.NA; ++i) {
    const measure::RxLine& r = f.lines[static_cast<size_t>(i - 1)];
    d.RXNAME[static_cast<size_t>(i - 1)] = core::fixed(r.name, core::kNameLength);
    d.act(i) = r.activity;
    pct[static_cast<size_t>(i - 1)] = r.sd;
  }

  say(rt, {" GIVE FACTOR FOR MULTIPLICATION WITH ACTIVITIES"});
  float factor = 0.0f;
  rt.read_free(kCon, {&factor});
  rt.write(L, R"(" ALL ACTIVITIES ARE MULTIPLICATED BY:",1P,E12.4,/)", {factor});
  for (int i = 1; i <= d.NA; ++i) {
    // The activity is scaled before its deviation is formed from it. With activity 2, factor 10
    // and 3 per cent, the activity becomes 20 and the deviation 0.6; the relative deviation stays
    // the same.
    d.act(i) = static_cast<float>(static_cast<double>(factor) * static_cast<double>(d.act(i)));
    d.sd(i) = static_cast<float>(static_cast<double>(pct[static_cast<size_t>(i - 1)]) *
                                 static_cast<double>(d.act(i)) / 100.0);
  }
  rt.write(L, R"(" INPUT REACTIONS WITH STANDARD DEVIATIONS",/)");
  for (int i = 1; i <= d.NA; ++i) {
    core::Values v{i};
    core::add_words(v, d.RXNAME[static_cast<size_t>(i - 1)], 2);
    v.add(d.act(i)).add(d.sd(i));
    // An activity of 0 has no relative deviation: asterisks.
    v.add(d.act(i) != 0.0f ? 100.0 * static_cast<double>(d.sd(i)) / static_cast<double>(d.act(i))
                           : std::nan(""));
    rt.write(L, R"(" ",I4,2X,2A4,1P,E12.4,2X,"+-",E12.4,2X," +-",0P,F8.3,"%")", v);
  }

  say(rt, {" GIVE IVAR FOR THE INFORMATION OF AVAILABLE ", " COVARIANCE INFORMATION",
           " IVAR=0 : NO COVARIANCE INFORMATION ON THE ACTIVITIES",
           "     =1 : COVARIANCE INFORMATION ON FORMATTED FILE, ",
           "          NAME OF THIS FILE IS ASKED LATER", "  GIVE IVAR !"});
  rt.read_free(kCon, {&d.IVAR});
  // Any value other than 0 asks for the covariance file, which then replaces the headline and the
  // deviations listed above.
  if (d.IVAR == 0) {
    for (int i = 1; i <= d.NA; ++i) {
      for (int j = 1; j <= d.NA; ++j) d.v(i, j) = 0.0f;
      // Without correlations V is diagonal: a deviation of 0.6 gives a variance of 0.36.
      d.v(i, i) = static_cast<float>(static_cast<double>(d.sd(i)) * static_cast<double>(d.sd(i)));
    }
  } else {
    read_activity_covariance(rt, d);
  }
}

// ==================================================================== RDRLST

void RDRLST(Runtime& rt, VexolData& d) {
  // Takes the dose reaction names from the rest of the activity file, which RDACT has left open
  // behind the activities.
  measure::TailReadSpec spec;
  spec.max_names = kMaxDose;
  spec.reference = false;
  spec.lenient_names = true;
  const measure::ActTail tail = measure::read_tail(rt, kUnitAct, spec);
  // The dose reactions have their own limit in the read specification; this second check bounds
  // them together with the activities, and runs before ND is stored.
  core::check_count(kUnitAct, rt.file_name(kUnitAct), "NUMBER OF ACTIVITY AND DOSE REACTIONS NA+ND",
                    d.NA + tail.nd, 0, kMaxResponses);
  d.ND = tail.nd;
  for (int j = 1; j <= d.ND; ++j)
    d.DNAME[static_cast<size_t>(j - 1)] =
        core::fixed(tail.names[static_cast<size_t>(j - 1)], core::kNameLength);
}

// ==================================================================== RDXSEC

void RDXSEC(Runtime& rt, VexolData& d) {
  say(rt, {" NAME OF FILE 15, BINARY CROSS SECTION FILE", "  (E.G. CROSSBIN ?"});
  const std::string name = rt.read_text(kCon, 20);
  rt.open(kUnitXslib, name, Status::Old, Form::Unformatted);
  rt.write(L, R"(" ",/,/," *************************",/," BINARY CROSS SECTION INPUT FILE:  ",A20)",
           {file20(name)});

  const library::BinaryHeader h = library::read_b_header_records(rt, kUnitXslib);
  core::check_count(kUnitXslib, rt.file_name(kUnitXslib), "NUMBER OF GROUPS NG", h.groups(), 1,
                    kMaxGroups);
  d.NG = h.groups();
  // A result of 0 means that the boundaries ascend; otherwise it is the number of the offending
  // group. RDSPEC relies on the order, since it takes logarithms of the ratios of neighbouring
  // boundaries.
  if (const int bad = measure::first_non_ascending(h.boundaries); bad != 0) {
    core::data_stop(rt, core::StopTo::Listing,
                    R"(" BINARY CROSS SECTION FILE: BOUNDARIES NOT ASCENDING AT GROUP",I4)", {bad});
  }
  for (int k = 1; k <= d.NG + 1; ++k) d.e(k) = h.boundaries[static_cast<size_t>(k - 1)];
  const int32_t nskip = h.nskip();

  // Each reaction is searched from where the last one was found; a reaction
  // not on the file keeps zero cross sections (FINDRX lists it).
  int32_t k = 0;
  for (int i = 1; i <= d.NA; ++i) {
    const bool found = unfold::FINDRX(rt, d.RXNAME[static_cast<size_t>(i - 1)], h.nl, k, nskip);
    library::Reaction r;
    if (unfold::read_found_reaction(rt, found, d.NG, r)) {
      for (int g = 1; g <= d.NG; ++g) d.sigma(i, g) = r.values[static_cast<size_t>(g - 1)];
    }
  }
  // The dose names are needed for the next loop, so the activity file is finished here, while the
  // cross-section file is still open.
  RDRLST(rt, d);
  for (int j = 1; j <= d.ND; ++j) {
    // The position k carries over from the activity loop, so the first dose reaction is searched
    // from where that loop ended.
    const bool found = unfold::FINDRX(rt, d.DNAME[static_cast<size_t>(j - 1)], h.nl, k, nskip);
    library::Reaction r;
    if (unfold::read_found_reaction(rt, found, d.NG, r)) {
      for (int g = 1; g <= d.NG; ++g) d.dcs(j, g) = r.values[static_cast<size_t>(g - 1)];
    }
  }
  rt.close(kUnitXslib);

  say(rt, {" GIVE ICOVC FOR THE INFORMATION OF AVAILABLE ",
           " COVARIANCE INFORMATION OF THE CROSS SECTIONS",
           " ICOVC=0 : NO COVARIANCE INFORMATION ON THE X-SECTIONS",
           "      =1 : COVARIANCE INFORMATION ON FORMATTED FILE, ",
           "          NAME OF THIS FILE IS ASKED LATER", "  GIVE ICOVC !"});
  rt.read_free(kCon, {&d.ICOVC});
  // On this path the scratch unit is never opened; WGTMAT tests ICOVC before it touches it.
  if (d.ICOVC == 0) {
    rt.write(
        L, R"~(" ",/," NO COVARIANCE INFORMATION ON CROSS SECTIONS",/," AVAILABLE (ICOVC=0)",/)~");
    return;
  }
  say(rt, {" GIVE NAME OF FORMATTED COVARIANCE FILE OF X-SECTIONS"});
  const std::string cname = rt.read_text(kCon, 20);
  rt.open(kUnitCov, cname, Status::Old);
  rt.write(L, R"(" ",/," COVARIANCE MATRIX OF X-SECTIONS FROM: ",A20,/)", {file20(cname)});
  rt.open(kUnitXsblocks, "", Status::Scratch, Form::Unformatted);
  // The blocks must stand in the order of the activity reactions, one for each, even for a
  // reaction that was not found on the cross-section file. The scratch unit stays open for WGTMAT.
  for (int i = 1; i <= d.NA; ++i) xs_covariance_block(rt, d, i);
  rt.close(kUnitCov);
  rt.rewind(kUnitXsblocks);
}

// ==================================================================== RDSPEC

void RDSPEC(Runtime& rt, VexolData& d) {
  // Settles the start spectrum and both output files. The new spectrum file and the covariance
  // file are left open on their units when this returns.
  say(rt, {" IFLUSS=0 : NEW SPECTRUM, IFLUSS=1: OLD SPECTRUM", " IFLUSS ?"});
  rt.read_free(kCon, {&d.IFLUSS});
  if (d.IFLUSS != 0 && d.IFLUSS != 1) {
    core::data_stop(rt, core::StopTo::Listing,
                    " IFLUSS=" + std::to_string(d.IFLUSS) + " IS NOT 0 OR 1: NO START SPECTRUM");
  }
  std::string old_name;
  if (d.IFLUSS == 1) {
    say(rt, {" GIVE NAME OF OLD SPECTRUM FILE"});
    old_name = rt.read_text(kCon, 20);
    rt.write(L, R"(" OLD SPECTRUM INPUT FILE: ",A20)", {file20(old_name)});
  }
  say(rt, {" NAME OF NEW SPECTRUM FILE?"});
  d.spectrum_out_name = rt.read_text(kCon, 20);
  rt.write(L, R"(" ",/," NAME OF NEW SPECTRUM FILE FOR OUTPUT: ",A20)",
           {file20(d.spectrum_out_name)});
  say(rt, {" NAME OF NEW SPECTRUM COVARIANCE FILE ?"});
  d.covariance_out_name = rt.read_text(kCon, 20);
  rt.open(kUnitFlucvb, d.covariance_out_name, Status::Unknown, Form::Unformatted);
  rt.write(L, R"(" NAME OF COVARIANCE OUTPUT FILE: ",A20)", {file20(d.covariance_out_name)});

  if (d.IFLUSS == 0) {
    rt.open(kUnitSpectrum, d.spectrum_out_name, Status::New);
    // Flat per unit lethargy (1/E per unit energy), as group values: the
    // lowest boundary must lie above 0.
    if (!(d.e(1) > 0.0f)) {
      // The negated comparison also brings a boundary that is not a number here.
      core::data_stop(
          rt, core::StopTo::Listing,
          R"(" LOWEST GROUP BOUNDARY",1P,E10.3," MEV IS NOT ABOVE ZERO: NO 1/E START SPECTRUM")",
          {d.e(1)});
    }
    for (int k = 1; k <= d.NG; ++k) {
      // The group value is the logarithm of the boundary ratio: groups from 1 to 2 and from 2 to 4
      // MeV both get 0.693. Only the shape matters here, as START_ACTIVITIES sets the scale.
      d.phi(k) = static_cast<float>(
          std::log(static_cast<double>(d.e(k + 1)) / static_cast<double>(d.e(k))));
    }
    return;
  }
  // The old file has to be read and closed before the new one is opened, since both use unit 14.
  read_old_spectrum(rt, d, old_name);
  rt.open(kUnitSpectrum, d.spectrum_out_name, Status::New);
}

// ========================================================== START_ACTIVITIES

void START_ACTIVITIES(Runtime& rt, VexolData& d) {
  // Computes each activity as the sum of cross section times group value, then scales a new
  // spectrum to the measurements. V must still hold covariances here, so this has to run before
  // WGTMAT.
  for (int i = 1; i <= d.NA; ++i) {
    float s = 0.0f;
    for (int k = 1; k <= d.NG; ++k) {
      s = static_cast<float>(static_cast<double>(s) +
                             static_cast<double>(d.sigma(i, k)) * static_cast<double>(d.phi(k)));
    }
    d.calc(i) = s;
  }
  // An old spectrum keeps the scale it was read with.
  if (d.IFLUSS != 0) return;

  // The factor that fits the start spectrum to the measured activities by
  // weighted least squares with the variances of the activities.
  float s1 = 0.0f;
  float s2 = 0.0f;
  for (int i = 1; i <= d.NA; ++i) {
    const double vii = d.v(i, i);
    if (vii == 0.0) {
      core::Values v{i};
      core::add_words(v, d.RXNAME[static_cast<size_t>(i - 1)], 2);
      core::data_stop(
          rt, core::StopTo::Listing,
          R"(" ACTIVITY",I4," (",2A4,") HAS NO VARIANCE: THE START SPECTRUM CANNOT BE NORMALIZED")",
          v);
    }
    // The factor is s1 / s2. Measured 10 and 40, calculated 2 and 4, variances 1 and 4 give s1 =
    // 20 + 40 = 60 and s2 = 4 + 4 = 8, so the factor is 7.5. Correlations in V are not used.
    s1 = static_cast<float>(static_cast<double>(s1) +
                            static_cast<double>(d.act(i)) * static_cast<double>(d.calc(i)) / vii);
    s2 = static_cast<float>(static_cast<double>(s2) +
                            static_cast<double>(d.calc(i)) * static_cast<double>(d.calc(i)) / vii);
  }
  // Besides cross sections that are all zero, a run with no activities also ends here, as s2 then
  // stays 0. Overflowed or undefined sums are caught as well.
  if (s2 == 0.0f || !std::isfinite(s2) || !std::isfinite(s1)) {
    core::data_stop(rt, core::StopTo::Listing,
                    " THE START SPECTRUM GIVES NO ACTIVITY (S2=0): IT CANNOT BE NORMALIZED");
  }
  for (int k = 1; k <= d.NG; ++k)
    d.phi(k) = static_cast<float>(static_cast<double>(d.phi(k)) * s1 / s2);
  // The activities are linear in the spectrum, so the same factor brings them into step without a
  // second folding.
  for (int i = 1; i <= d.NA; ++i)
    d.calc(i) = static_cast<float>(static_cast<double>(d.calc(i)) * s1 / s2);
}

// ==================================================================== WGTMAT

void WGTMAT(Runtime& rt, VexolData& d) {
  // Turns V from covariances into weights by inverting it in place. A second call would invert the
  // weights again. The spectrum must already be normalised, because the added variances grow with
  // its square.
  const int na = d.NA;
  // Stored by columns: with na = 3, element (2,3) lies at 1 + 2 * 3 = 7.
  std::vector<double> w(static_cast<size_t>(na) * static_cast<size_t>(na > 0 ? na : 0));
  for (int i = 1; i <= na; ++i)
    for (int j = 1; j <= na; ++j) w[static_cast<size_t>((i - 1) + (j - 1) * na)] = d.v(i, j);
  if (d.ICOVC != 0) {
    // The variance that the cross-section uncertainty of each reaction
    // carries into its calculated activity for the start spectrum.
    rt.rewind(kUnitXsblocks);
    for (int i = 1; i <= na; ++i) {
      // Headers come back in the order in which RDXSEC wrote them, so the i-th block belongs to
      // activity reaction i.
      const adjust::XsBlockHeader h = adjust::read_block_header(rt);
      const int ifg = h.K0;
      std::vector<double> row(static_cast<size_t>(h.NRO > 0 ? h.NRO : 0));
      double u = 0.0;
      for (int k = ifg; k < ifg + h.NRO; ++k) {
        // Every row of the block has to be read, or the next header would be looked for in the
        // wrong place.
        adjust::read_row(rt, kUnitXsblocks, row);
        for (int l = ifg; l < ifg + h.NRO; ++l) {
          // For group values 2 and 3, variances 0.01 and 0.04 and covariance 0.01, u = 0.04 + 0.36
          // + 2 * 0.06 = 0.52.
          u += static_cast<double>(d.phi(k)) * row[static_cast<size_t>(l - ifg)] *
               static_cast<double>(d.phi(l));
        }
      }
      // Only the diagonal grows: the uncertainties of different reactions' cross sections are
      // taken as uncorrelated.
      w[static_cast<size_t>((i - 1) + (i - 1) * na)] += u;
    }
  }
  // The inversion works on the double copy, and the result is rounded to float only when it is
  // stored in V. The leading dimension is kept at 1 or more even without activities.
  adjust::MATINV(rt, w.data(), na, na > 0 ? na : 1);
  for (int i = 1; i <= na; ++i)
    for (int j = 1; j <= na; ++j)
      d.v(i, j) = static_cast<float>(w[static_cast<size_t>((i - 1) + (j - 1) * na)]);
}

}  // namespace vorn::montecarlo
