// The evaluated covariance reader of JURN7M: the search and copy of a
// covariance section (SELREC), the reading of the copy (PROC33) with its
// NC-type (RDNCSS) and NI-type (RDNISS) sub-subsections, and the collapse
// call of each NI-type table (STRUC).  Layouts in jurn7m_run.h.
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/format.h"
#include "core/stop.h"
#include "core/text.h"
#include "covariance/jurn7m_run.h"
#include "covariance/prcovm.h"
#include "covariance/rescov.h"
#include "library/xslib.h"

namespace vorn::covariance {

namespace {

using core::Values;

constexpr int L = core::kListingUnit;
constexpr int32_t kCovarianceFile = 33;

// The layout of a line of a section's copy.
constexpr std::string_view kCopyLayout = "A66,I4,I2,I3";

std::string dashes(int n) { return std::string(static_cast<size_t>(n), '-'); }

// "COVARIANCE SECTION MAT=.. MT=..: ", the start of a message about the section.
std::string section_text(const Jurn7mRun& run) {
  // MAT and MT are those of the last head that PROC33 stored in the run, so once the head of a
  // standard's copy has been taken, messages name the standard and not the reaction.
  return "COVARIANCE SECTION MAT=" + std::to_string(run.MAT) + " MT=" + std::to_string(run.MT) +
         ": ";
}

// A read of the copy of a section; a fault names the tape and the section.
void read_copy(Jurn7mRun& run, int unit, std::string_view layout, const core::InRefs& refs,
               const std::string& what) {
  // try_read hands back a status, so the message can tell a copy that ran out from a card that
  // cannot be read. The fault is reported against the tape unit although a scratch unit is being
  // read, because the copy holds the tape's own cards.
  const core::ReadResult r = run.rt.try_read(unit, layout, refs);
  if (r.ok()) return;
  std::string msg =
      section_text(run) +
      (r.status == core::ReadStatus::End ? "THE SECTION ENDS BEFORE " : "CANNOT READ ") + what;
  if (!r.detail.empty()) msg += " (" + r.detail + ")";
  run.rt.fail(kTapeUnit, msg);
}

// A count of the section checked against its limits (exit 2).
void check(Jurn7mRun& run, const std::string& what, long long n, long long min, long long max) {
  core::check_count(kTapeUnit, run.rt.file_name(kTapeUnit), section_text(run) + what, n, min, max);
}
// A count without a table behind it: only a negative one is refused.
void check_not_negative(Jurn7mRun& run, const std::string& what, long long n) {
  if (n < 0)
    throw core::IoError(kTapeUnit, run.rt.file_name(kTapeUnit),
                        section_text(run) + what + " = " + std::to_string(n) + " is negative");
}

// Table energies must ascend strictly: a stop about the data (exit 1).
void check_ascending(Jurn7mRun& run, const std::vector<float>& e, int n, const char* table) {
  // A result of 0 or less passes. A positive k names the lower point of the faulty pair, so the
  // message gives k + 1: with energies 1, 5, 3 the pair starting at point 2 fails and point 3 is
  // reported.
  const int k =
      library::non_ascending_group(std::span<const float>(e.data(), static_cast<size_t>(n)));
  if (k > 0)
    core::data_stop(run.rt, core::StopTo::Listing,
                    " " + section_text(run) + "ENERGIES OF THE " + table +
                        " DO NOT ASCEND AT POINT " + std::to_string(k + 1));
}

// Free-form writes of the listing for a table: 1P 12E11.4, twelve to a line.
void list_values(core::Runtime& rt, const std::vector<float>& v, size_t from, size_t n) {
  Values list;
  for (size_t k = from; k < from + n; ++k) list.add(v[k]);
  rt.write(L, "1P,12E11.4", list);
}

// ---------------------------------------------------------------- STRUC

void STRUC(Jurn7mRun& run, int unit, const std::string& name, int ini, const NiTable& t,
           int32_t mat, int32_t mt) {
  core::Runtime& rt = run.rt;
  rt.write(core::kStar, R"(" ",A8," INI=",I5," LB=",I5," MAT=",I5," MT=",I5," NE=",I5," NE1=",I5)",
           {core::fixed(name, core::kNameLength), ini, t.LB, mat, mt, t.NE, t.LTP});
  rt.write_line(core::kStar, "");
  // The standard's response is looked up at the first table and kept in the run, so later tables
  // of the same copy reuse it. The lookup has to come before the collapse below, because
  // run.response falls back to the reaction's response while no standard is set.
  if (ini == 1) {
    rt.write(L, R"("  E(1):",1P,E10.3," EV, E(2):",1P,E10.3," EV")", {run.E1, run.E2});
    // The reaction's own response was found before its covariance work; a
    // standard material's section finds the standard's entry here, by MAT
    // and MT, and collapses with the standard's response.
    if (unit == kStandardCopyUnit) run.standard = find_response(run, name, mat, mt);
  }
  if (unit == kReactionCopyUnit) ++run.own_tables;
  // The contribution goes into run.COV, which nothing in this reader clears. Tables of one
  // section, and those of a standard's section read afterwards, therefore add up in the same
  // matrix until a caller resets it.
  collapse_table(run.groups, run.response(unit), t, run.COV);
}

// ---------------------------------------------------------------- RDNISS

void RDNISS(Jurn7mRun& run, int unit, int l, const std::string& name) {
  core::Runtime& rt = run.rt;
  rt.write_line(L, "");
  rt.write(L, R"(" ",A,"NI-S.S.:",I3,A)", {dashes(51) + " ", l, dashes(8)});

  int32_t lt = 0, lb = 0, nt = 0, np = 0, mat = 0, mt = 0;
  read_copy(run, unit, "22X,4I11,I4,2X,I3", {&lt, &lb, &nt, &np, &mat, &mt},
            "THE HEAD OF NI-TYPE SUB-SUBSECTION " + std::to_string(l));
  rt.write_line(L, " ");
  rt.write(L, R"(" LT=",I4," LB=",I4," NPO=",I5," NP=",I5," MAT=",I5," MT=",I4)",
           {lt, lb, nt, np, mat, mt});

  // The type is tested before the body is read, since LB decides how the following cards are laid
  // out. Values below 0 or above 8 end in the same stop as 6 and 7.
  if (lb == 6 || lb == 7 || lb < 0 || lb > 8) {
    for (int i = 0; i < 4; ++i) rt.write_line(L, "");
    rt.write_line(L, "   LB .EQ. 6 OR 7");
    numbered_stop(rt, 3, "LB .EQ. 6 OR 7 (LB=" + std::to_string(lb) + ")");
  }

  NiTable t;
  t.LB = lb;
  if (lb != 5) {
    check(run, "NUMBER OF PAIRS NP", np, 0, kMaxTablePoints);
    // LT may not exceed NP, which keeps NE = NP - LT from going negative. With NP = 7 and LT = 3,
    // pairs 1 to 4 form the first table and, for LB 3 or 4, pairs 5 to 7 form the second.
    check(run, "LENGTH OF THE SECOND TABLE LT", lt, 0, np);
    std::vector<float> pairs(static_cast<size_t>(2 * np), 0.0f);
    core::InRefs refs;
    refs.add(std::span<float>(pairs));
    read_copy(run, unit, "6E11.4", refs,
              "THE PAIRS OF NI-TYPE SUB-SUBSECTION " + std::to_string(l));
    t.NE = np - lt;
    for (int k = 0; k < t.NE; ++k) {
      t.EENDF.push_back(pairs[static_cast<size_t>(2 * k)]);
      t.F.push_back(pairs[static_cast<size_t>(2 * k + 1)]);
    }
    if (lb == 3 || lb == 4)
      for (int k = t.NE; k < np; ++k) {
        t.E2.push_back(pairs[static_cast<size_t>(2 * k)]);
        t.F2.push_back(pairs[static_cast<size_t>(2 * k + 1)]);
      }
  } else {
    // NE energies and the matrix of the NE-1 intervals.
    const int32_t ls = lt;
    check(run, "NUMBER OF ENERGIES NE", np, 1, kMaxMatrixIntervals + 1);
    // m is the number of intervals between the NE energies. It is 64-bit, so the products below
    // are formed in 64 bits. A single energy gives m = 0, an empty matrix and a required count of
    // 1.
    const long long m = np - 1;
    const long long need = ls == 1 ? np + m * (m + 1) / 2 : np + m * m;
    // The minimum and the maximum are both the required count, so NT must match exactly and the
    // fill loop below cannot run past the values. For NE = 4 there are 3 intervals: a triangle
    // needs 4 + 6 = 10 values, a full matrix 4 + 9 = 13.
    check(run, "NUMBER OF VALUES NT (LS=" + std::to_string(ls) + ", NE=" + std::to_string(np) + ")",
          nt, need, need);
    std::vector<float> v(static_cast<size_t>(nt), 0.0f);
    core::InRefs refs;
    refs.add(std::span<float>(v));
    read_copy(run, unit, "6E11.4", refs,
              "THE VALUES OF NI-TYPE SUB-SUBSECTION " + std::to_string(l));
    t.NE = np;
    t.EENDF.assign(v.begin(), v.begin() + np);
    t.S.assign(static_cast<size_t>(m * m), 0.0f);
    size_t pos = static_cast<size_t>(np);
    for (int i = 1; i <= m; ++i)
      for (int j = ls == 1 ? i : 1; j <= m; ++j) {
        const float s = v[pos++];
        t.S[static_cast<size_t>((i - 1) * m + (j - 1))] = s;
        if (ls == 1) t.S[static_cast<size_t>((j - 1) * m + (i - 1))] = s;
      }
  }
  // LTP is at least 1, and where no second table was read E2 and F2 are filled with LTP zeros.
  // Both vectors therefore have LTP entries for every LB that reaches this point.
  t.LTP = lt != 0 ? lt : 1;
  if (t.E2.empty()) {
    t.E2.assign(static_cast<size_t>(t.LTP), 0.0f);
    t.F2.assign(static_cast<size_t>(t.LTP), 0.0f);
  }
  // The order is checked before anything is listed or collapsed, because the collapse works with
  // interval widths. The second table is checked for LB 3 and 4 alone, since for the other types
  // it is zero filler.
  check_ascending(run, t.EENDF, t.NE, "NI-TYPE TABLE");
  if (lb == 3 || lb == 4) check_ascending(run, t.E2, t.LTP, "SECOND NI-TYPE TABLE");

  // A table that starts at another energy is noted on the listing and still used. The guard on NE
  // is needed because a pair table may be empty.
  if (t.NE > 0 && t.EENDF[0] != 1.0E-5f) {
    rt.write(L, R"(" ******* EENDF(1).NE.1.0E-5)***** EENDF(1)=",E12.5)", {t.EENDF[0]});
    rt.write_line(L, "");
  }
  rt.write_line(L, " ENERGY BOUNDARIES (IN EV)");
  list_values(rt, t.EENDF, 0, static_cast<size_t>(t.NE));
  if (lb == 5) {
    rt.write(L, R"(" COVARIANCE MATRIX",20X,"LOWER TRIANGLE")");
    // Row i lists columns 1 to i, so four energies give rows of one, two and three values. For a
    // full matrix, the part above the diagonal is stored and collapsed but does not appear on the
    // listing.
    for (int i = 1; i <= t.NE - 1; ++i) {
      Values row;
      for (int j = 1; j <= i; ++j) row.add(t.s(i, j));
      rt.write(L, "1P,12E11.4", row);
    }
  } else {
    rt.write_line(L, " FK-TABLE");
    list_values(rt, t.F, 0, static_cast<size_t>(t.NE));
    if (lb == 3 || lb == 4) {
      rt.write_line(L, " ENERGY BOUNDARIES (IN EV)");
      list_values(rt, t.E2, 0, static_cast<size_t>(t.LTP));
      rt.write_line(L, " FL-TABLE");
      list_values(rt, t.F2, 0, static_cast<size_t>(t.LTP));
    }
  }
  rt.write(L, R"(" ",A,"EOF S.S.:",I3,A)", {dashes(50) + " ", l, dashes(8)});
  rt.write_line(core::kStar, " STRUC IS CALLED");
  STRUC(run, unit, name, l, t, mat, mt);
}

// ---------------------------------------------------------------- RDNCSS

void RDNCSS(Jurn7mRun& run, int unit, int k) {
  core::Runtime& rt = run.rt;
  for (int i = 0; i < 4; ++i) rt.write_line(L, "");
  rt.write(L, R"(" ",A,"NC-S.S.:",I3,A)", {dashes(51) + " ", k, dashes(8)});
  int32_t lty = 0, mat = 0, mt = 0;
  read_copy(run, unit, "33X,I11,22X,I4,2X,I3", {&lty, &mat, &mt},
            "THE HEAD OF NC-TYPE SUB-SUBSECTION " + std::to_string(k));
  run.LTY = lty;
  rt.write(L, R"(" ","LTY=",I11," NOTE: LTY=0 CANNOT BE OPERATED")", {lty});
  rt.write_line(L, " WITHIN THIS CODE");
  rt.write_line(L, "");

  if (lty < 0 || lty > 3) {
    rt.write_line(L, "0LTY.LT.0 .OR. LTY.GT.3");
    numbered_stop(rt, 2, "LTY.LT.0 .OR. LTY.GT.3 (LTY=" + std::to_string(lty) + ")");
  }
  if (lty == 0) {
    // The NCI pairs (coefficient, reaction) are read and not used.
    int32_t nci = 0;
    // Although the pairs are not used, their cards must be read, because the copy is sequential
    // and the next sub-subsection head is expected right after them.
    read_copy(run, unit, "55X,I11", {&nci}, "NCI OF NC-TYPE SUB-SUBSECTION " + std::to_string(k));
    check_not_negative(run, "NUMBER OF PAIRS NCI", nci);
    for (long long read = 0; read < 2LL * nci; read += 6) {
      float d[6];
      core::InRefs refs;
      // The last card may be short: NCI = 4 means 8 values, read as a card of six and then a card
      // of two. NCI = 0 reads no card.
      const long long n = std::min<long long>(6, 2LL * nci - read);
      for (long long j = 0; j < n; ++j) refs.add(&d[j]);
      read_copy(run, unit, "6E11.4", refs,
                "THE PAIRS OF NC-TYPE SUB-SUBSECTION " + std::to_string(k));
    }
  } else {
    int32_t mats = 0, mts = 0, npl = 0, nei = 0;
    read_copy(run, unit, "2E11.4,2I11,I11,I11", {&run.EEE1, &run.EEE2, &mats, &mts, &npl, &nei},
              "THE LIST OF NC-TYPE SUB-SUBSECTION " + std::to_string(k));
    run.MATS = mats;
    run.MTS = mts;
    if (nei > 2) {
      rt.write_free(L, {"NEI.GT.2 CANNOT BE HANDLED"});
      rt.write_line(L, "0FILE NO. 3 FORMAT ERROR");
      numbered_stop(rt, 2, "NEI.GT.2 CANNOT BE HANDLED (NEI=" + std::to_string(nei) + ")");
    }
    // The pairs (E, W): the NPL values the list holds (2*NEI + 2 on a tape
    // that follows the format; none when the list is empty).
    check(run, "NUMBER OF ITEMS NPL", npl, 0, 6);
    if (npl > 0) {
      float w1 = 0.0f, w2 = 0.0f;  // the weights are not used
      read_copy(run, unit, "6E11.4", {&run.E1, &w1, &run.E2, &w2},
                "THE PAIRS OF NC-TYPE SUB-SUBSECTION " + std::to_string(k));
    }
    rt.write(L, R"(" EEE1, EEE2: ",2E10.4)", {run.EEE1, run.EEE2});
    rt.write(L, R"(" E(1), E(2): ",2E10.4,"  STANDARD MAT  (MATS) :",I5)", {run.E1, run.E2, mats});
    rt.write(L, R"~("   STANDARD REACTION TYPE (MTS)",23X,":",I5)~", {mts});
    rt.write(L, R"(" ",A)", {std::string(72, '-')});

    // A standard's section is fetched for LTY = 1 when the standard is another material than the
    // section's own. For LTY 2 and 3 the data are listed and nothing further is done with them.
    if (mats != run.MAT && lty == 1) {
      if (unit == kStandardCopyUnit) {
        // The copy being read is the standard's own: a standard named in it
        // is not followed.
        rt.write(L,
                 R"(" STANDARD MATERIAL: MAT=",I4,", MT=",I3," NAMED IN THE SECTION OF)"
                 R"( THE STANDARD MAT=",I4,", MT=",I3,": IGNORED")",
                 {mats, mts, run.MAT, run.MT});
      } else {
        // An earlier standard of this section, found or not, is left out.
        if (run.pending_mats != 0)
          rt.write(L,
                   R"(" STANDARD MATERIAL: MAT=",I4,", MT=",I3," LEFT OUT: ONLY THE LAST)"
                   R"( STANDARD OF A SECTION IS TAKEN")",
                   {run.pending_mats, run.pending_mts});
        // The flag must be set before SELREC is called, since SELREC clears it when the standard
        // is not on the tape. Setting it afterwards would leave a missing standard marked as
        // waiting.
        run.STDPEND = true;
        // The tape leaves its place for the standard's section and comes
        // back to the card it stood after.
        const int here = rt.record_number(kTapeUnit);
        run.pending_mats = mats;
        run.pending_mts = mts;
        // Moving the tape is possible here because the reaction's section is being read from its
        // scratch copy. The section's own MAT and MT are passed as the previous position, so
        // SELREC rewinds when the standard lies earlier on the tape.
        SELREC(run, kStandardCopyUnit, run.MAT, mats, run.MT, mts);
        rt.write(L, R"(" ","SELREC IS CALLED WITH MATS=",I5)", {mats});
        // The next search relies on the tape standing just after the reaction's section. Left at
        // the standard, it could start beyond its target without rewinding.
        run.tape.seek(here);
        run.E1 = run.groups.ef(1);
        run.E2 = run.groups.ef(run.groups.MPL1);
      }
    }
  }
  rt.write(L, R"(" ",A,"EOF S.S.:",I3,A)", {dashes(50) + " ", k, dashes(8)});
}

}  // namespace

// ---------------------------------------------------------------- SELREC

bool SELREC(Jurn7mRun& run, int unit, int32_t prev_mat, int32_t mat, int32_t prev_mt, int32_t mt) {
  core::Runtime& rt = run.rt;
  library::EndfTape& tape = run.tape;
  // The search runs forward and relies on sections ascending by MAT, then MT. Going from MAT 2631
  // to 1325 rewinds first; going from MT 16 to 102 of one material does not.
  if (prev_mat > mat || (prev_mat == mat && prev_mt > mt)) tape.rewind();
  bool wrapped = false;
  const std::string blank(80, ' ');
  for (;;) {
    const library::Card c = tape.next_required("THE COVARIANCE SECTION MAT=" + std::to_string(mat) +
                                               " MT=" + std::to_string(mt));
    if (c.id == library::CardId{mat, kCovarianceFile, mt}) {
      const Values found{mat, kCovarianceFile, mt};
      rt.write(L, R"(" ","FOUND MAT,MF,MT: ",3I5)", found);
      rt.write(core::kStar, R"(" ","FOUND MAT,MF,MT: ",3I5)", found);
      // Rewinding before the first write makes this section replace whatever an earlier search
      // left on the unit.
      rt.rewind(unit);
      rt.write(unit, kCopyLayout, {c.text.substr(0, 66), mat, kCovarianceFile, mt});
      for (;;) {
        const library::Card d =
            tape.next_required("THE END OF THE COVARIANCE SECTION MAT=" + std::to_string(mat) +
                               " MT=" + std::to_string(mt));
        // The card with MT = 0 is consumed but not copied, so the tape is left at the card after
        // the section.
        if (d.id.mt == 0) break;
        rt.write(unit, kCopyLayout, {d.text.substr(0, 66), mat, kCovarianceFile, mt});
      }
      rt.write_line(unit, blank);
      rt.rewind(unit);
      return true;
    }
    if (c.id != library::CardId{library::kEndOfTapeMat, 0, 0}) continue;

    // The end of the tape.
    if (unit == kStandardCopyUnit) run.STDPEND = false;
    // A copy of one blank line reads as ZA = 0.0, so PROC33 on this unit would collapse no table
    // instead of finding the previous section. If a reaction's search wraps and then succeeds, the
    // copy replaces it.
    rt.rewind(unit);
    rt.write_line(unit, blank);
    rt.rewind(unit);
    if (unit == kReactionCopyUnit) {
      // For a reaction, the first end of tape restarts the search from the beginning and the
      // second one stops the run. A standard gets no second pass and goes on to the warning below.
      if (!wrapped) {
        wrapped = true;
        tape.rewind();
        continue;
      }
      rt.write_line(L, "   NO SUCH DATA ON THE FILE NO. 3");
      rt.write_line(core::kStar, "   NO SUCH DATA ON THE FILE NO. 3");
      numbered_stop(rt, 1,
                    "NO SUCH DATA ON THE FILE NO. 3 (MAT=" + std::to_string(mat) +
                        " MF=33 MT=" + std::to_string(mt) + ")");
    }
    for (int i = 0; i < 4; ++i) rt.write_line(L, "");
    rt.write_line(L, "   --- WARNING ---");
    rt.write_line(L, "");
    rt.write(L, R"(" STANDARD MATERIAL: MAT=",I4,", MT=",I3," NOT ON IRDF TAPE.")", {mat, mt});
    rt.write_line(L, "");
    rt.write_line(L, " CONTRIBUTION IGNORED");
    return false;
  }
}

// ---------------------------------------------------------------- PROC33

void PROC33(Jurn7mRun& run, int unit, const std::string& name) {
  core::Runtime& rt = run.rt;
  if (run.STDPEND) {
    run.E1 = run.EEE1;
    run.E2 = run.EEE2;
  }
  for (;;) {
    float za = 0.0f;
    int32_t nl = 0, mat = 0, mt = 0;
    read_copy(run, unit, "E11.4,44X,I11,I4,2X,I3", {&za, &nl, &mat, &mt}, "A HEAD CARD");
    if (za == 0.0f) break;
    // ZA is 1000*Z + A. For 26056, zk is 26.056, the whole part gives Z = 26 and the fraction
    // times 1000 gives A = 56. In 32-bit reals that last product is only near 56, so plain
    // truncation could yield 55.
    const float zk = za / 1000.0f;
    const float frac = std::fmod(zk, 1.0f);
    run.Z = IRND(zk - frac);
    run.A = IRND(frac * 1000.0f);
    // The head is kept in the run because RDNCSS compares the standard's material with it, and the
    // error messages and the response table at the end use it too.
    run.NL = nl;
    run.MAT = mat;
    run.MT = mt;
    check_not_negative(run, "NUMBER OF SUB-SECTIONS NL", nl);
    rt.write_line(L, "");
    rt.write(L, R"(" ",A," IRDF DATA",A)", {dashes(50), dashes(7)});
    rt.write(L, R"(" Z",50X,":",I5)", {run.Z});
    rt.write(L, R"(" A",50X,":",I5)", {run.A});
    rt.write(L, R"(" ",A)", {dashes(71)});
    rt.write(L, R"(" NUMBER OF SUB-SECTIOS",29X,":",I5)", {nl});
    rt.write(L, R"(" ",A)", {dashes(71)});

    bool stopped = false;
    for (int n = 1; n <= nl; ++n) {
      rt.write_line(L, "");
      rt.write(L, R"(" ",A," SUB-SECTIO NO.:",I3,A)", {dashes(39), n, dashes(12)});
      int32_t mat1 = 0, mt1 = 0, nc = 0, ni = 0;
      read_copy(run, unit, "22X,4I11", {&mat1, &mt1, &nc, &ni},
                "THE HEAD OF SUB-SECTION " + std::to_string(n));
      // In the first sub-section a MAT1 of 0 stands for the section's own material, so it is
      // filled in before the comparison.
      if (n == 1 && mat1 == 0) mat1 = run.MAT;
      // Only a first sub-section of the reaction with itself is evaluated.
      if (n == 1 && mat1 == run.MAT && mt1 == run.MT) {
        check_not_negative(run, "NUMBER OF NC-TYPE SUB-SUBSECTIONS NC", nc);
        check_not_negative(run, "NUMBER OF NI-TYPE SUB-SUBSECTIONS NI", ni);
        rt.write(L, R"("   MAT,MT,MAT1,MT1",36X,":",I5,I4,I5,I4)", {run.MAT, run.MT, mat1, mt1});
        rt.write(L, R"(" NUMBER OF NC-TYPE SUB-SUBSECTIOS",18X,":",I5)", {nc});
        rt.write(L, R"(" NUMBER OF NI-TYPE SUB-SUBSECTIOS",18X,":",I5)", {ni});
        rt.write(L, R"(" ",A)", {dashes(71)});
        for (int k = 1; k <= nc; ++k) RDNCSS(run, unit, k);
        for (int l = 1; l <= ni; ++l) RDNISS(run, unit, l, name);
        continue;
      }
      rt.write(L, R"(" ",A)", {std::string(37, '*')});
      rt.write(L, R"(" ","MAT=",I5," MAT1=",I5," MT=",I5," MT1=",I5," NC=",I3," NI=",I3)",
               {run.MAT, mat1, run.MT, mt1, nc, ni});
      rt.write_line(L, " NEXT SUBSECTIONS ARE SKIPPED DUE TO CROSS");
      rt.write(L, R"(" ","CORRELATIONS, READING FILE",I5," STOPPED")", {unit});
      rt.write_line(L, " NOTE: THIS PROGRAM CANNOT EVALUATE CROSS CORRELATIONS");
      rt.write_line(L, "");
      // The sub-subsections of the refused sub-section have not been read, so the copy no longer
      // stands at a head card. Both loops must therefore end here. With NL = 3 and a usable first
      // sub-section, the second one ends the reading.
      stopped = true;
      break;
    }
    if (stopped) break;
  }

  // The responses of the section's collapse, as the kept head says.
  const Jurn7mResponse& r = run.response(unit);
  const Jurn7mGroups& g = run.groups;
  for (int i = 0; i < 4; ++i) rt.write_line(L, "");
  rt.write(L, R"(" --- JURN7M - RESPONSE CALCULATIONS, MAT=",I8,", MT=",I8," ---")",
           {run.MAT, run.MT});
  rt.write(L, R"~(" --- GROUP-NR",5X,"ENERGY-BOUNDARIES (EV)",5X,"RESPONSE  CROSS SECTION")~");
  rt.write_line(L, "");
  float sum = 0.0f;
  // With no response at all, IFG is NGUSER + 1 and ILG is NGUSER, so no group is listed and the
  // sum stays 0.0.
  for (int i = r.IFG; i <= r.ILG; ++i) {
    rt.write(L, R"(" ",I12,1P,E17.3," - ",1P,E10.3,1P,E12.4,0P,E12.4)",
             {i, g.ec(i), g.ec(i + 1), r.r(i), r.xs(i)});
    sum += r.r(i);
  }
  rt.write(L, R"(" ",12X,1P,E17.3," - ",1P,E10.3,1P,E12.4)", {g.ec(1), g.ec(g.NGUSER + 1), sum});
  // Covariances derived from resonance parameters (the direct-access file
  // XSC1, IXSC1 = 1) are added to COV here, with this response.
  RescovFrame f;
  f.ec = g.EC;
  f.ef = g.EF;
  f.nf = g.NF;
  f.ws = r.WS;
  f.ws2 = r.WS2;
  f.r = r.R;
  f.ifg = r.IFG;
  f.ilg = r.ILG;
  // RESCOV gets a view of the matrix's own storage, with the full row length of 100 and not
  // NGUSER, so what it adds lands in run.COV beside the table contributions. The call is also
  // reached when the copy was blank or its reading was cut short.
  RESCOV(rt, kXsc1Unit, run.IXSC1, run.MAT, name, f,
         CovView{run.COV.values.data(), kMaxCoarseGroups});
}

}  // namespace vorn::covariance
