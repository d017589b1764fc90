// The direct-access covariance file XSC1: group covariance matrices of
// reactions, the covariances derived from resonance parameters that the
// evaluated covariance sections do not carry.  YELKAF writes it from a group
// covariance library (NEPT.COV); the covariance program JURN7M reads it and
// adds each reaction's matrix, collapsed onto its coarse groups, to the
// reaction's coarse covariance matrix.  Both programs know it by the fixed
// name "XSC1" on unit 16.
//
// Direct access, fixed records of 2564 bytes (641 items of 4 bytes),
// numbered from 1.  A record is written whole: the items not written are
// zero bytes.  Integers and reals are 32-bit, texts one byte a character.
//
//   record 1          the title, 80 characters
//   record 2          NMAT, the number of materials
//   per material      its MAT, then IREI, the number of its reactions
//   per reaction, its name record being record a:
//     a               the reaction name, 8 characters
//     a+1             LENIJ = N, the number of groups, 1 to 640
//     a+2             the N+1 group boundaries in eV, ascending (group J
//                     runs from boundary J to boundary J+1); NRC, the number
//                     the search returns, is this record's number
//     a+2+K           row K of the relative covariance matrix, K = 1..N:
//                     the N values of a full row, or the K values of the
//                     lower triangle up to the diagonal (the rest zero bytes,
//                     read as 0.0)
//   the next reaction of the material begins at record a+3+N; after the
//   last one the next material's MAT record follows.
//
// YELKAF writes one material and completes every row to the full
// symmetric row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/units.h"

namespace vorn::covariance {

inline constexpr int kXsc1Unit = 16;
inline constexpr std::string_view kXsc1FileName = "XSC1";
inline constexpr int kXsc1RecordLength = 2564;  // bytes
inline constexpr int kXsc1Items = 641;          // items of 4 bytes in a record
inline constexpr int kXsc1MaxGroups = 640;      // N + 1 boundaries fill a record
inline constexpr int kXsc1TitleLength = core::kHeadlineLength;
inline constexpr int kXsc1NameLength = core::kNameLength;
// NMAT and IREI: the largest count the library's I5 fields can hold.
inline constexpr int kXsc1MaxCount = 99999;
inline constexpr int kXsc1FirstReaction = 5;  // name record of the first reaction

// How both programs open the file: direct access, unformatted, 2564 bytes.
core::OpenSpec xsc1_open_spec(core::Status status);

// ---- the record routines: each reads or writes one whole record ----
// Writes the n integers of a as record recno.
void WRDIRI(core::Runtime& rt, int unit, int recno, std::span<const int32_t> a);
// The same write, kept beside WRDIRI for callers that name it.
void WRDIRA(core::Runtime& rt, int unit, int recno, std::span<const int32_t> a);
// Writes the n reals of a as record recno.
void WRDIRR(core::Runtime& rt, int unit, int recno, std::span<const float> a);
// Writes the 8-character name (cut or blank-padded) as record recno.
void WRNAME(core::Runtime& rt, int unit, int recno, std::string_view name);
// Reads the 8-character name of record recno.
std::string RDNAME(core::Runtime& rt, int unit, int recno);
// The first n integers of record recno.
std::vector<int32_t> RDDIRI(core::Runtime& rt, int unit, int recno, int n);
// The first n reals of record recno; a value that is not finite is an
// unreadable value (IoError naming the record and the item).
std::vector<float> RDDIRR(core::Runtime& rt, int unit, int recno, int n);
// The reader JURN7M uses: the first a.size() items of record recno.
void RDDIR(core::Runtime& rt, int unit, int recno, std::span<int32_t> a);
void RDDIR(core::Runtime& rt, int unit, int recno, std::span<float> a);

// The title record (record 1), 80 characters.
void write_xsc1_title(core::Runtime& rt, int unit, std::string_view title);
std::string read_xsc1_title(core::Runtime& rt, int unit);

// ---- the search ----
// Where a reaction stands: the result of SECRP's walk through the file.
struct Xsc1Search {
  std::string title;  // record 1, listed by the search
  bool found = false;
  int32_t nrc = 0;  // the boundaries record of the reaction
  int32_t n = 0;    // its number of groups
};

// Walks the file from record 1 through every material and reaction until
// the reaction of MAT mat named name (all 8 characters) is met.  NMAT or
// IREI below 0 or above kXsc1MaxCount, N outside 1..640 and a record past
// the end of the file are errors of input (IoError naming the unit, the file
// and the record).
Xsc1Search find_xsc1_reaction(core::Runtime& rt, int unit, int32_t mat, std::string_view name);

// SECRP: the search with its lines on the listing (unit 6).
Xsc1Search SECRP(core::Runtime& rt, int unit, int32_t mat, std::string_view name);

// A reaction's matrix, read once from the file.
struct Xsc1Matrix {
  int32_t n = 0;
  std::vector<float> x;  // the N+1 boundaries in eV
  std::vector<float> v;  // N x N, row by row
  // Row j, column j2 (1-based).
  float at(int j, int j2) const {
    return v[static_cast<size_t>(j - 1) * static_cast<size_t>(n) + static_cast<size_t>(j2 - 1)];
  }
};

// The boundaries record nrc and the n rows after it.
Xsc1Matrix read_xsc1_matrix(core::Runtime& rt, int unit, int32_t nrc, int32_t n);

}  // namespace vorn::covariance
