// Fortran-style fixed-field layouts: one interpreter for every text file and
// listing line of the package.
//
// A layout is written as in a FORMAT statement, with or without the outer
// parentheses, for example
//     " ",1P,3(E12.4,",")        2A4,1P E10.3,0P F10.3,1X,I6,1X,I4
// Edit descriptors: Aw and A, Iw and Iw.m, Fw.d, Ew.d and Ew.dEe, Dw.d, nX,
// kP (scale factor), quoted texts ("..." or '...'), nH Hollerith texts, "/"
// (end of record), ":" (stop when the list is exhausted) and r(...) groups.
// Repeat counts may stand before data descriptors and groups (8E10.3).
//
// Writing follows the standard rules: when the list outlasts the layout,
// a new record starts and the layout reverts to its last top-level group
// (with that group's repeat count), or to its beginning when it has none;
// when the list runs out, the record ends before the next data field, the
// texts and blanks in front of that field still being written.  A number
// too wide for its field, and a number that is not finite, is written as
// asterisks.  An empty list writes the texts up to the first data field:
// one record.
//
// Reading: a field is taken from its w columns (a short record is padded
// with blanks); blanks inside a number are ignored, a blank field is zero; a
// real without a decimal point has d implied decimals; the exponent may be
// written with E, D or only its sign (1.000000-5); under kP a real without
// an exponent is divided by 10**k.  An empty list still consumes a record.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/values.h"

namespace vorn::core {

enum class ReadStatus { Ok, End, Bad };

// The result of a read: its status, and for Bad a short description of the
// field that could not be read (for the caller's error line).
struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  std::string detail;
  bool ok() const { return status == ReadStatus::Ok; }
};

// The first numeric field of a WRITE that would print as asterisks: a
// number that is not finite or does not fit its field.  record counts the
// records of the WRITE from 1 (0: no such field), column is the field's
// first column in that record (from 1); field is the edit descriptor
// ("F10.3").
struct FieldFault {
  int record = 0;
  int column = 0;
  int width = 0;
  double value = 0.0;
  std::string field;
};

// Supplies the records of a formatted read one at a time; nullopt at the
// end of the file.
using LineSource = std::function<std::optional<std::string>()>;

class Format {
 public:
  // Parses a layout; throws std::invalid_argument on a malformed layout
  // (a program error, not an input error).
  explicit Format(std::string_view layout);
  ~Format();
  Format(Format&&) noexcept;
  Format& operator=(Format&&) noexcept;

  // A parsed layout from a process-wide cache keyed by its text.
  static const Format& get(std::string_view layout);

  // The records that a WRITE with this layout makes of the list.  With
  // fault, the first field written as asterisks is reported there.
  std::vector<std::string> write(const Values& list, FieldFault* fault = nullptr) const;

  // A READ with this layout: takes as many records from next_line as the
  // list and the layout need.  On End or Bad the variables already read keep
  // their new values, the others are unchanged.
  ReadResult read(const LineSource& next_line, const InRefs& list) const;

  struct Node;
  struct Program;

 private:
  std::unique_ptr<Node> root_;
  std::unique_ptr<Program> program_;  // the flattened layout, made once
};

// Convenience: the records of one WRITE.
std::vector<std::string> format_lines(std::string_view layout, const Values& list);
// Convenience: the single record of a WRITE that makes one (joined by '\n'
// when it makes several).
std::string format_line(std::string_view layout, const Values& list);

// Field-level editing, exposed for the rare caller that builds a line
// itself and for tests.  scale is the kP factor in effect.
std::string edit_integer(long long v, int w, int m = -1);
std::string edit_f(double v, int w, int d, int scale = 0);
std::string edit_e(double v, int w, int d, int e = 0, int scale = 0, char letter = 'E');

// Reads one numeric field (the w characters already cut out).  Returns
// false when the text is not a number, or a number beyond the range of the
// variable (a 32-bit real above about 3.4E+38): such a value is no more
// usable than a text, and it must not reach a file as an infinity.
bool parse_integer_field(std::string_view field, long long& out);
bool parse_real_field(std::string_view field, int d, int scale, double& out);
// The same into a 32-bit real, rounded once from the decimal text.
bool parse_real_field(std::string_view field, int d, int scale, float& out);

}  // namespace vorn::core
