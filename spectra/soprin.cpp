// SOPRIN: reference neutron spectra on the 640-group structure.
//
// The user names the listing and the new fluence file, chooses the kind of
// values (MODE) and the energy unit (MEV) of the file and one of the
// spectra; the spectrum is evaluated at the 640 group midpoints, normalised
// to a total fluence of 1000, added twice to the plot data file and written
// as a fluence file.
#include "spectra/soprin.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "core/sum32.h"
#include "core/text.h"
#include "spectra/flufil.h"
#include "spectra/plotob.h"
#include "spectra/zunt.h"

namespace vorn::spectra {

namespace {

using core::kConsoleUnit;
using core::kFileNameLength;
using core::kListingUnit;

// Printed by SOPRIN on the listing, one entry a line and in this order. The loop there runs over
// the array itself, so entries can be added or dropped without changing a count.
const char* const kBanner[] = {
    " ",
    " ************************************************************",
    " *********     PROGRAM SOPRIN (VERSION 11.90)  ****",
    " ",
    " *************************************************************",
    " PROGRAM SOPRIN TO CREATE FLUENCE FILES     VERSION 11.90   ",
    "",
    "",
    "              ",
    " FOR SPECIAL PROBLEMS                                        ",
    "",
    " INPUT : FILE 5 NAMED CON                                   ",
    "",
    " OUTPUT: FILE 6, PRINTER (LPT1), NAME IS ASKED DURING RUN     ",
    " ",
    " OUTPUT: FILE 15                                              ",
    " OUTPUT: SPECTRAL FLUENCE VALUES AT 640 ENERGY POINTS         ",
    " ENERGIES CALCULATED FROM 640 GROUP VORN STRUCTURE BY         ",
    " E(I)=SQRT(EL(I)*EL(I+1))   EL(I): VORN-II ENERGIES,          ",
    " FOR VORN-STRUCTURE: PROGRAM ZUNT FROM VORN-II IS USED.       ",
    " THE NAME OF THE OUTPUT FILE IS ASKED BY THE PROGRAM FROM     ",
    " TERMINAL                                                     ",
    " ",
    " THE OUTPUT FILE CONTAINS:                        ",
    "                                                  ",
    " LINE 1: HEADLINE (20A4)                          ",
    " LINE 2: MODE,MEV                                 ",
    " MODE=0  SPECTRAL POINT VALUES                    ",
    "     =1  SPECTRAL GROUP FLUENCE VALUES (PER DE)   ",
    "     =2  GROUP FLUENCE VALUES                     ",
    "     =3  GROUP FLUENCE PER LETHARGY               ",
    " MEV=0   ENERGIES ARE GIVEN IN EV                 ",
    " MEV=1   ENERGIES ARE GIVEN IN MEV (DEFAULT)      ",
    " MEV=2   ENERGIES ARE GIVEN IN KEV                ",
    " FORMAT(1H,2(I4,1H,))                            ",
    "",
    "",
    " LINE 3:                                                      ",
    " I1,I2,I,EL(641),IUN                  FORMAT(1H,3(I4,E12.5)  ",
    " I1: FIRST INDEX (1)                                          ",
    " I2: LAST  INDEX (640)                                        ",
    " I:  NUMBER OF VALUES (640)                                   ",
    " IUN:   IUN=0  (NO UNCERTAINTIES PRINTED INTO THE FLUENCE FILE",
    "           =1  UNCERTAINTIES PRINTED (NOT FOR THIS PROGRAM)   ",
    " LINE 4 TO LAST LINE E(I),FLUX(I)     FORMAT(1H,1P2(E12.4)   ",
    "                                                              ",
    " ",
    " +++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++",
    " THE SPECTRUM IS NORMALIZED TO 1000      ",
    " *************************************************************",
    " ",
    "",
    "",
};

void console(core::Runtime& rt, std::initializer_list<const char*> lines) {
  for (const char* l : lines) rt.write_line(core::kStar, l);
  rt.write_line(core::kStar, "");  // every prompt block ends with an empty line
}

// The built-in test spectrum: a thermal Maxwellian (kT = 0.0253 eV) up to
// the first group above 2.0E-7 MeV, a 1/E part up to the first group above
// 0.5 MeV, then a fission shape of temperature 1.29 MeV, the pieces joined
// continuously at the two join groups.  This is where a user puts his own
// spectrum.
std::vector<float> test_spectrum(std::span<const float> e) {
  const size_t n = e.size();
  std::vector<float> flux(n, 0.0f);
  // Each scan stops at the first midpoint above its limit. With midpoints 1E-8, 3E-7, 0.1 and 0.6
  // MeV, j1 is 1 and j2 is 3.
  size_t j1 = 0, j2 = 0;
  while (j1 < n && !(e[j1] > 2.0E-7f)) ++j1;
  while (j2 < n && !(e[j2] > 0.5f)) ++j2;
  // The loops below use e and flux at j1 and j2 as anchors, so both must be real groups, with the
  // thermal join not above the fission join.
  if (j1 >= n || j2 >= n || j2 < j1)
    throw std::invalid_argument("test spectrum: midpoints do not reach 0.5 MeV");
  // Runs up to and including j1, because the 1/E part takes its height from flux[j1].
  for (size_t i = 0; i <= j1; ++i) {
    // kT in MeV, the unit of the midpoints: 0.0253 eV is 2.53E-8 MeV. The shape x*exp(-x) peaks at
    // x = 1, that is at E = kT.
    const double x = static_cast<double>(e[i]) / 2.53E-8;
    flux[i] = static_cast<float>(x * std::exp(-x));
  }
  // The first pass writes flux[j1] back unchanged, since its energy ratio is 1, so later passes
  // still read the Maxwellian's value. The last pass sets flux[j2], the anchor of the fission
  // shape.
  for (size_t i = j1; i <= j2; ++i)
    flux[i] = static_cast<float>(static_cast<double>(flux[j1]) * e[j1] / e[i]);
  // At i = j2 the root and the exponential are both 1, so the anchor keeps its value and the
  // pieces meet without a step. Above it the shape is sqrt(E)*exp(-E/1.29), scaled to the anchor.
  for (size_t i = j2; i < n; ++i) {
    const double ei = e[i], ej = e[j2];
    flux[i] = static_cast<float>(static_cast<double>(flux[j2]) * std::sqrt(ei / ej) *
                                 std::exp(-(ei - ej) / 1.29));
  }
  return flux;
}

}  // namespace

// The names replace exactly 40 characters by 40, so the headline keeps its full length. The
// default text has 33 characters and lies wholly inside the replaced part, so none of it is left
// behind a name.
std::string soprin_headline(int32_t mflux) {
  std::string h = core::fixed("TEST-RUN WITH USER INPUT SPECTRUM", core::kHeadlineLength);
  const char* name = nullptr;
  if (mflux == 1) name = "WATT SPECTRUM FOR URANIUM FISSION";
  if (mflux == 2) name = "NBS URANIUM FISSION SPECTRUM";
  if (mflux == 3) name = "NBS CALIFORNIUM FISSION SPECTRUM";
  if (name) h.replace(0, 40, core::fixed(name, 40));
  return h;
}

double nbs_correction(bool uranium, float e) {
  const double x = e;
  if (uranium) {
    if (e < 0.25f) return 0.8 * x + 0.847;
    if (e < 0.8f) return 1.082 - 0.14 * x;
    if (e < 1.5f) return 0.04 * x + 0.938;
    if (e < 6.0f) return 0.01 * x + 0.983;
    return 1.043 * std::exp(-0.06 * (x - 6.0) / 1.043);
  }
  // The californium pieces meet in the same way, 1.063 at 0.25, 0.986 at 0.8 and 1.0028 at 1.5,
  // but for a step of 0.0001 at 6.0, where 1.0001 goes over to 1.
  if (e < 0.25f) return 1.2 * x + 0.763;
  if (e < 0.8f) return 1.098 - 0.14 * x;
  if (e < 1.5f) return 0.024 * x + 0.9668;
  if (e < 6.0f) return 1.0037 - 0.0006 * x;
  return std::exp(-0.03 * (x - 6.0));
}

std::vector<float> soprin_spectrum(int32_t mflux, std::span<const float> e) {
  if (mflux == 0) return test_spectrum(e);
  std::vector<float> flux(e.size());
  for (size_t i = 0; i < e.size(); ++i) {
    const double x = e[i];
    double v;
    if (mflux == 1) {
      // Watt spectrum of U-235: 0.48395*SINH(SQRT(2E))*EXP(-E).
      const double y = std::exp(std::sqrt(2.0 * x));
      // SINH(s) is (exp(s)-exp(-s))/2 and y is exp(s), so one exponential serves both terms and
      // the factor is half of 0.48395.
      v = 0.241975 * (y - 1.0 / y) * std::exp(-x);
    } else {
      // NBS evaluations: a Maxwellian of mean energy 1.97 MeV (uranium) or
      // 2.13 MeV (californium) times a correction factor.
      const bool uranium = mflux == 2;
      const double a = uranium ? 0.7501 : 0.6672;
      const double mean = uranium ? 1.97 : 2.13;
      // The exponent is -E/T with T = mean/1.5, about 1.313 MeV for uranium and 1.42 MeV for
      // californium. The correction gets the 32-bit midpoint, so its breaks are tested on the
      // value as stored.
      v = a * std::sqrt(x) * std::exp(-1.5 * x / mean) * nbs_correction(uranium, e[i]);
    }
    flux[i] = static_cast<float>(v);
  }
  return flux;
}

// Needs one more boundary than there are fluxes, and a sum other than zero. Fluxes 2 and 1 on
// widths 1 and 3 sum to 5, so they become 400 and 200, and 400*1 + 200*3 is 1000.
void soprin_normalise(std::span<float> flux, std::span<const float> el) {
  const float s = core::sum32(flux.size(), [&](size_t i) {
    return static_cast<double>(flux[i]) * (static_cast<double>(el[i + 1]) - el[i]);
  });
  for (float& f : flux) f = static_cast<float>(static_cast<double>(f) * 1000.0 / s);
}

// The order of the questions is the order of the answers on the console: listing name, output
// name, MODE and MEV, MFLUX. Moving a read breaks prepared input. The listing must be open before
// the banner goes to it.
void SOPRIN(core::Runtime& rt) {
  rt.open(kConsoleUnit, "CON");
  console(rt, {" GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):"});
  const std::string listing = rt.read_text(kConsoleUnit, kFileNameLength);
  rt.open(kListingUnit, listing);
  for (const char* line : kBanner) rt.write_line(kListingUnit, line);

  console(rt, {" NAME OF NEW FLUENCE OUTPUT FILE ?  "});
  const std::string output = rt.read_text(kConsoleUnit, kFileNameLength);
  rt.write(kListingUnit, R"(" NAME OF OUTPUT FILE: ",A20)", {core::fixed(output, kFileNameLength)});
  rt.write_line(kListingUnit, "");
  rt.open(kSoprinOutputUnit, output, core::Status::New);

  console(rt,
          {" MODE OF THE OUTPUT FILE:", " MODE=0  SPECTRAL POINT VALUES",
           "     =1  SPECTRAL GROUP FLUENCE VALUES (PER DE)", "         GROUP FLUENCE PER ENERGY",
           "     =2  GROUP FLUENCE VALUES", "     =3  GROUP FLUENCE PER LETHARGY",
           " ENERGY SCALING IN OUTPUT FILE:", "  MEV=1   ENERGIES IN MEV",
           "     =0   ENERGIES IN EV", "     =2   ENERGIES IN KEV", " ", " GIVE MODE, MEV"});
  int32_t mode = 0, mev = 0;
  // Neither value is checked here; WRFLUF has a branch for whatever is typed. MODE 5, for
  // instance, writes group fluences and MEV 7 writes MeV.
  rt.read_free(kConsoleUnit, {&mode, &mev});

  // The same boundaries serve the midpoints, the normalisation, the plot and the file, so all four
  // agree on the groups.
  std::vector<float> el = vorn_boundaries();
  const std::vector<float> e = group_midpoints(el);

  console(rt,
          {" THE FOLLOWING SPECTRA ARE POSSIBLE:", " MFLUX=0  : SPECTRUM GIVEN BY USER (SEE BELOW)",
           "      =1  : WATT SPECTRUM  FOR U-235 GIVEN BY", "      =2  : NBS URANIUM FISSION",
           "      =3  : NBS CALIFORNIUM FISSION", "  GIVE MFLUX !"});
  int32_t mflux = 0;
  rt.read_free(kConsoleUnit, {&mflux});
  const std::string headline = soprin_headline(mflux);

  std::vector<float> flux = soprin_spectrum(mflux, e);
  // Done before the plot and the file are written, so both carry the scaled values.
  soprin_normalise(flux, el);

  // Plot copies: 641 boundaries, 640 values and a last value of 0.0.
  const std::vector<float> x = el;
  // WRPLOT refuses arrays shorter than n, and n is the number of boundaries here, so the 640
  // values need this one extra place.
  std::vector<float> y(kVornBoundaries, 0.0f);
  std::copy(flux.begin(), flux.end(), y.begin());
  // A plot title holds 20 characters, so the Watt headline is cut to "WATT SPECTRUM FOR UR".
  const std::string title1 = headline.substr(0, kPlotTitleLength);
  const std::string title2(kPlotTitleLength, ' ');
  // Z repeats Y, as a data set must carry three arrays. This call opens the plot file unless its
  // unit is already open.
  WRPLOT(rt, {.x = x,
              .y = y,
              .z = y,
              .n = kVornBoundaries,
              .control1 = -2,
              .title1 = title1,
              .title2 = title2});
  // Same data again, with only control 1 changed; it follows the first set on the unit that is now
  // open.
  WRPLOT(rt, {.x = x,
              .y = y,
              .z = y,
              .n = kVornBoundaries,
              .control1 = 4,
              .title1 = title1,
              .title2 = title2});

  // No uncertainties: the values are passed again in their place.
  WRFLUF(rt, kSoprinOutputUnit, el, flux, flux, kVornBoundaries, kVornGroups, headline, mode, mev,
         0);
}

}  // namespace vorn::spectra
