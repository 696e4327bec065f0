/*
 * Supplies the RecordLocks that take and release holds through each file's own FileLocks, always
 * with a null owner.
 */
#include "store/locks/record_locks.h"

#include "store/pages/store_file.h"

namespace vaultara::store {

namespace {

class FileRecordLocks : public RecordLocks {
 public:
  bool TryHold(StoreFile& file, uint32_t id) override { return file.locks().TakeHold(id, nullptr); }
  void Release(StoreFile& file, uint32_t id) override { file.locks().ReleaseHold(id, nullptr); }
};

}  // namespace

RecordLocks& StoreRecordLocks() {
  // One stateless instance serves every table.
  static FileRecordLocks locks;
  return locks;
}

}  // namespace vaultara::store
