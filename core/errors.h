// Errors and stops shared by every program of the package.
//
// Exit codes: 0 a normal stop; 1 a stop after a message about the data;
// 2 an error of input or output (failed open, read past the end, a field
// that is not a number, a table limit exceeded); 70 an internal error (a
// fault of the program itself, a code no numbered stop takes).  A program
// signals them by throwing: DataStop for 1 (or any numbered stop), IoError
// for 2, any other exception for 70.  The program runner (program.h)
// catches them, closes every unit and exits.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn::core {

inline constexpr int kExitData = 1;
inline constexpr int kExitIo = 2;
inline constexpr int kExitInternal = 70;

// An error of input or output.  what() is the single line printed on
// standard error: it names the unit, the file and what failed.
class IoError : public std::runtime_error {
 public:
  IoError(int unit, const std::string& file, const std::string& what);
  explicit IoError(const std::string& line) : std::runtime_error(line) {}
  int unit() const { return unit_; }

 private:
  int unit_ = 0;
};

// A deliberate stop after the program has written its own message (on the
// listing or the console).  code is the exit code (1 for data faults, or a
// numbered stop).  The optional text is printed on standard error too.
class DataStop : public std::exception {
 public:
  explicit DataStop(int code = kExitData, std::string text = {})
      : code_(code), text_(std::move(text)) {}
  int code() const { return code_; }
  const std::string& text() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  int code_;
  std::string text_;
};

// A text as it may stand in an error line: control characters and bytes
// above 126 are written as \xHH, so a damaged field never reaches the
// terminal raw.
std::string escape_bytes(std::string_view s);

// A count read from a file or the console checked against a fixed table
// limit (and against the least meaningful count).  Throws IoError naming
// the unit, the file, what is counted, the count and the limits.
void check_count(int unit, const std::string& file, const std::string& what, long long count,
                 long long min, long long max);

}  // namespace vorn::core
