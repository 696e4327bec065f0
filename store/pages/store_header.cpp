/*
 * Converts the header between its in-memory form and its fixed-size byte layout, and answers
 * questions about the size-class regions: which class a page number belongs to, whether the
 * regions fit a file of a given length, where the page area ends, and whether the identifier
 * counter is spent. Encode and Decode carry the same fields, except that Encode also writes an own
 * offset of 0 and the header length, which Decode does not read back. Region bounds are counted in
 * 256-byte units after the header, and PageOffset turns them into byte offsets.
 */
#include "store/pages/store_header.h"

#include <algorithm>
#include <cstring>

#include "store/pages/byte_order.h"

namespace vaultara::store {

StoreHeader StoreHeader::NewFile() {
  StoreHeader header;
  std::memcpy(header.signature.data(), format::kSignature, 4);
  return header;
}

void StoreHeader::Encode(uint8_t* bytes) const {
  // Zeroing first means every byte of the layout that no field names is written as 0, so the
  // encoded header is fully determined by the fields.
  std::memset(bytes, 0, format::kHeaderSize);
  StoreU32(bytes + format::kHeaderOwnOffset, 0);
  StoreU16(bytes + format::kHeaderLength, format::kHeaderSize);
  StoreU32(bytes + format::kHeaderJournalStart, journal_start);
  StoreU32(bytes + format::kHeaderJournalEnd, journal_end);
  std::memcpy(bytes + format::kHeaderSignature, signature.data(), 4);
  // The identifier is copied as raw bytes, so its big-endian order is kept exactly as stored.
  std::memcpy(bytes + format::kHeaderIdentifier, identifier.data(), 4);
  StoreU32(bytes + format::kHeaderChangeCounter, change_counter);
  // Decode casts back to int32_t, so a negative root page survives a round trip.
  StoreU32(bytes + format::kHeaderRootPage, static_cast<uint32_t>(root_page));
  for (int c = 0; c < format::kRegionCount; ++c) {
    StoreU32(bytes + format::kHeaderRegionStarts + 4 * c, region_start[c]);
    StoreU32(bytes + format::kHeaderRegionEnds + 4 * c, region_end[c]);
  }
}

StoreHeader StoreHeader::Decode(const uint8_t* bytes) {
  StoreHeader header;
  header.journal_start = LoadU32(bytes + format::kHeaderJournalStart);
  header.journal_end = LoadU32(bytes + format::kHeaderJournalEnd);
  std::memcpy(header.signature.data(), bytes + format::kHeaderSignature, 4);
  std::memcpy(header.identifier.data(), bytes + format::kHeaderIdentifier, 4);
  header.change_counter = LoadU32(bytes + format::kHeaderChangeCounter);
  header.root_page = static_cast<int32_t>(LoadU32(bytes + format::kHeaderRootPage));
  for (int c = 0; c < format::kRegionCount; ++c) {
    header.region_start[c] = LoadU32(bytes + format::kHeaderRegionStarts + 4 * c);
    header.region_end[c] = LoadU32(bytes + format::kHeaderRegionEnds + 4 * c);
  }
  return header;
}

bool StoreHeader::HasSignature() const {
  return std::memcmp(signature.data(), format::kSignature, 4) == 0;
}

int StoreHeader::ClassOf(int64_t page) const {
  if (page < 0) return 0;
  for (int c = format::kMinClass; c <= format::kMaxClass; ++c) {
    if (page >= region_start[c] && page < region_end[c]) {
      // The search stops at the first region that holds the number. For example, with region 3
      // spanning 10 to 19, page 13 gives (13-10)%3 == 0 and so class 3, while page 14 gives 0
      // without any other class being tried.
      return (page - region_start[c]) % c == 0 ? c : 0;
    }
  }
  return 0;
}

std::string StoreHeader::RegionProblem(uint64_t file_size) const {
  uint64_t below = 0;  // the end of the highest non-empty region so far
  for (int c = format::kMinClass; c <= format::kMaxClass; ++c) {
    const uint64_t start = region_start[c];
    const uint64_t end = region_end[c];
    const std::string region = "region " + std::to_string(c);
    if (start > end) return region + " starts after its end";
    if ((end - start) % static_cast<uint64_t>(c) != 0) {
      return region + " is not a whole number of pages";
    }
    // An empty region has already passed both checks above, since 0 % c is 0, and it does not move
    // below, so it may stand anywhere.
    if (start == end) continue;
    if (start < below) return region + " overlaps a region below it";
    // With a 512-byte header, a region ending at 40 needs 512 + 256*40 = 10752 bytes, which is
    // refused in a 10000-byte file. The clamp keeps every page offset within 32 bits.
    if (PageOffset(static_cast<int64_t>(end)) > std::min<uint64_t>(file_size, UINT32_MAX)) {
      return region + " ends beyond the end of the file";
    }
    below = end;
  }
  return {};
}

bool StoreHeader::IdentifiersExhausted() const {
  // The limit is shifted into the top byte, and one below it is the last value the counter may
  // hold. The stored bytes are compared as a big-endian number.
  const uint32_t last_usable = (uint32_t{format::kIdentifierLimit} << 24) - 1;
  return LoadBigU32(identifier.data()) >= last_usable;
}

uint32_t StoreHeader::EndOfPageArea() const {
  // The highest class is scanned first. Because RegionProblem requires non-empty regions to rise
  // with class, the first non-empty region found ends the page area.
  for (int c = format::kMaxClass; c >= format::kMinClass; --c) {
    if (region_end[c] > region_start[c]) {
      return static_cast<uint32_t>(PageOffset(region_end[c]));
    }
  }
  return format::kHeaderSize;
}

}  // namespace vaultara::store
