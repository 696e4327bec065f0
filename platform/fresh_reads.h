#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/system_error.h"

namespace vaultara::platform {

// A file whose reads may be answered from a cache of this client's that the
// file system does not keep in step with other clients' writes (a FUSE or
// network mount). The store relies on reads made after a lock showing every
// write made before the lock's last holder gave it back; such a file calls
// RefreshAfterLock each time it takes a lock to keep that promise, or to say
// that it cannot.
class CachedReads {
 public:
  virtual ~CachedReads() = default;

  // Forgets what the cache holds of the file, as far as the file system lets
  // it: the next ordinary read asks the server.
  virtual SysError DropReadCache() = 0;
  // Reads as the file's ordinary reads do (through the cache).
  virtual SysError ReadCached(uint64_t offset, void* buffer, size_t n, size_t* got) = 0;
  // Reads from the server past every cache; kNotSupported when the file
  // system offers no such read.
  virtual SysError ReadUncached(uint64_t offset, void* buffer, size_t n, size_t* got) = 0;

 private:
  friend SysError RefreshAfterLock(CachedReads& file);
  // The file's first bytes as the server gave them at the last check that
  // found the cache fresh; empty before the first.
  std::vector<uint8_t> fresh_head_;
};

// How many bytes at the start of the file RefreshAfterLock compares: the
// store's header and its first pages, or a protected file's 4 KiB envelope
// and the store's header after it. Every commit rewrites the header.
inline constexpr size_t kFreshnessProbeSize = 8192;

// Called after a lock was taken: reads the file's first
// kFreshnessProbeSize bytes from the server. When they are what the last
// check that passed found there, nothing was committed since (every commit
// rewrites the store's header, and a protected file's anchor), so what the
// cache took in since that check is still what the server holds, and it is
// kept. Otherwise drops the cache, then compares the same bytes read through
// it with the server's. A difference that stays over three attempts (a
// writer may be changing the bytes between the two reads) is kStaleData: the
// file system keeps serving what it cached, and whatever is read now may be
// older than the last commit. Without an uncached read nothing is compared.
SysError RefreshAfterLock(CachedReads& file);

}  // namespace vaultara::platform
