#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/forwarding.h"
#include "platform/platform.h"
#include "platform/protected_file.h"

namespace vaultara::platform {

// Derivation costs for tests: the least Argon2id allows, so that a protected
// file costs microseconds to make and open. The opening path accepts them
// like any others within its bounds; only creation in the program measures.
inline constexpr Argon2Parameters kCheapArgon2{1, 8, 1};

// A platform whose files are all protected files: a file opened empty for
// writing receives an envelope (kCheapArgon2, one password for all), and
// every file with an envelope is presented through its layer. Everything
// that works on files through it (the store with its journal, locks, crash
// points and fault injection stacked above it) works on protected files.
// Temporary files pass through as they are.
class ProtectingPlatform : public ForwardingPlatform {
 public:
  static constexpr const char* kPassword = "tests' protection";

  explicit ProtectingPlatform(Platform& base) : ForwardingPlatform(base) {}

  SysError Open(const std::string& path, OpenMode mode, Disposition disposition,
                std::unique_ptr<File>* file) override {
    SysError error = ForwardingPlatform::Open(path, mode, disposition, file);
    if (error != syserr::kOk) return error;
    uint64_t size = 0;
    error = (*file)->Size(&size);
    if (error == syserr::kOk && size == 0 && mode.access != Access::kRead) {
      error = ProtectEmptyFile(kPassword, kCheapArgon2, file);
    } else if (error == syserr::kOk && !OpenProtection(kPassword, file).ok()) {
      error = syserr::kInvalidData;
    }
    if (error != syserr::kOk) file->reset();
    return error;
  }
};

// The platform the tests' files live on: the real one, or the real one
// beneath protected files when VAULTARA_TEST_FILES=protected, so that the
// same tests run over both kinds of file.
inline bool TestFilesProtected() {
  const char* kind = std::getenv("VAULTARA_TEST_FILES");
  return kind != nullptr && std::strcmp(kind, "protected") == 0;
}

inline Platform& TestFilesPlatform() {
  if (!TestFilesProtected()) return RealPlatform();
  static ProtectingPlatform* protecting = new ProtectingPlatform(RealPlatform());
  return *protecting;
}

// The tests' files over base, for a test that stacks its own platform (a
// fault-injecting one) beneath the store: base itself, or protected files
// over base when VAULTARA_TEST_FILES=protected, so that the faults, crashes
// and power cuts strike beneath the protection layer, as a disk's would.
class TestFilesOver {
 public:
  explicit TestFilesOver(Platform& base) : base_(base), protecting_(base) {}
  Platform& platform() { return TestFilesProtected() ? protecting_ : base_; }

 private:
  Platform& base_;
  ProtectingPlatform protecting_;
};

}  // namespace vaultara::platform
