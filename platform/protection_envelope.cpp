/*
 * Turns the clear kSize-byte page at the head of a protected file into fields and back. Fields are
 * little-endian at fixed offsets, and a SHA-256 digest of every byte before kDigestAt is stored at
 * kDigestAt. Encode fills the fields, leaves the rest zero and writes the digest last. Decode
 * works through its checks in the order the header lists, builds the result in a local, and writes
 * *envelope only after every check has passed.
 */
#include "platform/protection_envelope.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/unit_records.h"

namespace vaultara::platform {

namespace {

// Field offsets; docs/protected_files.md describes each.
constexpr size_t kVersionAt = 16;
constexpr size_t kDataOffsetAt = 20;
constexpr size_t kDerivationAt = 24;
constexpr size_t kLanesAt = 25;
constexpr size_t kIterationsAt = 28;
constexpr size_t kMemoryAt = 32;
constexpr size_t kSaltAt = 36;
constexpr size_t kDataUnitAt = 52;
constexpr size_t kCipherAt = 56;
constexpr size_t kCipherNameSize = 32;
constexpr size_t kCheckValueAt = 88;
constexpr size_t kDigestAt = 120;
// The digest covers bytes [0, 120), so every field, the check value included. kEnd (152) is where
// the zero padding begins.
constexpr size_t kDigestedBytes = kDigestAt;
constexpr size_t kEnd = kDigestAt + SHA256_DIGEST_LENGTH;

constexpr uint8_t kArgon2id13 = 1;

// Little-endian: Put16(at, 0x1234) stores 0x34 then 0x12.
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t Get32(const uint8_t* at) {
  uint32_t value = 0;
  // Works from the top byte down, so bytes 01 00 00 00 read as 1, which matches Put32.
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

ProtectionResult Problem(ProtectionProblem problem, std::string message) {
  return {problem, std::move(message)};
}

}  // namespace

bool ProtectionEnvelope::HasMagic(const uint8_t* bytes, size_t n) {
  return n >= kMagicSize && std::memcmp(bytes, kMagic, kMagicSize) == 0;
}

std::array<uint8_t, ProtectionEnvelope::kSize> ProtectionEnvelope::Encode() const {
  std::array<uint8_t, kSize> out{};
  uint8_t* b = out.data();
  std::memcpy(b, kMagic, kMagicSize);
  Put16(b + kVersionAt, version);
  // Always records kSize as the data offset, and Decode refuses any other value.
  Put32(b + kDataOffsetAt, static_cast<uint32_t>(kSize));
  b[kDerivationAt] = kArgon2id13;
  b[kLanesAt] = static_cast<uint8_t>(argon2.lanes);
  Put32(b + kIterationsAt, argon2.iterations);
  Put32(b + kMemoryAt, argon2.memory_kib);
  std::copy(salt.begin(), salt.end(), b + kSaltAt);
  Put16(b + kDataUnitAt, kDataUnit);
  // The name's characters are copied without a terminator. The rest of the 32-byte field stays
  // zero from out{}, and Decode's strcmp depends on those zeros.
  const std::string_view cipher = kCipherName;  // NUL-padded by the zeros around it
  std::copy(cipher.begin(), cipher.end(), b + kCipherAt);
  std::copy(check_value.begin(), check_value.end(), b + kCheckValueAt);
  SHA256(b, kDigestedBytes, b + kDigestAt);
  return out;
}

ProtectionResult ProtectionEnvelope::Decode(const uint8_t* b, size_t n,
                                            ProtectionEnvelope* envelope) {
  // Checked first, so every later read stays within the kSize bytes the caller holds.
  if (n < kSize) {
    return Problem(ProtectionProblem::kTruncated,
                   "the file is cut short inside its protection envelope (" + std::to_string(n) +
                       " of " + std::to_string(kSize) + " bytes)");
  }
  const uint16_t version = Get16(b + kVersionAt);
  // The version is read before the digest is checked because the zero-padding rule below depends
  // on it.
  if (version < kFirstVersion || version > kVersion) {
    return Problem(ProtectionProblem::kUnknownVersion,
                   "the file's protection envelope has version " + std::to_string(version) +
                       "; this program reads versions " + std::to_string(kFirstVersion) + " and " +
                       std::to_string(kVersion));
  }
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256(b, kDigestedBytes, digest);
  // Zero after the digest, but for a version-2 envelope's anchor slots.
  const auto clear = [b](size_t from, size_t to) {
    return std::all_of(b + from, b + to, [](uint8_t c) { return c == 0; });
  };
  using unit_records::AnchorSlot;
  // Version 1 needs every byte after the digest to be zero. Version 2 skips its two anchor slots,
  // whose contents lie outside the digest, and requires zeros only around them.
  const bool rest_clear =
      version == 1
          ? clear(kEnd, kSize)
          : clear(kEnd, AnchorSlot::kOffsets[0]) &&
                clear(AnchorSlot::kOffsets[0] + AnchorSlot::kSize, AnchorSlot::kOffsets[1]) &&
                clear(AnchorSlot::kOffsets[1] + AnchorSlot::kSize, kSize);
  // CRYPTO_memcmp takes the same time wherever the bytes differ. Any mismatch, nonzero padding or
  // a wrong data offset is reported as kDamaged.
  if (CRYPTO_memcmp(digest, b + kDigestAt, sizeof digest) != 0 || !rest_clear ||
      Get32(b + kDataOffsetAt) != kSize) {
    return Problem(ProtectionProblem::kDamaged, "the file's protection envelope is damaged");
  }
  // One byte longer than the field, so strcmp finds a NUL even when all 32 bytes are nonzero.
  char cipher[kCipherNameSize + 1] = {};
  std::memcpy(cipher, b + kCipherAt, kCipherNameSize);
  if (b[kDerivationAt] != kArgon2id13 || std::strcmp(cipher, kCipherName) != 0 ||
      Get16(b + kDataUnitAt) != kDataUnit) {
    return Problem(ProtectionProblem::kUnsupported,
                   "the file's protection envelope names a key derivation, cipher or data unit "
                   "this program does not know (cipher \"" +
                       std::string(cipher) + "\")");
  }
  ProtectionEnvelope read;
  read.version = version;
  read.argon2.lanes = b[kLanesAt];
  read.argon2.iterations = Get32(b + kIterationsAt);
  read.argon2.memory_kib = Get32(b + kMemoryAt);
  // A non-empty result is the sentence explaining which bound was exceeded.
  if (const auto problem = Argon2ParameterProblem(read.argon2)) {
    return Problem(ProtectionProblem::kAbsurdParameters,
                   "the file's key derivation " + *problem + ": refused");
  }
  std::copy(b + kSaltAt, b + kSaltAt + read.salt.size(), read.salt.begin());
  std::copy(b + kCheckValueAt, b + kCheckValueAt + read.check_value.size(),
            read.check_value.begin());
  *envelope = read;
  return ProtectionResult::Ok();
}

}  // namespace vaultara::platform
