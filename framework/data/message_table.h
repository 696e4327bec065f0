#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vaultara::framework {

// A message as an application table declares it.
struct MessageDeclaration {
  uint16_t id;
  uint8_t level;
  std::string_view title;
  std::string_view text;
};

// Packs messages into the form AppendMessageTable reads: the entry count
// (two bytes, little-endian), then per entry the id (two bytes), the level,
// the title and the text, each of the last two a length byte and at most 255
// characters (longer ones are cut).
std::string PackMessageTable(const std::vector<MessageDeclaration>& messages);

// The framework's own messages, packed, in their stored order.
const std::string& DefaultMessageTable();

}  // namespace vaultara::framework
