#include "tools/cli/password_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace vaultara::cli {
namespace {

TEST(PasswordGeneratorTest, DrawsStayInRangeAndSpreadEvenly) {
  for (const uint32_t bound : {1u, 2u, 3u, 94u, 0x80000001u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 200; ++i) EXPECT_LT(UniformBelow(bound), bound) << bound;
  }
  // Below 3 * 2^30 a plain remainder of a 32-bit draw would land in the
  // lowest third half of the time (the top quarter of the draws folds onto
  // it); uniform draws land there a third of the time.
  int low = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) low += UniformBelow(0xC0000000u) < 0x40000000u ? 1 : 0;
  EXPECT_NEAR(low, kDraws / 3.0, 500);  // about 7 standard deviations
  std::array<int, 3> counts{};
  for (int i = 0; i < 30000; ++i) ++counts[UniformBelow(3)];
  for (const int count : counts) EXPECT_NEAR(count, 10000, 500);
}

TEST(PasswordGeneratorTest, PasswordsUseTheirAlphabetOnly) {
  EXPECT_EQ(PasswordAlphabet(false).size(), 62u);
  EXPECT_EQ(PasswordAlphabet(true).size(), 94u);  // every printable ASCII character
  const std::string password = GeneratePassword(200, false);
  EXPECT_EQ(password.size(), 200u);
  EXPECT_EQ(password.find_first_not_of(PasswordAlphabet(false)), std::string::npos);
}

TEST(PasswordGeneratorTest, TheWordListHoldsDistinctLowerCaseWords) {
  const std::vector<std::string_view>& words = WordList();
  EXPECT_GE(words.size(), 1500u);
  EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()).size(), words.size());
  for (const std::string_view word : words) {
    EXPECT_TRUE(std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << word;
  }
}

}  // namespace
}  // namespace vaultara::cli
