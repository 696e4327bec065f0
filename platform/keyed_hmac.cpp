#include "platform/keyed_hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace vaultara::platform {

namespace {

constexpr size_t kBlock = 64;  // SHA-256's block, the size of HMAC's pads

EVP_MD* FetchSha256() {
  EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (digest == nullptr) throw std::runtime_error("SHA-256 is not available");
  return digest;
}

void Fail(const char* what) { throw std::runtime_error(what); }

}  // namespace

KeyedHmac::KeyedHmac(std::span<const uint8_t> key, std::span<const uint8_t> prefix) {
  if (key.size() > kBlock) throw std::invalid_argument("an HMAC key longer than a block");
  EVP_MD* digest = FetchSha256();
  inner_ = EVP_MD_CTX_new();
  outer_ = EVP_MD_CTX_new();
  work_ = EVP_MD_CTX_new();
  // HMAC (RFC 2104): H((K ^ opad) || H((K ^ ipad) || message)), K the key
  // padded with zeros to a block.
  uint8_t inner_pad[kBlock];
  uint8_t outer_pad[kBlock];
  for (size_t i = 0; i < kBlock; ++i) {
    const uint8_t k = i < key.size() ? key[i] : 0;
    inner_pad[i] = k ^ 0x36;
    outer_pad[i] = k ^ 0x5c;
  }
  const bool ok = inner_ != nullptr && outer_ != nullptr && work_ != nullptr &&
                  EVP_DigestInit_ex2(inner_, digest, nullptr) == 1 &&
                  EVP_DigestUpdate(inner_, inner_pad, kBlock) == 1 &&
                  EVP_DigestUpdate(inner_, prefix.data(), prefix.size()) == 1 &&
                  EVP_DigestInit_ex2(outer_, digest, nullptr) == 1 &&
                  EVP_DigestUpdate(outer_, outer_pad, kBlock) == 1;
  OPENSSL_cleanse(inner_pad, sizeof inner_pad);
  OPENSSL_cleanse(outer_pad, sizeof outer_pad);
  EVP_MD_free(digest);
  if (!ok) {
    EVP_MD_CTX_free(inner_);
    EVP_MD_CTX_free(outer_);
    EVP_MD_CTX_free(work_);
    Fail("HMAC-SHA256 is not available");
  }
}

KeyedHmac::~KeyedHmac() {
  // Freeing a context cleanses its state.
  EVP_MD_CTX_free(inner_);
  EVP_MD_CTX_free(outer_);
  EVP_MD_CTX_free(work_);
}

void KeyedHmac::Start() {
  if (EVP_MD_CTX_copy_ex(work_, inner_) != 1) Fail("SHA-256 failed");
}

void KeyedHmac::Add(const void* bytes, size_t n) {
  if (EVP_DigestUpdate(work_, bytes, n) != 1) Fail("SHA-256 failed");
}

std::array<uint8_t, KeyedHmac::kSize> KeyedHmac::Finish() {
  std::array<uint8_t, kSize> inner{};
  std::array<uint8_t, kSize> out{};
  unsigned length = 0;
  const bool ok = EVP_DigestFinal_ex(work_, inner.data(), &length) == 1 &&
                  EVP_MD_CTX_copy_ex(work_, outer_) == 1 &&
                  EVP_DigestUpdate(work_, inner.data(), inner.size()) == 1 &&
                  EVP_DigestFinal_ex(work_, out.data(), &length) == 1;
  if (!ok) Fail("SHA-256 failed");
  return out;
}

Sha256::Sha256() : digest_(FetchSha256()), context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr) {
    EVP_MD_free(digest_);
    Fail("SHA-256 is not available");
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_);
  EVP_MD_free(digest_);
}

std::array<uint8_t, Sha256::kSize> Sha256::Of(const void* bytes, size_t n) {
  std::array<uint8_t, kSize> out{};
  unsigned length = 0;
  const bool ok = EVP_DigestInit_ex2(context_, digest_, nullptr) == 1 &&
                  EVP_DigestUpdate(context_, bytes, n) == 1 &&
                  EVP_DigestFinal_ex(context_, out.data(), &length) == 1;
  if (!ok) Fail("SHA-256 failed");
  return out;
}

}  // namespace vaultara::platform
