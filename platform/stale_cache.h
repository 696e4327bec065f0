#pragma once

#include <memory>
#include <string>

#include "platform/forwarding.h"
#include "platform/platform.h"

namespace vaultara::platform {

// A Platform for tests that behaves as a FUSE or network mount with client
// caching does to a shared file (GlusterFS with its default settings): every
// open keeps the 4 KiB pages it has read or written and answers later reads
// from them, whatever other opens have written since, so that one open may
// read old bytes long after another committed new ones. Sizes, writes, flushes
// and locks pass through to the base platform, fresh.
//
// As the real platform does on such a mount, a file calls RefreshAfterLock
// (platform/fresh_reads.h) after each lock it takes: it drops its cache and
// compares its head with the base file's, and a lock after which the head
// still reads stale fails with kStaleData.
//
//   StaleCache mount(RealPlatform());
//   mount.IgnoreCacheDrops();   // a mount whose cache cannot be dropped
//   mount.SkipLockRefresh();    // no check after a lock (to show the damage)
class StaleCache : public ForwardingPlatform {
 public:
  explicit StaleCache(Platform& base);
  ~StaleCache() override;

  // From now on dropping a file's cache keeps it all the same.
  void IgnoreCacheDrops();
  // From now on a lock is taken without refreshing or checking the cache.
  void SkipLockRefresh();

  SysError Open(const std::string& path, OpenMode mode, Disposition disposition,
                std::unique_ptr<File>* file) override;

  struct Settings;  // shared with the files it opens

 private:
  std::shared_ptr<Settings> settings_;
};

}  // namespace vaultara::platform
