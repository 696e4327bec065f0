#include "platform/fresh_reads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vaultara::platform {
namespace {

// A file on a caching mount: the server's bytes, and the client's copy,
// which a drop renews unless the mount ignores drops.
class Mount : public CachedReads {
 public:
  std::string server = std::string(100, 'a');
  std::string cache = server;
  bool drops_ignored = false;
  int drops = 0;

  SysError DropReadCache() override {
    ++drops;
    if (!drops_ignored) cache = server;
    return syserr::kOk;
  }
  SysError ReadCached(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    return Read(cache, offset, buffer, n, got);
  }
  SysError ReadUncached(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    return Read(server, offset, buffer, n, got);
  }

 private:
  static SysError Read(const std::string& bytes, uint64_t offset, void* buffer, size_t n,
                       size_t* got) {
    *got = offset < bytes.size() ? std::min(n, bytes.size() - offset) : 0;
    std::memcpy(buffer, bytes.data() + offset, *got);
    return syserr::kOk;
  }
};

// The cache is dropped and checked at the first lock and at each lock that
// follows a commit (the server's head changed), kept at the locks between;
// a mount that keeps serving the old head after a commit is refused, and
// refused again at the next lock, never taken for fresh.
TEST(FreshReadsTest, TheCacheIsCheckedAfterACommitAndKeptWhileNothingChanged) {
  Mount mount;
  EXPECT_EQ(RefreshAfterLock(mount), syserr::kOk);
  EXPECT_EQ(mount.drops, 1);
  EXPECT_EQ(RefreshAfterLock(mount), syserr::kOk);
  EXPECT_EQ(mount.drops, 1);

  mount.server[10] = 'b';  // another client commits
  EXPECT_EQ(RefreshAfterLock(mount), syserr::kOk);
  EXPECT_EQ(mount.drops, 2);
  EXPECT_EQ(mount.cache, mount.server);
  EXPECT_EQ(RefreshAfterLock(mount), syserr::kOk);
  EXPECT_EQ(mount.drops, 2);

  mount.drops_ignored = true;
  mount.server[10] = 'c';
  EXPECT_EQ(RefreshAfterLock(mount), syserr::kStaleData);
  EXPECT_EQ(RefreshAfterLock(mount), syserr::kStaleData);
  mount.drops_ignored = false;
  EXPECT_EQ(RefreshAfterLock(mount), syserr::kOk);
  EXPECT_EQ(mount.cache, mount.server);
}

}  // namespace
}  // namespace vaultara::platform
