// The fluence file: one neutron spectrum on a group structure.
//
// A formatted text file of N+3 lines, each read with one free-form read:
//   line 1      the headline, 80 characters (20A4, no carriage-control blank)
//   line 2      MODE, MEV                          " ",2(I4,",")
//   line 3      I1, I2, N, top energy[, IUN]       " ",3(I4,","),1P,E12.5,", ",I4
//               (some writers put no IUN: four values)
//   line 3+I    energy, value[, third value]       " ",1P,3(E12.4,",")
// MODE: 0 point values per unit energy at the group midpoints; 1 group
// fluence per unit energy; 2 group fluence (integral over the group);
// 3 group fluence per unit lethargy.  For MODE 1..3 the energies are the
// lower boundaries and the top energy is the upper boundary of group N.
// MEV: 0 energies in eV (values per eV), 1 MeV, 2 keV (values per keV).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/units.h"

namespace vorn::spectra {

// ---------------------------------------------------------------- writing
//
// Every program writes the same four parts (the headline, MODE and MEV, the
// counts, one line a group), each in its own layout; the readers below take
// every one of them.  The layouts side by side:
//
//   variant            line 2            line 3                    data line
//   WRFLUF (SOPRIN)    " ",2(I4,",")     " ",3(I4,","),1P,E12.5,   " ",1P,3(E12.4,",")
//                                        ", ",I4   (with IUN)      2 or 3 values
//   GESTOL prior       free form         free form, with IUN       " ",1P,3(E12.5,",  ")
//   GESTOL weighting   " ",I1,",",I3,"," " ",I1,",",I5," , ",I5,   " ",1P,3(E12.5,",  ")
//                                        ", ",E12.5,",",I4 (IUN)
//   PRUVEK output      " ",2(I4," ,"),   free form, no IUN         " ",3(E12.5,",  ")
//                      " 1.0,"
//   KLEDON output      free form         free form, no IUN         " ",3(E12.6,",  ")
//   VEXOL output       free form         free form, no IUN         " ",3(E12.5,",  ")
//   DOLMIR output      " ",2(I4,",")     " ",3(I4,","),1P,E12.4,   " ",1P,E12.4,","," ",
//                                        ", ",I4   (with IUN)      2(E12.4,",")
//   BRANOK coarse      " ",2(I4,",")     " ",3(I4,","),1P,E12.4    " ",3(E12.5,",   ")
//                                        no IUN
// Line 1 is always the headline as 20A4 (80 characters); line 3 holds
// I1 (1 but where a writer passes on another file's), I2 = N, N, the top
// energy and, where the layout has it, IUN.
struct FluenceLayout {
  std::string_view modes;   // line 2: MODE, MEV ("": free form)
  std::string_view counts;  // line 3 ("": free form)
  bool counts_iun;          // line 3 ends with IUN
  std::string_view data;    // one data line: energy, value[, third value]
};

inline constexpr FluenceLayout kWrflufLayout{
    R"(" ",2(I4,","))", R"(" ",3(I4,","),1P,E12.5,", ",I4)", true, R"(" ",1P,3(E12.4,","))"};
inline constexpr FluenceLayout kGestolPriorLayout{"", "", true, R"(" ",1P,3(E12.5,",  "))"};
inline constexpr FluenceLayout kGestolWeightingLayout{R"(" ",I1,",",I3,",")",
                                                      R"(" ",I1,",",I5," , ",I5,", ",E12.5,",",I4)",
                                                      true, R"(" ",1P,3(E12.5,",  "))"};
inline constexpr FluenceLayout kPruvekLayout{R"(" ",2(I4," ,")," 1.0,")", "", false,
                                             R"(" ",3(E12.5,",  "))"};
inline constexpr FluenceLayout kKledonLayout{"", "", false, R"(" ",3(E12.6,",  "))"};
inline constexpr FluenceLayout kVexolLayout{"", "", false, R"(" ",3(E12.5,",  "))"};
inline constexpr FluenceLayout kDolmirLayout{R"(" ",2(I4,","))",
                                             R"(" ",3(I4,","),1P,E12.4,", ",I4)", true,
                                             R"(" ",1P,E12.4,","," ",2(E12.4,","))"};
inline constexpr FluenceLayout kBranokLayout{R"(" ",2(I4,","))", R"(" ",3(I4,","),1P,E12.4)", false,
                                             R"(" ",3(E12.5,",   "))"};

// The contents of one fluence file, as written.
struct FluenceValues {
  std::string_view headline;  // cut or padded to 80 characters
  int32_t mode = 1;           // group fluence per unit energy,
  int32_t mev = 1;            // energies in MeV
  float top = 0.0f;           // top energy, in the file's unit
  int32_t iun = 0;            // on line 3 where the layout carries it
  int32_t i1 = 1;             // first index on line 3
  // One line a group: energies[i], values[i] and, when third is not empty,
  // third[i].  values and third hold at least as many values as energies.
  std::span<const float> energies, values, third;
};

// Writes one fluence file on the open formatted unit in the given layout.
void write_fluence_file(core::Runtime& rt, int unit, const FluenceLayout& layout,
                        const FluenceValues& v);

// SOPRIN's writer: converts a spectrum per MeV by MODE and MEV, writes it in
// kWrflufLayout and echoes the headline, MODE and MEV to the listing (unit 6;
// the console when no listing is open).
//   el:    boundaries in MeV, ascending; el[size-1] is the top energy and
//          el[0..n] the n+1 boundaries of the n groups.
//   flux:  n values per MeV.
//   unc:   n uncertainties in the unit of flux, used only when iun == 1
//          (may be the same array as flux otherwise).
//   headline: written as 80 characters (cut or blank padded).
// Values outside the tables of MODE and MEV take the writer's branches: MEV
// other than 0 and 2 writes MeV; MODE < 2 writes per unit energy, MODE 3 per
// lethargy, every other MODE group fluences.  Arrays too short for size/n
// are program errors (std::invalid_argument).  The caller's arrays are left
// as they are.
void WRFLUF(core::Runtime& rt, int unit, std::span<const float> el, std::span<const float> flux,
            std::span<const float> unc, int32_t size, int32_t n, std::string_view headline,
            int32_t mode, int32_t mev, int32_t iun);

// ---------------------------------------------------------------- reading
//
// The raw reader takes the file as it stands, line by line, without giving
// MODE and MEV a meaning; fluence_groups() below gives the meaning.  Each
// step can be called alone, in file order, for readers that stop or branch
// after the headline or after line 2.  Every error names the unit, the file
// and the line.

struct FluenceFile {
  int unit = 0;
  std::string file;      // name the unit was opened on
  int line = 0;          // lines read so far
  std::string headline;  // 80 characters, blank padded
  int32_t mode = 0;
  int32_t mev = 0;
  int32_t i1 = 0;
  int32_t i2 = 0;
  int32_t n = 0;         // number of groups (data lines)
  int line3_values = 0;  // 4 (no IUN) or 5
  int32_t iun = 0;       // 0 when line 3 had four values
  int columns = 0;       // values per data line: 2 or 3
  // The reals as read, in 64 bits.
  double top = 0.0;                   // top energy, in the file's unit
  std::vector<double> energies;       // n, in the file's unit
  std::vector<double> values;         // n, as written
  std::vector<double> uncertainties;  // n third-column values when columns == 3, else empty
  // The same reals as a program that keeps 32-bit values stores them: each
  // rounded once from its text.  (Rounding the 64-bit value again gives
  // another 32-bit value for a few texts, 7038531E-32 for one.)
  float top32 = 0.0f;
  std::vector<float> energies32, values32, uncertainties32;
};

struct FluenceReadOptions {
  // Number of groups allowed on line 3 (outside: IoError naming the limit
  // and the count).
  int min_groups = 1;
  int max_groups = 640;
  // Energies, and the top energy above the last one, must ascend strictly
  // (equal or falling: a stop with a message naming the group).
  bool check_ascending = true;
};

// Line 1: the headline (the line as it stands, cut or padded to 80).
void read_fluence_headline(core::Runtime& rt, int unit, FluenceFile& f);
// Line 2: MODE and MEV.
void read_fluence_modes(core::Runtime& rt, int unit, FluenceFile& f);
// Line 3: I1, I2, N, top energy and, when the line holds a fifth value, IUN.
// N is checked against the limits of opt.
void read_fluence_counts(core::Runtime& rt, int unit, FluenceFile& f,
                         const FluenceReadOptions& opt = {});
// Lines 4..N+3: each has two or three values; the first data line decides
// the number of columns, a later line with fewer values is an error.
void read_fluence_data(core::Runtime& rt, int unit, FluenceFile& f,
                       const FluenceReadOptions& opt = {});
// All of the above, on a unit already open for formatted reading.
FluenceFile read_fluence_file(core::Runtime& rt, int unit, const FluenceReadOptions& opt = {});

// Strict ascent of the energies and the top energy; a stop (exit 1) with
// " FLUENCE FILE: ENERGIES NOT ASCENDING AT GROUP ..." on the listing (when
// open) naming the unit and file.  Called by read_fluence_data when asked.
void check_fluence_ascending(core::Runtime& rt, const FluenceFile& f);

// ---------------------------------------------------------------- meaning

// Factor that turns an energy of the file into MeV: 1.0E-6 for MEV 0 (eV),
// 1.0E-3 for MEV 2 (keV), 1.0 for MEV 1 and any other value (the writer's
// default).
double energy_to_mev(int32_t mev);

// MODE 0..3 accepted; any other MODE is a stop (exit 1) with a message on
// the listing (when open) naming the MODE, the unit and the file.
void check_fluence_mode(core::Runtime& rt, const FluenceFile& f);

// A fluence file brought to groups in MeV by its own MODE and MEV.
struct FluenceGroups {
  int n = 0;
  std::vector<float> boundaries;  // n+1, MeV, ascending
  std::vector<float> group;       // n group fluences (integral over the group)
  std::vector<float> per_mev;     // n group fluences per MeV of group width
  // The third column converted as its value is, when the file has one.
  std::vector<float> group_unc;    // n or empty
  std::vector<float> per_mev_unc;  // n or empty
};

// The groups of a MODE 1, 2 or 3 file: boundaries from the energies and the
// top energy, values converted from per unit energy / group / per lethargy.
// Arithmetic in double, results stored as 32-bit reals.  MODE 0 (point
// values: no boundaries in the file) gives nullopt so that the caller can
// stop as it must; a MODE outside 0..3 is the stop of check_fluence_mode.
std::optional<FluenceGroups> fluence_groups(core::Runtime& rt, const FluenceFile& f);

// The group fluences of a MODE 1, 2 or 3 file on the reader's own groups:
// a reader whose file lists the groups of another file (a weighting
// spectrum on the groups of a library) and that has checked the energies
// against them turns the values into group fluences with its own group
// widths, which are exact where the file's energies are rounded text.
// `boundaries` are n+1 boundaries in MeV, n = the file's number of groups.
// Per unit energy (MODE 1) times the width in the file's energy unit, group
// values (MODE 2) as they stand, per lethargy (MODE 3) times
// ln(upper/lower); in double, stored as 32-bit reals.  MODE 0 gives nullopt
// (no group values); a MODE outside 0..3 is the stop of check_fluence_mode;
// MODE 3 on groups starting at or below zero energy is a stop (exit 1).
std::optional<std::vector<float>> group_fluences_on(core::Runtime& rt, const FluenceFile& f,
                                                    std::span<const float> boundaries);

// The point values of a MODE 0 file: energies in MeV and values per MeV.
struct FluencePoints {
  std::vector<float> energies;     // n, MeV
  std::vector<float> per_mev;      // n
  std::vector<float> per_mev_unc;  // n or empty
  float top = 0.0f;                // top energy in MeV
};
FluencePoints fluence_points(const FluenceFile& f);

}  // namespace vorn::spectra
