#pragma once

#include <iosfwd>
#include <string>

#include "platform/secret.h"

namespace vaultara::cli {

// Where the tool's secrets come from. A secret is never taken from an
// argument: on a terminal it is asked for without echo; otherwise the
// master password comes from VAULTARA_PASSWORD (or, with --password-stdin,
// the first line of standard input), a new one from the variable its
// caller names (or the next line of standard input), and an entry's
// password from the next line of standard input.
class SecretInput {
 public:
  SecretInput(std::istream& in, bool password_stdin);

  // The master password of file (UTF-8). CliFailure when there is none.
  // Master passwords are read straight into locked memory, wherever they
  // come from, and an environment variable that held one is wiped and
  // removed.
  platform::SecretString MasterPassword(const std::string& file);
  // A new master password: asked twice on a terminal (the two must agree),
  // else from the environment variable named or standard input; never
  // empty.
  platform::SecretString NewMasterPassword(const std::string& file, const char* variable);
  // An entry's own password.
  std::string EntryPassword(const std::string& entry);

 private:
  bool Interactive() const;
  platform::SecretString NextSecretLine(const std::string& what);
  platform::SecretString Ask(const std::string& prompt);

  std::istream& in_;
  bool password_stdin_;
};

}  // namespace vaultara::cli
