#include "platform/fresh_reads.h"

#include <array>
#include <cstring>

namespace vaultara::platform {

SysError RefreshAfterLock(CachedReads& file) {
  constexpr int kAttempts = 3;
  std::array<uint8_t, kFreshnessProbeSize> cached{};
  std::array<uint8_t, kFreshnessProbeSize> server{};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    SysError error = file.DropReadCache();
    if (error != syserr::kOk) return error;
    size_t from_server = 0;
    error = file.ReadUncached(0, server.data(), server.size(), &from_server);
    if (error == syserr::kNotSupported) return syserr::kOk;
    if (error != syserr::kOk) return error;
    size_t from_cache = 0;
    error = file.ReadCached(0, cached.data(), cached.size(), &from_cache);
    if (error != syserr::kOk) return error;
    if (from_cache == from_server && std::memcmp(cached.data(), server.data(), from_cache) == 0) {
      return syserr::kOk;
    }
  }
  return syserr::kStaleData;
}

}  // namespace vaultara::platform
