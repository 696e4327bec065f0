/*
 * Keeps the password file the program opened. Note opens a read handle on it and records its
 * identity, and StillAtItsName compares the identity now at the name with that record.
 * SaveAtItsName holds the table in a transaction, copies the bytes through the handle into a file
 * beside the name, then moves that copy onto the name. Forget clears all that Note set, with the
 * forms' recalled values and the wish.
 */
#include "app/opened_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/files/transaction_statements.h"

namespace vaultara::app {

namespace {
// What the copy reads and writes at a time.
constexpr size_t kCopyChunk = 1 << 20;
// How long the copy waits for another program's change to the file to end.
constexpr int32_t kHoldSeconds = 2;
}  // namespace

void OpenedFile::Note(const std::string& path) {
  Forget();
  path_ = path;
  std::unique_ptr<platform::File> handle;
  if (platform_.Open(path, platform::open_mode::kReadDenyNone, platform::Disposition::kOpenExisting,
                     &handle) != platform::syserr::kOk ||
      platform_.IdentityOf(path, &identity_) != platform::syserr::kOk) {
    // Without both a handle and an identity nothing is watched: handle_ stays null, and
    // StillAtItsName answers true.
    identity_ = {};
    return;
  }
  handle_ = std::move(handle);
}

void OpenedFile::Forget() {
  histories.Forget();
  handle_.reset();
  path_.clear();
  identity_ = {};
  read_only_ = false;
  wish_ = Wish::kNone;
}

bool OpenedFile::StillAtItsName() {
  if (handle_ == nullptr) return true;
  platform::FileIdentity now;
  return platform_.IdentityOf(path_, &now) == platform::syserr::kOk && now == identity_;
}

bool OpenedFile::SomethingAtItsName() { return platform_.Exists(path_); }

OpenedFile::Wish OpenedFile::TakeWish() {
  const Wish wish = wish_;
  wish_ = Wish::kNone;
  return wish;
}

platform::SysError OpenedFile::SaveAtItsName(data::FileControlBlock& file) {
  if (handle_ == nullptr) return platform::syserr::kInvalidHandle;
  // Beside the name, so that it takes the name in one step.
  const std::string copy = path_ + ".saving";
  // Any nonzero result of Logout, within kHoldSeconds, is reported as kLockViolation before
  // anything is written.
  if (data::Logout(kHoldSeconds, {&file}) != 0) return platform::syserr::kLockViolation;
  platform::SysError error = CopyTo(copy);
  data::Rollback();
  if (error == platform::syserr::kOk) {
    // Replace when a file stands at the name, rename when the name is free.
    error = SomethingAtItsName() ? platform_.Replace(copy, path_) : platform_.Rename(copy, path_);
  }
  // Any failure removes the partial copy, so the name keeps what it had.
  if (error != platform::syserr::kOk) platform_.Delete(copy);
  return error;
}

platform::SysError OpenedFile::CopyTo(const std::string& copy) {
  std::unique_ptr<platform::File> out;
  uint64_t size = 0;
  if (platform::SysError error = handle_->Size(&size); error != platform::syserr::kOk) return error;
  if (platform::SysError error = platform_.Open(copy, platform::open_mode::kReadWriteDenyAll,
                                                platform::Disposition::kCreateAlways, &out);
      error != platform::syserr::kOk) {
    return error;
  }
  std::vector<char> chunk(kCopyChunk);
  for (uint64_t at = 0; at < size;) {
    size_t got = 0, written = 0;
    // Each read asks for at most one chunk: a 2.5 MiB file is read as 1 MiB, 1 MiB, then 0.5 MiB.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - at));
    if (platform::SysError error = handle_->ReadAt(at, chunk.data(), want, &got);
        error != platform::syserr::kOk) {
      return error;
    }
    // A read that gets nothing before size is reached means the file is shorter than measured;
    // without this the loop would never end.
    if (got == 0) return platform::syserr::kHandleEof;
    if (platform::SysError error = out->WriteAt(at, chunk.data(), got, &written);
        error != platform::syserr::kOk) {
      return error;
    }
    if (written != got) return platform::syserr::kWriteFault;
    at += got;
  }
  // The copy's bytes are flushed before it can take the name.
  return out->Flush();
}

}  // namespace vaultara::app
