#include "data/files/read_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "data/files/statements.h"
#include "platform/forwarding.h"
#include "store/locks/lock_map.h"
#include "store/locks/lock_wait.h"
#include "tests/store/child_runner.h"
#include "tests/store/workload_fixture.h"

namespace vaultara::store {
namespace {

constexpr int kTypes = 1;  // a table of vault.zph
constexpr int kRows = 30;

// The real platform, with a clock the test sets and a count of the locks
// taken on the files it opens.
class CountingPlatform : public platform::FileWrappingPlatform {
 public:
  using FileWrappingPlatform::FileWrappingPlatform;

  uint32_t TickCount() override { return ticks; }

  int locks = 0;
  uint32_t ticks = 1000;

 private:
  class CountingFile : public platform::ForwardingFile {
   public:
    CountingFile(std::unique_ptr<platform::File> base, int& locks)
        : ForwardingFile(std::move(base)), locks_(locks) {}
    platform::SysError Lock(uint64_t offset, uint64_t length, bool exclusive) override {
      ++locks_;
      return ForwardingFile::Lock(offset, length, exclusive);
    }

   private:
    int& locks_;
  };

  std::unique_ptr<platform::File> Wrap(std::unique_ptr<platform::File> file) override {
    return std::make_unique<CountingFile>(std::move(file), locks);
  }
};

// One program reads a shared file in read runs while others write it.
class ReadRunTest : public WorkloadFixture {
 protected:
  void SetUp() override {
    WorkloadFixture::SetUp();
    RestoreFiles();
    ZephyronDriver driver(platform_);
    WorkloadTables tables(driver, folder_);
    ASSERT_EQ(tables.OpenTable(kTypes, false), 0);
    for (int32_t id = 1; id <= kRows; ++id) {
      ASSERT_EQ(tables.Apply(WorkloadOp{WorkloadOp::kAdd, kTypes, id, {"row", "g", ""}}), 0);
    }
  }

  // Whether another opener could commit now (no reader slot is held).
  platform::SysError ProbeCommit() {
    auto raw = ScratchFolder::OpenOrFail("vault.zph", platform::open_mode::kReadDenyNone,
                                         platform::Disposition::kOpenExisting);
    return TakeLock(*raw, lock_map::AllReaderSlots(), true, LockWait::kNoWait);
  }

  // Another process adds record id to the table; its exit status.
  std::unique_ptr<ChildRunner> OtherProcessAdds(int32_t id) {
    return std::make_unique<ChildRunner>([this, id] {
      ZephyronDriver driver(platform_);
      WorkloadTables tables(driver, folder_);
      if (tables.OpenTable(kTypes, false) != 0) return 2;
      return tables.Apply(WorkloadOp{WorkloadOp::kAdd, kTypes, id, {"theirs", "g", ""}}) == 0 ? 0
                                                                                              : 1;
    });
  }

  // Reads the first rows of the table in record order; the locks it took.
  int ReadRows(WorkloadTables& tables, int rows) {
    const int before = counting_.locks;
    data::FileControlBlock& fcb = tables.table(kTypes).fcb;
    EXPECT_EQ(data::SetFile(fcb), 0);
    for (int r = 0; r < rows; ++r) EXPECT_EQ(data::Next(fcb), 0);
    return counting_.locks - before;
  }

  CountingPlatform counting_{platform_};
};

TEST_F(ReadRunTest, APageReadInARunLocksOnceAndGivesTheLockBackWhenAsked) {
  ZephyronDriver driver(counting_);
  WorkloadTables tables(driver, folder_);
  ASSERT_EQ(tables.OpenTable(kTypes, false), 0);

  // Outside a run every statement takes the reader slot and gives it back.
  EXPECT_GE(ReadRows(tables, 20), 20);
  EXPECT_EQ(ProbeCommit(), platform::syserr::kOk);

  {
    const data::ReadRun run;
    EXPECT_EQ(ReadRows(tables, 20), 1);
    // Held between statements: a commit elsewhere waits for it.
    EXPECT_EQ(ProbeCommit(), platform::syserr::kLockViolation);
    auto other = OtherProcessAdds(kRows + 1);
    EXPECT_FALSE(other->WaitFor(kStillWaitingMs));
    // What the run reads still stands as it was read.
    EXPECT_EQ(tables.Get(kTypes, kRows + 1), data::err::kRecordNotFound);

    // The program is about to wait: the other commits, and the next read of
    // the run sees it.
    data::GiveBackReadLocks();
    EXPECT_EQ(other->WaitFor(kChildLimitMs), 0);
    EXPECT_EQ(tables.Get(kTypes, kRows + 1), 0);
    EXPECT_EQ(tables.Row(kTypes).name, "theirs");
  }
  // The run's end gives back too.
  EXPECT_EQ(ProbeCommit(), platform::syserr::kOk);
}

TEST_F(ReadRunTest, AnythingButAReadGivesTheSlotBackFirst) {
  ZephyronDriver driver(platform_);
  WorkloadTables tables(driver, folder_);
  ASSERT_EQ(tables.OpenTable(kTypes, false), 0);
  const data::ReadRun run;

  // The program's own write: it commits (it would wait on itself if it kept
  // its slot) and keeps nothing after.
  ASSERT_EQ(tables.Get(kTypes, 1), 0);
  ASSERT_EQ(tables.Apply(WorkloadOp{WorkloadOp::kChange, kTypes, 1, {"changed", "g", ""}}), 0);
  EXPECT_EQ(ProbeCommit(), platform::syserr::kOk);

  // A read with a hold may wait for another process: it keeps nothing.
  ASSERT_EQ(tables.Get(kTypes, 2), 0);
  EXPECT_EQ(ProbeCommit(), platform::syserr::kLockViolation);
  data::HoldFile(tables.table(kTypes).fcb);
  ASSERT_EQ(tables.Get(kTypes, 3), 0);
  EXPECT_EQ(ProbeCommit(), platform::syserr::kOk);
  data::Release(tables.table(kTypes).fcb);

  // Another opener of the same file in this process (the password file
  // opened once more, as a check or a conversion does) commits: the slot
  // kept by the first one is given back before it waits for all of them.
  // The whole of it runs in a child, so that a wait without end fails the
  // test instead of hanging it.
  ChildRunner same_process([this] {
    ZephyronDriver driver(platform_);
    WorkloadTables tables(driver, folder_);
    if (tables.OpenTable(kTypes, false) != 0) return 2;
    const data::ReadRun run;
    if (tables.Get(kTypes, 2) != 0) return 3;
    if (ProbeCommit() != platform::syserr::kLockViolation) return 4;
    std::unique_ptr<LockedStoreFile> other;
    if (!LockedStoreFile::Open(platform_, PathOf("vault.zph"),
                               platform::open_mode::kReadWriteDenyNone,
                               platform::Disposition::kOpenExisting, "vault secret", &other)
             .ok()) {
      return 5;
    }
    if (!other->file().BeginWrite().ok()) return 6;
    if (!other->file().Insert(StoreEntry("zz", "1")).ok()) return 7;
    return other->file().Commit().ok() ? 0 : 1;
  });
  EXPECT_EQ(same_process.WaitFor(kChildLimitMs), 0);
}

TEST_F(ReadRunTest, KeepingEndsForTheRestOfTheRunAfterItsLimit) {
  ZephyronDriver driver(counting_);
  WorkloadTables tables(driver, folder_);
  ASSERT_EQ(tables.OpenTable(kTypes, false), 0);
  const data::ReadRun run;
  EXPECT_EQ(ReadRows(tables, 5), 1);
  counting_.ticks += ZephyronDriver::kKeepingLimitMs + 1;
  // Past the limit the slot goes back and every read locks on its own.
  EXPECT_GE(ReadRows(tables, 5), 5);
  EXPECT_EQ(ProbeCommit(), platform::syserr::kOk);
  // Until the program gives back, which starts the time again.
  data::GiveBackReadLocks();
  EXPECT_EQ(ReadRows(tables, 5), 1);
  EXPECT_EQ(ProbeCommit(), platform::syserr::kLockViolation);
}

}  // namespace
}  // namespace vaultara::store
