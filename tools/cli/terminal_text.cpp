/*
 * Copies text byte by byte, escaping control bytes and passing every other byte, including UTF-8
 * sequences, unchanged.
 */
#include "tools/cli/terminal_text.h"

#include <cstdio>

namespace vaultara::cli {

std::string TerminalText(std::string_view text, bool keep_layout) {
  std::string shown;
  shown.reserve(text.size());
  char code[8];
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (keep_layout && (byte == '\n' || byte == '\t')) {
      shown += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      // ESC (0x1B) becomes "\x1b"; code holds up to six characters plus the terminator.
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      shown += code;
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(text[++i]));
      shown += code;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

}  // namespace vaultara::cli
