#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/keyed_hmac.h"

namespace vaultara::platform {

// The pieces of a version-2 protected file (docs/protected_files.md): each
// 64-byte data unit in an 84-byte record with its epochs and a tag, three
// records to a 256-byte group; and the anchor slots that hold the epoch
// table's root.
namespace unit_records {

inline constexpr size_t kUnit = 64;
inline constexpr size_t kRecord = 84;
inline constexpr size_t kGroup = 256;
inline constexpr size_t kPerGroup = 3;
inline constexpr size_t kTagSize = 12;
inline constexpr size_t kEpochAt = 64;
inline constexpr size_t kPreviousAt = 68;
inline constexpr size_t kTagAt = 72;
inline constexpr size_t kChunk = 1024;  // epochs hashed together for the root

// Where unit n's record starts, counted from the end of the envelope.
constexpr uint64_t RecordOffset(uint64_t n) {
  return n / kPerGroup * kGroup + n % kPerGroup * kRecord;
}
// The bytes that hold units [0, units): the end of the last record.
constexpr uint64_t BytesFor(uint64_t units) {
  return units == 0 ? 0 : RecordOffset(units - 1) + kRecord;
}
// The whole records within bytes (counted from the end of the envelope).
constexpr uint64_t UnitsWithin(uint64_t bytes) {
  const uint64_t rest = bytes % kGroup;
  return bytes / kGroup * kPerGroup + std::min<uint64_t>(rest / kRecord, kPerGroup);
}

uint32_t EpochOf(const uint8_t* record);
uint32_t PreviousOf(const uint8_t* record);
bool IsZeroRecord(const uint8_t* record);
// Whether the 4 bytes after each group's records are zero in the data area
// (n bytes).
bool PadsClear(const uint8_t* data, size_t n);

// Unit tags: HMAC-SHA256 under the tag key of the file's salt, the unit
// number and the record's first 72 bytes, cut to kTagSize.
class UnitTagger {
 public:
  UnitTagger(std::span<const uint8_t> tag_key, const std::array<uint8_t, 16>& salt);

  // Fills in record's epoch, previous and tag (its cipher text is there).
  void Seal(uint64_t n, uint32_t epoch, uint32_t previous, uint8_t* record);
  // Whether record's tag is right for unit n. A record byte for byte one
  // this tagger found right for unit n lately, or sealed since, is right
  // without its HMAC: the same bytes give the same tag (the store reads its
  // header, which its commits keep writing, at every statement).
  bool Verify(uint64_t n, const uint8_t* record);

 private:
  std::array<uint8_t, KeyedHmac::kSize> Mac(uint64_t n, const uint8_t* record);
  void Remember(uint64_t n, const uint8_t* record, bool read);

  KeyedHmac hmac_;
  // Records known right, by unit number modulo their count.
  struct Known {
    uint64_t n = UINT64_MAX;
    uint8_t record[kRecord] = {};
  };
  static constexpr size_t kKnown = 128;
  std::array<Known, kKnown> known_;
};

// An anchor slot: the epoch of the anchor, the units it covers and the root
// over their epochs.
struct AnchorSlot {
  static constexpr size_t kSize = 64;
  // Where the two slots lie in the envelope, each alone in its sector.
  static constexpr size_t kOffsets[2] = {2048, 3072};

  uint32_t epoch = 0;
  uint64_t units = 0;
  std::array<uint8_t, 32> root{};

  std::array<uint8_t, kSize> Encode() const;
  static AnchorSlot Decode(const uint8_t* bytes);
};

// The root of an epoch table for anchor epoch `epoch`.
std::array<uint8_t, 32> AnchorRoot(std::span<const uint8_t> anchor_key,
                                   const std::array<uint8_t, 16>& salt, uint32_t epoch,
                                   const std::vector<uint32_t>& epochs);

// The digests of an epoch table's chunks, kept from one root to the next so
// that a writer's anchor hashes again only the chunks whose epochs changed
// since its last one (a commit touches a few units of a large file).
class ChunkDigests {
 public:
  ChunkDigests(std::span<const uint8_t> anchor_key, const std::array<uint8_t, 16>& salt);

  // The root of epochs, as AnchorRoot gives it, from the digests kept for
  // the chunks not marked changed since the last root (every chunk at or
  // beyond the shorter of this table and the last one counts as changed).
  std::array<uint8_t, 32> Root(uint32_t epoch, const std::vector<uint32_t>& epochs);
  // Unit n's epoch changed.
  void Changed(uint64_t n) {
    if (n / kChunk < stale_.size()) stale_[n / kChunk] = true;
  }
  // The table's units from n on changed, or were cut off.
  void ChangedFrom(uint64_t n);
  // Nothing kept: the next root hashes every chunk.
  void Forget();

 private:
  KeyedHmac hmac_;
  std::vector<uint8_t> chunk_;  // a chunk's epochs as the file stores them
  std::vector<std::array<uint8_t, 32>> digests_;
  std::vector<bool> stale_;
  uint64_t units_ = 0;  // the length of the table last digested
};

// The table the anchor (epoch, units) stands for, built from the records of
// the file's data area (`data`, n bytes): an epoch at most the anchor's is
// taken, a later one's previous, a zero record or a missing one gives 0.
std::vector<uint32_t> TableFor(uint32_t epoch, uint64_t units, const uint8_t* data, size_t n);

}  // namespace unit_records
}  // namespace vaultara::platform
