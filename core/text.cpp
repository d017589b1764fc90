/*
 * Cuts or pads texts to fixed widths and moves them between one string and lists of 4-character
 * words, with fixed setting the width in both directions.
 */
#include "core/text.h"

#include <algorithm>

namespace vorn::core {

std::string fixed(std::string_view text, int n) {
  // A negative n counts as 0 and gives an empty text.
  const size_t len = static_cast<size_t>(std::max(n, 0));
  std::string s(text.substr(0, std::min(text.size(), len)));
  s.resize(len, ' ');
  return s;
}

Values& add_words(Values& list, std::string_view text, int count) {
  const std::string s = fixed(text, kWordLength * count);
  for (int k = 0; k < count; ++k)
    list.add(s.substr(static_cast<size_t>(kWordLength * k), kWordLength));
  return list;
}

Values words(std::string_view text, int count) {
  Values list;
  add_words(list, text, count);
  return list;
}

std::string join_words(std::span<const std::string> words) {
  std::string s;
  for (const std::string& w : words) s += fixed(w, kWordLength);
  return s;
}

}  // namespace vorn::core
