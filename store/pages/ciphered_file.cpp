/*
 * Passes a store's block-sized reads and writes through the cipher on their way to and from the OS
 * file. ReadWhole builds on Read and turns each failure into a fault. Write restores the caller's
 * buffer whatever the outcome.
 */
#include "store/pages/ciphered_file.h"

#include <cstring>

#include "store/pages/format.h"
#include "store/pages/status_numbers.h"
#include "store/pages/store_fault.h"

namespace vaultara::store {

platform::SysError CipheredFile::Read(uint64_t offset, uint8_t* buffer, size_t n, size_t* got) {
  if (n % format::kCipherBlockSize != 0) Fault(status::kReadLength);
  *got = 0;
  const platform::SysError error = file_->ReadAt(offset, buffer, n, got);
  if (error == platform::syserr::kOk && *got == n && key_) Decipher(*key_, buffer, n);
  return error;
}

void CipheredFile::ReadWhole(uint64_t offset, uint8_t* buffer, size_t n) {
  size_t got = 0;
  const platform::SysError error = Read(offset, buffer, n, &got);
  // Tested before the general error check, so a corrupt file faults as a changed file rather than
  // as a failed read.
  if (error == platform::syserr::kFileCorrupt) Fault(status::kFileChanged);
  if (error != platform::syserr::kOk) Fault(status::kReadFailed);
  if (got != n) Fault(status::kShortPageRead);
}

platform::SysError CipheredFile::ReadFirstBlock(uint8_t* block, size_t* got) {
  *got = 0;
  const platform::SysError error = file_->ReadHead(block, format::kCipherBlockSize, got);
  if (error == platform::syserr::kOk && *got == format::kCipherBlockSize && key_) {
    Decipher(*key_, block, format::kCipherBlockSize);
  }
  return error;
}

platform::SysError CipheredFile::Write(uint64_t offset, uint8_t* buffer, size_t n) {
  if (n % format::kCipherBlockSize != 0) Fault(status::kWriteLength);
  if (key_) Encipher(*key_, buffer, n);
  size_t written = 0;
  platform::SysError error = file_->WriteAt(offset, buffer, n, &written);
  // Deciphered whether or not the write succeeded, so the buffer holds plaintext again on every
  // return path.
  if (key_) Decipher(*key_, buffer, n);
  if (error == platform::syserr::kOk && written != n) error = platform::syserr::kAccessDenied;
  return error;
}

}  // namespace vaultara::store
