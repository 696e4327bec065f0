/*
 * Tests MultiFileTransaction, which commits changes to several locked store files as one. Files
 * are logged out into the transaction and changed, then committed through a control file whose
 * state at a crash decides whether the written journals take effect. Crashes are made at named
 * checkpoints inside ExitStatusOf. Seen then reopens a file, reads "k", and checks that a writer's
 * validation settles any pending journal without changing the value. Other tests cover a failed
 * journal of one file, a commit that changes only one file, rollback, an explicit control file,
 * and the folder limit.
 */
#include "store/locks/multi_file_transaction.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/fault_injection.h"
#include "store/locks/commit_policy.h"
#include "store/locks/transaction_mark.h"
#include "store/pages/status_numbers.h"
#include "tests/platform/child_process.h"
#include "tests/store/locked_store_fixture.h"

namespace vaultara::store {
namespace {

// Two data files in one folder, each with one committed entry "k" = "old".
class TransactionTest : public LockedStoreFixture {
 protected:
  // Each file handle goes out of scope at the end of its loop pass, so both files are closed again
  // before the test starts.
  void SetUp() override {
    LockedStoreFixture::SetUp();
    for (const char* name : {"one.zph", "two.zph"}) {
      auto file = OpenLockedOrFail(name);
      ASSERT_TRUE(Put(file->file(), "k", "old").ok());
    }
  }

  // Logs out both files (two first, so one commits first), changes both and
  // commits; platform carries the files and the control file.
  Status ChangeBoth(platform::Platform& platform, MultiFileTransaction& transaction) {
    std::unique_ptr<LockedStoreFile> one, two;
    // Both files go through the given platform, so a fault injector covers their journal writes as
    // well as the control file.
    Status status = OpenLocked("one.zph", &one, platform::open_mode::kReadWriteDenyNone, &platform);
    if (status.ok())
      status = OpenLocked("two.zph", &two, platform::open_mode::kReadWriteDenyNone, &platform);
    if (!status.ok()) return status;
    for (StoreFile* file : {&two->file(), &one->file()}) {
      if (!(status = transaction.Logout(*file)).ok()) return status;
      if (!(status = Put(*file, "k", "new")).ok()) return status;
    }
    return transaction.Commit(platform);
  }

  std::string Seen(const std::string& name) {
    auto file = OpenLockedOrFail(name);
    // Get ends its operation, so BeginWrite below starts a fresh one.
    const std::string data = Get(file->file(), "k");
    // A writer's validation settles the journal for good.
    EXPECT_TRUE(file->file().BeginWrite().ok());
    EXPECT_EQ(Get(file->file(), "k"), data);
    EXPECT_FALSE(file->file().header().JournalPending());
    return data;
  }

  int CrashAt(const char* point) {
    // Reaching the checkpoint ends the run with kCrashExitCode; a return of 0 means the checkpoint
    // was never hit.
    return platform::ExitStatusOf([&] {
      platform::FaultInjection faults(platform_);
      faults.CrashAtCheckpoint(point);
      MultiFileTransaction transaction;
      // ChangeBoth's status is ignored here because only the crash exit code is checked.
      ChangeBoth(faults, transaction);
      return 0;
    });
  }
};

TEST_F(TransactionTest, CommitOverTwoFilesIsAllOrNothingAcrossACrash) {
  // Stopped after both journals, before the control file lets go of the
  // number: both files stay as they were, readers included.
  ASSERT_EQ(CrashAt("transaction.journals-written"), platform::FaultInjection::kCrashExitCode);
  // The crash left the control file in place, which keeps the pending journals from taking effect.
  EXPECT_TRUE(platform_.Exists(PathOf(kControlFileName)));
  {
    auto reader = OpenLockedOrFail("one.zph");
    // A reader sees the journal still pending but reads the old value, so reading alone does not
    // apply it.
    EXPECT_TRUE(reader->file().header().JournalPending());
    EXPECT_EQ(Get(reader->file(), "k"), "old");
  }
  EXPECT_EQ(Seen("one.zph"), "old");
  EXPECT_EQ(Seen("two.zph"), "old");

  // Stopped right after the number is deleted: both show the changes.
  ASSERT_EQ(CrashAt("transaction.durable"), platform::FaultInjection::kCrashExitCode);
  {
    // After the durable point even a plain reader of two sees the change.
    auto reader = OpenLockedOrFail("two.zph");
    EXPECT_EQ(Get(reader->file(), "k"), "new");
  }
  EXPECT_EQ(Seen("one.zph"), "new");
  EXPECT_EQ(Seen("two.zph"), "new");
}

TEST_F(TransactionTest, CompletedCommitChangesBothAndLeavesNoJournal) {
  MultiFileTransaction transaction;
  ASSERT_TRUE(ChangeBoth(platform_, transaction).ok());
  EXPECT_FALSE(transaction.active());
  EXPECT_EQ(Seen("one.zph"), "new");
  EXPECT_EQ(Seen("two.zph"), "new");
}

TEST_F(TransactionTest, FailedJournalOfTheSecondFilePutsTheFirstBack) {
  platform::FaultInjection faults(platform_);
  std::unique_ptr<LockedStoreFile> one = OpenLockedOrFail("one.zph");
  std::unique_ptr<LockedStoreFile> two =
      OpenLockedOrFail("two.zph", platform::open_mode::kReadWriteDenyNone, &faults);
  MultiFileTransaction transaction;
  ASSERT_TRUE(transaction.Logout(two->file()).ok());
  ASSERT_TRUE(transaction.Logout(one->file()).ok());
  ASSERT_TRUE(Put(one->file(), "k", "new").ok());
  ASSERT_TRUE(Put(two->file(), "k", "new").ok());
  faults.FailWrite(1);  // the first write of two's phase 1
  EXPECT_FALSE(transaction.Commit(platform_).ok());
  // Both files have their kept changes dropped, one included, although its own journal had been
  // written.
  EXPECT_FALSE(one->file().changes_pending());
  EXPECT_FALSE(two->file().changes_pending());
  // The handles are closed so Seen can reopen each file and validate it as a writer.
  one.reset();
  two.reset();
  EXPECT_EQ(Seen("one.zph"), "old");
  EXPECT_EQ(Seen("two.zph"), "old");
}

TEST_F(TransactionTest, TransactionChangingOneFileNeverTouchesAControlFile) {
  auto one = OpenLockedOrFail("one.zph");
  auto two = OpenLockedOrFail("two.zph");
  MultiFileTransaction transaction;
  ASSERT_TRUE(transaction.Logout(one->file()).ok());
  // Two joins the transaction but never changes, so only one file is committed and no control file
  // is needed.
  ASSERT_TRUE(transaction.Logout(two->file()).ok());  // logged out, unchanged
  ASSERT_TRUE(Put(one->file(), "k", "new").ok());
  // Inside the transaction the change is kept, not committed.
  EXPECT_TRUE(one->file().changes_pending());
  ASSERT_TRUE(transaction.Commit(platform_).ok());
  EXPECT_FALSE(platform_.Exists(PathOf(kControlFileName)));
  // The same handle that made the change now reads it as committed.
  EXPECT_EQ(Get(one->file(), "k"), "new");
  EXPECT_EQ(Seen("one.zph"), "new");
}

TEST_F(TransactionTest, RollbackDiscardsEveryFilesChanges) {
  auto one = OpenLockedOrFail("one.zph");
  auto two = OpenLockedOrFail("two.zph");
  MultiFileTransaction transaction;
  for (StoreFile* file : {&one->file(), &two->file()}) {
    ASSERT_TRUE(transaction.Logout(*file).ok());
    ASSERT_TRUE(Put(*file, "k", "new").ok());
  }
  transaction.Rollback();
  EXPECT_FALSE(transaction.active());
  // One is read through its own handle and two by reopening, so both an open handle and a fresh
  // open see the discarded change.
  EXPECT_EQ(Get(one->file(), "k"), "old");
  EXPECT_EQ(Seen("two.zph"), "old");
}

TEST_F(TransactionTest, ExplicitControlFileIsNamedInTheMark) {
  MultiFileTransaction transaction;
  // Without this path the default kControlFileName in the files' folder would be used, as the
  // check below shows it was not.
  transaction.SetControlFile(PathOf("own.tcf"));
  ASSERT_TRUE(ChangeBoth(platform_, transaction).ok());
  EXPECT_TRUE(platform_.Exists(PathOf("own.tcf")));
  EXPECT_FALSE(platform_.Exists(PathOf(kControlFileName)));
  auto one = OpenLockedOrFail("one.zph");
  std::optional<StoreEntry> entry;
  // The committed transaction leaves a mark entry under kTransactionMarkKey in each file, which
  // records which control file it depends on.
  ASSERT_TRUE(one->file().Find(kTransactionMarkKey, &entry).ok());
  ASSERT_TRUE(entry);
  EXPECT_EQ(DecodeTransactionMark(*entry)->control_file, PathOf("own.tcf"));
}

// A journal whose mark names a control file that is gone is discarded.
TEST_F(TransactionTest, JournalOfAMarkWithoutControlFileIsDiscarded) {
  ASSERT_EQ(CrashAt("transaction.durable"), platform::FaultInjection::kCrashExitCode);
  ASSERT_EQ(platform_.Delete(PathOf(kControlFileName)), platform::syserr::kOk);
  // The crash came after the durable point, yet with the control file gone the journal is
  // discarded and the old value stays.
  EXPECT_EQ(Seen("one.zph"), "old");
}

// A later commit of one file alone drops the mark of the transaction before
// it, so that replaying its journal never depends on that control file.
TEST_F(TransactionTest, SingleFileCommitAfterATransactionDoesNotDependOnItsControlFile) {
  MultiFileTransaction transaction;
  ASSERT_TRUE(ChangeBoth(platform_, transaction).ok());
  // The completed transaction leaves its mark in one.zph; the run below commits a single change to
  // one and crashes right after that journal commits.
  const int crashed = platform::ExitStatusOf([&] {
    platform::FaultInjection faults(platform_);
    faults.CrashAtCheckpoint("commit.journal-committed");
    std::unique_ptr<LockedStoreFile> one;
    if (!OpenLocked("one.zph", &one, platform::open_mode::kReadWriteDenyNone, &faults).ok())
      return 2;
    Put(one->file(), "k", "later");
    return 0;
  });
  ASSERT_EQ(crashed, platform::FaultInjection::kCrashExitCode);
  // Removing the earlier transaction's control file must not cost the later single-file journal,
  // which therefore still replays.
  ASSERT_EQ(platform_.Delete(PathOf(kControlFileName)), platform::syserr::kOk);
  EXPECT_EQ(Seen("one.zph"), "later");
}

TEST_F(TransactionTest, HundredAndFirstFolderIsAnInternalFault) {
  std::vector<std::unique_ptr<LockedStoreFile>> files;
  MultiFileTransaction transaction;
  // The loop runs kMaxFolders + 1 times, each file in its own folder, so the last Logout exceeds
  // the limit.
  for (size_t i = 0; i <= MultiFileTransaction::kMaxFolders; ++i) {
    const std::string folder = "f" + std::to_string(i);
    ASSERT_EQ(platform_.MakeDirectory(PathOf(folder)), platform::syserr::kOk);
    files.push_back(OpenLockedOrFail(folder + "/d.zph"));
    const Status status = transaction.Logout(files.back()->file());
    if (i < MultiFileTransaction::kMaxFolders) {
      ASSERT_TRUE(status.ok()) << i;
    } else {
      EXPECT_EQ(status, Status::Fault(status::kTooManyFolders));
    }
  }
  // Each accepted folder gets one default control file, and the refused one adds none.
  EXPECT_EQ(transaction.default_control_files().size(), MultiFileTransaction::kMaxFolders);
  // Rollback releases the files logged out so far before the handles close.
  transaction.Rollback();
}

}  // namespace
}  // namespace vaultara::store
