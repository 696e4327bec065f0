#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/stale_cache.h"
#include "platform/system_error.h"
#include "store/pages/entry_cursor.h"
#include "tests/platform/protecting_platform.h"
#include "tests/store/locked_store_fixture.h"
#include "tests/store/tree_check.h"

namespace vaultara::store {
namespace {

constexpr const char* kName = "team.zph";
constexpr int kOtherEntries = 60;

// Two writers share one file; one of them reads it through a mount that
// keeps serving the pages it cached before the other committed.
class StaleSharedFolderTest : public LockedStoreFixture {
 protected:
  void SetUp() override {
    LockedStoreFixture::SetUp();
    auto first = OpenLockedOrFail(kName);
    ASSERT_TRUE(Put(first->file(), "a", "1").ok());
  }

  // The other writer, on a coherent mount, adds enough entries to split
  // and move the pages that the stale one has cached.
  void OtherWriterCommits() {
    auto other = OpenLockedOrFail(kName);
    for (int i = 0; i < kOtherEntries; ++i) {
      ASSERT_TRUE(
          Put(other->file(), Key(i), std::string(200, static_cast<char>('a' + i % 26))).ok());
    }
  }

  // Every entry of the file as a fresh opener finds it; "error N" under key
  // "!" when reading fails.
  std::map<std::string, std::string> Entries() {
    std::map<std::string, std::string> entries;
    std::unique_ptr<LockedStoreFile> file;
    Status status = OpenLocked(kName, &file);
    if (status.ok()) {
      EntryCursor cursor(file->file());
      for (status = cursor.SeekFirst(); status.ok() && cursor.valid(); status = cursor.Next()) {
        entries.emplace(cursor.entry().key(), cursor.entry().data());
      }
    }
    if (!status.ok()) entries["!"] = "error " + std::to_string(status.number());
    return entries;
  }

  bool HoldsEverything(const std::map<std::string, std::string>& entries, bool with_b) {
    if (entries.count("!") != 0 || entries.count("a") == 0) return false;
    for (int i = 0; i < kOtherEntries; ++i) {
      if (entries.count(Key(i)) == 0) return false;
    }
    return entries.count("b") == (with_b ? 1u : 0u);
  }
};

TEST_F(StaleSharedFolderTest, AWriterServedStaleDataStopsAndSaysWhy) {
  enum class Outcome { kCommitted, kRefused };
  const struct {
    const char* mount;
    bool drops_ignored;
    Outcome outcome;
  } cases[] = {
      {"cache dropped at the lock", false, Outcome::kCommitted},
      {"cache kept whatever the lock", true, Outcome::kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mount);
    TearDown();
    SetUp();
    // The mount caches the file's bytes as they lie on the server, beneath
    // a protected file's layer.
    platform::StaleCache mount(platform::RealPlatform());
    if (c.drops_ignored) mount.IgnoreCacheDrops();
    platform::TestFilesOver files(mount);
    auto stale =
        OpenLockedOrFail(kName, platform::open_mode::kReadWriteDenyNone, &files.platform());
    ASSERT_EQ(Get(stale->file(), "a"), "1");  // its mount caches the head and the root
    OtherWriterCommits();

    const std::string last = std::string(200, static_cast<char>('a' + (kOtherEntries - 1) % 26));
    const Status put = Put(stale->file(), "b", "2");
    if (c.outcome == Outcome::kCommitted) {
      EXPECT_TRUE(put.ok()) << put.number();
      EXPECT_EQ(Get(stale->file(), Key(kOtherEntries - 1)), last);
    } else {
      EXPECT_EQ(put, Status::SystemError(platform::syserr::kStaleData));
      EXPECT_EQ(platform::SystemErrorText(put.number()),
                "the shared folder serves stale data: see docs/sharing.md");
      // A reader is refused the same way rather than shown old entries.
      EXPECT_EQ(Get(stale->file(), Key(kOtherEntries - 1)),
                "error " + std::to_string(platform::syserr::kStaleData));
    }
    stale.reset();
    EXPECT_TRUE(HoldsEverything(Entries(), c.outcome == Outcome::kCommitted));
    auto check = OpenLockedOrFail(kName);
    CheckTree(check->file(), true);
  }
}

// Without the check after the lock, the same two writers damage the file or
// lose what the other committed: what the check is there to prevent.
TEST_F(StaleSharedFolderTest, WithoutTheCheckTheStaleWriterCommitsOverTheOther) {
  platform::StaleCache mount(platform::RealPlatform());
  mount.IgnoreCacheDrops();
  mount.SkipLockRefresh();
  platform::TestFilesOver files(mount);
  auto stale = OpenLockedOrFail(kName, platform::open_mode::kReadWriteDenyNone, &files.platform());
  ASSERT_EQ(Get(stale->file(), "a"), "1");
  OtherWriterCommits();
  Put(stale->file(), "b", "2");
  stale.reset();
  EXPECT_FALSE(HoldsEverything(Entries(), true));
}

}  // namespace
}  // namespace vaultara::store
