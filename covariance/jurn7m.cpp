// JURN7M, the frame: the dialogue (OPENCV), the coarse and the fine group
// structure, the fine-group weights, the loop over the reactions of the
// activity file, the covariance file and the coarse libraries.  See
// jurn7m.h; units and layouts in jurn7m_run.h.
#include "covariance/jurn7m.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/stop.h"
#include "core/text.h"
#include "covariance/collapse.h"
#include "covariance/jurn7m_run.h"
#include "covariance/prcovm.h"
#include "covariance/xsc1.h"
#include "covariance/xsccov.h"
#include "library/xslib.h"
#include "measure/actfil.h"
#include "spectra/flufil.h"

namespace vorn::covariance {

namespace {

using core::fixed;
using core::Runtime;
using core::Status;
using core::Values;

constexpr int C = core::kConsoleUnit;
constexpr int L = core::kListingUnit;
constexpr int kXsccovUnit = 7;
constexpr int kLibFormattedUnit = 8;
constexpr int kLibBinaryUnit = 9;
// This scratch unit collects the coarse library as text while the run goes on: boundaries first,
// then NA, then one entry per reaction. write_libraries reads it back at the end, so the writes
// and those reads must keep the same order.
constexpr int kLibraryTextUnit = 18;
constexpr int kCoarseUnit = 25;
constexpr int kWeightUnit = 26;
constexpr int kActivityUnit = 27;

constexpr int kNameWidth = core::kFileNameLength;
// 53 lines of 12 weights show 636 of the 640 places; JURN7M writes the last four on a line of
// their own.
constexpr int kWeightTableLines = 53;
constexpr int kWeightsPerLine = 12;

const std::string kBlankUnitText(library::kUnitTextLen, ' ');

std::string name20(const std::string& name) { return fixed(name, kNameWidth); }

// A line on the listing and the console.
void both(Runtime& rt, const std::string& line) {
  rt.write_line(L, line);
  rt.write_line(core::kStar, line);
}

// A stop about the data (exit 1): the message on the listing, and on
// standard error through the stop.
[[noreturn]] void data_stop(Runtime& rt, const std::string& line) {
  core::data_stop(rt, core::StopTo::Listing, line);
}

// The headline as the 20 words of a 20A4 list.
Values headline_words(const std::string& h) { return core::words(h, core::kHeadlineWords); }

// ---------------------------------------------------------------- OPENCV

struct Names {
  // OPENCV reduces the answer to 0 or 1. With 0 the 1/E weights are used and the name weight stays
  // empty.
  int32_t IWET = 0;
  std::string activity, coarse, xs, weight, tape, xsccov, lib_formatted, lib_binary;
};

// A result file that is opened as a new file only at the end of the run is
// refused when it is named, so that the run does not end on it after all
// its work.
void refuse_existing(int unit, const std::string& name, bool binary) {
  // An empty name is refused for both kinds of file. The console passes for the formatted library
  // only, and no look at the file system is made for it.
  if (name.empty()) throw core::IoError(unit, "", "no file name given");
  if (core::is_console_name(name)) {
    if (binary)
      throw core::IoError(unit, name, "the console cannot be opened for unformatted access");
    return;
  }
  // With the error_code, exists() returns false instead of throwing when the name cannot be
  // examined. Such a name passes here, and the open with Status::New in write_libraries decides.
  std::error_code ec;
  if (std::filesystem::exists(name, ec))
    throw core::IoError(unit, name, "file exists already (opened as a new file)");
}

// Asks the questions on the console in a fixed order and opens the units of the run, apart from
// the two coarse libraries and XSC1. A prepared set of answers depends on this order, so a
// question moved or added shifts every answer after it. The input files are opened only after the
// last answer; the two library names are kept in the result for write_libraries.
Names OPENCV(Runtime& rt) {
  Names n;
  rt.open(C, "CON");
  rt.write_line(C, " GIVE NAME OF PRINTER FILE OR PRINTER IDENTIFICATION (LPT1):");
  const std::string listing = rt.read_text(C, kNameWidth);
  rt.open(L, listing, Status::Unknown);
  rt.write_line(L, " **************** PROGRAM JURN7M  *******************");
  rt.write_line(L, "");
  rt.write(L, R"(" ",44X,"VERSION 11-90")");
  rt.write_line(L, " MODIFIED VERSION OF JURN7");
  rt.write_line(L, "");
  rt.write_line(L, " THE PROGRAM CALCULATES COARSE GROUP COVARIANCE MATRICES");
  rt.write_line(L, "");
  rt.write_line(L, " " + std::string(72, '-'));
  rt.write_line(L, "");

  rt.write_line(C, " NAME OF INPUT ACTIVITY FILE ?  ");
  rt.write_line(C, " E.G. ACT.PS1 ");
  n.activity = rt.read_text(C, kNameWidth);
  rt.write_line(L, " INPUT ACTIVITY FILE: ");
  rt.write_line(L, " FILE 27: " + name20(n.activity));
  rt.write_line(L, "");

  rt.write_line(C, " NAME OF COARSE FLUENCE FILE CONTAINING GROUPS  ?");
  n.coarse = rt.read_text(C, kNameWidth);
  rt.write_line(L, " NAME OF INPUT COARSE FLUENCE FILE FILE 25: " + name20(n.coarse));
  rt.write_line(L, "");
  rt.write_line(L, "");

  rt.write_line(C, " NAME OF BINARY INPUT CROSS SECTION FILE (EG. CS640)?");
  n.xs = rt.read_text(C, kNameWidth);
  rt.write_line(L, " NAME OF BINARY INPUT CROSS SECTION FILE 15: " + name20(n.xs));
  rt.write_line(L, "");
  rt.write_line(L, "");

  rt.write_line(C, " IWET=0 : NO WEIGHTING SPECTRUM AVAILABLE");
  rt.write_line(C, "      (1/E) WEIGHTING PERFORMED");
  rt.write_line(C, " IWET=1 : WEIGHTING SPECTRUM IN A FILE");
  rt.write_line(C, " GIVE IWET");
  rt.read_free(C, {&n.IWET});
  if (n.IWET != 0) n.IWET = 1;  // any other answer asks for the file
  // This question appears only for IWET=1, so the number of answer lines depends on the answer
  // before it.
  if (n.IWET == 1) {
    rt.write_line(C, " NAME OF WEIGHTING SPECTRUM FILE ? ");
    n.weight = rt.read_text(C, kNameWidth);
  }

  rt.write_line(C, " NAME OF IRDF TAPE (E.G. IRDF90) ?");
  n.tape = rt.read_text(C, kNameWidth);

  rt.write_line(C, " GIVE NAME OF OUTPUT COVARIANCE FILE    ");
  n.xsccov = rt.read_text(C, kNameWidth);
  // Opened at once because write_block adds to it inside the reaction loop. Status::Unknown
  // accepts a name that exists already, unlike the names of the two libraries.
  rt.open(kXsccovUnit, n.xsccov, Status::Unknown);

  rt.write_line(C, " GIVE NAME OF OUTPUT CROSS SECTION FILE");
  n.lib_formatted = rt.read_text(C, kNameWidth);
  refuse_existing(kLibFormattedUnit, n.lib_formatted, false);
  rt.open(kLibraryTextUnit, "", Status::Scratch);

  rt.write_line(C, " GIVE NAME OF OUTPUT BINARY CROSS SECTION FILE");
  n.lib_binary = rt.read_text(C, kNameWidth);
  refuse_existing(kLibBinaryUnit, n.lib_binary, true);

  rt.write_line(L, " ");
  rt.write_line(L, " OUTPUT COVARIANCE FILE    :  " + name20(n.xsccov));
  rt.write_line(L, " OUTPUT FORMATTED CROSS SECTION FILE :  " + name20(n.lib_formatted));
  rt.write_line(L, " OUTPUT UNFORMATTED CROSS SECTION FILE :  " + name20(n.lib_binary));
  rt.write_line(L, "");

  rt.open(kActivityUnit, n.activity, Status::Old);
  rt.open(kCoarseUnit, n.coarse, Status::Old);
  rt.open(kXsUnit, n.xs, Status::Old, core::Form::Unformatted);
  if (n.IWET == 1) rt.open(kWeightUnit, n.weight, Status::Old);
  rt.open(kTapeUnit, n.tape, Status::Old);
  // The two scratch units hold the sections that PROC33 works on, one for the reaction and one for
  // a standard. JURN7M rewinds them after use, so that the next reaction starts at their
  // beginning.
  rt.open(kReactionCopyUnit, "", Status::Scratch);
  rt.open(kStandardCopyUnit, "", Status::Scratch);
  return n;
}

// ---------------------------------------------------------------- groups

// The coarse groups of the fluence file on unit 25, by its own MODE and
// MEV; their boundaries go to the library text of unit 18 in MeV.
void read_coarse_groups(Runtime& rt, Jurn7mGroups& g) {
  // The reading goes step by step (headline, modes, counts, data) because each call takes up the
  // file where the last one left it and fills the same f.
  spectra::FluenceFile f;
  spectra::read_fluence_headline(rt, kCoarseUnit, f);
  rt.write_line(L, " ");
  rt.write_line(L, " COMMENT CARD OF FILE 25 (COARSE FLUENCE FILE)");
  rt.write(L, R"(" ",20A4)", headline_words(f.headline));
  rt.write_line(L, "");
  spectra::read_fluence_modes(rt, kCoarseUnit, f);
  // This stop must stay ahead of the use of fg below, which is an optional: a file of point values
  // has no boundaries to give.
  if (f.mode == 0)
    data_stop(rt, " COARSE FLUENCE FILE 25 HOLDS POINT VALUES (MODE=0): NO GROUP BOUNDARIES");
  spectra::check_fluence_mode(rt, f);
  spectra::FluenceReadOptions opt;
  opt.min_groups = 1;
  opt.max_groups = kMaxCoarseGroups;
  spectra::read_fluence_counts(rt, kCoarseUnit, f, opt);
  rt.write(L, R"~("   NUMBER OF USER GROUPS (NGUSER)",17X,":",I5)~", {f.n});
  spectra::read_fluence_data(rt, kCoarseUnit, f, opt);
  const std::optional<spectra::FluenceGroups> fg = spectra::fluence_groups(rt, f);
  rt.close(kCoarseUnit);

  g.NGUSER = fg->n;
  // NGUSER groups have NGUSER + 1 boundaries. The 0 written after them is a count that
  // write_libraries reads and drops, but it must be there to keep the later reads in step.
  library::write_f_count(rt, kLibraryTextUnit, g.NGUSER + 1);
  library::write_f_values(rt, kLibraryTextUnit, fg->boundaries);
  library::write_f_count(rt, kLibraryTextUnit, 0);
  g.EC.resize(fg->boundaries.size());
  // The boundaries come in MeV and stay so in the library text; the program's own copy EC is in
  // eV. A boundary of 0.5 MeV becomes 5.0E5 eV here, while EF stays in MeV until the weights are
  // done.
  for (size_t i = 0; i < g.EC.size(); ++i) g.EC[i] = fg->boundaries[i] * 1.0E6f;
}

// The fine groups of the binary cross-section file, in MeV for now.
void read_fine_groups(Runtime& rt, Jurn7mGroups& g) {
  // MPL1 counts boundaries and NF groups, so 641 boundaries make 640 groups.
  g.MPL1 = library::read_b_mpl1(rt, kXsUnit);
  g.EF = library::read_b_values(rt, kXsUnit, g.MPL1);
  g.NF = g.MPL1 - 1;
  // Ascending boundaries are a precondition of the later steps: the shares of a group are divided
  // by EF(K+1) - EF(K), and the 1/E weights take the logarithm of EF(K+1) / EF(K).
  if (const int k = library::non_ascending_group(g.EF); k > 0)
    data_stop(rt, " BINARY CROSS SECTION FILE 15: GROUP BOUNDARIES DO NOT ASCEND AT GROUP " +
                      std::to_string(k));
  // Puts the unit back behind the header records, where find_response expects to start with the
  // first reaction.
  SKIPCS(rt, kXsUnit);
}

// The weighting spectrum of unit 26 as group fluences on the fine groups
// (boundaries in MeV).
std::vector<float> read_weighting_spectrum(Runtime& rt, const Jurn7mGroups& g) {
  // This read only tests whether there is a headline, so that its absence ends in STOP 7. The
  // backspace then gives the same line to read_fluence_headline.
  if (!rt.read_line(kWeightUnit)) {
    rt.write_line(L, "ERROR READING");
    numbered_stop(rt, 7, "ERROR READING THE HEADLINE OF THE WEIGHTING SPECTRUM (FILE 26)");
  }
  rt.backspace(kWeightUnit);
  spectra::FluenceFile f;
  spectra::read_fluence_headline(rt, kWeightUnit, f);
  rt.write_line(L, " COMMENT CARD TO IDENTIFY THE WEIGHTING SPECTRUM: ");
  rt.write(L, R"(" ",20A4)", headline_words(f.headline));
  rt.write_line(L, "");
  spectra::read_fluence_modes(rt, kWeightUnit, f);
  if (f.mode == 0)
    data_stop(rt, " WEIGHTING SPECTRUM (FILE 26) HOLDS POINT VALUES (MODE=0): GROUP VALUES NEEDED");
  spectra::check_fluence_mode(rt, f);
  spectra::FluenceReadOptions opt;
  opt.min_groups = 1;
  opt.max_groups = kMaxFineGroups;
  spectra::read_fluence_counts(rt, kWeightUnit, f, opt);
  // The weights are used by fine-group number, so the spectrum must have exactly NF groups; it is
  // not interpolated to another number of groups.
  if (f.n != g.NF)
    data_stop(rt, " WEIGHTING SPECTRUM (FILE 26) HAS " + std::to_string(f.n) +
                      " GROUPS, THE BINARY CROSS SECTION FILE 15 HAS " + std::to_string(g.NF));
  spectra::read_fluence_data(rt, kWeightUnit, f, opt);
  const double to_mev = spectra::energy_to_mev(f.mev);
  for (int k = 1; k <= g.NF; ++k) {
    const double ew = static_cast<double>(f.energies32[static_cast<size_t>(k - 1)]) * to_mev;
    const double el = g.ef(k);
    // The tolerance is relative to the library energy: at 2.0 MeV a difference of 0.0001 passes
    // and one of 0.0003 stops the run. A library energy of 0 needs exact agreement. Both energies
    // must be in MeV here, so this check has to come before JURN7M turns EF into eV.
    if (std::fabs(el - ew) > 1.0E-4 * std::fabs(el)) {
      core::data_stop(rt, core::StopTo::Both,
                      R"(" ENERGIES FOR WEIGHTING SPECTRUM DO NOT AGREE WITH"/)"
                      R"(" LIBRARY VALUES: I=",I4," E-WEIGHT=",1P,E12.4," E-LIB=",E12.4/)",
                      {k, static_cast<float>(ew), g.ef(k)});
    }
  }
  std::vector<float> w = *spectra::group_fluences_on(rt, f, g.EF);
  rt.close(kWeightUnit);
  return w;
}

// ---------------------------------------------------------------- output

// Values of a data file must be numbers: a stop about the data otherwise.
void check_finite(Runtime& rt, float v, const std::string& what) {
  // Refuses infinities as well as NaN, and names the value in the message, before it reaches an
  // output file.
  if (!std::isfinite(v)) data_stop(rt, " " + what + " IS NOT A FINITE NUMBER: THE RUN STOPS");
}

// Copies the square IFG..ILG of the matrix into a block and writes it to unit 7. Group numbers
// stay those of the whole structure: with IFG=3 and ILG=7 the loops fill 25 values, addressed as
// 3..7 in both directions. Without any response coarse_response leaves IFG = NGUSER + 1 and ILG =
// NGUSER, and the loops do nothing.
void write_block(Runtime& rt, const std::string& name, int32_t mat, int32_t mt,
                 const Jurn7mGroups& g, const Jurn7mResponse& r, const CoarseCovariance& cov) {
  XsccovBlock b;
  b.name = name;
  b.mat = mat;
  b.mt = mt;
  b.nguser = g.NGUSER;
  b.ifg = r.IFG;
  b.ilg = r.ILG;
  // The size comes from rows(), so the group range has to be set in the block before this line.
  b.values.assign(static_cast<size_t>(b.rows() * b.rows()), 0.0f);
  for (int i = r.IFG; i <= r.ILG; ++i)
    for (int j = r.IFG; j <= r.ILG; ++j) {
      const float v = cov.at(i, j);
      check_finite(rt, v,
                   "COVARIANCE OF " + name + " IN GROUPS " + std::to_string(i) + ", " +
                       std::to_string(j) + " FOR THE COVARIANCE FILE 7");
      b.r(i, j) = v;
    }
  write_xsccov_block(rt, kXsccovUnit, b);
}

// The coarse libraries from the text of unit 18: the boundaries and the
// cross sections as their four digits read back.
void write_libraries(Runtime& rt, const Names& n, int32_t nreac) {
  // The unit stands behind the last entry written by the reaction loop, so it is rewound before
  // the text is read from the top.
  rt.rewind(kLibraryTextUnit);
  library::Library lib;
  const int32_t nb = library::read_f_mpl1(rt, kLibraryTextUnit);
  lib.boundaries = library::read_f_values(rt, kLibraryTextUnit, nb);
  (void)library::read_f_nc(rt, kLibraryTextUnit);
  (void)library::read_f_nl(rt, kLibraryTextUnit);  // the count NA of the activity file
  // The loop runs over the treated reactions, not over NA. If the third of five lines has MAT=0,
  // the text holds two full entries and then a name and header without values; nreac is 2, and the
  // incomplete entry is not read.
  for (int32_t i = 0; i < nreac; ++i) {
    library::Reaction r;
    library::read_f_names(rt, kLibraryTextUnit, r.short_name, r.long_name);
    // The long name is replaced by blanks of the full length, whatever was read from the text.
    r.long_name = std::string(library::kLongNameLen, ' ');
    library::read_f_reaction_header(rt, kLibraryTextUnit, r.lam, r.unit_text, r.mat, r.mt);
    // nb boundaries make nb - 1 groups, which equals the NGUSER values that JURN7M writes for each
    // reaction.
    r.values = library::read_f_values(rt, kLibraryTextUnit, nb - 1);
    lib.reactions.push_back(std::move(r));
  }
  // Both files are created only after the whole text has been read back, so a run that stops
  // earlier leaves neither of them behind.
  rt.open(kLibFormattedUnit, n.lib_formatted, Status::New);
  rt.open(kLibBinaryUnit, n.lib_binary, Status::New, core::Form::Unformatted);
  library::write_xslibf(rt, kLibFormattedUnit, lib);
  library::write_xslibb(rt, kLibBinaryUnit, lib, library::kCoverCodeBytesBuilder);
}

}  // namespace

// ---------------------------------------------------------------- shared

[[noreturn]] void numbered_stop(Runtime& rt, int code, const std::string& message) {
  // The console gets the number, the exception carries the code and the message. Callers write
  // their own listing lines first, because control does not come back.
  rt.write_line(core::kStar, " STOP " + std::to_string(code));
  throw core::DataStop(code, message);
}

// Rewinds first, so the result does not depend on where the unit stood before the call.
void SKIPCS(Runtime& rt, int unit) {
  rt.rewind(unit);
  (void)library::read_b_header_records(rt, unit);
}

// Searches the binary library forward from the present position and builds the coarse response of
// the first entry that fits. It relies on the unit standing at the first reaction, which
// read_fine_groups sets up and each successful search restores. The search can therefore take the
// reactions in any order and find the same one twice.
Jurn7mResponse find_response(Jurn7mRun& run, const std::string& name, int32_t mat, int32_t mt) {
  Runtime& rt = run.rt;
  const std::string key = fixed(name, core::kNameLength);
  for (;;) {
    // The read only tests for the end of the file; the backspace returns the record so that
    // read_b_reaction gets the entry from its start.
    if (!rt.try_read_record(kXsUnit)) {
      rt.write_line(L, " ");
      rt.write_line(L, " REACTION NOT ON TAPE15");
      rt.write_line(L, " ");
      numbered_stop(rt, 4,
                    "REACTION NOT ON TAPE15 (" + key + ", MAT=" + std::to_string(mat) +
                        " MT=" + std::to_string(mt) + ")");
    }
    rt.backspace(kXsUnit);
    library::Reaction e = library::read_b_reaction(rt, kXsUnit, run.groups.NF);
    // Either the name or the pair MAT and MT is enough. An entry with another name but the same
    // MAT and MT is taken, and so is one with the same name but other numbers; the first in file
    // order wins.
    if (e.short_name != key && !(e.mat == mat && e.mt == mt)) continue;
    // The line shows the name that was asked for with the MAT and MT of the entry found, so a
    // match by name alone can be recognised by its numbers.
    const Values found{key, e.mat, e.mt};
    rt.write(L, R"(" ","FOUND IN CS640: ",A8,2X,I5,2X,I5)", found);
    rt.write(core::kStar, R"(" ","FOUND IN CS640: ",A8,2X,I5,2X,I5)", found);
    // The cross sections are moved out of e, so e.values must not be used after this call; the
    // name and numbers are still intact.
    Jurn7mResponse r = coarse_response(run.groups, e.short_name, e.mat, e.mt, std::move(e.values));
    SKIPCS(rt, kXsUnit);
    return r;
  }
}

// ---------------------------------------------------------------- JURN7M

void JURN7M(Runtime& rt) {
  Jurn7mRun run(rt);
  Jurn7mGroups& g = run.groups;
  const Names names = OPENCV(rt);
  run.STDPEND = false;

  // ---- the activity file's headline
  std::string headline;
  // Takes only the first record of the activity file. NA and the reaction lines are read from the
  // same unit after the groups, the weights and IXSC1, so nothing in between may touch it.
  rt.read(kActivityUnit, "A80", {core::Text{&headline, core::kHeadlineLength}});
  rt.write_line(L, " COMMENT CARD TO IDENTIFY FILE 27: ");
  rt.write(L, R"(" ",20A4)", headline_words(headline));
  rt.write_line(L, "");

  // ---- the coarse groups, then the fine groups
  read_coarse_groups(rt, g);
  // Needs the unit opened by OPENCV and must come before the weights, which are made on its
  // boundaries.
  read_fine_groups(rt, g);

  // ---- the weights: the weighting fluence of each fine group
  rt.write_line(L, " ");
  rt.write_line(L, " --- WEIGHTING SPECTRUM ---");
  rt.write_line(L, "");
  if (names.IWET == 0) {
    rt.write_free(L, {"1/E WEIGHTING SPECTRUM"});
    // Since the boundaries ascend, a positive first one makes all of them positive, and every
    // logarithm is defined. Written as a negation, the test also refuses a NaN.
    if (!(g.EF[0] > 0.0f))
      data_stop(rt, " 1/E WEIGHTING: THE LOWEST BOUNDARY OF FILE 15 IS NOT POSITIVE");
    g.W = one_over_e_weights(g.EF);
  } else {
    g.W = read_weighting_spectrum(rt, g);
  }
  // A zero weight would leave a coarse group that lies in such fine groups without fluence, and
  // coarse_response would then give it no cross section. With weights 0, 2 and 3 the first becomes
  // 5.0E-12, too small to matter beside the others.
  floor_weights(g.W);

  // ---- energies in eV; the fine groups that overlap each coarse group
  for (float& e : g.EF) e *= 1.0E6f;
  // Compares EF with EC, so it has to follow the change of EF to eV. The ranges it sets are used
  // by every response and collapse below.
  overlap_ranges(g);
  for (int i : groups_beyond_fine(g)) {
    rt.write(L,
             R"~(" COARSE GROUP",I4," (",1P,E10.3," - ",E10.3," EV) REACHES BEYOND THE FINE )~"
             R"~(GROUPS (",E10.3," - ",E10.3," EV)")~",
             {i, g.ec(i), g.ec(i + 1), g.ef(1), g.ef(g.MPL1)});
    // overlap_ranges leaves JLOW=1 and JHIGH=0 for such a group, so the loops over its fine groups
    // do not run and its response stays 0.
    if (g.jlow(i) > g.jhigh(i)) rt.write_line(L, "   IT OVERLAPS NO FINE GROUP: NO RESPONSE");
  }

  // ---- IXSC1
  rt.write_line(C, " ");
  rt.write_line(C, " IXSC1=1 : THE FILE XSC1 FROM THE YELKAF RUN IS USED DURING THIS RUN");
  rt.write_line(C, " IXSC1=0 : THE FILE XSC1 IS NOT NEEDED");
  rt.write_line(C, " GIVE IXSC1");
  rt.write_line(C, "");
  int32_t ixsc1 = 0;
  rt.read_free(C, {&ixsc1});
  // IXSC1 = 1: the covariances derived from resonance parameters of the
  // direct-access file XSC1 (written by YELKAF) are added to the matrix of
  // every section read; the file must exist.  Like IWET, any answer other
  // than 0 asks for the file.
  if (ixsc1 != 0) ixsc1 = 1;
  run.IXSC1 = ixsc1;
  if (ixsc1 == 1) rt.open(kXsc1Unit, kXsc1FileName, xsc1_open_spec(core::Status::Old));

  // ---- the weight table: 640 weights, zeros past NF
  {
    // The table has a fixed size, so the weights are copied into a zero-filled array. NF must not
    // exceed kMaxFineGroups, or the copy would run past its end.
    std::vector<float> w(static_cast<size_t>(kMaxFineGroups), 0.0f);
    std::copy(g.W.begin(), g.W.end(), w.begin());
    for (int l = 1; l <= kWeightTableLines; ++l) {
      Values line;
      line.add(std::span<const float>(w.data() + (l - 1) * kWeightsPerLine, kWeightsPerLine));
      line.add(kWeightsPerLine * l);
      rt.write(L, "1P,12E10.3,I6", line);
    }
    Values last;
    last.add(std::span<const float>(w.data() + kWeightTableLines * kWeightsPerLine, 4));
    last.add(g.NF);
    // I86 puts NF under the group numbers above: 4 x 10 + 86 columns equal the 12 x 10 + 6 of a
    // full line.
    rt.write(L, "1P,4E10.3,I86", last);
  }

  // ---- the reactions
  int32_t nmats = 0, nreac = 0, prev_mat = 0, prev_mt = 0;
  int32_t na = 0;
  rt.read_free(kActivityUnit, {&na});
  // NA = 0 is accepted: the loop does not run, and the libraries get the boundaries without a
  // reaction.
  if (na < 0)
    throw core::IoError(kActivityUnit, rt.file_name(kActivityUnit),
                        "NUMBER OF REACTIONS NA = " + std::to_string(na) + " is negative");
  library::write_f_count(rt, kLibraryTextUnit, na);
  const std::string stars = " " + std::string(48, '*');
  for (int32_t ir = 1; ir <= na; ++ir) {
    measure::RxLine line;
    const core::ReadResult rr =
        measure::try_read_rxline(rt, kActivityUnit, line, measure::RxLayout::Codes);
    if (!rr.ok())
      rt.fail(kActivityUnit,
              (rr.status == core::ReadStatus::End ? "END OF FILE AT " : "CANNOT READ ") +
                  std::string("REACTION LINE ") + std::to_string(ir) +
                  (rr.detail.empty() ? "" : " (" + rr.detail + ")"));
    const std::string name = fixed(line.name, core::kNameLength);
    const int32_t mat = line.mat, mt = line.mt;
    both(rt, " ");
    both(rt, stars);
    const std::string head =
        core::format_line(R"(" REACTION: ",A8,"  MAT=",I4,"  MT=",I4)", {name, mat, mt});
    both(rt, head);
    both(rt, stars);
    both(rt, "");
    rt.write(kLibraryTextUnit, "A8", {name});
    library::write_f_reaction_header(rt, kLibraryTextUnit, 0.0f, kBlankUnitText, mat, mt);
    // A line with MAT=0 ends the list early. Its name and header are in the library text already,
    // but it is not counted in nreac.
    if (mat == 0) break;

    run.E1 = g.ef(1);
    run.E2 = g.ef(g.MPL1);
    run.LTY = 0;
    // The tables of a section are added to COV, so it must start from zero for each reaction. The
    // other fields reset here likewise belong to one reaction only.
    run.COV.clear();
    run.standard.reset();
    run.pending_mats = run.pending_mts = 0;
    run.own_tables = 0;
    if (mat != prev_mat) ++nmats;

    // The reaction's response comes first: it gives the range of the
    // block, the cross sections of the library and the responses of every
    // collapse of the reaction's own section.
    run.reaction = find_response(run, name, mat, mt);

    rt.write(L, R"(" ","SELREC CALLED WITH MAT,MT:",2I5)", {mat, mt});
    // The previous MAT and MT tell SELREC which section was selected last; the reaction's section
    // goes to its scratch copy, from which PROC33 then works.
    SELREC(run, kReactionCopyUnit, prev_mat, mat, prev_mt, mt);
    PROC33(run, kReactionCopyUnit, name);
    prev_mat = mat;
    prev_mt = mt;
    if (run.STDPEND) {
      // A standard left pending by the first pass is processed from its own copy. COV is not
      // cleared in between, so both passes work on the same matrix, and this must be finished
      // before the matrix is printed and written.
      PROC33(run, kStandardCopyUnit, "NOTKNOWN");
      // The standard's section was now the last one selected, so the next SELREC call must be
      // given its numbers instead of the reaction's.
      prev_mat = run.MATS;
      prev_mt = run.MTS;
      rt.rewind(kStandardCopyUnit);
      run.STDPEND = false;
    }
    rt.rewind(kReactionCopyUnit);
    ++nreac;
    // This is a notice, not a stop: the reaction still gets its library entry and its block in the
    // covariance file.
    if (run.own_tables == 0)
      rt.write(L,
               R"(" NO NI-TYPE SUB-SUBSECTION FOR MAT=",I5,", MT=",I4,)"
               R"(": THE SECTION ADDS NO COVARIANCE")",
               {mat, mt});

    const Jurn7mResponse& r = run.reaction;
    PRCOVM(rt, L, r.IFG, r.ILG, "XSECTION", "  BARNS ", " ENERGY ", "     EV   ", run.COV, g.EC,
           r.XS);
    rt.write_line(L, "");
    rt.write_line(L, "");
    rt.write(L,
             R"("  CROSS-SECTION NAME",4X,":",A8,10X," MAT-NUMBER",4X,":",I5,"    MT-NUMBER",)"
             R"(4X,":",I5)",
             {name, mat, mt});
    rt.write_line(L, " " + std::string(30, '*') + "  END OF MT   " + std::string(30, '*'));
    rt.write_line(L, " " + std::string(74, '*'));
    for (int i = 0; i < 3; ++i) rt.write_line(L, "");

    for (int i = 1; i <= g.NGUSER; ++i)
      check_finite(rt, r.xs(i),
                   "CROSS SECTION OF " + name + " IN GROUP " + std::to_string(i) +
                       " FOR THE COARSE LIBRARIES");
    // The library needs a value for each of the NGUSER groups, so groups outside IFG..ILG are
    // written as 0. The covariance block, in contrast, covers only the range.
    std::vector<float> xs(static_cast<size_t>(g.NGUSER), 0.0f);
    for (int i = r.IFG; i <= r.ILG; ++i) xs[static_cast<size_t>(i - 1)] = r.xs(i);
    library::write_f_values(rt, kLibraryTextUnit, xs);
    write_block(rt, name, mat, mt, g, r, run.COV);
  }

  // ---- the end of the job
  rt.write_line(L, " END OF JOB JURN7M");
  rt.write(L, R"(I5," MATERIALS HAVE BEEN TREATED")", {nmats});
  rt.write(L, R"(I5," REACTIONS HAVE BEEN TREATED")", {nreac});
  rt.write_line(L, "");
  // The counts differ when a MAT=0 line ended the loop before NA lines were treated.
  if (nreac != na) {
    rt.write_line(L, " ATTENTION: THE TREATED NUMBER OF REACTIONS ");
    rt.write_line(L, " AND THE NUMBER OF REACTIONS IN THE OUTPUT LIBRARY");
    rt.write(L, R"(" IS SMALLER THAN THE NUMBER N=",I4," IN THE ACTIVITY FILE")", {na});
    rt.write_line(L, "");
  }
  rt.close(kReactionCopyUnit);
  rt.close(kStandardCopyUnit);
  rt.close(kTapeUnit);
  rt.close(kXsUnit);
  rt.close(kXsc1Unit);
  // Comes last because it needs the entries of all treated reactions. It gets nreac, not NA, so
  // that it stops behind the last complete entry.
  write_libraries(rt, names, nreac);
}

}  // namespace vorn::covariance
