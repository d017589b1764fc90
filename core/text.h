// Fixed-width texts of the files and listings, and the two units every
// program shares.
//
// A text field of the files is a fixed number of characters: a shorter text
// is padded with blanks on the right, a longer one is cut.  Texts of the
// 20A4 and 2A4 layouts go through the lists as words of 4 characters: a
// headline of 80 characters is 20 words, a reaction name of 8 characters 2.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/values.h"

namespace vorn::core {

inline constexpr int kConsoleUnit = 5;  // the answers, read from the console ("CON")
inline constexpr int kListingUnit = 6;  // the listing (a file, or "LPT1")

inline constexpr int kWordLength = 4;       // one A4 item
inline constexpr int kHeadlineLength = 80;  // headline of every file: 20 words
inline constexpr int kHeadlineWords = kHeadlineLength / kWordLength;
inline constexpr int kNameLength = 8;       // reaction names and codes: 2 words
inline constexpr int kFileNameLength = 20;  // a file name typed at the console

// text cut or padded with blanks on the right to exactly n characters.
std::string fixed(std::string_view text, int n);

// text as count words of 4 characters (cut or padded to 4*count first),
// added to list: the items of a countA4 field.
Values& add_words(Values& list, std::string_view text, int count);
Values words(std::string_view text, int count);

// The words read by an nA4 field joined back into one text, each word taken
// as exactly 4 characters.
std::string join_words(std::span<const std::string> words);

}  // namespace vorn::core
