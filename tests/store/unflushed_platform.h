#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/forwarding.h"
#include "platform/platform.h"
#include "tests/platform/protecting_platform.h"

namespace vaultara::store {

// The real platform with flushes that do nothing. A test that stops a
// process (rather than the machine) sees the same files either way, since
// the system keeps what was written; skipping the flushes makes a sweep over
// hundreds of stopped runs take seconds instead of minutes on a real disk.
// Everything else passes through.
class UnflushedPlatform : public platform::FileWrappingPlatform {
 public:
  using SysError = platform::SysError;

  // Over the tests' files (TestFilesPlatform), or over base.
  explicit UnflushedPlatform(platform::Platform& base = platform::TestFilesPlatform())
      : FileWrappingPlatform(base) {}

 private:
  std::unique_ptr<platform::File> Wrap(std::unique_ptr<platform::File> file) override {
    return std::make_unique<UnflushedFile>(std::move(file));
  }

  class UnflushedFile : public platform::ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    SysError Flush() override { return platform::syserr::kOk; }
    const uint8_t* MapHead(size_t n) override { return ForwardMapHead(n); }
    SysError ReadHead(void* buffer, size_t n, size_t* got) override {
      return base().ReadHead(buffer, n, got);
    }
  };
};

}  // namespace vaultara::store
