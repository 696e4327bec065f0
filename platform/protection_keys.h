#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/locked_memory.h"
#include "platform/protection_envelope.h"

namespace vaultara::platform {

// The keys of a protected file, in locked memory that is wiped when the last
// holder lets go: the data key (two AES-256 keys for XTS), the check key
// that makes the envelope's key check value, and version 2's tag and anchor
// keys. Both come from the Argon2id
// master key of the password and the envelope's salt and parameters, each
// expanded for its own purpose (HKDF-SHA256).
class ProtectionKeys {
 public:
  static constexpr size_t kDataKeySize = 64;
  static constexpr size_t kCheckKeySize = 32;
  static constexpr size_t kTagKeySize = 32;
  static constexpr size_t kAnchorKeySize = 32;

  // Derives the keys; nullptr when the derivation fails (no memory, or
  // parameters beyond the bounds).
  static std::shared_ptr<const ProtectionKeys> Derive(std::string_view password,
                                                      const ProtectionEnvelope& envelope);

  std::span<const uint8_t> data_key() const { return {memory_.data(), kDataKeySize}; }
  // Version 2: the key of the units' tags and that of the anchor's root.
  std::span<const uint8_t> tag_key() const { return {memory_.data() + kTagKeyAt, kTagKeySize}; }
  std::span<const uint8_t> anchor_key() const {
    return {memory_.data() + kAnchorKeyAt, kAnchorKeySize};
  }
  // The key check value of envelope (over its fields before the value).
  std::array<uint8_t, 32> CheckValue(const ProtectionEnvelope& envelope) const;

 private:
  static constexpr size_t kTagKeyAt = kDataKeySize + kCheckKeySize;
  static constexpr size_t kAnchorKeyAt = kTagKeyAt + kTagKeySize;

  ProtectionKeys() : memory_(kAnchorKeyAt + kAnchorKeySize) {}
  std::span<const uint8_t> check_key() const {
    return {memory_.data() + kDataKeySize, kCheckKeySize};
  }

  LockedMemory memory_;
};

// The keys of a protected file for password: derived once per process for
// each file (salt and parameters) and password, then kept for later opens of
// the same file, so that the derivation's cost is paid once. A wrong password
// is told by the key check value, before anything is deciphered. The
// parameters are checked before anything is derived.
ProtectionResult UnlockProtection(std::string_view password, const ProtectionEnvelope& envelope,
                                  std::shared_ptr<const ProtectionKeys>* keys);

// Keeps keys just derived for a new envelope, as UnlockProtection would.
void KeepProtectionKeys(std::string_view password, const ProtectionEnvelope& envelope,
                        std::shared_ptr<const ProtectionKeys> keys);

// Wipes every kept key (files still open keep theirs until they close).
void ForgetProtectionKeys();

// How many files' keys are kept.
size_t KeptProtectionKeys();

}  // namespace vaultara::platform
