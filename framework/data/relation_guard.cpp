/*
 * Keeps referential integrity between a table and the tables related to it when a record is
 * updated or deleted. Each RelationGuard wraps one FileManager (Me) and lists relations to other
 * guards, each with linking field pairs, an optional key on the other table, and update and delete
 * modes. Update and Delete open the related tables and may frame a transaction over those that
 * take part. They then change the record, walk each related table's matching records to restrict,
 * clear or cascade, and commit or roll back. The shared sweep counter keeps a cascaded walk from
 * visiting a guard twice, so cycles of relations end.
 */
#include "framework/data/relation_guard.h"

#include <algorithm>
#include <exception>

#include "data/errors/error_state.h"
#include "data/files/open_file_registry.h"
#include "data/files/statements.h"
#include "data/files/transaction_statements.h"

namespace vaultara::framework {

namespace {

// The number of the current cascading sweep, shared by all guards.
int32_t sweep = 1;

// A relation acts on update or delete only when its mode lies in the range from RelationClear to
// RelationCascade.
bool Active(uint8_t mode) { return mode >= RelationClear && mode <= RelationCascade; }

// The wait cursor for as long as it lives.
class BusyCursor {
 public:
  explicit BusyCursor(const ErrorReporter* errors)
      : prompter_(errors != nullptr ? errors->prompter() : nullptr) {
    if (prompter_ != nullptr) prompter_->SetBusy(true);
  }
  ~BusyCursor() {
    if (prompter_ != nullptr) prompter_->SetBusy(false);
  }
  // Copying is deleted, so SetBusy(false) runs once for each SetBusy(true).
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Prompter* prompter_;
};

// A fatal message ends the program by unwinding through here: a transaction
// still open then is rolled back, so the program's shut-down finds nothing
// half done.
class RollbackOnUnwind {
 public:
  // Counts the exceptions already in flight, so the destructor rolls back only when a new
  // exception is unwinding through this scope, not on a normal return or inside an unrelated
  // handler.
  RollbackOnUnwind() : exceptions_(std::uncaught_exceptions()) {}
  ~RollbackOnUnwind() {
    if (std::uncaught_exceptions() > exceptions_ && data::TransactionActive()) data::Rollback();
  }
  RollbackOnUnwind(const RollbackOnUnwind&) = delete;
  RollbackOnUnwind& operator=(const RollbackOnUnwind&) = delete;

 private:
  int exceptions_;
};

}  // namespace

void RelationGuard::Initialise(FileManager& file_manager, bool use_logout) {
  Me = &file_manager;
  Relations.clear();
  UseLogout = use_logout;
}

void RelationGuard::Kill() {
  Relations.clear();
  Me = nullptr;
}

void RelationGuard::RegisterRelation(RelationGuard& other) {
  RelationEntry entry;
  entry.File = &other;
  entry.Fields = std::make_unique<BufferedPairList>();
  Relations.push_back(std::move(entry));
}

void RelationGuard::RegisterRelation(RelationGuard& other, uint8_t update_mode, uint8_t delete_mode,
                                     data::KeyControlBlock& his_key) {
  RelationEntry entry;
  entry.File = &other;
  entry.Fields = std::make_unique<BufferedPairList>();
  entry.HisKey = &his_key;
  entry.UpdateMode = update_mode;
  entry.DeleteMode = delete_mode;
  Relations.push_back(std::move(entry));
}

void RelationGuard::AddLink(const AnyValue& this_field, const AnyValue& other_field) {
  // Links attach to the relation registered most recently; before any RegisterRelation, AddLink
  // does nothing.
  if (!Relations.empty()) Relations.back().Fields->AppendPair(this_field, other_field);
}

int32_t RelationGuard::CancelAutoIncrement() { return Me->CancelAutoIncrement(this); }

// Example: A is related to B, and B back to A. A.Open(false) raises sweep to, say, 2 and marks A.
// B.Open(true) marks B with 2, and B's cascaded call back to A finds A already at 2, so it returns
// false and the cycle ends.
bool RelationGuard::Visit(bool cascaded) {
  if (!cascaded) {
    ++sweep;
  } else if (LastTouched == sweep) {
    return false;
  }
  LastTouched = sweep;
  return true;
}

int32_t RelationGuard::Open(bool cascaded) {
  if (!Visit(cascaded)) return LevelBenign;
  int32_t result = Me->Open();
  // Only the call a caller starts also calls Use(2) on its own table; cascaded calls only open
  // theirs, and the loop below stops at the first relation that fails.
  if (!cascaded && result == LevelBenign) result = Me->Use(2);
  for (size_t i = 0; i < Relations.size() && result == LevelBenign; ++i) {
    result = Relations[i].File->Open(true);
  }
  return result;
}

int32_t RelationGuard::Close(bool cascaded) {
  if (!Visit(cascaded)) return LevelBenign;
  int32_t result = Me->Close();
  for (size_t i = 0; i < Relations.size() && result == LevelBenign; ++i) {
    result = Relations[i].File->Close(true);
  }
  return result;
}

void RelationGuard::SwitchQuickScan(bool on, uint8_t scope) {
  if (Me->File->state() != nullptr) {
    data::PushErrors();
    data::Send(*Me->File, on ? "QUICKSCAN=on" : "QUICKSCAN=off");
    data::PopErrors();
  }
  if (scope == 0) return;
  // Bit 128 of scope marks a cascaded call. The low seven bits pick relations: 1 follows only
  // those registered without a key, 2 only those with one, and any other nonzero value follows all
  // of them.
  if (!Visit((scope & 128) != 0)) return;
  const uint8_t follow = scope & 127;
  for (RelationEntry& r : Relations) {
    if (follow == 1 && r.HisKey != nullptr) continue;
    if (follow == 2 && r.HisKey == nullptr) continue;
    r.File->SwitchQuickScan(on, static_cast<uint8_t>(follow | 128));
  }
}

void RelationGuard::SaveLinkingValues() {
  for (RelationEntry& r : Relations) r.Fields->SetBufferFromLeft();
}

// --- Transactions ----------------------------------------------------------

bool RelationGuard::Enlist(std::vector<data::FileControlBlock*>* files) {
  if (Me->Use(2) != LevelBenign) {
    Me->RaiseError(21);
    return false;
  }
  if (!UseLogout) return true;
  const data::OpenFileEntry* entry = data::OpenFiles().Find(*Me->File);
  if (entry == nullptr || !entry->answers.takes_part_in_logout) {
    // A driver without transactions: this table takes part without one.
    UseLogout = false;
    return true;
  }
  // Each file enters the list once, however many paths of relations reach it.
  if (std::find(files->begin(), files->end(), Me->File) == files->end()) {
    files->push_back(Me->File);
  }
  return true;
}

bool RelationGuard::EnlistForUpdate(std::vector<data::FileControlBlock*>* files) {
  // known is taken before Enlist, which may add Me->File, so it tells whether an earlier step of
  // this walk already reached this table.
  const bool known = std::find(files->begin(), files->end(), Me->File) != files->end();
  if (!Enlist(files)) return false;
  if (known) return true;  // a cycle of relations comes back here
  for (RelationEntry& r : Relations) {
    if (r.UpdateMode == RelationClear || r.UpdateMode == RelationCascade) {
      if (!r.File->EnlistForUpdate(files)) return false;
    }
  }
  return true;
}

bool RelationGuard::EnlistForDelete(std::vector<data::FileControlBlock*>* files) {
  const bool known = std::find(files->begin(), files->end(), Me->File) != files->end();
  if (!Enlist(files)) return false;
  if (known) return true;
  for (RelationEntry& r : Relations) {
    // Cascading deletes recurse as deletes, while clearing changes children by update, so their
    // own relations enlist as they would for an update.
    if (r.DeleteMode == RelationCascade) {
      if (!r.File->EnlistForDelete(files)) return false;
    } else if (r.DeleteMode == RelationClear) {
      if (!r.File->EnlistForUpdate(files)) return false;
    }
  }
  return true;
}

bool RelationGuard::BeginTransaction(const std::vector<data::FileControlBlock*>& files) {
  // An empty list means no table takes part, so no transaction is started.
  if (files.empty()) return true;
  if (data::Logout(2, files) != 0) {
    Me->RaiseError(21);
    return false;
  }
  return true;
}

int32_t RelationGuard::FailAfterRollback(FileManager& table, uint16_t id) {
  // The error is recorded before the rollback and reported after it, and the result is always
  // LevelNotify.
  table.SetLastError(id);
  Rollback();
  table.ReportLastError();
  return LevelNotify;
}

void RelationGuard::Rollback() {
  if (data::TransactionActive()) data::Rollback();
}

// --- Walking the children --------------------------------------------------

uint16_t RelationGuard::StartChildWalk(data::KeyControlBlock* his_key, BufferedPairList& pairs,
                                       bool old_values) {
  // Runs on the child's guard. The pairs belong to the parent's relation: left holds the parent's
  // fields and right the child's.
  FileManager& child = *Me;
  child.Use(2);
  const uint16_t state = child.SaveFileState();
  data::ClearRecord(*child.File->declaration, child.File->record, 0);
  // For an update, the child fields take the parent's old values from the buffer, since stored
  // children still hold those. For a delete, the parent's current values are used.
  if (old_values) {
    pairs.SetRightFromBuffer();
  } else {
    pairs.SetRightFromLeft();
  }
  if (his_key != nullptr) {
    child.FillKeyComponents(*his_key, static_cast<int32_t>(pairs.List.size()) + 1, 22, false);
    data::SetKeyKey(*his_key, *his_key);
  }
  return state;
}

bool RelationGuard::NextChild(int32_t* result) {
  FileManager& child = *Me;
  const int32_t step = child.NextQuietly();
  if (step == LevelBenign) return true;
  // Reaching the end of the file stops the walk and leaves *result as it was.
  if (step != LevelFatal && child.AtEndOfFile()) return false;
  // A child that cannot be read (held by another station, say) cannot be
  // judged: the walk stops rather than step over it.
  Rollback();
  child.ReportLastError();
  *result = LevelNotify;
  return false;
}

// --- Update ----------------------------------------------------------------

int32_t RelationGuard::ChildWrite() {
  // Runs on a child's guard: its own children are followed first, and only for relations whose
  // linking fields changed from the values SaveLinkingValues stored.
  for (RelationEntry& r : Relations) {
    if (Active(r.UpdateMode) && !r.Fields->LeftMatchesBuffer()) {
      if (r.File->UpdateChildren(r.HisKey, *r.Fields, r.UpdateMode) != LevelBenign) {
        // The linking fields go back to the values they had when the record
        // was loaded, as the message says (the child's buffer has been put
        // back by then and holds nothing of this record).
        r.Fields->SetLeftFromBuffer();
        return LevelNotify;
      }
    }
  }
  if (Me->UpdateQuietly() == LevelBenign) return LevelBenign;
  Rollback();
  return Me->ReportLastError();
}

int32_t RelationGuard::Update(bool recall_available) {
  RollbackOnUnwind unwinding;
  if (int32_t opened = Open(false); opened != LevelBenign) {
    Close(false);
    return opened;
  }
  std::vector<data::FileControlBlock*> files;
  // With UseLogout off, no tables are enlisted and the update runs without a transaction.
  if (UseLogout && (!EnlistForUpdate(&files) || !BeginTransaction(files))) {
    Close(false);
    return LevelNotify;
  }
  const int32_t updated = Me->UpdateQuietly();
  if (updated != LevelBenign) {
    Rollback();
    FileInfo& info = Me->SelectThreadInfo();
    // When the person can recall their changes, error 6 becomes 7. Either of these ends with
    // LevelNotify, and any other failure ends with LevelConfirm.
    if (recall_available && info.LastError == 6) info.LastError = 7;
    const uint16_t id = info.LastError;
    if (updated == LevelNotify) Me->ReportLastError();
    Close(false);
    return id == 6 || id == 7 ? LevelNotify : LevelConfirm;
  }
  for (RelationEntry& r : Relations) {
    // Children are changed after the parent record is written, and only where the parent's linking
    // fields differ from the buffer.
    if (!Active(r.UpdateMode) || r.Fields->LeftMatchesBuffer()) continue;
    const int32_t result = r.File->UpdateChildren(r.HisKey, *r.Fields, r.UpdateMode);
    if (result != LevelBenign) {
      r.Fields->SetLeftFromBuffer();
      Close(false);
      return result;
    }
  }
  if (data::TransactionActive() && data::Commit() != 0) {
    // The change did not become durable: say so rather than report success.
    FailAfterRollback(*Me, 25);
    Close(false);
    return LevelNotify;
  }
  Close(false);
  return LevelBenign;
}

int32_t RelationGuard::UpdateChildren(data::KeyControlBlock* his_key, BufferedPairList& pairs,
                                      uint8_t mode) {
  FileManager& child = *Me;
  uint16_t state = StartChildWalk(his_key, pairs, true);
  int32_t result = LevelBenign;
  // The walk ends at the first child whose fields no longer match the parent's old values.
  while (NextChild(&result) && pairs.RightMatchesBuffer()) {
    // The child's own linking values are stored before its fields change, so that ChildWrite can
    // tell which grandchildren to follow.
    SaveLinkingValues();
    if (mode == RelationRestrict) {
      result = FailAfterRollback(child, 31);
      pairs.SetLeftFromBuffer();
      break;
    }
    if (mode == RelationClear) {
      pairs.BlankRight();
    } else if (mode == RelationCascade) {
      pairs.SetRightFromLeft();
    } else {
      break;
    }
    if (ChildWrite() != LevelBenign) {
      result = LevelNotify;
      break;
    }
  }
  // The child's file state saved by StartChildWalk is put back on every exit from the loop.
  child.RestoreFileState(&state, &child, true);
  return result;
}

// --- Delete ----------------------------------------------------------------

int32_t RelationGuard::Delete(bool ask) {
  if (ask) {
    Me->SelectThreadInfo();
    if (Me->Errors->Raise(9) != LevelBenign) return LevelNotify;
  }
  // The record is noted once: a failed removal, rolled back, leaves Me
  // without a current record, and a second attempt must find the same one.
  const std::string position = Me->CurrentPosition();
  // After each failed removal the person is asked whether to try again, and any answer but
  // LevelBenign ends with LevelNotify. A failure among the children returns without asking.
  for (;;) {
    bool removal_failed = false;
    const int32_t result = DeleteAttempt(ask, position, &removal_failed);
    if (!removal_failed) return result;
    Me->SelectThreadInfo();
    if (Me->Errors->Raise(33) != LevelBenign) return LevelNotify;
  }
}

int32_t RelationGuard::DeleteAttempt(bool ask, const std::string& position, bool* removal_failed) {
  // Declared in this order, the rollback guard is destroyed before the busy cursor, so the wait
  // cursor stays until any rollback has ended.
  BusyCursor busy(Me->Errors);
  RollbackOnUnwind unwinding;
  if (int32_t opened = Open(false); opened != LevelBenign) {
    Close(false);
    return opened;
  }
  std::vector<data::FileControlBlock*> files;
  if (UseLogout && (!EnlistForDelete(&files) || !BeginTransaction(files))) {
    Close(false);
    return LevelNotify;
  }
  Me->Reload(position);
  // Children are handled before the record itself is removed, and any failure among them rolls the
  // whole change back.
  for (RelationEntry& r : Relations) {
    if (!Active(r.DeleteMode)) continue;
    const int32_t result = r.File->DeleteChildren(r.HisKey, *r.Fields, r.DeleteMode);
    if (result != LevelBenign) {
      Rollback();
      Close(false);
      return result;
    }
  }
  Me->RemoveRecord(ask);
  // A removal error skips the commit; either kind of failure counts as a failed removal and is
  // offered for retry.
  bool failed = data::ErrorCode() != 0;
  if (!failed && data::TransactionActive()) failed = data::Commit() != 0;
  if (failed) {
    FailAfterRollback(*Me, 11);
    *removal_failed = true;
    Close(false);
    return LevelNotify;
  }
  Close(false);
  return LevelBenign;
}

int32_t RelationGuard::DeleteChildren(data::KeyControlBlock* his_key, BufferedPairList& pairs,
                                      uint8_t mode) {
  FileManager& child = *Me;
  uint16_t state = StartChildWalk(his_key, pairs, false);
  int32_t result = LevelBenign;
  while (NextChild(&result) && pairs.LeftMatchesRight()) {
    // Children excluded from the delete rule are passed over and stay as they are.
    if (child.ExcludeFromDeleteRule()) continue;
    if (mode == RelationRestrict) {
      result = FailAfterRollback(child, 30);
      break;
    }
    if (mode == RelationClear) {
      SaveLinkingValues();
      pairs.BlankRight();
      if (ChildWrite() != LevelBenign) {
        result = LevelNotify;
        break;
      }
    } else if (mode == RelationCascade) {
      // A cascaded child's own children are dealt with before it is removed, and the first failure
      // ends the walk.
      for (RelationEntry& r : Relations) {
        if (!Active(r.DeleteMode)) continue;
        result = r.File->DeleteChildren(r.HisKey, *r.Fields, r.DeleteMode);
        if (result != LevelBenign) break;
      }
      if (result != LevelBenign) break;
      child.RemoveRecord(true);
      if (data::ErrorCode() != 0) {
        result = FailAfterRollback(child, 11);
        break;
      }
    } else {
      break;
    }
  }
  child.RestoreFileState(&state, &child, true);
  return result;
}

}  // namespace vaultara::framework
