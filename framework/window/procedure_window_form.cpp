// The form behaviour of the procedure window: preparing the record for the
// request, saving it when the form is completed, and the questions before
// changes are lost.
#include <cstring>

#include "framework/window/procedure_window.h"
#include "framework/window/toolbar_router.h"
#include "ui/event_codes.h"
#include "ui/window_services.h"

namespace vaultara::framework {

namespace {

// Message numbers passed to the error reporter's Raise and Ask.
constexpr uint16_t kRecordAdded = 3;
constexpr uint16_t kChangesWillBeLost = 8;
constexpr uint16_t kRecordDeleteError = 33;
constexpr uint16_t kRecordUpdateError = 34;
constexpr uint16_t kSaveRecord = 35;
// The buttons offered by each question; kCancel is passed as the default answer.
constexpr int32_t kYesNoCancel = ui::button::kYes | ui::button::kNo | ui::button::kCancel;

}  // namespace

int32_t ProcedureWindow::PrepareUpdate() {
  FileManager& table = *Primary->Me;
  table.Use(3);
  Primary->SaveLinkingValues();
  // Tracked buffers are snapshotted before any insert or delete work, so Kill can put them back
  // whatever happens next.
  for (TrackedFile& tracked : Files) tracked.Saved = tracked.Manager->SnapshotRecord();
  int32_t result = LevelBenign;
  if (Request == RequestInsert && InsertAction != 0) {
    // Response is set to completed first so a hook that sets ResponseCancelled can be told apart;
    // otherwise it becomes cancelled, so closing without saving reports a cancel.
    Response = ResponseCompleted;
    SetNewRecordFields();
    if (Response == ResponseCancelled) {
      result = LevelFatal;
      // The form will not open, so nothing else would take back the record
      // that automatic numbering stored for it.
      Primary->CancelAutoIncrement();
    } else {
      Response = ResponseCancelled;
    }
  }
  // A delete never opens the form: Delete(true) is the confirmed variant used when DeleteAction is
  // 2, and its outcome becomes the response.
  if (Request == RequestDelete && (DeleteAction == 2 || DeleteAction == 4)) {
    Response =
        Primary->Delete(DeleteAction == 2) == LevelBenign ? ResponseCompleted : ResponseCancelled;
    result = LevelFatal;
  }
  // Taken after SetNewRecordFields, so only what the person types afterwards counts as a change
  // for BufferUnchanged.
  Saved = table.SnapshotRecord();
  return result;
}

void ProcedureWindow::CompleteForm() {
  // Insert and change run an accept-all pass, which reaches kCompleted when every field validates;
  // other requests complete at once.
  if (OriginalRequest == RequestInsert || OriginalRequest == RequestChange) {
    Win->AcceptAll();
  } else {
    Win->Post(ui::event::kCompleted);
  }
}

void ProcedureWindow::BackToFirstField() {
  Win->Display();
  FocusFirstField();
}

int32_t ProcedureWindow::OnCompleted() {
  // The values this form saves are what the next form recalls: one copy per
  // record buffer.
  const char* copied = nullptr;
  // The copy is skipped only for consecutive entries that share a record buffer.
  for (const RecallEntry& entry : History) {
    if (entry.Record == copied) continue;
    std::memcpy(entry.HistoryBuffer, entry.Record, entry.Size);
    copied = entry.Record;
  }
  if (Primary == nullptr) return LevelBenign;
  switch (Request) {
    case RequestInsert:
      return CompleteInsert();
    case RequestChange:
      return CompleteChange();
    case RequestDelete:
      return CompleteDelete();
    default:
      return LevelBenign;
  }
}

int32_t ProcedureWindow::CompleteInsert() {
  FileManager& table = *Primary->Me;
  // A failed insert keeps the form open on its first field, without the default work.
  if (table.Insert() != LevelBenign) {
    FocusFirstField();
    return LevelNotify;
  }
  uint8_t action = InsertAction;
  if (action == 4) {
    // InsertAction 4 asks: a benign answer stays on a fresh record (3), any other answer closes
    // (2). Other values keep the insert and do nothing further.
    action = Errors->Raise(kRecordAdded) == LevelBenign ? 3 : 2;
  }
  if (action == 2) {
    Finish(ResponseCompleted);
    return LevelBenign;
  }
  if (action != 3) return LevelBenign;
  // Remembered so that closing later reports completed and reloads the record just added.
  LastInsertedPosition = table.CurrentPosition();
  for (TrackedFile& tracked : Files) {
    // Each tracked buffer goes back to its state from the start of the form and is snapshotted
    // again, so the next record starts from the same state.
    tracked.Manager->RestoreRecordSnapshot(&tracked.Saved);
    tracked.Saved = tracked.Manager->SnapshotRecord();
  }
  table.RestoreRecordSnapshot(&Saved);
  table.Use(3);
  // If the next automatic number cannot be prepared, the window closes; otherwise the hook fills
  // the new record and the response goes back to cancelled.
  if (table.PrimeAutoIncrement() != LevelBenign) {
    Win->Post(ui::event::kCloseWindow);
  } else {
    SetNewRecordFields();
    Response = ResponseCancelled;
  }
  // The new baseline, so the fresh record counts as unchanged until typed in.
  Saved = table.SnapshotRecord();
  BackToFirstField();
  return LevelNotify;
}

int32_t ProcedureWindow::CompleteChange() {
  FileManager& table = *Primary->Me;
  for (;;) {
    Response = ResponseCancelled;
    Win->SetBusy(true);
    const bool changed = !table.BufferUnchanged(Saved);
    // An unchanged buffer skips the update and counts as success.
    const int32_t result = changed ? Primary->Update(HistoryKey != 0) : LevelBenign;
    Win->SetBusy(false);
    if (result == LevelBenign) {
      const bool navigating = VCRRequest != nullptr && *VCRRequest != 0;
      // Completed when the record changed, or when a toolbar is present and no navigation button
      // is pending.
      if (changed || (Toolbar != nullptr && !navigating)) Response = ResponseCompleted;
      Win->Post(ui::event::kCloseWindow);
      return LevelBenign;
    }
    if (result == LevelConfirm) {
      // Yes retries the update, No closes without saving, and Cancel returns to the form; any
      // other failure level also returns to the form.
      const int32_t answer = Errors->Ask(kRecordUpdateError, kYesNoCancel, ui::button::kCancel);
      if (answer == ui::button::kYes) continue;
      if (answer == ui::button::kNo) {
        Win->Post(ui::event::kCloseWindow);
        return LevelNotify;
      }
    }
    BackToFirstField();
    return LevelNotify;
  }
}

int32_t ProcedureWindow::CompleteDelete() {
  for (;;) {
    Response = ResponseCancelled;
    Win->SetBusy(true);
    const int32_t result = Primary->Delete(DeleteAction == 2);
    Win->SetBusy(false);
    if (result == LevelBenign) {
      Finish(ResponseCompleted);
      return LevelBenign;
    }
    // Any failure asks: Yes retries the delete, No closes, and Cancel returns to the first field.
    const int32_t answer = Errors->Ask(kRecordDeleteError, kYesNoCancel, ui::button::kCancel);
    if (answer == ui::button::kYes) continue;
    if (answer == ui::button::kNo) {
      Win->Post(ui::event::kCloseWindow);
    } else {
      BackToFirstField();
    }
    return LevelNotify;
  }
}

int32_t ProcedureWindow::OnCloseRequested() {
  // A completed form or a window without a primary table closes without questions.
  if (Response == ResponseCompleted || Primary == nullptr) return LevelBenign;
  FileManager& table = *Primary->Me;
  if (CancelAction != 0 && (Request == RequestInsert || Request == RequestChange)) {
    // What is typed in the entry that has the focus counts as a change too,
    // though the person has not left the entry yet (Escape, the close box).
    if (const int focused = Win->FocusedControl(); focused != 0) Win->Update(focused);
    if (!table.BufferUnchanged(Saved)) {
      // CancelAction 3 asks first, 1 saves at once by posting OK (which OnAccepted turns into
      // CompleteForm), and 2 only warns; a non-benign warning keeps the form open.
      if ((CancelAction & 1) != 0 && (CancelAction & 2) != 0) {
        const int32_t answer = Errors->Ask(kSaveRecord, kYesNoCancel, ui::button::kCancel);
        if (answer == ui::button::kYes) {
          Win->Post(ui::event::kAccepted, OkControl);
          return LevelNotify;
        }
        if (answer != ui::button::kNo) {
          FocusFirstField();
          return LevelNotify;
        }
      } else if ((CancelAction & 1) != 0) {
        Win->Post(ui::event::kAccepted, OkControl);
        return LevelNotify;
      } else if (Errors->Raise(kChangesWillBeLost) != LevelBenign) {
        FocusFirstField();
        return LevelNotify;
      }
    }
  }
  // A cancelled insert must give back its automatic number; if that fails, the window stays open.
  if (OriginalRequest == RequestInsert && Response == ResponseCancelled &&
      Primary->CancelAutoIncrement() != LevelBenign) {
    FocusFirstField();
    return LevelNotify;
  }
  if (!LastInsertedPosition.empty()) {
    // An insert that stayed on a fresh record has saved at least one record, so the window reports
    // completed and returns to it.
    Response = ResponseCompleted;
    table.Reload(LastInsertedPosition);
  }
  return LevelBenign;
}

int32_t ProcedureWindow::OnRevealed() {
  if (Response == ResponseCompleted || Primary == nullptr ||
      (Request != RequestInsert && Request != RequestChange)) {
    return LevelBenign;
  }
  FileManager& table = *Primary->Me;
  if (const int focused = Win->FocusedControl(); focused != 0) Win->Update(focused);
  // Nothing to ask when the buffer still matches the snapshot.
  if (table.BufferUnchanged(Saved)) return LevelBenign;
  const int32_t answer = Errors->Ask(kSaveRecord, kYesNoCancel, ui::button::kCancel);
  if (answer == ui::button::kYes) {
    Win->Post(ui::event::kAccepted, OkControl);
  } else if (answer == ui::button::kNo) {
    // Dropped as the person asked: the form closes as if nothing was typed.
    table.RestoreRecordSnapshot(&Saved);
    // Re-snapshotting makes the close that follows find no changes and ask nothing.
    Saved = table.SnapshotRecord();
    Win->Display();
    Win->Post(ui::event::kCloseWindow);
  }
  // LevelNotify whenever a question was asked; Cancel leaves the form as it was.
  return LevelNotify;
}

}  // namespace vaultara::framework
