#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/tables/table_declaration.h"

namespace vaultara::store {

// One stored segment of a memo: its entry's key and data, in key order.
struct MemoSegment {
  std::string_view key;
  std::string_view data;
};

// Joins the segments of one memo into its stored form (a blob's with its
// length in front) and checks that they are exactly what writing that form
// makes: keys of the memo key length numbered 0, 1, 2, ... without a gap,
// every segment full but the last, which is not empty; a text memo no longer
// than declared; a blob whose length field counts the bytes after it.
// Returns an empty text and sets *content when they are; otherwise says what
// is wrong (and *content is unspecified). Work and memory are bounded by the
// segments' size.
std::string JoinMemoSegments(const StoredMemo& memo, const std::vector<MemoSegment>& segments,
                             std::string* content);

}  // namespace vaultara::store
