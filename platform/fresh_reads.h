#pragma once

#include <cstddef>
#include <cstdint>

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
};

// How many bytes at the start of the file RefreshAfterLock compares: the
// store's header and its first pages, or a protected file's 4 KiB envelope
// and the store's header after it. Every commit rewrites the header.
inline constexpr size_t kFreshnessProbeSize = 8192;

// Called after a lock was taken: drops the cache, then compares the file's
// first kFreshnessProbeSize bytes read through the cache with the same read
// from the server. A difference that stays over three attempts (a writer
// may be changing the bytes between the two reads) is kStaleData: the file
// system keeps serving what it cached, and whatever is read now may be
// older than the last commit. Without an uncached read nothing is compared.
SysError RefreshAfterLock(CachedReads& file);

}  // namespace vaultara::platform
