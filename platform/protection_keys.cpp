/*
 * Derives a protected file's keys from its password and checks them against the envelope. Argon2id
 * yields a 32-byte master key in locked memory, which is expanded under four different labels into
 * the data, check, tag and anchor keys. UnlockProtection refuses an empty password or
 * out-of-bounds parameters, then consults a process-wide cache. On a miss it derives the keys and
 * compares their check value, and only keys that match are kept. KeepProtectionKeys stores keys
 * without that check, and ForgetProtectionKeys empties the cache.
 */
#include "platform/protection_keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/key_derivation.h"

namespace vaultara::platform {

namespace {

constexpr size_t kMasterKeySize = 32;

// HMAC-SHA256 always yields 32 bytes, so the reported length is not examined.
std::array<uint8_t, 32> Hmac(std::span<const uint8_t> key, const uint8_t* data, size_t n) {
  std::array<uint8_t, 32> out{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data, n, out.data(), &length);
  return out;
}

// Kept keys, by salt, parameters and a keyed digest of the password (the
// password itself is not kept; the digest's key is random for each
// process, so the digest tells nothing outside it).
class KeyCache {
 public:
  using Tag =
      std::tuple<std::array<uint8_t, 16>, uint32_t, uint32_t, uint32_t, std::array<uint8_t, 32>>;

  // Equal salt, iterations, memory, lanes and password give an equal tag, so envelopes that share
  // all of these share keys.
  Tag TagOf(std::string_view password, const ProtectionEnvelope& envelope) {
    const auto digest = Hmac({secret_.data(), secret_.size()},
                             reinterpret_cast<const uint8_t*>(password.data()), password.size());
    return {envelope.salt, envelope.argon2.iterations, envelope.argon2.memory_kib,
            envelope.argon2.lanes, digest};
  }
  std::shared_ptr<const ProtectionKeys> Find(const Tag& tag) {
    const std::lock_guard<std::mutex> hold(mutex_);
    const auto found = keys_.find(tag);
    return found == keys_.end() ? nullptr : found->second;
  }
  void Keep(const Tag& tag, std::shared_ptr<const ProtectionKeys> keys) {
    const std::lock_guard<std::mutex> hold(mutex_);
    keys_[tag] = std::move(keys);
  }
  void Clear() {
    const std::lock_guard<std::mutex> hold(mutex_);
    keys_.clear();
  }
  size_t Count() {
    const std::lock_guard<std::mutex> hold(mutex_);
    return keys_.size();
  }

  static KeyCache& Instance() {
    // Never destroyed, so a call made while other statics are being torn down still finds it.
    static KeyCache* cache = new KeyCache;  // lives as long as the process
    return *cache;
  }

 private:
  // 32 random bytes, drawn once per process on the first Instance call.
  KeyCache() : secret_(32) { RandomBytes({secret_.data(), secret_.size()}); }

  std::mutex mutex_;
  LockedMemory secret_;
  std::map<Tag, std::shared_ptr<const ProtectionKeys>> keys_;
};

}  // namespace

std::shared_ptr<const ProtectionKeys> ProtectionKeys::Derive(std::string_view password,
                                                             const ProtectionEnvelope& envelope) {
  std::shared_ptr<ProtectionKeys> keys(new ProtectionKeys);
  LockedMemory master(kMasterKeySize);
  // On any failure nullptr is returned, and the partly filled keys and the master are released.
  if (!DeriveArgon2id(password, envelope.salt, envelope.argon2, {master.data(), master.size()})) {
    return nullptr;
  }
  uint8_t* out = keys->memory_.data();
  const std::span<const uint8_t> key{master.data(), master.size()};
  // Each label gives an independent key from the same master. The data key starts at 0, the check
  // key directly after it, and the other two at kTagKeyAt and kAnchorKeyAt.
  if (!ExpandKey(key, "vaultara protected file: data key aes-256-xts", {out, kDataKeySize}) ||
      !ExpandKey(key, "vaultara protected file: key check", {out + kDataKeySize, kCheckKeySize}) ||
      !ExpandKey(key, "vaultara protected file: unit tags", {out + kTagKeyAt, kTagKeySize}) ||
      !ExpandKey(key, "vaultara protected file: anchor", {out + kAnchorKeyAt, kAnchorKeySize})) {
    return nullptr;
  }
  return keys;
}

std::array<uint8_t, 32> ProtectionKeys::CheckValue(const ProtectionEnvelope& envelope) const {
  const auto bytes = envelope.Encode();
  // HMAC under the check key of the first 88 encoded bytes. It binds the password to the version,
  // parameters and salt, so changing any of them gives a different value.
  return Hmac(check_key(), bytes.data(), ProtectionEnvelope::kCheckedBytes);
}

ProtectionResult UnlockProtection(std::string_view password, const ProtectionEnvelope& envelope,
                                  std::shared_ptr<const ProtectionKeys>* keys) {
  // Refused before any derivation cost is paid.
  if (password.empty()) {
    return {ProtectionProblem::kNoPassword,
            "the file is protected: it opens only with its password"};
  }
  // Bounds are checked before Argon2 runs, so costs that are too high never reach it.
  if (const auto problem = Argon2ParameterProblem(envelope.argon2)) {
    return {ProtectionProblem::kAbsurdParameters, "the file's key derivation " + *problem};
  }
  KeyCache& cache = KeyCache::Instance();
  const KeyCache::Tag tag = cache.TagOf(password, envelope);
  std::shared_ptr<const ProtectionKeys> found = cache.Find(tag);
  // A hit skips both derivation and the check, since the cache holds only keys that matched or
  // were handed to KeepProtectionKeys.
  if (found == nullptr) {
    found = ProtectionKeys::Derive(password, envelope);
    if (found == nullptr) {
      return {ProtectionProblem::kDerivationFailed,
              "the file's key could not be derived (not enough memory for " +
                  std::to_string(envelope.argon2.memory_kib / 1024) + " MiB?)"};
    }
    const auto check = found->CheckValue(envelope);
    // A wrong password shows up only here, after the full derivation cost has been paid.
    if (CRYPTO_memcmp(check.data(), envelope.check_value.data(), check.size()) != 0) {
      return {ProtectionProblem::kWrongPassword, "wrong password"};
    }
    // If two threads miss at once, both derive, and the later Keep replaces the earlier entry.
    cache.Keep(tag, found);
  }
  *keys = std::move(found);
  return ProtectionResult::Ok();
}

void KeepProtectionKeys(std::string_view password, const ProtectionEnvelope& envelope,
                        std::shared_ptr<const ProtectionKeys> keys) {
  KeyCache& cache = KeyCache::Instance();
  // Stored as given, with no check value compared.
  cache.Keep(cache.TagOf(password, envelope), std::move(keys));
}

void ForgetProtectionKeys() { KeyCache::Instance().Clear(); }

size_t KeptProtectionKeys() { return KeyCache::Instance().Count(); }

}  // namespace vaultara::platform
