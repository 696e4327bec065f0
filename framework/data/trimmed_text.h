#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vaultara::framework {

// text without its trailing blanks, cut to at most limit characters: how the
// framework keeps the texts it is handed (file and field names, settings
// names, messages).
std::string TrimmedTo(std::string_view text, size_t limit);

}  // namespace vaultara::framework
