#include "data/text/unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/code_page.h"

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
    EXPECT_EQ(UnicodeCollationKey(p.a, true) == UnicodeCollationKey(p.b, true), p.same)
        << p.a << " " << p.b;
  }
  EXPECT_NE(UnicodeCollationKey("emil", false), UnicodeCollationKey("EMIL", false));
  EXPECT_EQ(UnicodeCollationKey("emil", true).find('\0'), std::string::npos);
}

TEST(UnicodeTextTest, BeginningsCompareByBaseLetter) {
  EXPECT_TRUE(UnicodeBeginsAlike("łódź", "ŁÓ"));
  EXPECT_TRUE(UnicodeBeginsAlike("Łódź", "lo"));
  EXPECT_TRUE(UnicodeBeginsAlike("Αθήνα", "αθη"));
  EXPECT_TRUE(UnicodeBeginsAlike("東京タワー", "東京"));
  EXPECT_TRUE(UnicodeBeginsAlike("anything", ""));
  EXPECT_FALSE(UnicodeBeginsAlike("Lyon", "ŁÓ"));
  EXPECT_FALSE(UnicodeBeginsAlike("Ł", "ŁÓ"));
}

TEST(UnicodeTextTest, FoldCaseFoldsEveryScript) {
  EXPECT_EQ(UnicodeFoldCase("ŁÓDŹ Straße ΣΟΦΊΑ МОСКВА 🚋"), "łódź strasse σοφία москва 🚋");
  EXPECT_EQ(UnicodeFoldCase("\xFF\xFE"), "\xFF\xFE");  // not UTF-8: as it is
}

TEST(UnicodeTextTest, UpperAndLowerCaseMapEveryScript) {
  EXPECT_EQ(UnicodeUpper("łódź straße σοφία москва 北京"), "ŁÓDŹ STRASSE ΣΟΦΊΑ МОСКВА 北京");
  EXPECT_EQ(UnicodeLower("ŁÓDŹ ΣΟΦΊΑ МОСКВА"), "łódź σοφία москва");
}

// The texts that begin alike with a beginning lie together in the keys:
// where each name stands against them, read in key order, never goes back;
// and those that begin with it as written, case aside, come at or after the
// key of its lowest alike text.
TEST(UnicodeTextTest, TheNamesThatBeginAlikeLieTogetherFromTheLowestAlike) {
  std::vector<std::string> names = {"Emil", "Émile",  "emu",  "E",    "Ende",  "Lena",
                                    "Łódź", "Lodowa", "lo",   "Lucy", "Ωmega", "ωmega",
                                    "Жук",  "жу",     "北京", "Éa",   "eA",    "ÉMILE"};
  for (const bool ignore_case : {true, false}) {
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      return UnicodeCollationKey(a, ignore_case) < UnicodeCollationKey(b, ignore_case);
    });
    for (const char* beginning : {"É", "e", "ŁÓ", "lo", "ω", "ЖУ", "北", "Łx", "emi"}) {
      const std::string lowest = UnicodeCollationKey(UnicodeLowestAlike(beginning), ignore_case);
      int last = -1;
      for (const std::string& name : names) {
        const int side = UnicodeCompareBeginning(name, beginning);
        EXPECT_GE(side, last) << beginning << " at " << name;
        last = side;
        if (UnicodeFoldCase(name).starts_with(UnicodeFoldCase(beginning))) {
          EXPECT_EQ(side, 0) << beginning << " at " << name;
          EXPECT_LE(lowest, UnicodeCollationKey(name, ignore_case)) << name;
        }
      }
    }
  }
  EXPECT_EQ(UnicodeLowestAlike("ÉMILE Ὀδυσσεύς"), "emile οδυσσευς");
}

TEST(UnicodeTextTest, ProgramTextFollowsTheProgramsEncoding) {
  platform::SetProgramTextEncoding(platform::TextEncoding::kUtf8);
  EXPECT_EQ(ProgramTextUpper("łódź"), "ŁÓDŹ");
  EXPECT_LT(CompareProgramText("Émile", "Ende"), 0);  // accents beside their base letter
  EXPECT_LT(CompareProgramText("emil", "Emil"), 0);
  EXPECT_EQ(CompareProgramText("Łódź  ", "Łódź"), 0);
  platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
  EXPECT_EQ(ProgramTextUpper("emile"), "EMILE");
  EXPECT_EQ(CompareProgramText("abc", "abc   "), 0);
}

}  // namespace
}  // namespace vaultara::data
