// Free-form (list-directed) reading and writing.
#include "core/freeform.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/errors.h"

namespace vorn::core {

namespace {

// Only Value writes the string passed to next(); Null, Slash and End leave its old content in
// place, so read_free looks at the token text after ruling those three out.
enum class Tok { Value, Null, Slash, End };

// Splits the records of one read into values, nulls and a closing slash.
class Scanner {
 public:
  explicit Scanner(const LineSource& src) : src_(src) {}

  // Must come before next(): it takes the first record even when the list is empty, and only here
  // does a missing record mean that nothing was read at all.
  bool start() {
    auto l = src_();
    if (!l) return false;
    line_ = *l;
    pos_ = 0;
    return true;
  }

  // Blanks, tabs and carriage returns separate values, and a record end does too, since an
  // exhausted line is replaced by the next one. after_value_ survives that change of record, so a
  // comma opening the next line still belongs to the value before it.
  Tok next(std::string& value) {
    for (;;) {
      while (pos_ < line_.size() &&
             (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r'))
        ++pos_;
      if (pos_ >= line_.size()) {
        auto l = src_();
        if (!l) return Tok::End;
        line_ = *l;
        pos_ = 0;
        continue;
      }
      char c = line_[pos_];
      if (c == ',') {
        ++pos_;
        // The first comma after a value only closes it; a further one stands for a null. "1,,3"
        // gives Value 1, Null, Value 3, and a leading comma gives a Null at once.
        if (after_value_) {
          after_value_ = false;
          continue;
        }
        return Tok::Null;
      }
      if (c == '/') {
        ++pos_;
        return Tok::Slash;
      }
      value.clear();
      if (c == '\'' || c == '"') {
        ++pos_;
        while (pos_ < line_.size()) {
          char q = line_[pos_++];
          if (q == c) {
            // A doubled delimiter inside a quoted text stands for one: 'it''s' yields it's. A text
            // with no closing quote ends with its record.
            if (pos_ < line_.size() && line_[pos_] == c) {
              value += c;
              ++pos_;
              continue;
            }
            break;
          }
          value += q;
        }
        quoted_ = true;
      } else {
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != ',' &&
               line_[pos_] != '/' && line_[pos_] != '\t' && line_[pos_] != '\r')
          value += line_[pos_++];
        quoted_ = false;
      }
      after_value_ = true;
      return Tok::Value;
    }
  }

  bool quoted() const { return quoted_; }

 private:
  // Held by reference, so the source must outlive the scanner.
  const LineSource& src_;
  std::string line_;
  size_t pos_ = 0;
  bool after_value_ = false;
  bool quoted_ = false;
};

// The character check comes first because fixed-field rules ignore blanks and read a blank field
// as zero; here an empty text, "1.5" or "1E3" must fail instead.
bool parse_int(const std::string& s, int32_t& out) {
  long long v = 0;
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-')) return false;
  if (!parse_integer_field(s, v)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Requires at least one digit, so words made only of permitted letters, such as "ED", are refused,
// as are INF and NAN.
bool is_real_text(const std::string& s) {
  if (s.empty()) return false;
  bool digit = false;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      digit = true;
    else if (!(c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd' ||
               c == 'Q' || c == 'q'))
      return false;
  }
  return digit;
}

// A text variable accepts quoted and bare values alike, cut or blank-padded to its length: with
// length 4, "ABCDEF" becomes "ABCD" and "AB" gets two blanks. Numeric variables refuse quoted
// values.
bool assign(const InRef& r, const std::string& v, bool quoted) {
  if (auto t = std::get_if<Text>(&r)) {
    std::string s = v.substr(0, std::min(v.size(), static_cast<size_t>(t->len)));
    s.resize(static_cast<size_t>(t->len), ' ');
    *t->s = s;
    return true;
  }
  if (quoted) return false;
  if (auto p = std::get_if<int32_t*>(&r)) return parse_int(v, **p);
  if (!is_real_text(v)) return false;
  if (auto p = std::get_if<float*>(&r)) return parse_real_field(v, 0, 0, **p);
  if (auto p = std::get_if<double*>(&r)) return parse_real_field(v, 0, 0, **p);
  return false;
}

}  // namespace

ReadResult read_free(const LineSource& next_line, const InRefs& list) {
  Scanner sc(next_line);
  if (!sc.start()) return {ReadStatus::End, "end of file"};
  const auto& refs = list.refs();
  size_t i = 0;
  std::string tok;
  while (i < refs.size()) {
    Tok t = sc.next(tok);
    if (t == Tok::End) return {ReadStatus::End, "end of file"};
    // A slash ends the read successfully, leaving the remaining variables unchanged.
    if (t == Tok::Slash) break;
    if (t == Tok::Null) {
      ++i;
      continue;
    }
    // A repeat r*value or r* (r nulls).
    size_t star = sc.quoted() ? std::string::npos : tok.find('*');
    long rep = 1;
    std::string val = tok;
    bool null = false;
    // Only digits before the first star make a repeat: "3*1.5" assigns 1.5 three times, "2*" skips
    // two variables, while "A*B" stays an ordinary value.
    if (star != std::string::npos && star > 0) {
      bool digits = true;
      for (size_t k = 0; k < star; ++k)
        if (!std::isdigit(static_cast<unsigned char>(tok[k]))) digits = false;
      if (digits) {
        rep = std::atol(tok.substr(0, star).c_str());
        val = tok.substr(star + 1);
        null = val.empty();
        if (rep <= 0) return {ReadStatus::Bad, "repeat count in '" + escape_bytes(tok) + "'"};
      }
    }
    // A count larger than the rest of the list is cut off at the list's end. If a value fails,
    // variables assigned earlier keep their new contents.
    for (long r = 0; r < rep && i < refs.size(); ++r, ++i) {
      if (null) continue;
      if (!assign(refs[i], val, sc.quoted()))
        return {ReadStatus::Bad, "value '" + escape_bytes(val) + "' cannot be read"};
    }
  }
  return {};
}

// Offers the line once and then reports the end, so "1 2" read into three variables sets two and
// returns End, whereas "1 2 /" returns Ok.
ReadResult read_free_line(const std::string& line, const InRefs& list) {
  bool given = false;
  const LineSource one = [&]() -> std::optional<std::string> {
    if (given) return std::nullopt;
    given = true;
    return line;
  };
  return read_free(one, list);
}

namespace {

std::string shortest(double d, bool is_float) {
  // A free-form line never holds INF or NAN; data files refuse such a value
  // before it comes here, the listing shows asterisks.
  if (!std::isfinite(d)) return "***";
  char buf[64];
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*G", p, d);
    if (is_float) {
      if (std::strtof(buf, nullptr) == static_cast<float>(d)) break;
    } else if (std::strtod(buf, nullptr) == d) {
      break;
    }
  }
  std::string s = buf;
  // A real is written with a point or an exponent so it reads as a real.
  if (s.find_first_of(".EN") == std::string::npos) s += ".";
  return s;
}

}  // namespace

std::string write_free(const Values& list) {
  std::string out;
  for (const Value& v : list.items()) {
    out += ' ';
    switch (v.kind) {
      case Value::Kind::Int:
        out += std::to_string(v.i);
        break;
      case Value::Kind::Float:
        out += shortest(v.d, true);
        break;
      case Value::Kind::Double:
        out += shortest(v.d, false);
        break;
      case Value::Kind::Text:
        // Text goes out without quotes, so one holding blanks, commas or slashes does not read
        // back through read_free as a single value.
        out += v.s;
        break;
    }
  }
  // Every item brings its own leading blank, so this applies only to an empty list, which still
  // yields a one-blank record.
  if (out.empty()) out.push_back(' ');
  return out;
}

}  // namespace vorn::core
