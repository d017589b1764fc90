// The cross-section library in its two layouts: the formatted library XSLIBF
// (a text file) and the binary cross-section file XSLIBB (an unformatted
// sequential file with the same items in the same order).
//
// A library holds, in this order:
//   MPL1 group boundaries in MeV (ascending), M = MPL1 - 1 groups;
//   NC covers: a 2-character cover code and M group values each;
//   NL reactions: short name (8 characters, the key readers search by),
//     long name (16), LAM (a real carried along), unit text (8), MAT and MT
//     (ENDF material and reaction numbers), M group values.
//
// XSLIBF, block by block (no carriage-control characters, every block on a
// new line, reals 8 to a line):
//   I10 MPL1 / 1P 8E10.3 boundaries / I10 NC /
//   per cover: A2 code / 1P 8E10.3 values /
//   I10 NL /
//   per reaction: A8,2X,A16 names / 1P E10.3,A8,2X,2I10 LAM,unit,MAT,MT /
//                 1P 8E10.3 values
//
// XSLIBB, record by record (32-bit little-endian items, texts as bytes):
//   1 MPL1 | 2 boundaries | 3 NC |
//   per cover: code record (2 bytes from the library builder, 4 bytes = code
//              and two blanks from the converter) | M values |
//   NL |
//   per reaction: short+long name (24 bytes) | LAM,unit,MAT,MT (20 bytes) |
//                 M values
// so the reactions begin after 2*NC + 4 records and a file has
// 4 + 2*NC + 3*NL records.
//
// All file mechanics go through the unit table (core/units.h); the functions
// here only know the items and their order.  Counts are checked where they
// are read: an error names the unit, the file, the record or line, the
// limit and the count (IoError, exit 2).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/units.h"

namespace vorn::library {

// Limits of the layout.
inline constexpr int kMaxBoundaries = 641;
inline constexpr int kMaxGroups = kMaxBoundaries - 1;  // 640
inline constexpr int kMinBoundaries = 2;               // one group at least

// Field widths of the texts.
inline constexpr int kCoverCodeLen = 2;
inline constexpr int kShortNameLen = 8;
inline constexpr int kLongNameLen = 16;
inline constexpr int kUnitTextLen = 8;

// Byte width of the cover-code record of XSLIBB: the library builder writes
// the two characters, the converter a 4-byte item (code and two blanks).
// Readers accept either.
inline constexpr int kCoverCodeBytesBuilder = 2;
inline constexpr int kCoverCodeBytesConverter = 4;

struct Cover {
  std::string code;           // 2 characters, blank padded
  std::vector<float> values;  // M group values
};

struct Reaction {
  std::string short_name;  // 8 characters, blank padded (compared exactly)
  std::string long_name;   // 16 characters
  float lam = 0.0f;
  std::string unit_text;  // 8 characters
  int32_t mat = 0;
  int32_t mt = 0;
  std::vector<float> values;  // M group values, group 1 first
};

struct Library {
  std::vector<float> boundaries;  // MPL1 values, MeV
  std::vector<Cover> covers;
  std::vector<Reaction> reactions;

  int mpl1() const { return static_cast<int>(boundaries.size()); }
  int groups() const { return mpl1() > 0 ? mpl1() - 1 : 0; }
  // Number of header records before the first reaction of XSLIBB.
  int nskip() const { return 2 * static_cast<int>(covers.size()) + 4; }
  // Number of records of the whole XSLIBB.
  int record_count() const { return nskip() + 3 * static_cast<int>(reactions.size()); }
};

// Every cover and reaction group value times factor, the product formed in
// extended precision and stored as a 32-bit real; boundaries, codes, names,
// LAM, unit text, MAT and MT unchanged.
float scale_value(float value, float factor);
Library scaled(const Library& lib, float factor);

// The first group K (1-based) whose boundaries do not ascend strictly,
// boundaries[K] <= boundaries[K-1] in 0-based terms, or are not both
// finite; 0 when all ascend.
int non_ascending_group(std::span<const float> boundaries);

// ===================== XSLIBF, the formatted library =====================

// Item writers, one WRITE each, in the order of the layout.
void write_f_count(core::Runtime& rt, int unit, int32_t n);                   // I10
void write_f_values(core::Runtime& rt, int unit, std::span<const float> v);   // 1P 8E10.3
void write_f_cover_code(core::Runtime& rt, int unit, std::string_view code);  // A2
void write_f_names(core::Runtime& rt, int unit, std::string_view short_name,
                   std::string_view long_name);  // A8,2X,A16
// 1P E10.3,A8,2X,2I10
void write_f_reaction_header(core::Runtime& rt, int unit, float lam, std::string_view unit_text,
                             int32_t mat, int32_t mt);
void write_f_reaction(core::Runtime& rt, int unit, const Reaction& r);
// The whole library.
void write_xslibf(core::Runtime& rt, int unit, const Library& lib);

// Item readers, one READ each.  End of file or a field that is not a number
// is an IoError naming the unit and the line.
// A count (I10), checked to lie in [min, max]; `what` names it in the error.
int32_t read_f_count(core::Runtime& rt, int unit, const std::string& what, int32_t min,
                     int32_t max);
std::vector<float> read_f_values(core::Runtime& rt, int unit, int n);  // 1P 8E10.3
std::string read_f_cover_code(core::Runtime& rt, int unit);            // A2
void read_f_names(core::Runtime& rt, int unit, std::string& short_name,
                  std::string& long_name);  // A8,2X,A16
void read_f_reaction_header(core::Runtime& rt, int unit, float& lam, std::string& unit_text,
                            int32_t& mat, int32_t& mt);  // 1P E10.3,A8,2X,2I10
// MPL1, checked against 2..641.
int32_t read_f_mpl1(core::Runtime& rt, int unit);
// NC or NL, checked to be non-negative.
int32_t read_f_nc(core::Runtime& rt, int unit);
int32_t read_f_nl(core::Runtime& rt, int unit);
// The whole library, from the current line of the unit.
Library read_xslibf(core::Runtime& rt, int unit);

// ===================== XSLIBB, the binary file ============================

// Record writers, one record each.
void write_b_count(core::Runtime& rt, int unit, int32_t n);
void write_b_values(core::Runtime& rt, int unit, std::span<const float> v);
// code_bytes: kCoverCodeBytesBuilder (2) or kCoverCodeBytesConverter (4).
void write_b_cover_code(core::Runtime& rt, int unit, std::string_view code, int code_bytes);
void write_b_names(core::Runtime& rt, int unit, std::string_view short_name,
                   std::string_view long_name);  // 24 bytes
void write_b_reaction_header(core::Runtime& rt, int unit, float lam, std::string_view unit_text,
                             int32_t mat, int32_t mt);  // 20 bytes
void write_b_reaction(core::Runtime& rt, int unit, const Reaction& r);
// The whole library, 4 + 2*NC + 3*NL records.
void write_xslibb(core::Runtime& rt, int unit, const Library& lib, int code_bytes);

// Record readers, one record each, taking the items from the record's start
// (a record holding fewer items is an IoError naming the unit and record).
// A count record, checked to lie in [min, max].
int32_t read_b_count(core::Runtime& rt, int unit, const std::string& what, int32_t min,
                     int32_t max);
// MPL1, 2..max_boundaries (the caller's table limit, 641 at the most).
int32_t read_b_mpl1(core::Runtime& rt, int unit, int32_t max_boundaries = kMaxBoundaries);
int32_t read_b_nc(core::Runtime& rt, int unit);  // >= 0
int32_t read_b_nl(core::Runtime& rt, int unit);  // >= 0
// The first n 32-bit reals of the next record.
std::vector<float> read_b_values(core::Runtime& rt, int unit, int n);
// The cover-code record, 2 or 4 bytes (or any width of at least 2): the
// 2-character code.
std::string read_b_cover_code(core::Runtime& rt, int unit);
void read_b_names(core::Runtime& rt, int unit, std::string& short_name, std::string& long_name);
void read_b_reaction_header(core::Runtime& rt, int unit, float& lam, std::string& unit_text,
                            int32_t& mat, int32_t& mt);
// The three records of one reaction with m group values.
Reaction read_b_reaction(core::Runtime& rt, int unit, int m);

// The header records of XSLIBB: MPL1, boundaries, NC, the covers, NL.
// After it the file stands before the name record of reaction 1, which is
// where a reaction search starts (search position 0).
struct BinaryHeader {
  std::vector<float> boundaries;
  std::vector<Cover> covers;
  int32_t nl = 0;
  int groups() const { return static_cast<int>(boundaries.size()) - 1; }
  int nskip() const { return 2 * static_cast<int>(covers.size()) + 4; }
};
// MPL1 is checked against the caller's table limit, and NC against the
// caller's table of covers (a negative max_covers: no limit).
BinaryHeader read_b_header_records(core::Runtime& rt, int unit,
                                   int32_t max_boundaries = kMaxBoundaries,
                                   int32_t max_covers = -1);
// The whole file.
Library read_xslibb(core::Runtime& rt, int unit);

}  // namespace vorn::library
