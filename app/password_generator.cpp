/*
 * Draws passwords and pass-phrases from the system's random source. RandomWord fills 32 bits
 * through getrandom, UniformBelow turns them into an unbiased index, and GeneratePassword uses
 * that index to pick characters from the recipe's alphabet or words from the word list. The word
 * list is read, filtered, sorted and deduplicated once, on first use.
 */
#include "app/password_generator.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace vaultara::app {

namespace {

uint32_t RandomWord() {
  uint32_t value = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  size_t got = 0;
  // getrandom may return fewer bytes than asked, so the loop goes on until all four are filled.
  while (got < sizeof value) {
    const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
    if (n < 0) {
      // A call broken off by a signal is tried again; any other failure throws.
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    got += static_cast<size_t>(n);
  }
  return value;
}

bool FitForPassPhrase(const std::string& word) {
  return word.size() >= 4 && word.size() <= 8 &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

uint32_t UniformBelow(uint32_t bound) {
  if (bound == 0) throw std::invalid_argument("an empty range");
  // 2^32 mod bound numbers at the top would make the low results likelier.
  const uint32_t limit = std::numeric_limits<uint32_t>::max() -
                         (std::numeric_limits<uint32_t>::max() % bound + 1) % bound;
  for (;;) {
    const uint32_t value = RandomWord();
    if (value <= limit) return value % bound;
  }
}

std::string PasswordAlphabet(const PasswordRecipe& recipe) {
  std::string alphabet;
  if (recipe.upper) alphabet += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (recipe.lower) alphabet += "abcdefghijklmnopqrstuvwxyz";
  if (recipe.digits) alphabet += "0123456789";
  if (recipe.symbols) alphabet += "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  return alphabet;
}

GeneratedPassword GeneratePassword(const PasswordRecipe& recipe) {
  GeneratedPassword made;
  if (recipe.words > 0) {
    const std::vector<std::string>& list = WordList();
    if (list.empty()) return made;
    for (int i = 0; i < recipe.words; ++i) {
      if (i > 0) made.text += '-';
      made.text += list[UniformBelow(static_cast<uint32_t>(list.size()))];
    }
    // Each word counts as an independent choice: four words from a list of 65536 give 4 × 16 = 64
    // bits.
    made.bits = recipe.words * std::log2(static_cast<double>(list.size()));
    return made;
  }
  const std::string alphabet = PasswordAlphabet(recipe);
  if (alphabet.empty() || recipe.length <= 0) return made;
  for (int i = 0; i < recipe.length; ++i)
    made.text += alphabet[UniformBelow(static_cast<uint32_t>(alphabet.size()))];
  made.bits = recipe.length * std::log2(static_cast<double>(alphabet.size()));
  return made;
}

std::vector<std::string> ReadWordList(const std::string& path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (FitForPassPhrase(line)) words.push_back(line);
  }
  // Sorting and unique drop repeated words, so no word is likelier to be drawn than another.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

const std::vector<std::string>& WordList() {
  static const std::vector<std::string> words = ReadWordList(kWordListFile);
  return words;
}

}  // namespace vaultara::app
