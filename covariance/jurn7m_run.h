// The routines of the coarse-group covariance program JURN7M and the state
// of a run that they share.
//
// Units of the run:
//    5  the console "CON"                  6  the listing
//   27  the activity file (old)           25  the coarse fluence file (old)
//   15  the binary cross-section file     26  the weighting spectrum (old,
//       (old): fine groups and the            IWET = 1)
//       fine-group cross sections          3  the ENDF-6 tape with MF=33
//    7  the covariance file XSCCOV        8, 9  the coarse libraries, formatted
//       (no status)                             and binary (new, written at the end)
//   16  the direct-access covariance file XSC1 (old, only for IXSC1 = 1)
//   18  scratch: the coarse library in the making, in the text layout of the
//       formatted library
//    1  scratch: the copy of the reaction's covariance section
//    2  scratch: the copy of a standard material's covariance section
//
// The copy of a section on unit 1 or 2 is a text file of lines laid out
// 16A4,A2,I4,I2,I3: columns 1-66 of each card as read, then the MAT, MF and
// MT of the section's head card (the sequence number left out), from the
// head card up to, not including, the card that ends the section (MT = 0);
// a line of 80 blanks follows, which reads as a head with ZA = 0.0, the end
// of the copy.
//
// The covariance section (MF=33) as the reader takes it:
//   head               ZA (1-11), NL sub-sections (56-66), MAT, MT
//   sub-section head   MAT1, MT1 (the other reaction), NC, NI (23-66)
//   NC-type head       LTY (34-44), MAT, MT
//     LTY = 0          NCI (56-66), then NCI pairs (coefficient, MT), 6E11.4
//     LTY = 1 .. 3     EEE1, EEE2 (energy range), MATS, MTS (the standard),
//                      NPL (45-55), NEI (56-66); then NPL values on 6E11.4
//                      cards, the pairs (E, W)
//   NI-type head       LT, LB, NT, NP (23-66), MAT, MT
//     LB 0..4, 8       NP pairs (EENDF(k), F(k)); LB 3 and 4: the last LT
//                      pairs are the second table (E2, F2)
//     LB 5             NT values: NE = NP energies, then the matrix of the
//                      NE-1 intervals: for LS = LT = 1 its upper triangle row
//                      by row, else the full matrix row by row
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/units.h"
#include "covariance/collapse.h"
#include "covariance/jurn7m_frame.h"
#include "library/endf_tape.h"

namespace vorn::covariance {

inline constexpr int kTapeUnit = 3;
inline constexpr int kXsUnit = 15;
inline constexpr int kReactionCopyUnit = 1;
inline constexpr int kStandardCopyUnit = 2;

// What the routines share while a run goes on.
struct Jurn7mRun {
  Jurn7mRun(core::Runtime& r) : rt(r), tape(r, kTapeUnit) {}

  core::Runtime& rt;
  library::EndfTape tape;  // unit 3
  Jurn7mGroups groups;

  // The reaction being treated: its response from the binary file, computed
  // before any covariance work, and the coarse matrix.
  Jurn7mResponse reaction;
  CoarseCovariance COV;
  // The standard material of the reaction's section, once the first NI-type
  // table of its section has found it in the binary file.
  std::optional<Jurn7mResponse> standard;
  // NI-type tables collapsed from the reaction's own section.
  int own_tables = 0;

  int32_t IXSC1 = 0;     // 1: the file XSC1 is read (unit 16)
  int32_t LTY = 0;       // of the last NC-type sub-subsection
  bool STDPEND = false;  // a standard's section waits on unit 2
  float E1 = 0.0f;       // the energy range E(1), E(2) (listed only)
  float E2 = 0.0f;
  float EEE1 = 0.0f;  // the range saved for a standard's section
  float EEE2 = 0.0f;
  int32_t MATS = 0;  // standard material and reaction of the last
  int32_t MTS = 0;   //   NC-type sub-subsection
  // The standard last named by the reaction's section (0: none yet).
  int32_t pending_mats = 0;
  int32_t pending_mts = 0;
  // The last head read: Z, A, NL, MAT, MT.
  int32_t Z = 0, A = 0, NL = 0, MAT = 0, MT = 0;

  // The response the collapse of the copy on `unit` works with.
  const Jurn7mResponse& response(int unit) const {
    return unit == kStandardCopyUnit && standard ? *standard : reaction;
  }
};

// A numbered stop: the message is already on the listing (and where the
// program puts it, the console); " STOP n" goes to the console, the message
// to standard error, and the run ends with exit code n.
[[noreturn]] void numbered_stop(core::Runtime& rt, int code, const std::string& message);

// Positions the binary cross-section file before its first reaction.
void SKIPCS(core::Runtime& rt, int unit);

// Finds a reaction in the binary cross-section file from its current
// position, by its short name (all 8 characters) or by MAT and MT, and
// computes its response.  Listing and console " FOUND IN CS640: ..."; the end
// of the file is stop 4 (" REACTION NOT ON TAPE15").  Leaves the file
// before its first reaction (SKIPCS).
Jurn7mResponse find_response(Jurn7mRun& run, const std::string& name, int32_t mat, int32_t mt);

// Copies section (MAT, 33, MT) of the tape to the scratch unit 1 or 2 and
// rewinds it.  Unit 1: the search wraps once; not found, stop 1.  Unit 2:
// not found, a warning, STDPEND cleared and false returned.
bool SELREC(Jurn7mRun& run, int unit, int32_t prev_mat, int32_t mat, int32_t prev_mt, int32_t mt);

// Reads the copy on the unit and collapses its NI-type tables.
void PROC33(Jurn7mRun& run, int unit, const std::string& name);

}  // namespace vorn::covariance
