/*
 * A test fixture over a scratch folder that opens store files by name with a password. Open and
 * OpenOrFail use read-write deny-none and open-or-create, so a missing file is made on first use.
 * OpenOrFail records a non-fatal failure and still returns the pointer, which is null if the open
 * failed. Raw reads the same file through the scratch folder's own opener, so tests see the bytes
 * as stored, not as the store decodes them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "store/pages/store_file.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::store {

// A scratch folder with helpers to open store files in it.
class StoreFixture : public platform::ScratchFolder {
 protected:
  Status Open(const std::string& name, const std::string& password,
              std::unique_ptr<StoreFile>* file, platform::Platform* through = nullptr) {
    // A non-null through replaces the fixture's own platform_ for this one open.
    return StoreFile::Open(through ? *through : platform_, PathOf(name),
                           platform::open_mode::kReadWriteDenyNone,
                           platform::Disposition::kOpenOrCreate, password, file);
  }

  std::unique_ptr<StoreFile> OpenOrFail(const std::string& name, const std::string& password,
                                        platform::Platform* through = nullptr) {
    std::unique_ptr<StoreFile> file;
    const Status status = Open(name, password, &file, through);
    // Kind and number are both printed so a failed open shows its cause in the test log.
    EXPECT_TRUE(status.ok()) << static_cast<int>(status.kind()) << " " << status.number();
    return file;
  }

  // The file's bytes as they lie on disk.
  std::string Raw(const std::string& name) {
    auto file = ScratchFolder::OpenOrFail(name, platform::open_mode::kReadWriteDenyNone,
                                          platform::Disposition::kOpenExisting);
    return Contents(file.get());
  }

  static std::string Key(int n) {
    char buffer[16];
    // Key(7) gives "key00000007"; the zero padding keeps byte order equal to numeric order for 0
    // through 99999999, and the 12 bytes this needs fit the buffer.
    std::snprintf(buffer, sizeof buffer, "key%08d", n);
    return buffer;
  }
};

}  // namespace vaultara::store
