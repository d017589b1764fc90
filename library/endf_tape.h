// Card-level reading of an evaluated-data tape in the ENDF-6 layout.
//
// The tape is a formatted text file of card images, one record per line:
//   columns  1-66  six data fields of 11 columns each
//   columns 67-70  MAT, the material number      (I4)
//   columns 71-72  MF, the file number           (I2)
//   columns 73-75  MT, the reaction number       (I3)
//   columns 76-80  the card sequence number (not read)
// A card with MAT = -1 is the end-of-tape card.  Integer fields are
// right-aligned, a blank field reads as 0.  A real field of 11 columns is
// read by the E11.4 input edit, so both 1.0E-05 and the tape's own form
// 1.000000-5 (the signed exponent right after the mantissa) are accepted,
// and a field without a decimal point carries four implied decimals.
//
// This layer knows cards only: reading the next card with its MAT, MF, MT,
// stepping back one card, rewinding, returning to a card by its number,
// and taking the data fields of a card.
// The search for a cross-section section is built on top of it
// (xs_search.h); the covariance program uses it for its own search.
// All file mechanics go through the unit table of the run (core/units.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/units.h"
#include "core/values.h"

namespace vorn::library {

inline constexpr int kCardWidth = 80;
inline constexpr int kCardFields = 6;   // data fields of a card
inline constexpr int kFieldWidth = 11;  // columns of one data field
inline constexpr int32_t kEndOfTapeMat = -1;

// Columns 67-75 of a card.
struct CardId {
  int32_t mat = 0;
  int32_t mf = 0;
  int32_t mt = 0;
  bool operator==(const CardId&) const = default;
};

// One card image: the line as read, cut or padded with blanks to 80
// columns, with its identification.
struct Card {
  std::string text;
  CardId id;
  int number = 0;  // 1-based record number of the card on its unit
};

class EndfTape {
 public:
  // The tape on a unit already open for formatted reading.
  EndfTape(core::Runtime& rt, int unit);

  int unit() const { return unit_; }
  core::Runtime& runtime() const { return rt_; }

  // The next card, or nullopt at the end of the file.  Columns 67-75 that
  // are not integers are an IoError naming the unit, the file and the card.
  std::optional<Card> next();
  // The next card; the end of the file is an IoError that says what was
  // being read (`what`).
  Card next_required(const std::string& what);

  // Back to the first card.
  void rewind();
  // One card back: the next read gives the card last read again.
  void back();
  // The tape as it stood just after card `number` (1-based; 0 is the start)
  // was read: the next read gives card number + 1.  A reader that leaves
  // its place for a while comes back to it by the card's number, since the
  // text of a card (a section-end card, say) may repeat on the tape.
  void seek(int number);

  // The identification of the last card read (kept across a rewind); all
  // zero before the first card.
  const CardId& last_id() const { return last_id_; }

  // Reads fields of a card by a fixed-field layout (for example
  // "11X,E11.4,44X,I4,I2,I3").  A field that is not a number is an IoError
  // naming the unit, the file, the card and the field.
  void fields(const Card& card, std::string_view layout, const core::InRefs& list) const;

  // Data field k (1..6) of a card as an 11-column integer or as an E11.4
  // real.
  int32_t integer(const Card& card, int k) const;
  float real(const Card& card, int k) const;

 private:
  core::Runtime& rt_;
  int unit_;
  CardId last_id_;
};

// The layout of the data field k (1..6) of a card: "(k-1)*11 X, <edit>".
std::string field_layout(int k, std::string_view edit);

}  // namespace vorn::library
