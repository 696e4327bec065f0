/*
 * Creates a store whose file lives on the object's own in-memory platform.
 */
#include "store/tables/private_store.h"

#include <memory>
#include <utility>

namespace vaultara::store {

PrivateStore::PrivateStore() = default;
PrivateStore::~PrivateStore() = default;

Status PrivateStore::Create(std::unique_ptr<PrivateStore>* store) {
  std::unique_ptr<PrivateStore> made(new PrivateStore());
  const Status status = StoreFile::Open(made->platform_, "private",
                                        {platform::Access::kReadWrite, platform::Share::kDenyAll},
                                        platform::Disposition::kCreateAlways, "", &made->file_);
  // The store is handed out only when its file opened; on failure the partly built object is
  // destroyed here.
  if (status.ok()) *store = std::move(made);
  return status;
}

}  // namespace vaultara::store
