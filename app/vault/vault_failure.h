#pragma once

#include <stdexcept>
#include <string>

namespace vaultara::app {

// What the password-file service refuses or cannot do. what() is the
// sentence to show the person, naming the file or the field but never a
// secret value; it is empty when the framework's error reporter has told
// the person already.
class VaultFailure : public std::runtime_error {
 public:
  explicit VaultFailure(const std::string& what) : std::runtime_error(what) {}
};

// A request that is wrong in itself, whatever the file holds: a new entry,
// category or vendor without a name.
class VaultMisuse : public std::runtime_error {
 public:
  explicit VaultMisuse(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace vaultara::app
