/*
 * Turns one record field into bytes whose plain unsigned comparison follows the field's value
 * order, and tells whether a field is blank or may be a key component. Integers and reals are
 * reversed from their little-endian image into big-endian and adjusted in their first byte.
 * Decimals keep their byte order. Strings go through TextOf and then either the Unicode collation
 * or the character tables. Descending order and negative numbers are both expressed by inverting
 * every byte, so each of them toggles the same flag.
 */
#include "store/tables/key_component.h"

#include <algorithm>
#include <cstring>

#include "data/text/unicode_text.h"

namespace vaultara::store {

using data::FieldType;

namespace {

uint8_t Byte(char c) { return static_cast<uint8_t>(c); }

// The field's bytes most significant first (record images are little-endian).
std::string Reversed(const char* at, uint32_t size) {
  std::string bytes(at, size);
  std::reverse(bytes.begin(), bytes.end());
  return bytes;
}

void Invert(std::string* bytes) {
  for (char& c : *bytes) c = static_cast<char>(~Byte(c));
}

// The text of a string component as the key sees it: its meaningful bytes,
// zero-filled to the field's size.
std::string TextOf(const KeyField& field, const char* at) {
  std::string text(at, field.size);
  if (field.type == FieldType::kCString) {
    // Bytes after the first zero are zeroed as well, so whatever follows the terminator cannot
    // affect the order.
    const size_t end = text.find('\0');
    if (end != std::string::npos)
      std::fill(text.begin() + static_cast<long>(end), text.end(), '\0');
  } else if (field.type == FieldType::kPString) {
    // The length byte is not part of the value; the text cannot run past the
    // field however large the count claims to be.
    const size_t count = field.size == 0 ? 0 : std::min<size_t>(Byte(at[0]), field.size - 1);
    text.assign(at + (field.size == 0 ? 0 : 1), count);
    text.resize(field.size, '\0');
  }
  return text;
}

std::string CollatedText(const KeyField& field, const char* at, const KeyCollation& collation) {
  if (collation.utf8) {
    const std::string text = TextOf(field, at);
    std::string key = data::UnicodeCollationKey(
        std::string_view(text.data(), strnlen(text.data(), text.size())), collation.no_case);
    key.resize(field.size, '\0');
    return key;
  }
  const data::CharacterTables& tables =
      collation.tables != nullptr ? *collation.tables : data::CurrentCharacterTables();
  std::string text = TextOf(field, at);
  // Upper-case bytes that have a case partner are replaced by it before collation, so two texts
  // that differ only in that case give the same key.
  if (collation.no_case) {
    for (char& c : text) {
      const uint8_t b = Byte(c);
      if ((tables.char_class[b] & data::kClassUpper) != 0 && tables.case_partner[b] != 0) {
        c = static_cast<char>(tables.case_partner[b]);
      }
    }
  }
  std::string key = data::CollationKey(
      text, tables, collation.oem ? data::KeyCharset::kOem : data::KeyCharset::kWindows,
      field.size);
  key.resize(field.size, '\0');  // expansion only lengthens; this is a guard
  return key;
}

}  // namespace

void EncodeComponent(const KeyField& field, bool descending, const char* record,
                     const KeyCollation& collation, std::string* out) {
  const char* at = record + field.offset;
  std::string bytes;
  bool invert = descending;
  switch (field.type) {
    case FieldType::kShort:
    case FieldType::kLong:
      bytes = Reversed(at, field.size);
      // Flipping the top bit puts negatives below non-negatives. For a SHORT, -1 (FF FF) becomes
      // 7F FF and 0 (00 00) becomes 80 00.
      if (!bytes.empty()) bytes[0] = static_cast<char>(Byte(bytes[0]) ^ 0x80);
      break;
    case FieldType::kUShort:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kULong:
      bytes = Reversed(at, field.size);
      break;
    case FieldType::kSReal:
    case FieldType::kReal:
      bytes = Reversed(at, field.size);
      if (!bytes.empty()) {
        // A set sign bit is a negative value. Inverting every byte later clears that bit and
        // reverses the magnitude order, so larger negatives sort lower. A non-negative value
        // instead gets the bit set, which places it above every negative.
        if ((Byte(bytes[0]) & 0x80) != 0) {
          invert = !invert;
        } else {
          bytes[0] = static_cast<char>(Byte(bytes[0]) | 0x80);
        }
      }
      break;
    case FieldType::kDecimal:
      bytes.assign(at, field.size);
      if (!bytes.empty()) {
        uint8_t first = Byte(bytes[0]);
        // A first byte above 15 is taken as negative. For example, 0xF1 becomes 0x01, then 0x81,
        // and is inverted to 0x7E, below every non-negative first byte (0x80-0x8F).
        if (first > 15) {
          first &= 0x0F;
          invert = !invert;
        }
        bytes[0] = static_cast<char>(first + 0x80);
      }
      break;
    case FieldType::kString:
    case FieldType::kGroup:
    case FieldType::kCString:
    case FieldType::kPString:
      bytes = CollatedText(field, at, collation);
      break;
    default:
      bytes.assign(at, field.size);
      break;
  }
  // When a descending field holds a negative real or decimal, invert has been toggled twice and is
  // false, so the bytes are left as they are.
  if (invert) Invert(&bytes);
  out->append(bytes);
}

bool IsBlankComponent(const KeyField& field, const char* record) {
  const char* at = record + field.offset;
  switch (field.type) {
    case FieldType::kString:
    case FieldType::kGroup:
      return std::all_of(at, at + field.size, [](char c) { return c == ' '; });
    case FieldType::kCString:
    case FieldType::kPString:
      // Only the first byte is tested: a zero terminator or a zero length byte. A zero-size field
      // counts as blank.
      return field.size == 0 || at[0] == '\0';
    default:
      return std::all_of(at, at + field.size, [](char c) { return c == '\0'; });
  }
}

// These are the types EncodeComponent encodes, plus BYTE, which it copies unchanged.
bool IsKeyComponentType(data::FieldType type) {
  switch (type) {
    case FieldType::kByte:
    case FieldType::kShort:
    case FieldType::kUShort:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kLong:
    case FieldType::kULong:
    case FieldType::kSReal:
    case FieldType::kReal:
    case FieldType::kDecimal:
    case FieldType::kString:
    case FieldType::kCString:
    case FieldType::kPString:
    case FieldType::kGroup:
      return true;
    default:
      return false;
  }
}

}  // namespace vaultara::store
