#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/locked_memory.h"

namespace vaultara::platform {

// HMAC-SHA256 under one key, every message beginning with one fixed prefix,
// for many short messages. The keyed states are made once with OpenSSL's
// SHA-256: one that has absorbed the key's inner pad and the prefix, one that
// has absorbed its outer pad. Each message starts from copies of them, so
// that it costs its own compressions and nothing of the key's. OpenSSL's
// plain SHA-256 contexts hold them, which copy without allocating, where
// EVP's digest contexts allocate at each copy: a version-2 record's tag
// costs a third less than through a keyed EVP_MAC context
// (protected_file_bench's BM_UnitTag times both). The states are worth
// the key: they live in locked memory, wiped when the object goes, and the
// pads are wiped once absorbed.
class KeyedHmac {
 public:
  static constexpr size_t kSize = 32;

  // key: at most one SHA-256 block (64 bytes), as every key of the protected
  // files is; a longer one throws std::invalid_argument.
  explicit KeyedHmac(std::span<const uint8_t> key, std::span<const uint8_t> prefix = {});
  ~KeyedHmac();
  KeyedHmac(const KeyedHmac&) = delete;
  KeyedHmac& operator=(const KeyedHmac&) = delete;

  // Starts a message (after the prefix), dropping any unfinished one.
  void Start();
  void Add(const void* bytes, size_t n);
  void Add(std::span<const uint8_t> bytes) { Add(bytes.data(), bytes.size()); }
  // The HMAC of the prefix and what was added since Start.
  std::array<uint8_t, kSize> Finish();

 private:
  struct States;
  LockedMemory memory_;
  States* states_;  // in memory_
};

// SHA-256 of one buffer by OpenSSL's plain context (its one-shot call looks
// the algorithm up at every digest).
std::array<uint8_t, 32> Sha256Of(const void* bytes, size_t n);

}  // namespace vaultara::platform
