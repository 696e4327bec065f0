/*
 * Exercises the Logout, Commit and Rollback statements on fake files whose drivers record each
 * operation and can be told to fail. Logout takes the listed files, or the open-file registry's
 * candidates when the list is empty, and starts one transaction that sets kInTransaction on each
 * file. Commit or Rollback then ends it for all of them. If any file fails, the files already
 * taken are rolled back. The active transaction is shared state that the fixture resets around
 * each test.
 */
#include "data/files/transaction_statements.h"

#include <gtest/gtest.h>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/open_file_registry.h"
#include "data/files/statements.h"
#include "fake_driver.h"

namespace vaultara::data {
namespace {

using testing::FakeFile;

class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrors();
    a.SetBits(state::kOpen);
    b.SetBits(state::kOpen);
  }
  void TearDown() override {
    // A transaction left open here would make the next test's Logout return kLogoutAlreadyActive.
    if (TransactionActive()) Rollback();
  }
  FakeFile a;
  FakeFile b;
};

TEST_F(TransactionTest, CommitWithoutLogoutGives91) {
  EXPECT_EQ(Commit(), err::kLogoutNotActive);
  EXPECT_EQ(ErrorCode(), err::kLogoutNotActive);
  // Rollback fails the same way when no transaction is active.
  EXPECT_EQ(Rollback(), err::kLogoutNotActive);
}

TEST_F(TransactionTest, LogoutCommitsEveryFile) {
  ASSERT_EQ(Logout(1, {&a.file, &b.file}), 0);
  EXPECT_TRUE(a.bits() & state::kInTransaction);
  EXPECT_EQ(Logout(1, {&a.file}), err::kLogoutAlreadyActive);
  ASSERT_EQ(Commit(), 0);
  EXPECT_FALSE(TransactionActive());
  EXPECT_FALSE(a.bits() & state::kInTransaction);
  EXPECT_EQ(b.driver.performed.back(), Op::kCommit);
}

TEST_F(TransactionTest, AFileThatCannotLogOutRollsBackTheOthers) {
  // File a has already logged out when b refuses, so a receives the rollback.
  b.driver.errors[Op::kLogout] = err::kAccessDenied;
  EXPECT_EQ(Logout(1, {&a.file, &b.file}), err::kUnableToLogTransaction);
  EXPECT_EQ(ErrorCode(), err::kUnableToLogTransaction);
  EXPECT_FALSE(TransactionActive());
  EXPECT_EQ(a.driver.performed.back(), Op::kRollback);
  EXPECT_FALSE(a.bits() & state::kInTransaction);
}

TEST_F(TransactionTest, ClosedOrUnlistedFilesCannotLogOut) {
  FakeFile closed;
  closed.SetBits(0);
  EXPECT_EQ(Logout(1, {&a.file, &closed.file}), err::kFileNotOpen);
  EXPECT_EQ(a.driver.performed.back(), Op::kRollback);
  // With an empty list, Logout uses the registry's candidates; none are registered here.
  EXPECT_EQ(Logout(1, {}), err::kUnableToLogTransaction);  // nobody registered
  OpenFiles().SetLogoutCandidate(b.file, true);
  EXPECT_EQ(Logout(1, {}), 0);
  EXPECT_EQ(Rollback(), 0);
  // The registry outlives the test, so b is unregistered again.
  OpenFiles().SetLogoutCandidate(b.file, false);
}

TEST_F(TransactionTest, LocksAtLogoutAndUnlocksAfterWhenTheDriverAsks) {
  a.driver.answers_.lock_at_logout = true;
  a.driver.answers_.unlock_after_transaction = true;
  FakeFile c;
  // The lock and unlock answers are copied from a, so c's driver asks for both.
  c.driver.answers_ = a.driver.answers_;
  c.SetBits(state::kOpen);
  ASSERT_EQ(Logout(2, {&c.file}), 0);
  EXPECT_TRUE(c.bits() & state::kLocked);
  ASSERT_EQ(Commit(), 0);
  EXPECT_FALSE(c.bits() & state::kLocked);
  EXPECT_EQ(c.driver.performed.back(), Op::kUnlock);
}

}  // namespace
}  // namespace vaultara::data
