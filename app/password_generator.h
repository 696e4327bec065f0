#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_settings.h"

namespace vaultara::app {

// A number drawn uniformly from [0, bound) with the operating system's
// random source (getrandom): draws that would favour the low numbers
// (those past the last whole multiple of bound) are thrown away, so no
// number is likelier than another. bound must be at least 1.
uint32_t UniformBelow(uint32_t bound);

// The characters a recipe's password is drawn from: the lower-case and
// upper-case letters, the digits and the printable punctuation of ASCII, as
// ticked.
std::string PasswordAlphabet(const PasswordRecipe& recipe);

// What the generator made and how many bits of chance it holds: length
// times log2 of the alphabet's size, or words times log2 of the word list's.
struct GeneratedPassword {
  std::string text;
  double bits = 0;
};

// A password (each character drawn uniformly from the alphabet) or, with
// recipe.words > 0, a pass-phrase of words drawn uniformly from the word
// list, joined by hyphens. Empty with 0 bits when the recipe can make
// nothing: no class ticked, or a pass-phrase without a word list.
GeneratedPassword GeneratePassword(const PasswordRecipe& recipe);

// Where the word list is read from: the list of American English words of
// the Debian package wamerican.
inline constexpr const char* kWordListFile = "/usr/share/dict/american-english";

// The words of a file of one word a line fit for pass-phrases: four to eight
// letters a to z, no capitals, no apostrophes; each once, in order. Empty
// when the file cannot be read.
std::vector<std::string> ReadWordList(const std::string& path);

// The words of kWordListFile, read the first time they are asked for.
const std::vector<std::string>& WordList();

}  // namespace vaultara::app
