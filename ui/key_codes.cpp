/*
 * Maps single characters to key codes, and packs the bytes of one character into a uint32_t (low
 * byte first) and unpacks them again.
 */
#include "ui/key_codes.h"

#include "ui/event_codes.h"

namespace vaultara::ui {

int KeyCodeOfCharacter(char c) {
  // A lower-case letter gives its unshifted letter key: 'a' gives 65.
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  // A capital adds Shift: 'A' gives 65 + 256 = 321.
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

uint32_t PackCharacter(std::string_view character) {
  uint32_t packed = 0;
  // Bytes after the fourth are dropped.
  for (size_t i = 0; i < character.size() && i < 4; ++i) {
    packed |= static_cast<uint32_t>(static_cast<uint8_t>(character[i])) << (8 * i);
  }
  return packed;
}

std::string UnpackCharacter(uint32_t packed) {
  std::string character;
  // Unpacking stops at the first zero byte from the low end, so bytes after a zero byte are not
  // recovered.
  for (; packed != 0; packed >>= 8) character += static_cast<char>(packed & 0xFF);
  return character;
}

}  // namespace vaultara::ui
