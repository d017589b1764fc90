// Card-level reading of an ENDF-6 tape: see endf_tape.h.
#include "library/endf_tape.h"

#include <stdexcept>

#include "core/errors.h"
#include "core/format.h"

namespace vorn::library {

namespace {

// Columns 67-75 of a card: MAT, MF, MT.
constexpr std::string_view kIdLayout = "66X,I4,I2,I3";

// A formatted read of one card already in memory, through the package's
// layout interpreter: the layout may take fields of this card only.
core::ReadResult read_card(const std::string& text, std::string_view layout,
                           const core::InRefs& list) {
  // The card is handed out once: a layout that asks for a second record meets the end of input
  // instead of running on into the next card of the tape.
  bool given = false;
  core::LineSource src = [&]() -> std::optional<std::string> {
    if (given) return std::nullopt;
    given = true;
    return text;
  };
  return core::Format::get(layout).read(src, list);
}

}  // namespace

std::string field_layout(int k, std::string_view edit) {
  // Field 1 needs no skip, so its layout is the edit alone; field 3 with I11 gives "22X,I11".
  if (k < 1 || k > kCardFields) throw std::invalid_argument("card field out of 1..6");
  std::string s;
  if (k > 1) s = std::to_string((k - 1) * kFieldWidth) + "X,";
  s += edit;
  return s;
}

EndfTape::EndfTape(core::Runtime& rt, int unit) : rt_(rt), unit_(unit) {}

std::optional<Card> EndfTape::next() {
  std::optional<std::string> line = rt_.read_line(unit_);
  if (!line) return std::nullopt;
  Card c;
  c.text = std::move(*line);
  // A line that ends before column 67 gets blank identification columns, which read as MAT, MF and
  // MT 0 rather than as an error.
  c.text.resize(kCardWidth, ' ');
  c.number = rt_.record_number(unit_);
  core::ReadResult r = read_card(c.text, kIdLayout, {&c.id.mat, &c.id.mf, &c.id.mt});
  if (!r.ok())
    rt_.fail(unit_, "CARD " + std::to_string(c.number) +
                        ": COLUMNS 67-75 (MAT, MF, MT) ARE NOT INTEGERS " + r.detail);
  last_id_ = c.id;
  return c;
}

Card EndfTape::next_required(const std::string& what) {
  std::optional<Card> c = next();
  if (!c)
    rt_.fail(unit_, "END OF FILE AFTER CARD " + std::to_string(rt_.record_number(unit_)) +
                        " WHILE READING " + what);
  return std::move(*c);
}

void EndfTape::rewind() { rt_.rewind(unit_); }

// Moves the unit only: last_id_ still names the card stepped back over until the next read.
void EndfTape::back() { rt_.backspace(unit_); }

// Gets there by reading `number` cards from the start, so each card passed is checked as in next()
// and last_id_ ends as that of card `number`. It is cleared first because rewind() keeps it;
// seek(0) therefore leaves it all zero. A tape with fewer cards is an IoError.
void EndfTape::seek(int number) {
  rewind();
  last_id_ = CardId{};
  for (int k = 0; k < number; ++k) next_required("CARD " + std::to_string(number));
}

void EndfTape::fields(const Card& card, std::string_view layout, const core::InRefs& list) const {
  core::ReadResult r = read_card(card.text, layout, list);
  if (!r.ok())
    rt_.fail(unit_, "CARD " + std::to_string(card.number) + " (MAT=" + std::to_string(card.id.mat) +
                        " MF=" + std::to_string(card.id.mf) + " MT=" + std::to_string(card.id.mt) +
                        "): UNREADABLE FIELD " + r.detail);
}

int32_t EndfTape::integer(const Card& card, int k) const {
  int32_t v = 0;
  fields(card, field_layout(k, "I11"), {&v});
  return v;
}

float EndfTape::real(const Card& card, int k) const {
  float v = 0.0f;
  fields(card, field_layout(k, "E11.4"), {&v});
  return v;
}

}  // namespace vorn::library
