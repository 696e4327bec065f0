#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/file.h"
#include "store/pages/cipher.h"

namespace vaultara::store {

// The open OS file of a store, seen through its cipher. Every read and write
// is a whole number of 64-byte blocks (status::kReadLength (2272) for a read,
// status::kWriteLength (2286) for a write of any other length). Without a key
// the bytes pass unchanged.
class CipheredFile {
 public:
  CipheredFile(std::unique_ptr<platform::File> file, std::optional<CipherKey> key)
      : file_(std::move(file)), key_(std::move(key)) {}

  // Reads n bytes at offset; *got receives the count. Only a read of exactly
  // n bytes is deciphered; a short one is returned as read.
  platform::SysError Read(uint64_t offset, uint8_t* buffer, size_t n, size_t* got);
  // Reads exactly n bytes at offset and deciphers them; a failed read faults
  // with status::kReadFailed (2277), a short one with status::kShortPageRead (2172).
  void ReadWhole(uint64_t offset, uint8_t* buffer, size_t n);
  // Enciphers buffer in place, writes it and deciphers it again, so the
  // caller's plaintext is unchanged. A short write counts as
  // syserr::kAccessDenied (5).
  platform::SysError Write(uint64_t offset, uint8_t* buffer, size_t n);

  // The first block of the file as it stands on disk, deciphered, read from
  // the file's view of its head where it offers one (no system call), else
  // by a read. *got receives the count, as for Read.
  platform::SysError ReadFirstBlock(uint8_t* block, size_t* got);

  platform::SysError Flush() { return file_->Flush(); }
  platform::SysError SetEnd(uint64_t length) { return file_->SetEnd(length); }
  platform::SysError Size(uint64_t* length) { return file_->Size(length); }
  platform::File& file() { return *file_; }

 private:
  std::unique_ptr<platform::File> file_;
  std::optional<CipherKey> key_;
};

}  // namespace vaultara::store
