#include "core/errors.h"

namespace vorn::core {

IoError::IoError(int unit, const std::string& file, const std::string& what)
    : std::runtime_error("UNIT " + std::to_string(unit) +
                         (file.empty() ? std::string() : ", FILE " + file) + ": " + what),
      unit_(unit) {}

void check_count(int unit, const std::string& file, const std::string& what, long long count,
                 long long min, long long max) {
  if (count < min || count > max)
    throw IoError(unit, file,
                  what + " = " + std::to_string(count) + " is outside the limits " +
                      std::to_string(min) + " to " + std::to_string(max));
}

}  // namespace vorn::core
