#include "ui/key_codes.h"

namespace vaultara::ui {

int KeyCodeOfCharacter(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') return c + key::kShift;
  if (c >= '0' && c <= '9') return c;
  switch (c) {
    case ' ':
      return key::kSpace;
    case '\'':
      return key::kApostrophe;
    case '"':
      return key::kApostrophe + key::kShift;
    case ',':
      return 188;
    case '-':
      return 189;
    case '.':
      return 190;
    case '/':
      return 191;
    default:
      return 0;
  }
}

}  // namespace vaultara::ui
