#pragma once

#include <stdexcept>
#include <string>

namespace vaultara::cli {

// A command that cannot go on: the tool prints what() (unless empty: the
// framework has shown the message already) on standard error and exits
// with status 1.
class CliFailure : public std::runtime_error {
 public:
  explicit CliFailure(const std::string& what) : std::runtime_error(what) {}
};

// A command used wrongly (a missing or contradictory option): exit status 2.
class CliMisuse : public std::runtime_error {
 public:
  explicit CliMisuse(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace vaultara::cli
