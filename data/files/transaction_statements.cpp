/*
 * Keeps one process-wide transaction record and drives the per-file logout, commit and rollback
 * operations through IssueOperation. Logout checks and logs out each file in turn, locking it
 * first when its registry answers ask for that; on the first failure it rolls back the files
 * already done, so the record becomes active only when every file succeeded. Commit and Rollback
 * move the participants out and reset the record before sending the ending operation, so the
 * transaction is over even when a file reports an error. Finish keeps the first error a file
 * posted, not the last.
 */
#include "data/files/transaction_statements.h"

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/file_control_block.h"
#include "data/files/open_file_registry.h"
#include "data/files/state_bits.h"
#include "data/files/statements.h"

namespace vaultara::data {
namespace {

// A logged-out file with a copy of its registry answers taken at logout; Finish decides whether to
// unlock from this copy.
struct Participant {
  FileControlBlock* file;
  TransactionAnswers answers;
};

struct Transaction {
  bool active = false;
  std::vector<Participant> files;
};

// A function-local static, built on first use and shared by every statement in this file.
Transaction& Current() {
  static Transaction transaction;
  return transaction;
}

// The driver's error is read from call.error; IssueOperation's return value is not used.
int32_t Send(Op op, FileControlBlock& file) {
  OperationCall call;
  call.op = op;
  call.file = &file;
  IssueOperation(call);
  return call.error;
}

// Ends every participant with op; returns the first error and leaves it
// posted (the participants ended after it would clear it otherwise).
int32_t Finish(const std::vector<Participant>& files, Op op) {
  int32_t first = 0;
  ErrorStateValues posted;
  for (const Participant& p : files) {
    int32_t error = Send(op, *p.file);
    // Zero and negative results are never taken as the first error, and the snapshot is taken at
    // once because later Send and Unlock calls overwrite the posted state.
    if (first == 0 && error > 0) {
      first = error;
      posted = CurrentErrorState();
    }
    // Unlocks even when the ending operation failed for this file.
    if (p.answers.unlock_after_transaction) Unlock(*p.file);
  }
  if (first != 0) RestoreErrorState(posted);
  return first;
}

// The rollback's own errors are dropped: the given error is posted after it, so the caller sees
// this error and not one from the rollback.
int32_t Fail(std::vector<Participant>& done, int32_t error, FileControlBlock* file) {
  Finish(done, Op::kRollback);
  PostError(error, file);
  return error;
}

}  // namespace

bool TransactionActive() { return Current().active; }

int32_t Logout(int32_t seconds, const std::vector<FileControlBlock*>& listed) {
  Transaction& t = Current();
  if (t.active) {
    PostError(err::kLogoutAlreadyActive);
    return err::kLogoutAlreadyActive;
  }
  // An empty list means the files registered as logout candidates.
  std::vector<FileControlBlock*> files = listed.empty() ? OpenFiles().LogoutCandidates() : listed;
  if (files.empty()) {
    PostError(err::kUnableToLogTransaction);
    return err::kUnableToLogTransaction;
  }
  std::vector<Participant> done;
  for (FileControlBlock* file : files) {
    // A null entry fails with no file attached to the posted error.
    if (file == nullptr) return Fail(done, err::kUnableToLogTransaction, nullptr);
    const DriverState* state = file->state();
    if (state == nullptr || (state->bits & state::kOpen) == 0) {
      return Fail(done, err::kFileNotOpen, file);
    }
    const OpenFileEntry* entry = OpenFiles().Find(*file);
    if (entry == nullptr || !entry->answers.takes_part_in_logout) {
      return Fail(done, err::kUnableToLogTransaction, file);
    }
    TransactionAnswers answers = entry->answers;
    if (answers.lock_at_logout) {
      int32_t error = LockFileSec(*file, seconds);
      // A driver that answers kUnsupportedFunction to the lock still takes part, unlocked.
      if (error != 0 && error != err::kUnsupportedFunction) {
        return Fail(done, err::kUnableToLogTransaction, file);
      }
    }
    OperationCall call;
    call.op = Op::kLogout;
    call.file = file;
    call.seconds = seconds;
    IssueOperation(call);
    if (call.error != 0) {
      // This file is not in done yet, so Fail's rollback would not unlock it; the lock taken above
      // is released here.
      if (answers.lock_at_logout) Unlock(*file);
      return Fail(done, err::kUnableToLogTransaction, file);
    }
    done.push_back({file, answers});
  }
  // Reached only after every file was logged out, so a failed Logout leaves the record inactive.
  t.active = true;
  t.files = std::move(done);
  return 0;
}

namespace {

int32_t End(Op op) {
  Transaction& t = Current();
  if (!t.active) {
    PostError(err::kLogoutNotActive);
    return err::kLogoutNotActive;
  }
  // Moving the files out and resetting before Finish ends the transaction even when Finish returns
  // an error, so a new Logout can start at once.
  std::vector<Participant> files = std::move(t.files);
  t = Transaction();
  return Finish(files, op);
}

}  // namespace

int32_t Commit() { return End(Op::kCommit); }
int32_t Rollback() { return End(Op::kRollback); }

}  // namespace vaultara::data
