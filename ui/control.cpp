/*
 * Reads the "&" hot-key marks in control texts: strips them for display, or picks out the marked
 * letter.
 */
#include "ui/control.h"

namespace vaultara::ui {

std::string CaptionOf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // "a&&b" gives "a&b"; a lone trailing "&" is dropped.
      if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

char HotLetterOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    char c = text[i + 1];
    // Only ASCII letters are raised to upper case.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return 0;
}

}  // namespace vaultara::ui
