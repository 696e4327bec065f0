#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/text/character_tables.h"

namespace vaultara::store {

// The data of a table's collation block (T, 0xFB, 0x01): what a reader must
// know before it reads a string of the table.
//
//   OEM flag     1 byte, nonzero: strings are stored in code page 437
//   locale       the 1152-byte locale block (data::SaveLocale) in force when
//                the table was made; its string keys are built with it
//   text         1 byte, only in a table that keeps its text in UTF-8: 0x01.
//                Without it (every table made before UTF-8 was known, and
//                every table made in Windows-1252 since) the text is
//                Windows-1252; an unknown value is refused by the opener.
struct CollationBlock {
  bool oem = false;
  std::optional<data::LocaleBlock> locale;  // absent when the block is short
  bool utf8 = false;
  bool known = true;  // false: a text value this program does not know

  std::string Encode() const;
  static CollationBlock Decode(std::string_view data);
};

inline constexpr uint8_t kCollationTextUtf8 = 0x01;

}  // namespace vaultara::store
