#pragma once

#include <string>
#include <vector>

namespace vaultara::platform {

// Hands an address (a "mailto:" address or a web address) to the desktop,
// which opens it in the program the user chose for it. Nothing is reported
// back: when no program takes the address, nothing visible happens.
class DesktopLauncher {
 public:
  virtual ~DesktopLauncher() = default;
  virtual void Open(const std::string& address) = 0;
};

// The real launcher: runs xdg-open on the address, detached from this
// process (its own session, no terminal, not waited for), the address passed
// as one argument and never through a shell. An empty address, or one that
// starts with a dash, is not handed on. Lives for the whole process.
DesktopLauncher& RealDesktopLauncher();

// A launcher that only notes the addresses it was given, for tests.
class RecordingLauncher : public DesktopLauncher {
 public:
  void Open(const std::string& address) override { opened.push_back(address); }
  std::vector<std::string> opened;
};

}  // namespace vaultara::platform
