#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vaultara::cli {

// A number drawn uniformly from [0, bound) with the operating system's
// random source (getrandom): draws that would favour the low numbers
// (those past the last whole multiple of bound) are thrown away, so no
// number is likelier than another. bound must be at least 1.
uint32_t UniformBelow(uint32_t bound);

// The characters a generated password is drawn from: letters and digits,
// and with symbols the printable punctuation of ASCII.
std::string PasswordAlphabet(bool symbols);

// A password of length characters, each drawn uniformly from the alphabet.
std::string GeneratePassword(int length, bool symbols);

// A passphrase of words drawn uniformly from the shipped word list, joined
// by hyphens.
std::string GeneratePassphrase(int words);

// The shipped list of common English words, in lower case, each once.
const std::vector<std::string_view>& WordList();

}  // namespace vaultara::cli
