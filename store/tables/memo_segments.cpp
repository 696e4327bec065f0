/*
 * Validates and joins a memo's segments in one pass. For each segment, the number in its key is
 * checked against its place, its size is checked against a full segment, and its data is appended.
 * The joined text is then checked against the memo's declared size, or for a blob against its
 * length field.
 */
#include "store/tables/memo_segments.h"

#include "store/pages/byte_order.h"
#include "store/tables/entry_kinds.h"

namespace vaultara::store {

std::string JoinMemoSegments(const StoredMemo& memo, const std::vector<MemoSegment>& segments,
                             std::string* content) {
  content->clear();
  for (size_t n = 0; n < segments.size(); ++n) {
    const MemoSegment& segment = segments[n];
    if (segment.key.size() != entry_kind::kMemoKeyLength) return "a segment key of wrong length";
    const auto* tail =
        reinterpret_cast<const uint8_t*>(segment.key.data()) + entry_kind::kMemoKeyLength - 2;
    // The last two key bytes hold the segment number, big-endian: the bytes 0x01 0x02 give 258.
    const size_t number = static_cast<size_t>(tail[0]) << 8 | tail[1];
    if (number != n) {
      return "segment " + std::to_string(number) + " where segment " + std::to_string(n) +
             " should be";
    }
    size_t full = entry_kind::kMemoSegmentSize;
    // A blob's first segment also carries the length field, so it may be that much longer.
    if (memo.blob() && n == 0) full += entry_kind::kBlobLengthSize;
    const bool last = n + 1 == segments.size();
    if (segment.data.size() > full || (!last && segment.data.size() != full) ||
        segment.data.empty()) {
      return "segment " + std::to_string(n) + " holds " + std::to_string(segment.data.size()) +
             " bytes";
    }
    content->append(segment.data);
  }
  // No segments gives empty content, which passes for both kinds of memo.
  if (content->empty()) return {};
  if (!memo.blob()) {
    if (content->size() > memo.size) {
      return std::to_string(content->size()) + " bytes in a memo of " + std::to_string(memo.size);
    }
    return {};
  }
  if (content->size() < entry_kind::kBlobLengthSize) return "a blob too short for its length";
  const uint32_t length = LoadU32(reinterpret_cast<const uint8_t*>(content->data()));
  // The field must count exactly the bytes stored after it.
  if (length != content->size() - entry_kind::kBlobLengthSize) {
    return "blob length " + std::to_string(length) + " but " +
           std::to_string(content->size() - entry_kind::kBlobLengthSize) + " bytes stored";
  }
  return {};
}

}  // namespace vaultara::store
