/*
 * Generates passwords and passphrases from getrandom. RandomWord fills 32 bits, and UniformBelow
 * turns them into an unbiased index. Both generators use that index to pick from the alphabet or
 * the word list, so a failing random source reaches their callers as std::runtime_error.
 */
#include "tools/cli/password_generator.h"

#include <sys/random.h>

#include <cerrno>
#include <limits>
#include <stdexcept>

namespace vaultara::cli {

namespace {

uint32_t RandomWord() {
  uint32_t value = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  size_t got = 0;
  while (got < sizeof value) {
    // A short read only advances got, and EINTR retries, so all four bytes always come from the
    // source.
    const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    got += static_cast<size_t>(n);
  }
  return value;
}

}  // namespace

uint32_t UniformBelow(uint32_t bound) {
  if (bound == 0) throw std::invalid_argument("an empty range");
  // 2^32 mod bound numbers at the top would make the low results likelier.
  const uint32_t limit = std::numeric_limits<uint32_t>::max() -
                         (std::numeric_limits<uint32_t>::max() % bound + 1) % bound;
  // For bound 6, max % 6 is 3, so limit is max − 4 and the 4294967292 accepted values split evenly
  // over 6. For bound 4, (3 + 1) % 4 is 0, so nothing is rejected.
  for (;;) {
    const uint32_t value = RandomWord();
    if (value <= limit) return value % bound;
  }
}

std::string PasswordAlphabet(bool symbols) {
  std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  if (symbols) alphabet += "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  return alphabet;
}

std::string GeneratePassword(int length, bool symbols) {
  const std::string alphabet = PasswordAlphabet(symbols);
  std::string password;
  for (int i = 0; i < length; ++i) {
    // The alphabet has 62 characters, or 94 with symbols; a length of 0 or less gives an empty
    // password.
    password += alphabet[UniformBelow(static_cast<uint32_t>(alphabet.size()))];
  }
  return password;
}

std::string GeneratePassphrase(int words) {
  const std::vector<std::string_view>& list = WordList();
  std::string phrase;
  for (int i = 0; i < words; ++i) {
    if (i > 0) phrase += '-';
    // Hyphens go only between words, so 3 words give "w-w-w"; an empty list would make
    // UniformBelow throw.
    phrase += list[UniformBelow(static_cast<uint32_t>(list.size()))];
  }
  return phrase;
}

}  // namespace vaultara::cli
