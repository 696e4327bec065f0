#pragma once

#include <stdexcept>
#include <string>

namespace vaultara::framework {

// Thrown by the error reporter when a fatal message has been shown: the
// program is to end. The program's main procedure catches it, runs its
// ordinary shut-down (closing tables, writing settings) and exits with
// exit_code. Nothing between the raise and the main procedure may swallow it;
// code on the way releases what it holds by its destructors.
class ProgramHalt : public std::runtime_error {
 public:
  explicit ProgramHalt(const std::string& message, int exit_code = 0)
      : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

}  // namespace vaultara::framework
