// The activity file ACTFIL, its reaction line RXLINE, the list of dose or
// reference reactions that follows the reaction lines (the tail), and the
// reaction-code file that connects reaction codes with MAT and MT numbers.
//
// The activity file as GESTOL writes it:
//   line 1           20A4                               headline, 80 characters
//   line 2           I5                                 NA
//   lines 3..2+NA    2A4,1P E10.3,0P F10.3,1X,I6,1X,I4  one reaction line each
// and, added by the user before a solving program reads it, the tail:
//   ND in free form (anywhere on its line), then ND lines with one reaction
//   name in columns 1-8, and for KLEDON one more line: the reference reaction.
//
// The reaction line (40 columns as written):
//   1-8 name (2A4), 9-18 activity (1P E10.3), 19-28 standard deviation in
//   per cent (F10.3), 30-35 MAT (I6), 37-40 MT (I4).
// The activity always carries an exponent as written, so readers with and
// without a scale factor get the same value.
//
// The reaction-code file:
//   line 1           20A4                headline (not used)
//   line 2           free form           NCODE, at most 60
//   lines 3..2+NCODE 2A4,21X,I6,1X,I4    code (1-8), MAT (30-35), MT (37-40)
// so the reaction lines of an activity file can serve as its entries.
//
// The readers differ in what they take from a line and in how they treat a
// line they cannot read; the options below say which, rather than each
// program carrying a copy of the reader.  Errors of input name the unit, the
// file and the line (core::IoError, exit 2); counts are checked against the
// caller's table limit where they are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/text.h"
#include "core/units.h"
#include "core/values.h"

namespace vorn::measure {

// Layouts of the activity file and the reaction-code file.
inline constexpr std::string_view kHeadlineLayout = "20A4";
inline constexpr std::string_view kCountLayout = "I5";
// The reaction line as GESTOL writes it (and lists it after a leading " ").
inline constexpr std::string_view kRxlineLayout = "2A4,1P E10.3,0P F10.3,1X,I6,1X,I4";
inline constexpr std::string_view kNameLayout = "2A4";

inline constexpr int kMaxCodes = 60;  // entries of GESTOL's reaction-code table

// One reaction line.
struct RxLine {
  std::string name = std::string(core::kNameLength, ' ');  // 8 characters, compared exactly
  float activity = 0.0F;                                   // measured activity (reaction rate)
  float sd = 0.0F;                                         // standard deviation in per cent
  int32_t mat = 0;                                         // ENDF MAT, 0 when unknown
  int32_t mt = 0;                                          // ENDF MT, 0 when unknown
};

// What a reader takes from a reaction line:
//   Activities        2A4,E10.3,F10.3         name, activity, sd (PRUVEK, KLEDON)
//   ActivitiesScaled  2A4,1P E10.3,0P F10.3   the same under the scale mark 1P
//                                             (VEXOL: 2.5 without exponent is 0.25)
//   Codes             2A4,21X,I6,1X,I4        name, MAT, MT (JURN7M, the code file)
//   Full              2A4,E10.3,F10.3,1X,I6,1X,I4   all five fields
enum class RxLayout { Activities, ActivitiesScaled, Codes, Full };

std::string_view rxline_read_layout(RxLayout layout);
// The input list of a reaction line for a layout, for a reader that appends
// fields of its own (BRANOK's cover fields) and reads with its own layout.
core::InRefs rxline_refs(RxLine& line, RxLayout layout);
// The output list of a reaction line for kRxlineLayout.
core::Values rxline_values(const RxLine& line);

// Writes one reaction line (kRxlineLayout) on unit.
void write_rxline(core::Runtime& rt, int unit, const RxLine& line);
// Reads one reaction line.  The status tells the caller whether to go on;
// fields read before a fault keep their new values.
core::ReadResult try_read_rxline(core::Runtime& rt, int unit, RxLine& line, RxLayout layout);

// Lines 1..2+NA of an activity file.
struct ActFile {
  std::string headline = std::string(core::kHeadlineLength, ' ');
  // The count of line 2 as read (a reader keeps it even when fewer lines could
  // be read).  The writer writes lines.size() instead.
  int32_t na = 0;
  // As written: the reaction lines.  As read: na entries; those after a
  // fault keep their initial contents (blank name, zeros).
  std::vector<RxLine> lines;
  // As read: how many reaction lines were read whole.
  int32_t lines_read = 0;
  // As read: false when a headline, the count or a line could not be read and
  // the reading stopped there (lenient readers only).
  bool complete = true;
  // As read with ActReadSpec::reals64: the activities and standard
  // deviations of the lines, na each, in 64 bits (the lines then hold 0).
  std::vector<double> activity64, sd64;
};

// Writes lines 1..2+NA: headline (20A4), the number of lines (I5), one
// reaction line each.  The unit is left open.
void write_actfil(core::Runtime& rt, int unit, const ActFile& file);

struct ActReadSpec {
  RxLayout layout = RxLayout::Activities;
  // The caller's table of activities: NA outside 0..max_reactions is an
  // error of input (check_count).
  int max_reactions = 30;
  // Lenient (PRUVEK, KLEDON, VEXOL): an end of file or an unreadable
  // headline, count or reaction line ends the reading silently (complete =
  // false); NA keeps the value read.  Strict: such a fault is an IoError.
  bool lenient = true;
  // KLEDON: the activity and its standard deviation read into 64-bit reals
  // (ActFile::activity64, sd64), for the Activities layouts.
  bool reals64 = false;
};

// Reads lines 1..2+NA: headline (20A4), NA in free form, NA reaction lines.
// The unit stays positioned after the last line read, for read_tail.
ActFile read_actfil(core::Runtime& rt, int unit, const ActReadSpec& spec);

// The tail: the list of dose or reference reactions.
struct ActTail {
  int32_t nd = 0;
  std::vector<std::string> names;  // nd names of 8 characters
  // KLEDON: the reference reaction of its effective cross sections, read from
  // the line after the nd names (8 blanks when that line cannot be read).
  std::optional<std::string> reference;
};

struct TailReadSpec {
  // The caller's table of names: ND outside 0..max_names is an error of input.
  int max_names = 19;
  // Read one line more: the reference reaction (KLEDON).
  bool reference = false;
  // Lenient (PRUVEK, KLEDON, VEXOL): a name line that cannot be read leaves
  // the name blank and the reading goes on.  Strict (BRANOK): an IoError.
  bool lenient_names = true;
};

// Reads the tail after the reaction lines.  ND is read in free form with no
// provision for the end of the file: an activity file without its tail is an
// error of input naming the unit (exit 2).
ActTail read_tail(core::Runtime& rt, int unit, const TailReadSpec& spec);

// The activity file of the collapse program: the same file with a second
// number on line 2 and three more fields on each reaction line.
//   line 2           free form (on that line alone)   NA, IGEOM
//   lines 3..2+NA    RXLINE (columns 1-40), then
//                      42-43 COVSYM  cover symbol (A2, blank = no cover)
//                      44-53 COVTHK  cover thickness, atoms per barn (E10.3)
//                      55-64 FOLTHK  foil thickness, atoms per barn (E10.3)
//   the tail         as above: ND, then ND names in columns 1-8
// IGEOM is the incidence of the neutrons on the foils: 1 a parallel beam,
// any other value isotropic.  A line that ends at column 40 has no cover
// and no thicknesses (blank fields read as blank and zero).
inline constexpr std::string_view kCoverRxlineLayout =
    "2A4,1P E10.3,0P F10.3,1X,I6,1X,I4,1X,A2,1P E10.3,1X,E10.3";
inline constexpr int kCovsymLength = 2;

struct CoverRxLine {
  RxLine rx;
  std::string COVSYM = std::string(kCovsymLength, ' ');
  float COVTHK = 0.0F;
  float FOLTHK = 0.0F;
};

struct CoverActFile {
  std::string headline = std::string(core::kHeadlineLength, ' ');
  int32_t IGEOM = 0;
  std::vector<CoverRxLine> lines;  // NA of them
};

// Writes lines 1..2+NA (headline, "NA IGEOM" as 2I5, the reaction lines).
void write_cover_actfil(core::Runtime& rt, int unit, const CoverActFile& file);
// Reads lines 1..2+NA.  Every fault is an error of input naming the unit,
// the file and the line: a line 2 with fewer than two numbers, NA outside
// 0..max_reactions, a reaction line whose fields cannot be read, an end of
// the file.  The tail is read after it with read_tail.
CoverActFile read_cover_actfil(core::Runtime& rt, int unit, int max_reactions);

// The reaction-code file.
struct CodeEntry {
  std::string code = std::string(core::kNameLength, ' ');
  int32_t mat = 0;
  int32_t mt = 0;
};
struct CodeTable {
  std::string headline = std::string(core::kHeadlineLength, ' ');
  std::vector<CodeEntry> entries;
};

// Reads the whole reaction-code file (headline, NCODE in free form checked
// against 0..max_codes, NCODE entries as 2A4,21X,I6,1X,I4).  Every fault is an
// IoError naming the unit, the file and the line.
CodeTable read_codes(core::Runtime& rt, int unit, int max_codes = kMaxCodes);

struct MatMt {
  int32_t mat = 0;
  int32_t mt = 0;
  bool found = false;
};
// The MAT and MT of a code: every entry whose code equals it in all 8
// characters is taken in order, so the last such entry wins; a code that is
// not there gives 0 and 0.
MatMt lookup_code(const CodeTable& table, std::string_view code);

}  // namespace vorn::measure
