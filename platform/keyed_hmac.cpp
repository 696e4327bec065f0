#include "platform/keyed_hmac.h"

// The plain SHA-256 context: a struct that copies without allocating, which
// OpenSSL 3 marks deprecated in favour of EVP's, whose copies allocate.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <new>
#include <stdexcept>
#include <type_traits>

namespace vaultara::platform {

namespace {

constexpr size_t kBlock = 64;  // SHA-256's block, the size of HMAC's pads

void Check(int result) {
  if (result != 1) throw std::runtime_error("SHA-256 failed");
}

}  // namespace

struct KeyedHmac::States {
  SHA256_CTX inner;  // after the key's inner pad and the prefix
  SHA256_CTX outer;  // after the key's outer pad
  SHA256_CTX work;   // the message under way
  uint8_t pad[kBlock];
};
static_assert(std::is_trivially_copyable_v<SHA256_CTX>);

KeyedHmac::KeyedHmac(std::span<const uint8_t> key, std::span<const uint8_t> prefix)
    : memory_(sizeof(States)), states_(new (memory_.data()) States) {
  if (key.size() > kBlock) throw std::invalid_argument("an HMAC key longer than a block");
  // HMAC (RFC 2104): H((K ^ opad) || H((K ^ ipad) || message)), K the key
  // padded with zeros to a block.
  const auto pad = [&](uint8_t with) {
    for (size_t i = 0; i < kBlock; ++i) states_->pad[i] = (i < key.size() ? key[i] : 0) ^ with;
  };
  pad(0x36);
  Check(SHA256_Init(&states_->inner));
  Check(SHA256_Update(&states_->inner, states_->pad, kBlock));
  Check(SHA256_Update(&states_->inner, prefix.data(), prefix.size()));
  pad(0x5c);
  Check(SHA256_Init(&states_->outer));
  Check(SHA256_Update(&states_->outer, states_->pad, kBlock));
  OPENSSL_cleanse(states_->pad, kBlock);
}

KeyedHmac::~KeyedHmac() = default;  // memory_ wipes the states

void KeyedHmac::Start() { states_->work = states_->inner; }

void KeyedHmac::Add(const void* bytes, size_t n) { Check(SHA256_Update(&states_->work, bytes, n)); }

std::array<uint8_t, KeyedHmac::kSize> KeyedHmac::Finish() {
  std::array<uint8_t, kSize> inner{};
  std::array<uint8_t, kSize> out{};
  Check(SHA256_Final(inner.data(), &states_->work));
  states_->work = states_->outer;
  Check(SHA256_Update(&states_->work, inner.data(), inner.size()));
  Check(SHA256_Final(out.data(), &states_->work));
  return out;
}

std::array<uint8_t, 32> Sha256Of(const void* bytes, size_t n) {
  std::array<uint8_t, 32> out{};
  SHA256_CTX context;
  Check(SHA256_Init(&context));
  Check(SHA256_Update(&context, bytes, n));
  Check(SHA256_Final(out.data(), &context));
  return out;
}

}  // namespace vaultara::platform
