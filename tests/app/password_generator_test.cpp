/*
 * Checks the password generator: uniform random draws below a bound, passwords drawn from the
 * character classes a recipe enables, and pass phrases from a word list. Each result carries its
 * strength in bits, length times log2 of the alphabet or word-list size. The word-list reader is
 * tested on a temporary file with lines it must drop.
 */
#include "app/password_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

namespace vaultara::app {
namespace {

TEST(PasswordGeneratorTest, DrawsStayInRangeAndSpreadEvenly) {
  // A bound of 1 must always give 0. 0xFFFFFFFF and 0x80000001 are the widest and the most uneven
  // bounds for a 32-bit draw.
  for (const uint32_t bound : {1u, 2u, 3u, 94u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 200; ++i) EXPECT_LT(UniformBelow(bound), bound) << bound;
  }
  // Below 3 * 2^30 a plain remainder of a 32-bit draw would land in the
  // lowest third half of the time (the top quarter of the draws folds onto
  // it); uniform draws land there a third of the time.
  int low = 0;
  constexpr int kDraws = 20000;
  // 0xC0000000 is 3 * 2^30 and 0x40000000 is 2^30, its lowest third. The expected count is
  // 20000/3, about 6667, with a standard deviation of about 67.
  for (int i = 0; i < kDraws; ++i) low += UniformBelow(0xC0000000u) < 0x40000000u ? 1 : 0;
  EXPECT_NEAR(low, kDraws / 3.0, 500);  // about 7 standard deviations
  std::array<int, 3> counts{};
  for (int i = 0; i < 30000; ++i) ++counts[UniformBelow(3)];
  // Each of the three values should come up about 10000 times. The standard deviation is about 82,
  // so 500 is roughly six deviations.
  for (const int count : counts) EXPECT_NEAR(count, 10000, 500);
}

TEST(PasswordGeneratorTest, PasswordsUseTheClassesTickedAndSayTheirStrength) {
  struct Case {
    PasswordRecipe recipe;
    size_t alphabet;
  };
  // The alphabets are 94 with every class on, 62 without symbols (26+26+10), 10 digits alone, and
  // 26 lowercase alone.
  const Case cases[] = {
      {{.length = 20}, 94},  // every printable ASCII character
      {{.length = 16, .symbols = false}, 62},
      {{.length = 12, .lower = false, .upper = false, .symbols = false}, 10},
      {{.length = 30, .lower = true, .upper = false, .digits = false, .symbols = false}, 26},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordAlphabet(c.recipe).size(), c.alphabet);
    const GeneratedPassword made = GeneratePassword(c.recipe);
    EXPECT_EQ(made.text.size(), static_cast<size_t>(c.recipe.length));
    EXPECT_EQ(made.text.find_first_not_of(PasswordAlphabet(c.recipe)), std::string::npos);
    // For example 16 characters from 62 give 16 * 5.954, about 95.3 bits.
    EXPECT_NEAR(made.bits, c.recipe.length * std::log2(static_cast<double>(c.alphabet)), 1e-9);
  }
  // 20 characters of 94: 131 bits.
  EXPECT_NEAR(GeneratePassword({.length = 20}).bits, 131.1, 0.1);
  // Nothing ticked makes nothing, and claims no strength.
  const GeneratedPassword none =
      GeneratePassword({.lower = false, .upper = false, .digits = false, .symbols = false});
  // With every class off the alphabet is empty, so the text is empty and the bits are 0 rather
  // than 0 * log2(0).
  EXPECT_TRUE(none.text.empty());
  EXPECT_EQ(none.bits, 0);
}

TEST(PasswordGeneratorTest, PassPhraseWordsAreWorthAtLeastTwelvePointNineBits) {
  const std::vector<std::string>& words = WordList();
  // 7776 words give log2(7776), about 12.925 bits per word, the floor checked below.
  ASSERT_GE(words.size(), 7776u) << kWordListFile << " (Debian package wamerican)";
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
  const GeneratedPassword made = GeneratePassword({.words = 6});
  EXPECT_GE(made.bits / 6, 12.9);
  EXPECT_NEAR(made.bits, 6 * std::log2(static_cast<double>(words.size())), 1e-9);
  // Six words are joined by five hyphens.
  EXPECT_EQ(std::count(made.text.begin(), made.text.end(), '-'), 5);
  size_t start = 0;
  // The loop splits on hyphens. When find returns npos, substr takes the rest as the last word and
  // the loop ends.
  for (size_t end = 0; end != std::string::npos; start = end + 1) {
    end = made.text.find('-', start);
    const std::string word = made.text.substr(start, end - start);
    EXPECT_TRUE(std::binary_search(words.begin(), words.end(), word)) << word;
  }
}

TEST(PasswordGeneratorTest, TheWordListKeepsOnlyPlainLowerCaseWordsOnce) {
  const std::string path = ::testing::TempDir() + "/words_test.txt";
  // The result keeps apple, mango and zebra, sorted although zebra comes first. mango survives its
  // carriage return and apple appears once. The capitalised, apostrophe, non-ASCII, two-letter and
  // digit-bearing lines are all dropped.
  std::ofstream(path) << "zebra\napple\nApple\ncan't\nok\nlongerthan8\nmango\r\napple\n"
                         "caf\xc3\xa9\n";
  EXPECT_EQ(ReadWordList(path), (std::vector<std::string>{"apple", "mango", "zebra"}));
  std::remove(path.c_str());
  // A missing file gives an empty list rather than an error.
  EXPECT_TRUE(ReadWordList(path).empty());
}

}  // namespace
}  // namespace vaultara::app
