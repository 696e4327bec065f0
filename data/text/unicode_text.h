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

// Unicode case folding (full: "ß" folds to "ss"); text that is not valid
// UTF-8 comes back as it is.
std::string UnicodeFoldCase(std::string_view utf8);

}  // namespace vaultara::data
