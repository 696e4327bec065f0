#include "platform/unit_records.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vaultara::platform::unit_records {

namespace {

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

// An HMAC-SHA256 context keyed once; each message starts again from the
// key's state.
EVP_MAC_CTX* NewHmac(std::span<const uint8_t> key) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* context = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
  EVP_MAC_free(mac);
  char digest[] = "SHA256";
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
  if (context == nullptr || EVP_MAC_init(context, key.data(), key.size(), parameters) != 1) {
    EVP_MAC_CTX_free(context);
    throw std::runtime_error("HMAC-SHA256 is not available");
  }
  return context;
}

std::array<uint8_t, 32> Finish(EVP_MAC_CTX* context) {
  std::array<uint8_t, 32> out{};
  size_t length = 0;
  EVP_MAC_final(context, out.data(), &length, out.size());
  return out;
}

}  // namespace

uint32_t EpochOf(const uint8_t* record) { return Get32(record + kEpochAt); }
uint32_t PreviousOf(const uint8_t* record) { return Get32(record + kPreviousAt); }

bool IsZeroRecord(const uint8_t* record) {
  static constexpr uint8_t kZeros[kRecord] = {};
  return std::memcmp(record, kZeros, kRecord) == 0;
}

UnitTagger::UnitTagger(std::span<const uint8_t> tag_key, const std::array<uint8_t, 16>& salt)
    : context_(NewHmac(tag_key)), salt_(salt) {}

UnitTagger::~UnitTagger() { EVP_MAC_CTX_free(context_); }

std::array<uint8_t, 32> UnitTagger::Mac(uint64_t n, const uint8_t* record) {
  uint8_t head[16 + 8];
  std::memcpy(head, salt_.data(), salt_.size());
  Put64(head + 16, n);
  EVP_MAC_init(context_, nullptr, 0, nullptr);
  EVP_MAC_update(context_, head, sizeof head);
  EVP_MAC_update(context_, record, kTagAt);
  return Finish(context_);
}

void UnitTagger::Seal(uint64_t n, uint32_t epoch, uint32_t previous, uint8_t* record) {
  Put32(record + kEpochAt, epoch);
  Put32(record + kPreviousAt, previous);
  const auto mac = Mac(n, record);
  std::memcpy(record + kTagAt, mac.data(), kTagSize);
}

bool UnitTagger::Verify(uint64_t n, const uint8_t* record) {
  const auto mac = Mac(n, record);
  return CRYPTO_memcmp(mac.data(), record + kTagAt, kTagSize) == 0;
}

bool PadsClear(const uint8_t* data, size_t n) {
  for (size_t pad = kPerGroup * kRecord; pad < n; pad += kGroup) {
    for (size_t at = pad; at < std::min(n, pad + kGroup - kPerGroup * kRecord); ++at) {
      if (data[at] != 0) return false;
    }
  }
  return true;
}

std::array<uint8_t, AnchorSlot::kSize> AnchorSlot::Encode() const {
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
  ChunkDigests digests;
  return digests.Root(anchor_key, salt, epoch, epochs);
}

void ChunkDigests::ChangedFrom(uint64_t n) {
  for (uint64_t chunk = n / kChunk; chunk < stale_.size(); ++chunk) stale_[chunk] = true;
}

void ChunkDigests::Forget() {
  digests_.clear();
  stale_.clear();
  units_ = 0;
}

std::array<uint8_t, 32> ChunkDigests::Root(std::span<const uint8_t> anchor_key,
                                           const std::array<uint8_t, 16>& salt, uint32_t epoch,
                                           const std::vector<uint32_t>& epochs) {
  if (epochs.size() != units_) ChangedFrom(std::min<uint64_t>(units_, epochs.size()));
  const size_t chunks = (epochs.size() + kChunk - 1) / kChunk;
  digests_.resize(chunks);
  stale_.resize(chunks, true);
  units_ = epochs.size();
  EVP_MAC_CTX* context = NewHmac(anchor_key);
  uint8_t head[16 + 4 + 8];
  std::memcpy(head, salt.data(), salt.size());
  Put32(head + 16, epoch);
  Put64(head + 20, epochs.size());
  EVP_MAC_update(context, head, sizeof head);
  std::vector<uint8_t> chunk;
  for (size_t index = 0; index < chunks; ++index) {
    if (stale_[index]) {
      const size_t first = index * kChunk;
      const size_t count = std::min(kChunk, epochs.size() - first);
      chunk.resize(count * 4);
      for (size_t i = 0; i < count; ++i) Put32(chunk.data() + 4 * i, epochs[first + i]);
      SHA256(chunk.data(), chunk.size(), digests_[index].data());
      stale_[index] = false;
    }
    EVP_MAC_update(context, digests_[index].data(), digests_[index].size());
  }
  const auto root = Finish(context);
  EVP_MAC_CTX_free(context);
  return root;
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
    table[unit] = written <= epoch ? written : PreviousOf(record);
  }
  return table;
}

}  // namespace vaultara::platform::unit_records
