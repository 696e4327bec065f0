#pragma once

#include <string>
#include <string_view>

namespace vaultara::data {

// Order and letter case of UTF-8 text as a person expects them in any
// script, from ICU's root collation and Unicode case folding. The texts of a
// password file kept in UTF-8 are ordered and compared through these; those
// kept in Windows-1252 keep their character tables (character_tables.h).

// The collation key of text: plain byte comparison of two keys gives the
// texts' order, accented letters beside their base letter ("Emil", "Émile",
// "Ende"; "Łódź" among the L's). Ignoring case, letters that differ only in
// case give the same key (every script: "ΣΟΦΊΑ" and "σοφία"); otherwise
// they follow each other, lower case first. Trailing blanks are no part of
// the key, so a padded field and its text have one key. The key never holds
// a zero byte.
std::string UnicodeCollationKey(std::string_view utf8, bool ignore_case);

// Whether text begins with beginning when letters are compared by their base
// letter only, ignoring case and accents ("Łódź" begins with "ŁO" and "ło").
bool UnicodeBeginsAlike(std::string_view utf8, std::string_view beginning);

// Where text stands against the texts that begin alike with beginning (by
// base letter, as UnicodeBeginsAlike): 0 when it is one of them, -1 when it
// sorts before them, 1 after them. Those texts lie together in every
// collation key above, so this tells where a read of a key is against them.
int UnicodeCompareBeginning(std::string_view utf8, std::string_view beginning);

// The text that sorts first among those that begin with text: its accents
// taken off and its letters in lower case ("Émile" gives "emile"; "Ł" keeps
// its stroke, which no decomposition takes off). Its collation key is at or
// before that of every text that begins with text, case and the accents
// that come off aside, and of every longer one that begins alike with it.
std::string UnicodeLowestAlike(std::string_view utf8);

// Unicode case folding (full: "ß" folds to "ss"); text that is not valid
// UTF-8 comes back as it is.
std::string UnicodeFoldCase(std::string_view utf8);

// Unicode's full upper and lower case mappings ("ß" upper is "SS"); text
// that is not valid UTF-8 comes back as it is.
std::string UnicodeUpper(std::string_view utf8);
std::string UnicodeLower(std::string_view utf8);

// The letter case of the program's text (platform::ProgramTextEncoding):
// Unicode's in UTF-8, the current character tables' in Windows-1252.
bool ProgramTextIsUtf8();
// The order of two texts of the program, trailing blanks aside: in UTF-8
// the order of their collation keys with case (UnicodeCollationKey), in
// Windows-1252 that of the current character tables (CompareBlankPadded).
int CompareProgramText(std::string_view a, std::string_view b);
std::string ProgramTextUpper(std::string_view text);
std::string ProgramTextLower(std::string_view text);

}  // namespace vaultara::data
