/*
 * Carries out the commit policy declared in commit_policy.h: FinishOperation leaves a
 * transaction's changes alone, or counts one more deferred operation end, or falls through to
 * FlushDeferred, which resets the count and commits through CommitAlone before returning to read
 * mode.
 */
#include "store/locks/commit_policy.h"

#include "store/locks/transaction_mark.h"

namespace vaultara::store {

Status CommitAlone(StoreFile& file) {
  if (!file.changes_pending()) return Status::Ok();
  Status status = file.Delete(kTransactionMarkKey);
  if (!status.ok()) {
    file.Discard();
    return status;
  }
  return file.Commit();
}

Status FinishOperation(StoreFile& file, CommitDeferral* deferral) {
  if (file.in_transaction()) {
    file.EndOperation();
    return Status::Ok();
  }
  // Both limits are strict, so at 40 changed pages or 5000 deferred ends the commit happens now.
  if (file.changes_pending() && deferral && deferral->wanted() &&
      file.changed_pages() < CommitDeferral::kMaxPages &&
      deferral->deferred < CommitDeferral::kMaxOperations) {
    ++deferral->deferred;
    file.EndOperation();
    return Status::Ok();
  }
  return FlushDeferred(file, deferral);
}

Status FlushDeferred(StoreFile& file, CommitDeferral* deferral) {
  if (deferral) deferral->deferred = 0;
  if (file.in_transaction()) {
    file.EndOperation();
    return Status::Ok();
  }
  const Status status = CommitAlone(file);
  file.ReturnToReadMode();
  file.EndOperation();
  return status;
}

}  // namespace vaultara::store
