// Small ENDF-6 tapes for the tests, written card by card.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vorn::library::testing {

// A real in the tape's 11-column form: " 1.234567-4", " 1.23456+12".
inline std::string endf_real(double v) {
  // Negative zero also compares equal to 0.0, so it is written without a minus sign.
  if (v == 0.0) return " 0.000000+0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", v);
  std::string s(buf);
  size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  int ex = std::stoi(s.substr(e + 1));
  // A second exponent digit costs one decimal, so that a negative number still fits: -1.23456+12
  // fills all 11 columns.
  if (std::abs(ex) >= 10) {
    std::snprintf(buf, sizeof buf, "%.5e", v);
    s = buf;
    e = s.find('e');
    mant = s.substr(0, e);
    // The exponent is read again because the shorter rounding can change it: 9.999996e-10 becomes
    // 1.00000e-09.
    ex = std::stoi(s.substr(e + 1));
  }
  std::string out = mant + (ex < 0 ? "-" : "+") + std::to_string(std::abs(ex));
  while (out.size() < 11) out = " " + out;
  return out;
}

// Right-justified in 11 columns; a longer number is not cut and would shift the fields after it.
inline std::string endf_int(long v) {
  std::string s = std::to_string(v);
  while (s.size() < 11) s = " " + s;
  return s;
}

// One card: 66 columns of data, MAT, MF, MT, sequence number.
inline std::string card(const std::string& data, int mat, int mf, int mt, int seq = 0) {
  std::string d = data;
  // Pads short data and cuts long data, so that MAT always starts in column 67.
  d.resize(66, ' ');
  char id[32];
  std::snprintf(id, sizeof id, "%4d%2d%3d%5d", mat, mf, mt, seq);
  return d + id;
}

// Builds a tape by appending cards in call order, without checking that order. A whole tape is
// mf1, section calls, fend, mend, tend; mf1 brings its own FEND, but section ends at most with
// SEND, so fend must follow the last one.
class TapeBuilder {
 public:
  TapeBuilder() { cards_.push_back(card(" TEST TAPE", 1, 0, 0)); }

  // A short MF=1/MT=451 section (head and a comment card, then SEND, FEND).
  TapeBuilder& mf1(int mat) {
    cards_.push_back(card(endf_real(26054.0) + endf_real(53.47), mat, 1, 451, 1));
    cards_.push_back(card(" TEST MATERIAL", mat, 1, 451, 2));
    cards_.push_back(card("", mat, 1, 0, 99999));
    cards_.push_back(card("", mat, 0, 0, 0));
    return *this;
  }

  // An MF=3 section of np points X(k) (eV), Y(k) and nr interpolation pairs.
  // send: a SEND card after it.
  TapeBuilder& section(int mat, int mt, int np, const std::function<double(int)>& x,
                       const std::function<double(int)>& y, int nr = 1, bool send = true) {
    int seq = 1;
    cards_.push_back(card(endf_real(26054.0) + endf_real(53.47), mat, 3, mt, seq++));
    cards_.push_back(card(
        endf_real(0.0) + endf_real(0.0) + endf_int(0) + endf_int(0) + endf_int(nr) + endf_int(np),
        mat, 3, mt, seq++));
    std::vector<long> ints;
    for (int i = 1; i <= nr; ++i) {
      // Breakpoints rise to np, the last range being histogram (1) and those before it linear (2):
      // nr = 3, np = 10 gives (1,2), (2,2), (10,1). This needs nr no larger than np.
      ints.push_back(i == nr ? np : i);
      ints.push_back(i == nr ? 1 : 2);
    }
    for (size_t i = 0; i < ints.size(); i += 6) {
      std::string d;
      for (size_t j = i; j < ints.size() && j < i + 6; ++j) d += endf_int(ints[j]);
      cards_.push_back(card(d, mat, 3, mt, seq++));
    }
    std::vector<double> xy;
    for (int k = 1; k <= np; ++k) {
      xy.push_back(x(k));
      xy.push_back(y(k));
    }
    // Six fields of 11 columns fill a card, so 641 points (1282 numbers) take 214 cards, the last
    // holding four.
    for (size_t i = 0; i < xy.size(); i += 6) {
      std::string d;
      for (size_t j = i; j < xy.size() && j < i + 6; ++j) d += endf_real(xy[j]);
      cards_.push_back(card(d, mat, 3, mt, seq++));
    }
    if (send) cards_.push_back(card("", mat, 3, 0, 99999));
    return *this;
  }

  TapeBuilder& fend(int mat) {
    cards_.push_back(card("", mat, 0, 0, 0));
    return *this;
  }
  TapeBuilder& mend() {
    cards_.push_back(card("", 0, 0, 0, 0));
    return *this;
  }
  TapeBuilder& tend() {
    cards_.push_back(card("", -1, 0, 0, 0));
    return *this;
  }
  // The card is stored as given, neither padded nor cut.
  TapeBuilder& raw(const std::string& c) {
    cards_.push_back(c);
    return *this;
  }
  // Removes the last n cards.
  TapeBuilder& drop(size_t n) {
    // n must not exceed the number of cards held, as the subtraction is unsigned.
    cards_.resize(cards_.size() - n);
    return *this;
  }

  // The reference is to the builder's own cards, so edits through it appear in text().
  std::vector<std::string>& cards() { return cards_; }
  std::string text() const {
    std::string s;
    for (const auto& c : cards_) s += c + "\n";
    return s;
  }

 private:
  std::vector<std::string> cards_;
};

}  // namespace vorn::library::testing
