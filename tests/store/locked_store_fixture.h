/*
 * Opens store files under their locks the way separate processes would, optionally through another
 * platform such as a fault injector. It writes or reads a single entry per call. Put and Get each
 * end their operation with FinishOperation, so the next call on the same file starts with no
 * operation open.
 */
#pragma once

#include <memory>
#include <string>

#include "store/locks/commit_policy.h"
#include "store/locks/locked_store_file.h"
#include "tests/store/store_fixture.h"

namespace vaultara::store {

// Store files opened with their locks, as separate processes open them.
class LockedStoreFixture : public StoreFixture {
 protected:
  Status OpenLocked(const std::string& name, std::unique_ptr<LockedStoreFile>* file,
                    platform::OpenMode mode = platform::open_mode::kReadWriteDenyNone,
                    platform::Platform* through = nullptr) {
    return LockedStoreFile::Open(through ? *through : platform_, PathOf(name), mode,
                                 platform::Disposition::kOpenOrCreate, "", file);
  }

  std::unique_ptr<LockedStoreFile> OpenLockedOrFail(
      const std::string& name, platform::OpenMode mode = platform::open_mode::kReadWriteDenyNone,
      platform::Platform* through = nullptr) {
    std::unique_ptr<LockedStoreFile> file;
    const Status status = OpenLocked(name, &file, mode, through);
    // On failure the kind and number are printed and the returned pointer is empty.
    EXPECT_TRUE(status.ok()) << static_cast<int>(status.kind()) << " " << status.number();
    return file;
  }

  // Writes the entries key -> data in one committed operation.
  static Status Put(StoreFile& file, const std::string& key, const std::string& data);
  // The data of key, or "-" when absent; ends the operation.
  static std::string Get(StoreFile& file, const std::string& key);
};

inline Status LockedStoreFixture::Put(StoreFile& file, const std::string& key,
                                      const std::string& data) {
  Status status = file.BeginWrite();
  // Deleting before inserting makes Put replace an existing entry of key; the fixture's first Put
  // into a fresh file shows an absent key does not fail it.
  if (status.ok()) status = file.Delete(key);
  if (status.ok()) status = file.Insert(StoreEntry(key, data));
  // FinishOperation runs even after a failed step so the operation is always closed; the step's
  // error wins over the finish's.
  const Status end = FinishOperation(file);
  return status.ok() ? end : status;
}

inline std::string LockedStoreFixture::Get(StoreFile& file, const std::string& key) {
  std::optional<StoreEntry> entry;
  const Status status = file.Find(key, &entry);
  FinishOperation(file);
  // The error number is turned into text so a test comparing against "-" or data sees the failure
  // in its message.
  if (!status.ok()) return "error " + std::to_string(status.number());
  return entry ? std::string(entry->data()) : "-";
}

}  // namespace vaultara::store
