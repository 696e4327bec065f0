/*
 * Packs a collation block as a flag byte, the locale block and an optional text byte, and unpacks
 * it again. Decode leaves the defaults in place when the data is too short to hold a locale.
 */
#include "store/tables/collation_block.h"

#include <cstring>

namespace vaultara::store {

std::string CollationBlock::Encode() const {
  std::string data(1, oem ? '\1' : '\0');
  // Without a stored locale, the locale currently in force is saved.
  const data::LocaleBlock block = locale ? *locale : data::SaveLocale();
  data.append(reinterpret_cast<const char*>(block.data()), block.size());
  if (utf8) data.push_back(static_cast<char>(kCollationTextUtf8));
  return data;
}

CollationBlock CollationBlock::Decode(std::string_view data) {
  CollationBlock block;
  if (data.size() < 1 + data::kLocaleBlockSize) return block;
  block.oem = data[0] != 0;
  data::LocaleBlock locale;
  std::memcpy(locale.data(), data.data() + 1, locale.size());
  block.locale = locale;
  if (data.size() > 1 + data::kLocaleBlockSize) {
    const auto text = static_cast<uint8_t>(data[1 + data::kLocaleBlockSize]);
    block.utf8 = text == kCollationTextUtf8;
    // Any value other than 0 or the UTF-8 marker marks the block as unknown.
    block.known = text == 0 || text == kCollationTextUtf8;
  }
  return block;
}

}  // namespace vaultara::store
