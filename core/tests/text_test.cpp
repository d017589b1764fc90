// Fixed-width texts: a text shorter than, as long as and longer than its
// field, and the words of the nA4 fields.
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::core {
namespace {

struct FixedCase {
  std::string text;
  int n;
  std::string want;
};

TEST(Text, FixedPadsOrCutsToItsField) {
  const FixedCase cases[] = {
      {"FE56", 8, "FE56    "},           // shorter: blanks on the right
      {"FE56NP  ", 8, "FE56NP  "},       // exactly as long: unchanged
      {"FE56NP  EXTRA", 8, "FE56NP  "},  // longer: cut
      {"", 4, "    "},
      {"ABC", 0, ""},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(fixed(c.text, c.n), c.want) << c.text << "/" << c.n;
}

std::vector<std::string> texts(const Values& v) {
  std::vector<std::string> out;
  for (const Value& x : v.items()) {
    EXPECT_EQ(x.kind, Value::Kind::Text);
    out.push_back(x.s);
  }
  return out;
}

TEST(Text, WordsOfFourCharactersAndBack) {
  // Shorter than the two words, exactly two words, longer than two words.
  EXPECT_EQ(texts(words("NI58", 2)), (std::vector<std::string>{"NI58", "    "}));
  EXPECT_EQ(texts(words("NI58NP  ", 2)), (std::vector<std::string>{"NI58", "NP  "}));
  EXPECT_EQ(texts(words("NI58NP  XY", 2)), (std::vector<std::string>{"NI58", "NP  "}));

  // add_words appends to a list that already holds items.
  Values list{7};
  add_words(list, "AB", 1).add(2.5);
  ASSERT_EQ(list.items().size(), 3u);
  EXPECT_EQ(list.items()[1].s, "AB  ");

  // A headline as 20 words and joined back: cut or padded to 80.
  const std::string h = "IRRADIATION OF IRON FOILS";
  const std::vector<std::string> w = texts(words(h, kHeadlineWords));
  ASSERT_EQ(w.size(), static_cast<size_t>(kHeadlineWords));
  EXPECT_EQ(join_words(w), fixed(h, kHeadlineLength));
  // Words read short (a short record) count as 4 characters each.
  EXPECT_EQ(join_words(std::vector<std::string>{"FE", "NP  ", "LONGER"}), "FE  NP  LONG");
}

}  // namespace
}  // namespace vorn::core
