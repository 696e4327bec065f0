/*
 * Builds a LockedStoreFile by creating its FileLocks first, from mode.share, and handing them to
 * StoreFile::Open.
 */
#include "store/locks/locked_store_file.h"

namespace vaultara::store {

Status LockedStoreFile::Open(platform::Platform& platform, const std::string& path,
                             platform::OpenMode mode, platform::Disposition disposition,
                             std::string_view password, std::unique_ptr<LockedStoreFile>* out) {
  std::unique_ptr<LockedStoreFile> opened(new LockedStoreFile);
  opened->locks_ = std::make_unique<FileLocks>(platform, mode.share);
  const Status status =
      StoreFile::Open(platform, path, mode, disposition, password, &opened->file_, *opened->locks_);
  // On failure *out stays untouched, and the partly built object is destroyed along with its
  // locks.
  if (!status.ok()) return status;
  *out = std::move(opened);
  return Status::Ok();
}

}  // namespace vaultara::store
