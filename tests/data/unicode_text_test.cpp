/*
 * Checks the Unicode helpers on several scripts. Collation keys either ignore case or keep it, and
 * they keep accents and ignore trailing blanks. Prefix tests match by base letter, and case
 * folding passes bytes that are not UTF-8 through unchanged.
 */
#include "data/text/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaultara::data {
namespace {

TEST(UnicodeTextTest, KeysIgnoringCaseAreOneForEveryScriptAndAccentsStayApart) {
  struct Pair {
    const char* a;
    const char* b;
    bool same;
  };
  const std::vector<Pair> pairs = {
      {"Łódź", "ŁÓDŹ", true},    {"σοφία", "ΣΟΦΊΑ", true},  {"москва", "МОСКВА", true},
      {"Émile", "émile", true},  {"Émile", "Emile", false}, {"Łódź", "Lodz", false},
      {"Bank", "Bank   ", true},  // trailing blanks are padding
  };
  for (const Pair& p : pairs) {
    // Accents stay distinct even when case is ignored, for example Émile against Emile.
    EXPECT_EQ(UnicodeCollationKey(p.a, true) == UnicodeCollationKey(p.b, true), p.same)
        << p.a << " " << p.b;
  }
  EXPECT_NE(UnicodeCollationKey("emil", false), UnicodeCollationKey("EMIL", false));
  // The case-ignoring key of this input contains no NUL byte.
  EXPECT_EQ(UnicodeCollationKey("emil", true).find('\0'), std::string::npos);
}

TEST(UnicodeTextTest, BeginningsCompareByBaseLetter) {
  EXPECT_TRUE(UnicodeBeginsAlike("łódź", "ŁÓ"));
  // Unlike collation keys, prefix tests drop accents, so Ł and ó match l and o.
  EXPECT_TRUE(UnicodeBeginsAlike("Łódź", "lo"));
  EXPECT_TRUE(UnicodeBeginsAlike("Αθήνα", "αθη"));
  EXPECT_TRUE(UnicodeBeginsAlike("東京タワー", "東京"));
  EXPECT_TRUE(UnicodeBeginsAlike("anything", ""));
  EXPECT_FALSE(UnicodeBeginsAlike("Lyon", "ŁÓ"));
  // A text shorter than the prefix never begins alike.
  EXPECT_FALSE(UnicodeBeginsAlike("Ł", "ŁÓ"));
}

TEST(UnicodeTextTest, FoldCaseFoldsEveryScript) {
  // ß folds to ss, so the folded text can be longer than the input.
  EXPECT_EQ(UnicodeFoldCase("ŁÓDŹ Straße ΣΟΦΊΑ МОСКВА 🚋"), "łódź strasse σοφία москва 🚋");
  EXPECT_EQ(UnicodeFoldCase("\xFF\xFE"), "\xFF\xFE");  // not UTF-8: as it is
}

}  // namespace
}  // namespace vaultara::data
