/*
 * Drops trailing blanks, then cuts: "ab  " with limit 3 gives "ab".
 */
#include "framework/data/trimmed_text.h"

#include <algorithm>

#include "data/text/text_variable.h"

namespace vaultara::framework {

std::string TrimmedTo(std::string_view text, size_t limit) {
  text = data::TrimRight(text);
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

}  // namespace vaultara::framework
