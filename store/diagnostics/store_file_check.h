#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vaultara::store {

// What a program learns of an existing file, with the owner password it was
// given, before it opens the file as a store: a wrong password is told apart
// from a file that is damaged, empty or no store file at all, wherever the
// file says which, and a file that only the store's own cipher protects is
// pointed out. Nothing is written.
struct StoreFileCheck {
  enum class Verdict : uint8_t {
    kOpens,          // a store file that the password opens
    kWrongPassword,  // a protected file whose key check refuses the password
    // A legacy file that does not read as a store with this password: with
    // no key check, a wrong password and a file that is no store file look
    // alike.
    kWrongPasswordOrNotStore,
    // No store in it: an empty file, or a protected file cut back to its
    // envelope. Opening it would build a new store inside the file.
    kEmpty,
    // The protection envelope or the store inside it is damaged, or was
    // changed outside the program (the password was proven good).
    kDamaged,
    // A protected file (version 2) whose units fail their tags or anchor:
    // changed outside the program, or damaged; nothing of it is shown.
    kChanged,
    kUnreadable,  // the file cannot be opened for reading
  };

  Verdict verdict = Verdict::kOpens;
  // A sentence for a person (never with the password); empty for kOpens.
  std::string message;
  // The file begins with a protection envelope, of this version.
  bool protected_file = false;
  uint16_t protection_version = 0;
  // Its tables keep their text in UTF-8 (else Windows-1252); known when the
  // file opens.
  bool utf8 = false;

  bool opens() const { return verdict == Verdict::kOpens; }
  // A store file kept only under the store's own cipher (or none): weak
  // against guessing; a protected copy is what a password file should be.
  // A protected file of version 1 is flagged too: it does not find changes
  // made outside the program.
  bool legacy() const { return opens() && (!protected_file || old_protection()); }
  bool old_protection() const { return protected_file && protection_version < 2; }
};

// Looks at the existing file at path with the owner password (trailing
// blanks dropped, as the store takes it). Keys derived for a protected file
// are kept, so the open that follows costs nothing more.
StoreFileCheck CheckStoreFile(platform::Platform& platform, const std::string& path,
                              std::string_view owner);

}  // namespace vaultara::store
