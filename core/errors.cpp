/*
 * Builds the one-line texts of input and output errors and turns a count outside its limits into
 * an IoError; neither step escapes its text, so a caller quoting raw bytes passes them through
 * escape_bytes first.
 */
#include "core/errors.h"

namespace vorn::core {

IoError::IoError(int unit, const std::string& file, const std::string& what)
    : std::runtime_error("UNIT " + std::to_string(unit) +
                         (file.empty() ? std::string() : ", FILE " + file) + ": " + what),
      unit_(unit) {}

std::string escape_bytes(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    // Where char is signed, byte 0xE9 would be negative and index outside hex; unsigned, it gives
    // digits 14 and 9.
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b > 126) {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Both limits are themselves allowed.
void check_count(int unit, const std::string& file, const std::string& what, long long count,
                 long long min, long long max) {
  if (count < min || count > max)
    throw IoError(unit, file,
                  what + " = " + std::to_string(count) + " is outside the limits " +
                      std::to_string(min) + " to " + std::to_string(max));
}

}  // namespace vorn::core
