#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;
struct evp_md_st;

namespace vaultara::platform {

// HMAC-SHA256 under one key, every message beginning with one fixed prefix,
// for many short messages. The keyed states are made once with OpenSSL's
// SHA-256: one that has absorbed the key's inner pad and the prefix, one that
// has absorbed its outer pad. Each message starts from copies of them, so
// that it costs its own compressions and nothing of the key's (a 72-byte
// record: three compressions, where a keyed EVP_MAC context spends as much
// again on its layers). The states are worth the key: they live as long as
// the object, and the pads are wiped once absorbed.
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
  evp_md_ctx_st* inner_ = nullptr;
  evp_md_ctx_st* outer_ = nullptr;
  evp_md_ctx_st* work_ = nullptr;
};

// SHA-256 through one OpenSSL context kept for reuse (the one-shot call
// fetches the algorithm at every digest).
class Sha256 {
 public:
  static constexpr size_t kSize = 32;

  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  std::array<uint8_t, kSize> Of(const void* bytes, size_t n);

 private:
  evp_md_st* digest_ = nullptr;
  evp_md_ctx_st* context_ = nullptr;
};

}  // namespace vaultara::platform
