#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vaultara::cli {

// An expiry date as typed: ISO 8601 ("2027-03-31") or the system's short
// date form; an empty text is no date (0). nullopt when it is neither.
std::optional<int32_t> ParseDate(const std::string& text);
// The day number as ISO 8601; empty for 0.
std::string IsoDate(int32_t day);
// The day number in the system's short date form; empty for 0.
std::string ShortDate(int32_t day);

}  // namespace vaultara::cli
