/*
 * Appends collect in a string buffer. Once the buffer passes kMemoryBytes, a temporary file is
 * opened and the buffer is written to it, and any unwritten tail stays buffered. Reads come from
 * the buffer while no file exists, and from the file otherwise, which needs Finish first.
 */
#include "store/tables/spill_stream.h"

#include <cstring>

namespace vaultara::store {

Status SpillStream::Append(const void* bytes, size_t n) {
  buffer_.append(static_cast<const char*>(bytes), n);
  size_ += n;
  // For example, 16000 bytes followed by 1000 more gives 17000 > 16384, so a file opens and all
  // 17000 bytes are written.
  if (buffer_.size() <= kMemoryBytes) return Status::Ok();
  if (file_ == nullptr) {
    const platform::SysError error = platform_.OpenTemporary(&file_);
    if (error != 0) {
      file_.reset();
      return Status::SystemError(error);
    }
  }
  return WriteBuffer();
}

Status SpillStream::WriteBuffer() {
  size_t done = 0;
  const platform::SysError error = file_->WriteAt(written_, buffer_.data(), buffer_.size(), &done);
  written_ += done;
  // Only written bytes leave the buffer, so after a short write the rest stays for the next call
  // and written_ keeps matching the file's length.
  buffer_.erase(0, done);
  return error != 0 ? Status::SystemError(error) : Status::Ok();
}

Status SpillStream::Finish() {
  // Without a file, everything is still in the buffer, and ReadAt reads it directly.
  if (file_ == nullptr || buffer_.empty()) return Status::Ok();
  return WriteBuffer();
}

Status SpillStream::ReadAt(uint64_t offset, void* out, size_t n) {
  if (offset + n > size_) return Status::SystemError(platform::syserr::kInvalidParameter);
  if (file_ == nullptr) {
    std::memcpy(out, buffer_.data() + offset, n);
    return Status::Ok();
  }
  size_t got = 0;
  const platform::SysError error = file_->ReadAt(offset, out, n, &got);
  if (error != 0) return Status::SystemError(error);
  // A short read counts as a fault, because the range was already checked against size_.
  if (got != n) return Status::SystemError(platform::syserr::kReadFault);
  return Status::Ok();
}

}  // namespace vaultara::store
