// The layout interpreter: parsing a layout into a tree, flattening it into
// a sequence of edit steps, and running that sequence against an output
// list (writing) or an input list and a source of records (reading).
#include "core/format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include "core/errors.h"

namespace vorn::core {

// ---------------------------------------------------------------- parsing

enum class Kind { Group, A, I, F, E, D, Text, X, P, Slash, Colon };

struct Format::Node {
  Kind kind = Kind::Group;
  int repeat = 1;
  int w = 0;  // field width (A: 0 = length of the item)
  int d = 0;  // decimals; I: minimum digits (-1 none)
  int e = 0;  // exponent digits of Ew.dEe (0: default)
  int n = 0;  // X: blanks; P: scale factor
  std::string text;
  std::vector<Node> children;
  bool top_group = false;
};

namespace {

using Node = Format::Node;

[[noreturn]] void bad_layout(std::string_view layout, size_t pos, const char* what) {
  throw std::invalid_argument("layout \"" + std::string(layout) + "\" at column " +
                              std::to_string(pos + 1) + ": " + what);
}

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Node parse() {
    // Drop the outer parentheses when the whole layout is one group.
    size_t b = 0, e = s_.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s_[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s_[e - 1]))) --e;
    if (b < e && s_[b] == '(' && matching(b) == e - 1) {
      ++b;
      --e;
    }
    pos_ = b;
    end_ = e;
    Node root;
    root.kind = Kind::Group;
    root.children = items(false);
    for (auto& c : root.children)
      if (c.kind == Kind::Group) c.top_group = true;
    return root;
  }

 private:
  size_t matching(size_t open) const {
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < s_.size(); ++i) {
      char c = s_[i];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'')
        quote = c;
      else if (c == '(')
        ++depth;
      else if (c == ')' && --depth == 0)
        return i;
    }
    return std::string_view::npos;
  }

  void skip_space() {
    while (pos_ < end_ && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  bool digit() const { return pos_ < end_ && std::isdigit(static_cast<unsigned char>(s_[pos_])); }

  int number() {
    if (!digit()) bad_layout(s_, pos_, "number expected");
    const size_t at = pos_;
    long long v = 0;
    while (digit()) {
      v = v * 10 + (s_[pos_] - '0');
      if (v > std::numeric_limits<int>::max()) bad_layout(s_, at, "number too large");
      ++pos_;
      skip_space();
    }
    return static_cast<int>(v);
  }

  std::vector<Node> items(bool in_group) {
    std::vector<Node> out;
    for (;;) {
      skip_space();
      if (pos_ >= end_) {
        if (in_group) bad_layout(s_, pos_, "missing )");
        return out;
      }
      char c = s_[pos_];
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == ')') {
        if (!in_group) bad_layout(s_, pos_, "unbalanced )");
        ++pos_;
        return out;
      }
      if (c == '"' || c == '\'') {
        out.push_back(quoted());
        continue;
      }
      if (c == '/') {
        ++pos_;
        Node n;
        n.kind = Kind::Slash;
        out.push_back(n);
        continue;
      }
      if (c == ':') {
        ++pos_;
        Node n;
        n.kind = Kind::Colon;
        out.push_back(n);
        continue;
      }
      bool neg = false;
      if (c == '-' || c == '+') {
        neg = c == '-';
        ++pos_;
        skip_space();
        if (!digit()) bad_layout(s_, pos_, "scale factor expected");
      }
      int count = -1;
      if (digit()) count = number();
      if (pos_ >= end_) bad_layout(s_, pos_, "edit descriptor expected");
      char k = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])));
      if (neg && k != 'P') bad_layout(s_, pos_, "sign only before P");
      if (k == 'P') {
        ++pos_;
        Node n;
        n.kind = Kind::P;
        n.n = neg ? -(count < 0 ? 0 : count) : (count < 0 ? 0 : count);
        out.push_back(n);
        continue;
      }
      if (k == 'X') {
        ++pos_;
        Node n;
        n.kind = Kind::X;
        n.n = count < 0 ? 1 : count;
        out.push_back(n);
        continue;
      }
      if (k == 'H') {
        ++pos_;
        if (count <= 0 || pos_ + count > end_) bad_layout(s_, pos_, "bad Hollerith text");
        Node n;
        n.kind = Kind::Text;
        n.text = std::string(s_.substr(pos_, count));
        pos_ += count;
        out.push_back(n);
        continue;
      }
      if (k == '/') {
        ++pos_;
        for (int i = 0; i < (count < 0 ? 1 : count); ++i) {
          Node n;
          n.kind = Kind::Slash;
          out.push_back(n);
        }
        continue;
      }
      if (k == '(') {
        ++pos_;
        Node g;
        g.kind = Kind::Group;
        g.repeat = count < 0 ? 1 : count;
        g.children = items(true);
        out.push_back(std::move(g));
        continue;
      }
      Node n;
      n.repeat = count < 0 ? 1 : count;
      ++pos_;
      skip_space();
      switch (k) {
        case 'A':
          n.kind = Kind::A;
          n.w = digit() ? number() : 0;
          break;
        case 'I':
          n.kind = Kind::I;
          n.w = number();
          n.d = -1;
          if (pos_ < end_ && s_[pos_] == '.') {
            ++pos_;
            skip_space();
            n.d = number();
          }
          break;
        case 'F':
        case 'E':
        case 'D':
          n.kind = k == 'F' ? Kind::F : (k == 'E' ? Kind::E : Kind::D);
          n.w = number();
          if (pos_ >= end_ || s_[pos_] != '.') bad_layout(s_, pos_, ". expected");
          ++pos_;
          skip_space();
          n.d = number();
          if (n.kind == Kind::E && pos_ < end_ &&
              std::toupper(static_cast<unsigned char>(s_[pos_])) == 'E') {
            ++pos_;
            skip_space();
            n.e = number();
          }
          break;
        default:
          bad_layout(s_, pos_ - 1, "unknown edit descriptor");
      }
      if (n.w <= 0 && n.kind != Kind::A) bad_layout(s_, pos_, "zero field width");
      out.push_back(n);
    }
  }

  Node quoted() {
    char q = s_[pos_++];
    Node n;
    n.kind = Kind::Text;
    for (;;) {
      if (pos_ >= end_) bad_layout(s_, pos_, "unterminated text");
      char c = s_[pos_++];
      if (c == q) {
        if (pos_ < end_ && s_[pos_] == q) {  // doubled quote stands for one
          n.text += q;
          ++pos_;
          continue;
        }
        return n;
      }
      n.text += c;
    }
  }

  std::string_view s_;
  size_t pos_ = 0, end_ = 0;
};

// The flattened layout: repeats expanded, groups removed.  revert is the
// index at which the layout starts again when the list outlasts it.
struct Step {
  Kind kind;
  int w, d, e, n;
  const std::string* text;
};

}  // namespace

struct Format::Program {
  std::vector<Step> steps;
  size_t revert = 0;
  bool has_data = false;
};

namespace {

using Program = Format::Program;

void flatten(const Node& g, Program& p) {
  for (const Node& c : g.children) {
    if (c.kind == Kind::Group) {
      if (c.top_group) p.revert = p.steps.size();
      for (int r = 0; r < c.repeat; ++r) flatten(c, p);
      continue;
    }
    Step s{c.kind, c.w, c.d, c.e, c.n, &c.text};
    int reps = (c.kind == Kind::A || c.kind == Kind::I || c.kind == Kind::F || c.kind == Kind::E ||
                c.kind == Kind::D)
                   ? c.repeat
                   : 1;
    for (int r = 0; r < reps; ++r) p.steps.push_back(s);
    if (reps > 0 && (c.kind == Kind::A || c.kind == Kind::I || c.kind == Kind::F ||
                     c.kind == Kind::E || c.kind == Kind::D))
      p.has_data = true;
  }
}

bool is_data(Kind k) {
  return k == Kind::A || k == Kind::I || k == Kind::F || k == Kind::E || k == Kind::D;
}

// The list outlasts the layout: it starts again at its last top-level
// group, which must hold a data field, or the records would never end.
size_t revert_to(const Program& p) {
  for (size_t i = p.revert; i < p.steps.size(); ++i)
    if (is_data(p.steps[i].kind)) return p.revert;
  throw std::invalid_argument(
      "layout whose list outlasts it reverts to a part without a data field");
}

// The fields are appended to the record being built, without a text of
// their own.

void put_stars(std::string& rec, int w) { rec.append(static_cast<size_t>(w > 0 ? w : 0), '*'); }

// A number that is not finite has no place in a field: like a number too
// wide for it, it is written as asterisks, so no file or listing ever holds
// "NaN" or "Inf".

void put_integer(std::string& rec, long long v, int w, int m) {
  const unsigned long long mag =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char digits[24];
  char* end = digits;
  if (!(m == 0 && v == 0)) end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
  const size_t nd = static_cast<size_t>(end - digits);
  const size_t zeros = m > 0 && static_cast<int>(nd) < m ? static_cast<size_t>(m) - nd : 0;
  const size_t n = (v < 0 ? 1 : 0) + zeros + nd;
  if (static_cast<int>(n) > w) return put_stars(rec, w);
  rec.append(static_cast<size_t>(w) - n, ' ');
  if (v < 0) rec += '-';
  rec.append(zeros, '0');
  rec.append(digits, nd);
}

// The correctly rounded decimal text of x by to_chars into buf, or into
// big when buf is too short; returns the text.
template <class... Args>
std::string_view decimal_text(char (&buf)[128], std::string& big, double x, Args... args) {
  auto r = std::to_chars(buf, buf + sizeof buf, x, args...);
  if (r.ec == std::errc()) return {buf, static_cast<size_t>(r.ptr - buf)};
  for (size_t size = 1024;; size *= 2) {
    big.resize(size);
    auto rb = std::to_chars(big.data(), big.data() + big.size(), x, args...);
    if (rb.ec == std::errc()) return {big.data(), static_cast<size_t>(rb.ptr - big.data())};
  }
}

void put_f(std::string& rec, double v, int w, int d, int scale) {
  if (!std::isfinite(v)) return put_stars(rec, w);
  const bool neg = std::signbit(v);
  char buf[128];
  std::string big;
  std::string_view s;
  if (scale == 0) {
    s = decimal_text(buf, big, std::fabs(v), std::chars_format::fixed, d);
  } else {
    // Under a scale factor the value is scaled in extended precision first.
    const long double x = std::fabs(static_cast<long double>(v)) * std::pow(10.0L, scale);
    const int n = std::snprintf(nullptr, 0, "%.*Lf", d, x);
    big.resize(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), "%.*Lf", d, x);
    s = std::string_view(big.data(), static_cast<size_t>(n));
  }
  // sign, digits, and the point when there are no decimals
  size_t n = (neg ? 1 : 0) + s.size() + (d == 0 ? 1 : 0);
  bool drop_zero = false;
  if (static_cast<int>(n) > w && s.size() + (d == 0 ? 1 : 0) >= 2 && s[0] == '0' &&
      (s.size() > 1 ? s[1] == '.' : d == 0)) {
    drop_zero = true;  // the leading zero is optional
    --n;
  }
  if (static_cast<int>(n) > w) return put_stars(rec, w);
  rec.append(static_cast<size_t>(w) - n, ' ');
  if (neg) rec += '-';
  rec.append(s.substr(drop_zero ? 1 : 0));
  if (d == 0) rec += '.';
}

void put_e(std::string& rec, double v, int w, int d, int e, int scale, char letter) {
  if (!std::isfinite(v)) return put_stars(rec, w);
  const int k = scale;
  const int nsig = k <= 0 ? d + k : d + 1;
  if (nsig <= 0 || (k > 0 && k >= d + 2)) return put_stars(rec, w);
  const bool neg = std::signbit(v);
  const double x = std::fabs(v);
  // The nsig significant digits of x, x = D1.D2D3... * 10**exp10.
  char buf[128];
  std::string big;
  char small[128];
  std::string long_digits;
  char* digits = small;
  if (nsig > static_cast<int>(sizeof small)) {
    long_digits.resize(static_cast<size_t>(nsig));
    digits = long_digits.data();
  }
  int exp10 = 0;
  if (x == 0.0) {
    std::memset(digits, '0', static_cast<size_t>(nsig));
  } else {
    // "D.DDDe+XX" (no point for one digit)
    const std::string_view t = decimal_text(buf, big, x, std::chars_format::scientific, nsig - 1);
    const size_t epos = t.find('e');
    digits[0] = t[0];
    if (epos > 2) std::memcpy(digits + 1, t.data() + 2, epos - 2);
    const char* p = t.data() + epos + 1;
    const bool eneg = *p == '-';
    std::from_chars(p + 1, t.data() + t.size(), exp10);
    if (eneg) exp10 = -exp10;
  }
  // The mantissa as written: 0.{-k zeros}digits, or k digits, point, the rest.
  const int shown = x == 0.0 ? 0 : (k <= 0 ? exp10 + 1 - k : exp10 - k + 1);
  const size_t mant_len =
      static_cast<size_t>(nsig) + 1 + (k <= 0 ? 1 + static_cast<size_t>(-k) : 0);
  // The exponent as written.
  const int ae = shown < 0 ? -shown : shown;
  const char sgn = shown < 0 ? '-' : '+';
  std::string ex;  // short: held in the text itself
  if (e == 0) {
    if (ae <= 99) {
      ex += letter;
      ex += sgn;
    } else if (ae <= 999) {
      ex += sgn;
      ex += static_cast<char>('0' + ae / 100);
    } else {
      return put_stars(rec, w);
    }
    ex += static_cast<char>('0' + ae / 10 % 10);
    ex += static_cast<char>('0' + ae % 10);
  } else {
    char ed[16];
    const size_t ne = static_cast<size_t>(std::to_chars(ed, ed + sizeof ed, ae).ptr - ed);
    if (static_cast<int>(ne) > e) return put_stars(rec, w);
    ex += letter;
    ex += sgn;
    ex.append(static_cast<size_t>(e) - ne, '0');
    ex.append(ed, ne);
  }
  const size_t ex_len = ex.size();
  size_t n = (neg ? 1 : 0) + mant_len + ex_len;
  const bool drop_zero = static_cast<int>(n) > w && k <= 0;  // the leading zero is optional
  if (drop_zero) --n;
  if (static_cast<int>(n) > w) return put_stars(rec, w);
  rec.append(static_cast<size_t>(w) - n, ' ');
  if (neg) rec += '-';
  if (k <= 0) {
    if (!drop_zero) rec += '0';
    rec += '.';
    rec.append(static_cast<size_t>(-k), '0');
    rec.append(digits, static_cast<size_t>(nsig));
  } else {
    rec.append(digits, static_cast<size_t>(k));
    rec += '.';
    rec.append(digits + k, static_cast<size_t>(nsig - k));
  }
  rec += ex;
}

}  // namespace

// ------------------------------------------------------------ field edits

std::string edit_integer(long long v, int w, int m) {
  std::string s;
  put_integer(s, v, w, m);
  return s;
}

std::string edit_f(double v, int w, int d, int scale) {
  std::string s;
  put_f(s, v, w, d, scale);
  return s;
}

std::string edit_e(double v, int w, int d, int e, int scale, char letter) {
  std::string s;
  put_e(s, v, w, d, e, scale, letter);
  return s;
}

// ------------------------------------------------------------ field reads

namespace {

// A numeric field with its blanks removed, checked, and rewritten as a
// decimal text that strtod/strtof read exactly ("-1234e-3").
// A short text of fixed room for a normal form: a field of up to kRoom
// characters fits, with its point and exponent.
struct ShortText {
  static constexpr size_t kRoom = 96;
  char c[kRoom + 1];
  size_t n = 0;
  ShortText& operator+=(char ch) {
    c[n++] = ch;
    return *this;
  }
};

template <class Out>
bool normal_form(std::string_view field, int d, int scale, Out& out) {
  // The field is taken without its blanks: i walks over it, skipping them.
  const size_t n = field.size();
  size_t i = 0;
  auto at_end = [&] {
    while (i < n && (field[i] == ' ' || field[i] == '\t')) ++i;
    return i >= n;
  };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  auto digit = [&] { return !at_end() && is_digit(field[i]); };
  if (at_end()) {
    out += '0';
    return true;
  }
  if (field[i] == '+' || field[i] == '-') {
    if (field[i] == '-') out += '-';
    ++i;
  }
  bool any = false;
  bool point = false;
  bool int_digits = false;
  while (digit()) {
    out += field[i++];
    int_digits = true;
  }
  if (!int_digits) {
    out += '0';
  } else {
    any = true;
  }
  out += '.';
  if (!at_end() && field[i] == '.') {
    point = true;
    ++i;
    while (digit()) {
      out += field[i++];
      any = true;
    }
  }
  if (!any) return false;
  bool has_exp = false;
  long exp = 0;
  if (!at_end()) {
    const char c = field[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    long esign = 1;
    if (!at_end() && (field[i] == '+' || field[i] == '-')) {
      if (field[i] == '-') esign = -1;
      ++i;
    }
    if (at_end()) return false;
    while (!at_end()) {
      if (!is_digit(field[i])) return false;
      exp = exp * 10 + (field[i] - '0');
      if (exp > 100000) return false;
      ++i;
    }
    exp *= esign;
    has_exp = true;
  }
  long shift = exp;
  if (!point) shift -= d;  // implied decimals
  if (!has_exp) shift -= scale;
  char e[24];
  const auto r = std::to_chars(e, e + sizeof e, shift);
  out += 'e';
  for (const char* c = e; c != r.ptr; ++c) out += *c;
  return true;
}

bool normal_real(std::string_view field, int d, int scale, std::string& out) {
  out.clear();
  return normal_form(field, d, scale, out);
}

// The value of a normal form of n characters at t (NUL-terminated),
// correctly rounded to T: from_chars, or the C library's reader for what
// from_chars does not take (a value beyond the range of T, or one that
// underflows), as it was always read.
template <class T>
T normal_value(const char* t, size_t n) {
  T v{};
  const auto r = std::from_chars(t, t + n, v);
  if (r.ec == std::errc() && r.ptr == t + n) return v;
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(t, nullptr);
  else
    return std::strtod(t, nullptr);
}

// The common field "-1.386E-01": blanks only around it, a point, an exponent
// letter E with at most five digits.  Its value is that of its normal form,
// read by from_chars straight from the field; false when the field is not of
// that kind (or from_chars does not take it), for the general reading.
template <class T>
bool plain_real(std::string_view field, T& v) {
  size_t a = 0;
  size_t b = field.size();
  while (a < b && field[a] == ' ') ++a;
  while (b > a && field[b - 1] == ' ') --b;
  std::string_view t = field.substr(a, b - a);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);  // from_chars takes no plus
  size_t i = t.empty() || t[0] != '-' ? 0 : 1;
  auto is_digit = [&](size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
  size_t digits = 0;
  while (is_digit(i)) ++i, ++digits;
  if (i >= t.size() || t[i] != '.') return false;
  ++i;
  while (is_digit(i)) ++i, ++digits;
  if (digits == 0 || i >= t.size() || (t[i] != 'E' && t[i] != 'e')) return false;
  ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t e0 = i;
  while (is_digit(i)) ++i;
  if (i != t.size() || i == e0 || i - e0 > 5) return false;
  long exp = 0;
  for (size_t k = e0; k < i; ++k) exp = exp * 10 + (t[k] - '0');
  if (exp > 100000) return false;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A real field into T: false when it is not a number.
template <class T>
bool real_field(std::string_view field, int d, int scale, T& v) {
  if (plain_real(field, v)) return true;
  if (field.size() + 32 <= ShortText::kRoom) {
    ShortText t;
    if (!normal_form(field, d, scale, t)) return false;
    t.c[t.n] = '\0';
    v = normal_value<T>(t.c, t.n);
    return true;
  }
  std::string t;
  if (!normal_real(field, d, scale, t)) return false;
  v = normal_value<T>(t.c_str(), t.size());
  return true;
}

}  // namespace

bool parse_integer_field(std::string_view field, long long& out) {
  std::string s;
  for (char c : field)
    if (c != ' ' && c != '\t') s += c;
  if (s.empty()) {
    out = 0;
    return true;
  }
  size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
    if (v > 2147483648LL) return false;
  }
  v = neg ? -v : v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  out = v;
  return true;
}

bool parse_real_field(std::string_view field, int d, int scale, double& out) {
  double v = 0.0;
  if (!real_field(field, d, scale, v)) return false;
  if (!std::isfinite(v)) return false;  // beyond the range of the variable
  out = v;
  return true;
}

bool parse_real_field(std::string_view field, int d, int scale, float& out) {
  float v = 0.0f;
  if (!real_field(field, d, scale, v)) return false;
  if (!std::isfinite(v)) return false;  // beyond the range of a 32-bit real
  out = v;
  return true;
}

namespace {

std::string assign_text(const std::string& field, int len) {
  // A field of w characters into a variable of len characters.
  int w = static_cast<int>(field.size());
  if (w >= len) return field.substr(static_cast<size_t>(w - len));
  return field + std::string(static_cast<size_t>(len - w), ' ');
}

Program make_program(const Node& root) {
  Program p;
  flatten(root, p);
  return p;
}

}  // namespace

// ------------------------------------------------------------ Format

// The layout is parsed and flattened once; every WRITE and READ with it
// runs the flattened program.
Format::Format(std::string_view layout)
    : root_(std::make_unique<Node>(Parser(layout).parse())),
      program_(std::make_unique<Program>(make_program(*root_))) {}
Format::~Format() = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;

const Format& Format::get(std::string_view layout) {
  // Each thread first looks in a small table of its own, indexed by where
  // the layout's text lies: a program passes the same literal again and
  // again, so this finds it without a lock or a search; the text itself is
  // compared as well, since another text may later lie at the same place.
  struct Slot {
    const char* where = nullptr;
    std::string text;
    const Format* format = nullptr;
  };
  constexpr size_t kSlots = 256;
  thread_local std::array<Slot, kSlots> slots;
  Slot& slot =
      slots[(reinterpret_cast<std::uintptr_t>(layout.data()) >> 3 ^ layout.size()) % kSlots];
  if (slot.format != nullptr && slot.where == layout.data() && slot.text == layout)
    return *slot.format;

  // The process-wide cache: every layout parsed once, kept to the end.
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<Format>, std::less<>> cache;
  const Format* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(layout);
    if (it != cache.end()) {
      found = it->second.get();
    } else {
      auto f = std::make_unique<Format>(layout);
      found = f.get();
      cache.emplace(std::string(layout), std::move(f));
    }
  }
  slot.where = layout.data();
  slot.text.assign(layout);
  slot.format = found;
  return *found;
}

std::vector<std::string> Format::write(const Values& list, FieldFault* fault) const {
  const Program& prog = *program_;
  const auto& items = list.items();
  std::vector<std::string> records;
  std::string rec;
  // Blanks of X fields are written only when something follows them in the
  // record: a record does not end in the blanks of a trailing X.
  size_t pending = 0;
  auto flush_x = [&] {
    rec.append(pending, ' ');
    pending = 0;
  };
  auto end_record = [&] {
    records.push_back(rec);
    rec.clear();
    pending = 0;
  };
  // A numeric field that came out as asterisks is reported once.
  auto check = [&](size_t from, const Step& s, double v) {
    if (!fault || fault->record > 0 || rec.size() == from ||
        rec.find_first_not_of('*', from) != std::string::npos)
      return;
    fault->record = static_cast<int>(records.size()) + 1;
    fault->column = static_cast<int>(from) + 1;
    fault->width = s.w;
    fault->value = v;
    const char k = s.kind == Kind::I   ? 'I'
                   : s.kind == Kind::F ? 'F'
                   : s.kind == Kind::E ? 'E'
                                       : 'D';
    fault->field = k + std::to_string(s.w);
    if (s.kind != Kind::I) fault->field += "." + std::to_string(s.d);
  };
  int scale = 0;
  size_t li = 0, pos = 0;
  if (!items.empty() && !prog.has_data)
    throw std::invalid_argument("layout without data fields given a list");
  for (;;) {
    if (pos >= prog.steps.size()) {
      if (li >= items.size()) break;
      end_record();
      pos = revert_to(prog);
      continue;
    }
    const Step& s = prog.steps[pos];
    if (is_data(s.kind)) {
      if (li >= items.size()) break;
      flush_x();
      const Value& v = items[li++];
      const size_t from = rec.size();
      switch (s.kind) {
        case Kind::A: {
          if (v.kind != Value::Kind::Text) throw std::invalid_argument("A field given a number");
          if (s.w == 0)
            rec += v.s;
          else if (static_cast<int>(v.s.size()) >= s.w)
            rec += v.s.substr(0, static_cast<size_t>(s.w));
          else
            rec += std::string(static_cast<size_t>(s.w) - v.s.size(), ' ') + v.s;
          break;
        }
        case Kind::I:
          if (v.kind != Value::Kind::Int)
            throw std::invalid_argument("I field given a non-integer");
          put_integer(rec, v.i, s.w, s.d);
          check(from, s, static_cast<double>(v.i));
          break;
        case Kind::F:
          if (v.kind == Value::Kind::Text || v.kind == Value::Kind::Int)
            throw std::invalid_argument("F field given a non-real");
          put_f(rec, v.d, s.w, s.d, scale);
          check(from, s, v.d);
          break;
        case Kind::E:
        case Kind::D:
          if (v.kind == Value::Kind::Text || v.kind == Value::Kind::Int)
            throw std::invalid_argument("E field given a non-real");
          put_e(rec, v.d, s.w, s.d, s.e, scale, s.kind == Kind::E ? 'E' : 'D');
          check(from, s, v.d);
          break;
        default:
          break;
      }
    } else if (s.kind == Kind::Text) {
      flush_x();
      rec += *s.text;
    } else if (s.kind == Kind::X) {
      pending += static_cast<size_t>(s.n);
    } else if (s.kind == Kind::P) {
      scale = s.n;
    } else if (s.kind == Kind::Slash) {
      end_record();
    } else if (s.kind == Kind::Colon) {
      if (li >= items.size()) break;
    }
    ++pos;
  }
  end_record();
  return records;
}

ReadResult Format::read(const LineSource& next_line, const InRefs& list) const {
  const Program& prog = *program_;
  const auto& refs = list.refs();
  ReadResult res;
  auto first = next_line();
  if (!first) return {ReadStatus::End, "end of file"};
  std::string rec = *first;
  size_t col = 0;
  int scale = 0;
  size_t li = 0, pos = 0;
  if (!refs.empty() && !prog.has_data)
    throw std::invalid_argument("layout without data fields given a list");
  // The next w columns; a short record is padded with blanks.
  auto field = [&](int w) {
    std::string f(static_cast<size_t>(w), ' ');
    if (col < rec.size()) rec.copy(f.data(), std::min(rec.size() - col, f.size()), col);
    col += static_cast<size_t>(w);
    return f;
  };
  while (li < refs.size()) {
    if (pos >= prog.steps.size()) {
      auto nl = next_line();
      if (!nl) return {ReadStatus::End, "end of file"};
      rec = *nl;
      col = 0;
      pos = revert_to(prog);
      continue;
    }
    const Step& s = prog.steps[pos++];
    if (is_data(s.kind)) {
      const InRef& r = refs[li++];
      if (s.kind == Kind::A) {
        const Text* t = std::get_if<Text>(&r);
        if (!t) throw std::invalid_argument("A field read into a number");
        std::string f = field(s.w == 0 ? t->len : s.w);
        *t->s = assign_text(f, t->len);
        continue;
      }
      std::string f = field(s.w);
      bool ok = true;
      if (s.kind == Kind::I) {
        long long v = 0;
        ok = parse_integer_field(f, v);
        if (ok) {
          if (auto p = std::get_if<int32_t*>(&r))
            **p = static_cast<int32_t>(v);
          else
            throw std::invalid_argument("I field read into a non-integer");
        }
      } else {
        int d = s.d;
        if (auto p = std::get_if<float*>(&r))
          ok = parse_real_field(f, d, scale, **p);
        else if (auto q = std::get_if<double*>(&r))
          ok = parse_real_field(f, d, scale, **q);
        else
          throw std::invalid_argument("real field read into a non-real");
      }
      if (!ok) {
        const char* k = s.kind == Kind::I ? "I" : (s.kind == Kind::F ? "F" : "E");
        std::string text;
        const bool number = s.kind != Kind::I && normal_real(f, s.d, scale, text);
        return {ReadStatus::Bad,
                std::string("field ") + k + std::to_string(s.w) + " '" + escape_bytes(f) +
                    (number ? "' is beyond the range of its variable" : "' is not a number")};
      }
    } else if (s.kind == Kind::Text) {
      col += s.text->size();
    } else if (s.kind == Kind::X) {
      col += static_cast<size_t>(s.n);
    } else if (s.kind == Kind::P) {
      scale = s.n;
    } else if (s.kind == Kind::Slash) {
      auto nl = next_line();
      if (!nl) return {ReadStatus::End, "end of file"};
      rec = *nl;
      col = 0;
    }
  }
  return res;
}

std::vector<std::string> format_lines(std::string_view layout, const Values& list) {
  return Format::get(layout).write(list);
}

std::string format_line(std::string_view layout, const Values& list) {
  auto lines = format_lines(layout, list);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace vorn::core
