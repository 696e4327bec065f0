/*
 * Implements the version-2 record layout: little-endian fields, unit tags, anchor slots and the
 * epoch-table root. UnitTagger seals a record by writing its epochs and then an HMAC over the unit
 * number and the record's first 72 bytes; it verifies by recomputing, with 128 slots of records
 * known right that spare repeat HMACs. ChunkDigests keeps a SHA-256 per 1024 epochs, and its root
 * is an HMAC over the anchor epoch, the table length and those digests. Callers must mark changed
 * units before Root, since only marked chunks are hashed again. TableFor rebuilds, from the
 * records on disk, the table an anchor stands for.
 */
#include "platform/unit_records.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace vaultara::platform::unit_records {

namespace {

// Fields are little-endian whatever the host: Put32(at, 0x01020304) writes 04 03 02 01.
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}
uint64_t Get64(const uint8_t* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

uint32_t EpochOf(const uint8_t* record) { return Get32(record + kEpochAt); }
uint32_t PreviousOf(const uint8_t* record) { return Get32(record + kPreviousAt); }

bool IsZeroRecord(const uint8_t* record) {
  // An all-zero record is a unit never written; TableFor gives it epoch 0.
  static constexpr uint8_t kZeros[kRecord] = {};
  return std::memcmp(record, kZeros, kRecord) == 0;
}

UnitTagger::UnitTagger(std::span<const uint8_t> tag_key, const std::array<uint8_t, 16>& salt)
    : hmac_(tag_key, salt) {}

std::array<uint8_t, KeyedHmac::kSize> UnitTagger::Mac(uint64_t n, const uint8_t* record) {
  // The unit number goes first as 8 bytes, so a record moved to another unit's place fails; the
  // tag bytes themselves are left out of the HMAC.
  uint8_t number[8];
  Put64(number, n);
  hmac_.Start();
  hmac_.Add(number, sizeof number);
  hmac_.Add(record, kTagAt);
  return hmac_.Finish();
}

void UnitTagger::Remember(uint64_t n, const uint8_t* record, bool read) {
  // Units 5 and 133 share slot 5; whichever is kept last pushes the other out.
  Known& known = known_[n % kKnown];
  // What is read is kept; what is written only in place of its own unit's
  // record, so that a commit's many writes do not push out the records
  // read at every statement.
  if (!read && known.n != n) return;
  known.n = n;
  std::memcpy(known.record, record, kRecord);
}

void UnitTagger::Seal(uint64_t n, uint32_t epoch, uint32_t previous, uint8_t* record) {
  Put32(record + kEpochAt, epoch);
  Put32(record + kPreviousAt, previous);
  const auto mac = Mac(n, record);
  std::memcpy(record + kTagAt, mac.data(), kTagSize);
  Remember(n, record, false);
}

bool UnitTagger::Verify(uint64_t n, const uint8_t* record) {
  const Known& known = known_[n % kKnown];
  // Bytes identical to a record already known right pass without an HMAC.
  if (known.n == n && std::memcmp(known.record, record, kRecord) == 0) return true;
  const auto mac = Mac(n, record);
  // Only the first 12 of the 32 HMAC bytes are stored and compared.
  if (CRYPTO_memcmp(mac.data(), record + kTagAt, kTagSize) != 0) return false;
  Remember(n, record, true);
  return true;
}

bool PadsClear(const uint8_t* data, size_t n) {
  // Each 256-byte group holds three 84-byte records in bytes 0..251, so padding is bytes 252..255
  // of each group, cut at n. With n = 300, only bytes 252..255 are checked.
  for (size_t pad = kPerGroup * kRecord; pad < n; pad += kGroup) {
    for (size_t at = pad; at < std::min(n, pad + kGroup - kPerGroup * kRecord); ++at) {
      if (data[at] != 0) return false;
    }
  }
  return true;
}

std::array<uint8_t, AnchorSlot::kSize> AnchorSlot::Encode() const {
  // Epoch at 0..3, units at 8..15, root at 16..47; bytes 4..7 and 48..63 stay zero.
  std::array<uint8_t, kSize> out{};
  Put32(out.data(), epoch);
  Put64(out.data() + 8, units);
  std::memcpy(out.data() + 16, root.data(), root.size());
  return out;
}

AnchorSlot AnchorSlot::Decode(const uint8_t* bytes) {
  AnchorSlot slot;
  slot.epoch = Get32(bytes);
  slot.units = Get64(bytes + 8);
  std::memcpy(slot.root.data(), bytes + 16, slot.root.size());
  return slot;
}

std::array<uint8_t, 32> AnchorRoot(std::span<const uint8_t> anchor_key,
                                   const std::array<uint8_t, 16>& salt, uint32_t epoch,
                                   const std::vector<uint32_t>& epochs) {
  // A fresh ChunkDigests has nothing kept, so every chunk is hashed.
  ChunkDigests digests(anchor_key, salt);
  return digests.Root(epoch, epochs);
}

ChunkDigests::ChunkDigests(std::span<const uint8_t> anchor_key, const std::array<uint8_t, 16>& salt)
    : hmac_(anchor_key, salt) {}

void ChunkDigests::ChangedFrom(uint64_t n) {
  // Chunks past stale_'s end need no mark, because Root adds new chunks already marked stale.
  for (uint64_t chunk = n / kChunk; chunk < stale_.size(); ++chunk) stale_[chunk] = true;
}

void ChunkDigests::Forget() {
  digests_.clear();
  stale_.clear();
  units_ = 0;
}

std::array<uint8_t, 32> ChunkDigests::Root(uint32_t epoch, const std::vector<uint32_t>& epochs) {
  // A length change marks the chunks from the shorter length on. For example, going from 2500
  // units to 2000 marks chunk 1 (2000 / 1024) and beyond.
  if (epochs.size() != units_) ChangedFrom(std::min<uint64_t>(units_, epochs.size()));
  const size_t chunks = (epochs.size() + kChunk - 1) / kChunk;
  digests_.resize(chunks);
  stale_.resize(chunks, true);
  units_ = epochs.size();
  for (size_t index = 0; index < chunks; ++index) {
    if (!stale_[index]) continue;
    const size_t first = index * kChunk;
    // The last chunk may be partial: 2500 units give 3 chunks, the last holding 452 epochs.
    const size_t count = std::min(kChunk, epochs.size() - first);
    const uint32_t* table = epochs.data() + first;
    // On a little-endian host the array already has the file's byte order; otherwise it is
    // converted into chunk_.
    if constexpr (std::endian::native == std::endian::little) {
      digests_[index] = Sha256Of(table, count * 4);  // already as the file stores them
    } else {
      chunk_.resize(count * 4);
      for (size_t i = 0; i < count; ++i) Put32(chunk_.data() + 4 * i, table[i]);
      digests_[index] = Sha256Of(chunk_.data(), chunk_.size());
    }
    stale_[index] = false;
  }
  // The anchor epoch and table length go in ahead of the digests, so tables differing in either
  // give different roots.
  uint8_t head[4 + 8];
  Put32(head, epoch);
  Put64(head + 4, epochs.size());
  hmac_.Start();
  hmac_.Add(head, sizeof head);
  for (const auto& digest : digests_) hmac_.Add(digest);
  return hmac_.Finish();
}

std::vector<uint32_t> TableFor(uint32_t epoch, uint64_t units, const uint8_t* data, size_t n) {
  const uint64_t present = UnitsWithin(n);
  // Units beyond the end count as 0; a count far beyond it is no anchor of
  // this file, and gets a table of another length (whose root differs).
  std::vector<uint32_t> table(units <= present + kChunk ? units : present + 1);
  for (uint64_t unit = 0; unit < table.size() && unit < present; ++unit) {
    const uint8_t* record = data + RecordOffset(unit);
    if (IsZeroRecord(record)) continue;
    const uint32_t written = EpochOf(record);
    // A unit rewritten after the anchor takes its previous epoch. With anchor 7 and a record at
    // epoch 9 whose previous is 6, the entry is 6.
    table[unit] = written <= epoch ? written : PreviousOf(record);
  }
  return table;
}

}  // namespace vaultara::platform::unit_records
