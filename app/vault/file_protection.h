#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_derivation.h"
#include "platform/platform.h"

namespace vaultara::app {

struct ProtectionRequest {
  // Where to keep the file as it was; nullopt: it goes once the protected
  // file stands in its place.
  std::optional<std::string> backup_path;
  // The new key's cost; measured on this machine when absent.
  std::optional<platform::Argon2Parameters> parameters;
  // The file keeps its text in UTF-8 already (else Windows-1252).
  bool utf8 = false;
};

// What protecting a password file did.
struct ProtectionOutcome {
  // Empty when the file is protected now (by the current version); else
  // why not, the file being as it was.
  std::string problem;
  // The file's text was Windows-1252 and is UTF-8 now.
  bool text_converted = false;
  // The file is protected, but its text could not be rewritten in UTF-8
  // (a text that would no longer fit its field, named here): it keeps
  // Windows-1252.
  std::string conversion_problem;
};

// Lifts the password file at path (the program's text), kept under the
// store's own cipher or the first version of the protection, to a protected
// file of the current version with the same master password (owner, as the
// file keeps it) and entries; then, when its text is Windows-1252, rewrites
// it in UTF-8 with the same key cost, so that it keeps every script from
// now on. Each step replaces the file whole or leaves it as it was.
ProtectionOutcome ProtectPasswordFile(platform::Platform& platform, const std::string& path,
                                      std::string_view owner, const ProtectionRequest& request);

}  // namespace vaultara::app
