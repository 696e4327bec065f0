#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_derivation.h"
#include "platform/platform.h"
#include "platform/protection_envelope.h"

namespace vaultara::store {

// Protected password files from the store's side: making a new one, and
// turning an existing (legacy) store file into one. The owner password is
// taken as the store takes it (trailing spaces dropped); it is both the
// password of the protection and the store's own owner password inside.
// Failures come back as a sentence for a person, never repeating the
// password.

// Creates a new protected store file at path: its envelope, with parameters
// measured on this machine unless given (tests give cheap ones), and an empty
// store that the first CREATE fills. The derived keys are kept for the opens
// that follow. Fails when path exists or the password is empty.
bool CreateProtectedStore(platform::Platform& platform, const std::string& path,
                          std::string_view owner, std::string* problem,
                          std::optional<platform::Argon2Parameters> parameters = std::nullopt);

// Checks the envelope of the protected file at path and the password
// against its key check value, so that a program can tell a person what is
// wrong (a wrong password, a damaged or cut envelope, an unknown version,
// absurd parameters) before opening it. The keys derived are kept, so the
// open that follows costs nothing more. Ok for a file that is not protected.
platform::ProtectionResult UnlockProtectedFile(platform::Platform& platform,
                                               const std::string& path, std::string_view owner);

// Reads every unit of the protected file (version 2) at path with owner
// and adds a line to *problems for each unit whose record fails its tag or
// its anchor, and one when the anchor stands for none of the units as they
// are (a unit put back from an older copy, zeroed or cut off). True when
// anything failed; false for a file that checks, or is no such file.
bool CheckProtectedUnits(platform::Platform& platform, const std::string& path,
                         std::string_view owner, std::vector<std::string>* problems);

struct ProtectOptions {
  // Where to keep the file as it was; nullopt: it is removed once the
  // protected file stands in its place.
  std::optional<std::string> backup_path;
  // Parameters for the new envelope (tests only); measured when absent.
  std::optional<platform::Argon2Parameters> parameters;
};

// Converts the enciphered store file at path into a protected file with the
// same owner password and the same contents, byte for byte inside:
// 1. the file is checked (the password opens it; the integrity check runs)
//    and read while no one may write it (deny write: a file that another
//    program has open for writing is not converted);
// 2. the protected copy is written beside it (path + ".protecting"), flushed,
//    read back and compared, opened with the password and checked again: it
//    must check exactly as the file did;
// 3. it is renamed over the original, which is kept at the backup path when
//    one is asked for. Until the rename nothing at path has changed; a
//    failure removes the copy. The renames happen with path out of use.
// A protected file of an older version is lifted to the current one the
// same way (its store read through its layer; the new envelope keeps its
// key derivation's parameters unless others are given). A file protected by
// the current version, not enciphered, or not a store file is refused.
bool ProtectStoreFile(platform::Platform& platform, const std::string& path, std::string_view owner,
                      const ProtectOptions& options, std::string* problem);

}  // namespace vaultara::store
