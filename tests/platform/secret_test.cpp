/*
 * Checks that WipeString leaves a string empty with every byte of its capacity zero, and that
 * SecretString's Assign zeroes the string it takes, for a short and a long length.
 */
#include "platform/secret.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vaultara::platform {
namespace {

bool AllZero(const std::string& s) {
  // Scans up to capacity rather than size, so the bytes that remain after the string is emptied
  // are checked too.
  return std::all_of(s.data(), s.data() + s.capacity(), [](char c) { return c == 0; });
}

TEST(Secret, WipingClearsTheWholeBufferAndAssignWipesItsSource) {
  for (size_t length : {3u, 40u}) {  // held inside the object and on the heap
    std::string text(length, 'p');
    WipeString(text);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(AllZero(text)) << length;

    std::string password(length, 's');
    SecretString secret;
    secret.Assign(std::move(password));
    EXPECT_EQ(secret.view(), std::string(length, 's'));
    EXPECT_TRUE(AllZero(password)) << length;  // NOLINT(bugprone-use-after-move)

    SecretString copy = secret;
    SecretString moved = std::move(copy);
    EXPECT_EQ(moved.view(), secret.view());
    moved.Clear();
    EXPECT_TRUE(moved.empty());
  }
}

}  // namespace
}  // namespace vaultara::platform
