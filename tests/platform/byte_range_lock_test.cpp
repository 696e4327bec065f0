/*
 * Tests byte-range locks through the platform layer: the test holds locks on one open of a scratch
 * file while a separate process, with its own open, tries the same or nearby ranges, and that
 * process's exit status carries the lock result back. Every range sits above 2^31 bytes. The tests
 * show that a lock covers exactly its range, that unlocking one range leaves the others held, and
 * that closing the file or ending the holding process releases its locks. Two opens in one process
 * also exclude each other, and zero-length ranges and ranges reaching 2^62 are refused.
 */
#include "tests/platform/child_process.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::platform {
namespace {

// 2^31 is 2147483648, so each tested offset is past what a signed 32-bit offset can hold.
constexpr uint64_t kLockBase = uint64_t{1} << 31;

using ByteRangeLockTest = ScratchFolder;

TEST_F(ByteRangeLockTest, LockAboveTwoGigabytesIsSeenByAnotherProcess) {
  auto file = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  const std::string path = PathOf("f");
  // Tries the range from a fresh process with its own open.
  auto other_process_lock = [&](uint64_t offset, uint64_t length) {
    // An open failure is reported as 100 plus its code, to set it apart from the Lock result
    // returned on success.
    return ExitStatusOf([&] {
      std::unique_ptr<File> mine;
      const SysError error =
          platform_.Open(path, open_mode::kReadWriteDenyNone, Disposition::kOpenExisting, &mine);
      return error != syserr::kOk ? 100 + error : mine->Lock(offset, length);
    });
  };

  // Two held ranges with a gap: the single byte at base+1032, and base+0 through base+1022. The
  // checks below show that the bytes just past each one (base+1023 and base+1033) stay free.
  ASSERT_EQ(file->Lock(kLockBase + 1025 + 7, 1), syserr::kOk);
  ASSERT_EQ(file->Lock(kLockBase, 1023), syserr::kOk);
  EXPECT_EQ(other_process_lock(kLockBase + 1025 + 7, 1), syserr::kLockViolation);
  EXPECT_EQ(other_process_lock(kLockBase + 500, 1), syserr::kLockViolation);
  EXPECT_EQ(other_process_lock(kLockBase + 1023, 1), syserr::kOk);
  EXPECT_EQ(other_process_lock(kLockBase + 1025 + 8, 1), syserr::kOk);

  // Releasing the single byte frees it alone; base+500 stays locked by the other range.
  ASSERT_EQ(file->Unlock(kLockBase + 1025 + 7, 1), syserr::kOk);
  EXPECT_EQ(other_process_lock(kLockBase + 1025 + 7, 1), syserr::kOk);
  EXPECT_EQ(other_process_lock(kLockBase + 500, 1), syserr::kLockViolation);
  file.reset();  // closing releases the rest
  EXPECT_EQ(other_process_lock(kLockBase, 1023), syserr::kOk);
}

TEST_F(ByteRangeLockTest, HeldByAnotherProcessUntilItEnds) {
  OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  const std::string path = PathOf("f");
  std::unique_ptr<File> held;
  HoldingChild child([&] {
    const SysError error =
        platform_.Open(path, open_mode::kReadWriteDenyNone, Disposition::kOpenExisting, &held);
    return error != syserr::kOk ? error : held->Lock(kLockBase + 1023, 1);
  });
  ASSERT_EQ(child.setup_result(), syserr::kOk);
  auto file = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
  EXPECT_EQ(file->Lock(kLockBase + 1023, 1), syserr::kLockViolation);
  // A shared request also conflicts with the other process's exclusive lock.
  EXPECT_EQ(file->Lock(kLockBase + 1023, 1, /*exclusive=*/false), syserr::kLockViolation);
  // Once the holding process ends, its lock is gone, so the same exclusive request now succeeds.
  child.Finish();
  EXPECT_EQ(file->Lock(kLockBase + 1023, 1), syserr::kOk);
}

// Locks belong to each open, not to the process, so a second open of the same file is refused like
// another process would be.
TEST_F(ByteRangeLockTest, TwoOpensInOneProcessExcludeEachOther) {
  auto first = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  auto second = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
  // Shared locks coexist; an exclusive one needs the range to itself.
  ASSERT_EQ(first->Lock(kLockBase + 3, 1, /*exclusive=*/false), syserr::kOk);
  EXPECT_EQ(second->Lock(kLockBase + 3, 1, /*exclusive=*/false), syserr::kOk);
  EXPECT_EQ(second->Lock(kLockBase, 1023), syserr::kLockViolation);
  ASSERT_EQ(first->Unlock(kLockBase + 3, 1), syserr::kOk);
  EXPECT_EQ(first->Lock(kLockBase, 1023), syserr::kLockViolation);  // second still reads
  ASSERT_EQ(second->Unlock(kLockBase + 3, 1), syserr::kOk);
  EXPECT_EQ(first->Lock(kLockBase, 1023), syserr::kOk);
  // Locking again what one already holds is no conflict with oneself.
  EXPECT_EQ(first->Lock(kLockBase + 10, 1), syserr::kOk);
}

TEST_F(ByteRangeLockTest, RefusesEmptyRangesAndTheSharingArea) {
  auto file = OpenOrFail("f", open_mode::kReadWriteDenyNone, Disposition::kCreateNew);
  // A zero-length range is refused rather than treated as a no-op.
  EXPECT_EQ(file->Lock(kLockBase, 0), syserr::kInvalidParameter);
  EXPECT_EQ(file->Lock(uint64_t{1} << 62, 1), syserr::kInvalidParameter);
  // A range from 0 spanning all of uint64 reaches into the area from 2^62 and is refused.
  EXPECT_EQ(file->Unlock(0, UINT64_MAX), syserr::kInvalidParameter);
  // The last byte below 2^62 is still accepted, so the refused area starts exactly at 2^62.
  EXPECT_EQ(file->Lock((uint64_t{1} << 62) - 1, 1), syserr::kOk);
}

}  // namespace
}  // namespace vaultara::platform
