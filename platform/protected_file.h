#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/key_derivation.h"
#include "platform/platform.h"
#include "platform/protection_envelope.h"
#include "platform/protection_keys.h"
#include "platform/xts_cipher.h"

namespace vaultara::platform {

// A protected file as its user sees it: the bytes after the envelope,
// presented at offset 0 and enciphered with AES-256-XTS, each 64-byte data
// unit with its unit number (its offset / 64, counted from the end of the
// envelope) as tweak. Reads and writes of whole units at unit offsets go
// straight through; any other span is served by reading and rewriting the
// units it touches, so every caller gets plain file semantics. Size reports
// the whole units present (a unit cut short by a crash is not there). A
// write or SetEnd beyond the end leaves the gap to the system, as a plain
// file's: a unit that is all zeros on disk was never written and reads as
// zeros (AES-XTS gives a written unit that cipher text with chance 2^-512).
// Locks are taken at the offsets asked for, untouched, so processes share a
// protected file as they share a plain one.
class ProtectedFile : public File {
 public:
  static constexpr uint64_t kDataOffset = ProtectionEnvelope::kSize;
  static constexpr size_t kUnit = ProtectionEnvelope::kDataUnit;

  ProtectedFile(std::unique_ptr<File> base, const ProtectionEnvelope& envelope,
                std::shared_ptr<const ProtectionKeys> keys);

  SysError ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) override;
  SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) override;
  SysError Flush() override { return base_->Flush(); }
  // Lengths must be whole units (kInvalidParameter otherwise).
  SysError SetEnd(uint64_t length) override;
  SysError Size(uint64_t* length) override;
  SysError Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    return base_->Lock(offset, length, exclusive);
  }
  SysError Unlock(uint64_t offset, uint64_t length) override {
    return base_->Unlock(offset, length);
  }
  const std::string& Path() const override { return base_->Path(); }
  // Whole units from the physical file's view of its head where it offers
  // one, deciphered; else as ReadAt.
  SysError ReadHead(void* buffer, size_t n, size_t* got) override;

  const ProtectionEnvelope& envelope() const { return envelope_; }

 private:
  // Reads whole units [first, first + n) deciphered into out; *got whole
  // units' bytes.
  SysError ReadUnits(uint64_t first, uint8_t* out, size_t n, size_t* got);
  // Writes whole units enciphered; *written in bytes.
  SysError WriteUnits(uint64_t first, const uint8_t* in, size_t n, size_t* written);
  // Deciphers n bytes of whole units in place, the first being unit
  // first_unit; units all zeros on disk stay zeros.
  void DecipherUnits(uint64_t first_unit, uint8_t* data, size_t n);

  std::unique_ptr<File> base_;
  ProtectionEnvelope envelope_;
  std::shared_ptr<const ProtectionKeys> keys_;
  XtsCipher cipher_;
  std::vector<uint8_t> scratch_;
  // The unit DecipherUnits last deciphered alone.
  struct LastUnit {
    uint64_t number = UINT64_MAX;
    uint8_t cipher[kUnit] = {};
    uint8_t plain[kUnit] = {};
  } last_unit_;
};

// Whether the file begins with a protection envelope; *envelope (when given)
// receives it, *result what is wrong with it. False for a file without the
// magic text, which is an ordinary file.
bool ReadProtectionEnvelope(File& file, ProtectionEnvelope* envelope, ProtectionResult* result);

// Opens a protected file's contents: when *file begins with an envelope,
// checks it, unlocks it with password (UnlockProtection) and replaces *file
// by its ProtectedFile. A file without an envelope is left as it is (Ok).
// On a problem *file is left as it was.
ProtectionResult OpenProtection(std::string_view password, std::unique_ptr<File>* file);

// Creates a new protected file at path holding only its envelope, whose
// contents are empty: a new empty store. Parameters are measured on this
// machine (CalibrateArgon2) unless given; only tests give cheap ones. The
// keys derived for it are kept (UnlockProtection), so the first open costs
// nothing more. Fails with kFileExists when path exists; a failed creation
// leaves no file behind.
SysError CreateProtectedFile(Platform& platform, const std::string& path, std::string_view password,
                             std::optional<Argon2Parameters> parameters = std::nullopt);

// Writes a new envelope for password into the empty file and returns it
// wrapped (what CreateProtectedFile does with a file of its own).
SysError ProtectEmptyFile(std::string_view password, const Argon2Parameters& parameters,
                          std::unique_ptr<File>* file);

}  // namespace vaultara::platform
