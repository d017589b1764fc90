// The cross-section search on an ENDF-6 tape: see xs_search.h.
#include "library/xs_search.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/errors.h"
#include "core/format.h"

namespace vorn::library {

namespace {

// The section's identification, for error lines.
std::string section_text(int32_t mat, int32_t mt, int32_t np) {
  return "SECTION MAT=" + std::to_string(mat) + " MF=3 MT=" + std::to_string(mt) +
         " NP=" + std::to_string(np);
}

// Reads `count` items of one kind, six to a card, from the cards that follow;
// every card must belong to the section (a card of another section means
// the list was cut off).  `edit` is "I11" or "E11.4".
template <class T>
void read_list(EndfTape& tape, const XsSection& s, std::string_view edit, std::vector<T>& out,
               int count, const char* what) {
  out.assign(static_cast<size_t>(count), T{});
  const CardId want{s.mat, kCrossSectionFile, s.mt};
  for (int done = 0; done < count;) {
    std::optional<Card> c = tape.next();
    if (!c)
      tape.runtime().fail(
          tape.unit(), section_text(s.mat, s.mt, s.np) + ": CUT OFF BY THE END OF THE FILE AFTER " +
                           std::to_string(done) + " OF " + std::to_string(count) + " " + what);
    if (!(c->id == want))
      tape.runtime().fail(
          tape.unit(), section_text(s.mat, s.mt, s.np) + ": CUT OFF AT CARD " +
                           std::to_string(c->number) + " (MAT=" + std::to_string(c->id.mat) +
                           " MF=" + std::to_string(c->id.mf) + " MT=" + std::to_string(c->id.mt) +
                           ") AFTER " + std::to_string(done) + " OF " + std::to_string(count) +
                           " " + what);
    int n = std::min(kCardFields, count - done);
    core::InRefs refs;
    for (int i = 0; i < n; ++i) refs.add(&out[done + i]);
    tape.fields(*c, std::to_string(n) + std::string(edit), refs);
    done += n;
  }
}

}  // namespace

XsSection find_xs_section(EndfTape& tape, int32_t mat, int32_t mt, int console) {
  core::Runtime& rt = tape.runtime();
  bool wrap = false;  // cleared for every item
  std::optional<Card> card;
  int32_t cur_mat = 0;

  // A tape without its end-of-tape card: report the end of the file and go
  // on as if the card had been there.
  auto end_of_file = [&]() {
    const CardId& l = tape.last_id();
    rt.write(console,
             R"(" END OF FILE ENCOUNTERED WITH MAT.NE.-1"/" MAT=",I4," MF=",I2," MT=",I3/)"
             R"(" CONTINUED WITH: MAT=-1")",
             {l.mat, l.mf, l.mt});
    cur_mat = kEndOfTapeMat;
  };

  enum class Step { ReadMaterial, EndOrMaterial, ScanMaterial, Head };
  Step step = Step::ReadMaterial;
  while (step != Step::Head) {
    switch (step) {
      case Step::ReadMaterial:  // the next card's MAT
        card = tape.next();
        if (card)
          cur_mat = card->id.mat;
        else
          end_of_file();
        step = Step::EndOrMaterial;
        break;

      case Step::EndOrMaterial:
        if (cur_mat == kEndOfTapeMat) {
          if (!wrap) {
            wrap = true;
            tape.rewind();
            step = Step::ReadMaterial;
            break;
          }
          rt.write(console, R"(" MAT=",I6," MT=",I5," NOT ON TAPE"/" CORRECT INPUT FILE"/)",
                   {mat, mt});
          throw core::DataStop(
              core::kExitData,
              core::format_line(R"("MAT=",I6," MT=",I5," NOT ON TAPE, CORRECT INPUT FILE")",
                                {mat, mt}));
        }
        if (cur_mat != mat) {
          step = Step::ReadMaterial;
          break;
        }
        rt.write(console, R"(" ","FOUND: MAT=",I4)", {mat});
        // The card that found the material may itself be the head card of
        // the wanted section (no MF=1 before it, or no SEND card after the
        // section before): take it, do not read past it.
        if (card->id.mf == kCrossSectionFile && card->id.mt == mt)
          step = Step::Head;
        else
          step = Step::ScanMaterial;
        break;

      case Step::ScanMaterial:  // cards of the material up to the wanted MT
        card = tape.next();
        if (!card) {
          end_of_file();
          step = Step::EndOrMaterial;
        } else if (card->id.mat == kEndOfTapeMat) {
          cur_mat = kEndOfTapeMat;
          step = Step::EndOrMaterial;
        } else if (card->id.mt != mt) {
          // next card
        } else if (card->id.mat != mat || card->id.mf != kCrossSectionFile) {
          step = Step::ReadMaterial;
        } else {
          step = Step::Head;
        }
        break;

      case Step::Head:
        break;
    }
  }

  // The head card: step back and read it as such.
  XsSection s;
  tape.back();
  Card head = tape.next_required("THE HEAD CARD OF " + section_text(mat, mt, 0));
  int32_t hmat = 0, hmf = 0, hmt = 0;
  tape.fields(head, "11X,E11.4,44X,I4,I2,I3", {&s.awr, &hmat, &hmf, &hmt});
  s.mat = hmat;
  s.mt = hmt;
  rt.write(console, R"(" ","FOUND: MT=",I4)", {hmt});

  // First card of the tabulated function: NR and NP.
  std::optional<Card> tab = tape.next();
  if (!tab)
    rt.fail(tape.unit(), section_text(mat, mt, 0) +
                             ": CUT OFF BY THE END OF THE FILE AFTER "
                             "ITS HEAD CARD");
  if (!(tab->id == CardId{mat, kCrossSectionFile, mt}))
    rt.fail(tape.unit(), section_text(mat, mt, 0) + ": CUT OFF AT CARD " +
                             std::to_string(tab->number) + " AFTER ITS HEAD CARD");
  tape.fields(*tab, "44X,2I11", {&s.nr, &s.np});
  if (s.np < 0 || s.np > kMaxPoints)
    rt.fail(tape.unit(), section_text(mat, mt, s.np) + ": NUMBER OF POINTS OUTSIDE 0.." +
                             std::to_string(kMaxPoints));
  if (s.nr < 0 || s.nr > kMaxRanges)
    rt.fail(tape.unit(), section_text(mat, mt, s.np) + ": NR=" + std::to_string(s.nr) +
                             " INTERPOLATION RANGES OUTSIDE 0.." + std::to_string(kMaxRanges));
  read_list(tape, s, "I11", s.ranges, 2 * s.nr, "INTEGERS OF THE INTERPOLATION TABLE");
  rt.write(console, R"(" ","NUMBER OF POINTS NP=",I5,"    INTERVALS :",I4)", {s.np, s.nr});

  std::vector<float> xy;
  read_list(tape, s, "E11.4", xy, 2 * s.np, "REALS OF THE POINT LIST");
  s.x.resize(static_cast<size_t>(s.np));
  s.y.resize(static_cast<size_t>(s.np));
  for (size_t k = 0; k < s.x.size(); ++k) {
    s.x[k] = xy[2 * k];
    s.y[k] = xy[2 * k + 1];
  }
  rt.write(console, R"(" ","DATA ARE READ IN  , NP=",I5)", {s.np});
  return s;
}

void align_to_structure(const XsSection& s, std::span<float> values, std::span<float> el) {
  if (values.size() < static_cast<size_t>(kTapeGroups) ||
      (!el.empty() && el.size() < static_cast<size_t>(kMaxPoints)) || s.np > kMaxPoints ||
      s.x.size() < static_cast<size_t>(s.np) || s.y.size() < static_cast<size_t>(s.np))
    throw std::invalid_argument("align_to_structure: arrays too short");
  const int noff = kMaxPoints - s.np;
  int k = 0;
  for (int j = 1; j <= kTapeGroups; ++j) {
    if (j <= noff) {
      values[j - 1] = 0.0f;
      continue;
    }
    ++k;
    values[j - 1] = s.y[k - 1];
    // eV to MeV: the product of two 32-bit reals, rounded once to 32 bits.
    if (!el.empty())
      el[j - 1] =
          static_cast<float>(static_cast<double>(s.x[k - 1]) * static_cast<double>(1.0e-6f));
  }
}

}  // namespace vorn::library
