/*
 * Splits a table address into the store file path and an upper-case table name, checking the file
 * system so that a folder whose own name contains the separator stays part of the path, and
 * rebuilds the shown form from the two parts.
 */
#include "store/tables/table_name.h"

#include "data/text/character_tables.h"

namespace vaultara::store {

bool HasExtension(std::string_view path) {
  // Only the last component counts, and a leading dot is not an extension: "a.b/file" and
  // "dir/.cfg" both get the default extension.
  const size_t slash = path.find_last_of("/\\:");
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = last.rfind('.');
  return dot != std::string_view::npos && dot != 0;
}

TableName TableName::Split(std::string_view name, platform::Platform& platform) {
  TableName result;
  std::string_view path = name;
  std::string_view table;
  bool split = false;
  for (size_t at = name.find(kTableSeparator); at != std::string_view::npos;
       at = name.find(kTableSeparator, at + 1)) {
    const std::string left(name.substr(0, at));
    // For example, in "x\!y\!T" where folder "x\!y" exists, the first separator is skipped, and
    // the path becomes "x\!y" with table "T".
    if (!left.empty() && platform.IsDirectory(left)) continue;
    path = name.substr(0, at);
    table = name.substr(at + kTableSeparator.size());
    split = true;
    break;
  }
  result.path = std::string(path);
  if (!result.path.empty() && !HasExtension(result.path)) result.path += kDefaultExtension;
  result.table = split ? data::ToUpper(table) : std::string(kUnnamedTable);
  return result;
}

std::string TableName::DisplayName() const {
  if (table == kUnnamedTable) return path;
  return path + std::string(kTableSeparator) + table;
}

}  // namespace vaultara::store
