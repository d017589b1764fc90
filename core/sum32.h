// A sum held in a 32-bit real, as the programs keep their norms, reaction
// rates and calculated activities: each term is formed in 64 bits, added to
// the sum in 64 bits, and the sum rounded back to 32 bits after every term.
#pragma once

#include <cstddef>

namespace vorn::core {

// term(i), i = 0..n-1, gives the 64-bit terms.
template <class Term>
float sum32(size_t n, Term term) {
  float s = 0.0f;
  for (size_t i = 0; i < n; ++i) s = static_cast<float>(static_cast<double>(s) + term(i));
  return s;
}

}  // namespace vorn::core
