/*
 * Compares the file's first kFreshnessProbeSize bytes as the server holds them with a remembered
 * copy, or with the same bytes read through the cache after dropping it, and keeps fresh_head_ as
 * the record of the last check that passed.
 */
#include "platform/fresh_reads.h"

#include <array>
#include <cstring>

namespace vaultara::platform {

SysError RefreshAfterLock(CachedReads& file) {
  constexpr int kAttempts = 3;
  std::array<uint8_t, kFreshnessProbeSize> cached{};
  std::array<uint8_t, kFreshnessProbeSize> server{};
  size_t from_server = 0;
  if (!file.fresh_head_.empty()) {
    const SysError error = file.ReadUncached(0, server.data(), server.size(), &from_server);
    // Without an uncached read there is nothing to compare against, so the lock is accepted as it
    // stands.
    if (error == syserr::kNotSupported) return syserr::kOk;
    if (error != syserr::kOk) return error;
    if (from_server == file.fresh_head_.size() &&
        std::memcmp(server.data(), file.fresh_head_.data(), from_server) == 0) {
      return syserr::kOk;
    }
  }
  // Cleared before the attempts, so any error or kStaleData return leaves it empty and the next
  // call takes the full path.
  file.fresh_head_.clear();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    SysError error = file.DropReadCache();
    if (error != syserr::kOk) return error;
    error = file.ReadUncached(0, server.data(), server.size(), &from_server);
    if (error == syserr::kNotSupported) return syserr::kOk;
    if (error != syserr::kOk) return error;
    size_t from_cache = 0;
    error = file.ReadCached(0, cached.data(), cached.size(), &from_cache);
    if (error != syserr::kOk) return error;
    if (from_cache == from_server && std::memcmp(cached.data(), server.data(), from_cache) == 0) {
      file.fresh_head_.assign(server.begin(), server.begin() + from_server);
      return syserr::kOk;
    }
  }
  return syserr::kStaleData;
}

}  // namespace vaultara::platform
