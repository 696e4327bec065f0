/*
 * Splits the built-in word text on whitespace, once on first call, into views that point into that
 * text.
 */
#include "tools/cli/password_generator.h"

namespace vaultara::cli {

// The text of word_list.txt, built into the program.
extern const char* const kWordListText;

const std::vector<std::string_view>& WordList() {
  // A static local is built once and is safe if threads race the first call.
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> list;
    const std::string_view text = kWordListText;
    size_t at = 0;
    while (at < text.size()) {
      const size_t start = text.find_first_not_of(" \n\r\t", at);
      if (start == std::string_view::npos) break;
      // The min turns npos into the text's end for the last word.
      const size_t end = std::min(text.find_first_of(" \n\r\t", start), text.size());
      list.push_back(text.substr(start, end - start));
      at = end;
    }
    return list;
  }();
  return words;
}

}  // namespace vaultara::cli
