/*
 * Each move hands off to the file's ordered lookups, which write their answer into the cursor's
 * own entry copy.
 */
#include "store/pages/entry_cursor.h"

#include <string>

#include "store/pages/store_file.h"

namespace vaultara::store {

Status EntryCursor::Seek(std::string_view key) { return file_.Ceiling(key, &entry_); }

Status EntryCursor::SeekFirst() { return file_.First(&entry_); }
Status EntryCursor::SeekLast() { return file_.Last(&entry_); }

Status EntryCursor::Next() {
  // A cursor already off the end stays off it and reports success.
  if (!entry_) return Status::Ok();
  // Copied because the lookup replaces entry_ while it still reads the key.
  const std::string key(entry_->key());
  return file_.Successor(key, &entry_);
}

Status EntryCursor::Previous() {
  if (!entry_) return Status::Ok();
  const std::string key(entry_->key());
  return file_.Predecessor(key, &entry_);
}

}  // namespace vaultara::store
