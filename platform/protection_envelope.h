#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/key_derivation.h"

namespace vaultara::platform {

// Why a protected file cannot be opened (or kNone). Every problem is found
// before anything large is allocated or derived, except kWrongPassword.
enum class ProtectionProblem : uint8_t {
  kNone,
  kTruncated,         // the file ends inside its envelope
  kUnknownVersion,    // an envelope of a version this program does not read
  kDamaged,           // the envelope's digest does not match its bytes
  kUnsupported,       // a derivation, cipher or data unit this program lacks
  kAbsurdParameters,  // derivation costs beyond what an opener accepts
  kNoPassword,        // a protected file opened without a password
  kWrongPassword,     // the key check value does not match the password
  kDerivationFailed,  // no memory for the derivation
  kChanged,           // version 2: units the anchor does not stand for
};

// A problem and the sentence that explains it to a person.
struct ProtectionResult {
  ProtectionProblem problem = ProtectionProblem::kNone;
  std::string message;

  bool ok() const { return problem == ProtectionProblem::kNone; }
  static ProtectionResult Ok() { return {}; }
};

// The clear page at the start of a protected file. docs/protected_files.md
// gives its layout byte by byte; the store file follows it at kSize.
struct ProtectionEnvelope {
  static constexpr size_t kSize = 4096;
  // New files are version 2 (units with tags, an anchor); version 1 still
  // opens.
  static constexpr uint16_t kVersion = 2;
  static constexpr uint16_t kFirstVersion = 1;
  static constexpr size_t kMagicSize = 16;
  static constexpr const char kMagic[kMagicSize + 1] = "Vaultara-Protect";
  static constexpr const char* kCipherName = "aes-256-xts";
  static constexpr uint16_t kDataUnit = 64;
  // The bytes the key check value covers: everything before it.
  static constexpr size_t kCheckedBytes = 88;

  uint16_t version = kVersion;
  Argon2Parameters argon2;
  std::array<uint8_t, 16> salt{};
  std::array<uint8_t, 32> check_value{};

  bool authenticated() const { return version >= 2; }

  // The kSize bytes of the envelope, with its digest; a version-2 envelope's
  // anchor slots are left zero.
  std::array<uint8_t, kSize> Encode() const;
  // Reads an envelope from the first n bytes of a file that carries the
  // magic text. Checks, in this order: length, version, digest, the
  // derivation, cipher and data unit named, and the parameters' bounds.
  static ProtectionResult Decode(const uint8_t* bytes, size_t n, ProtectionEnvelope* envelope);
  // Whether bytes (n of them) begin with the magic text.
  static bool HasMagic(const uint8_t* bytes, size_t n);
};

}  // namespace vaultara::platform
