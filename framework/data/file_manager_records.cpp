// The record operations of FileManager: prime with automatic numbering,
// insert, update, fetch, browse steps, validation and removal.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/statements.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_guard.h"

namespace vaultara::framework {

namespace {

namespace err = data::err;

// The values of components 1..count of key, each followed by "|".
std::string LeadingValues(const KeyEntry& key, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && i < key.Fields.size(); ++i) {
    text += key.Fields[i].Field.AsText() + "|";
  }
  return text;
}

// Copies one manager's record and memos into another's buffers of the same
// layout.
void CopyBuffers(const data::FileControlBlock& from, data::FileControlBlock& to) {
  // Copies only as many bytes as the shorter record holds and pairs memos by index, so when one
  // side has more memos or longer buffers the extra part of the destination keeps what it had.
  std::memcpy(to.record, from.record, std::min(from.record_length, to.record_length));
  for (size_t i = 0; i < from.memos.size() && i < to.memos.size(); ++i) {
    const std::vector<char>& a = from.memos[i]->buffer;
    std::vector<char>& b = to.memos[i]->buffer;
    std::memcpy(b.data(), a.data(), std::min(a.size(), b.size()));
  }
}

}  // namespace

// An alias primes through its real table. It opens the real table, saves its state, primes there
// (carrying this buffer over when keep_buffer is set), copies the primed record back, then
// restores and closes the real table so that the real table's position is unchanged for other
// users.
int32_t FileManager::PrimeNewRecord(bool keep_buffer) {
  if (AliasedFile != nullptr) {
    FileManager& real = *AliasedFile;
    if (int32_t opened = real.Open(); opened != LevelBenign) return opened;
    uint16_t real_state = real.SaveFileState();
    if (keep_buffer) CopyBuffers(*File, *real.File);
    const int32_t result = real.PrimeNewRecord(keep_buffer);
    if (result == LevelBenign) {
      CopyBuffers(*real.File, *File);
      FileInfo& mine = SelectThreadInfo();
      const FileInfo& theirs = real.SelectThreadInfo();
      mine.AutoIncDone = theirs.AutoIncDone;
      mine.placeholder = theirs.placeholder;
      // The placeholder is now this alias's to complete or cancel.
      real.SelectThreadInfo().AutoIncDone = false;
    }
    // FileSnapshot carries an AutoIncDone flag, so the flag is cleared again after the restore.
    // This keeps the real table from claiming the placeholder that the alias now owns.
    real.RestoreFileState(&real_state, &real, true);
    real.SelectThreadInfo().AutoIncDone = false;
    real.Close();
    return result;
  }
  // Without keep_buffer the record is cleared and each memo is filled with spaces before the
  // defaults are set.
  if (!keep_buffer) data::ClearRecord(*File->declaration, File->record, 0);
  if (!keep_buffer) {
    for (auto& memo : File->memos) std::fill(memo->buffer.begin(), memo->buffer.end(), ' ');
  }
  // Defaults are applied before numbering, so the placeholder that PrimeAutoIncrement stores
  // already holds them.
  SetDefaultValues();
  if (!HasAutoInc) return LevelBenign;
  FileInfo& info = SelectThreadInfo();
  // Clearing these flags stops PrimeAutoIncrementForm from returning early on an earlier
  // placeholder, so each new record gets its own number.
  info.AutoIncDone = false;
  info.placeholder.clear();
  return PrimeAutoIncrement();
}

bool FileManager::NextNumber(const KeyEntry& key, int64_t* number) {
  const KeyComponent& component = key.Fields[key.AutoInc - 1];
  data::NoMemo(*File);
  std::string leading;
  int32_t error;
  if (key.Fields.size() == 1) {
    data::SetKey(*key.Key);
  } else {
    leading = LeadingValues(key, key.AutoInc - 1);
    FillKeyComponents(*key.Key, key.AutoInc, key.AutoInc, component.Ascend);
    data::SetKeyKey(*key.Key, *key.Key);
  }
  error = component.Ascend ? data::Previous(*File) : data::Next(*File);
  // The file holds no record at all, so numbering starts at 1.
  if (error == err::kRecordNotAvailable) {
    *number = 1;
    return true;
  }
  if (error != err::kNone) {
    SetLastError(1);
    return false;
  }
  // The read replaced the buffer, so LeadingValues now gives the found record's values, and these
  // are compared with those saved before the read.
  if (key.Fields.size() > 1 && LeadingValues(key, key.AutoInc - 1) != leading) {
    *number = 1;
  } else {
    *number = component.Field.AsInteger() + 1;
  }
  return true;
}

// Gives each auto-numbered key its next number. The buffer is snapshotted around the read so that
// the user's data survives. It then adds the record as a placeholder and notes its position. A
// failed add is retried up to 3 times; when reporting and the reporter answers LevelBenign,
// another 3 tries follow.
int32_t FileManager::PrimeAutoIncrementForm(bool report) {
  if (Use() != LevelBenign) return LevelFatal;
  if (!HasAutoInc || SelectThreadInfo().AutoIncDone) return LevelBenign;
  int failures = 0;
  for (;;) {
    for (const KeyEntry& key : Keys) {
      if (key.AutoInc == 0 || key.AutoInc > key.Fields.size()) continue;
      int32_t snapshot = SnapshotRecord();
      int64_t number = 0;
      const bool read = NextNumber(key, &number);
      RestoreRecordSnapshot(&snapshot);
      if (!read) return report ? ReportLastError() : LevelNotify;
      AnyValue field = key.Fields[key.AutoInc - 1].Field;
      // Clamping keeps the cast defined, and any number above INT32_MAX then fails the check
      // below.
      int32_t value = static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
      field.Assign(AnyValue::Refer(value));
      // Past the highest number the field holds, a number would wrap round
      // to one that is taken (or negative), and every add after it would
      // fail: the numbers are used up, which no retry mends.
      if (field.AsInteger() != number) {
        // number - 1 is the highest number already stored.
        data::PostFileError(std::to_string(number - 1),
                            "the record numbers are used up to the highest the file holds");
        data::PostError(data::err::kFileSystemError, File);
        SetLastError(4);
        return report ? ReportLastError() : LevelNotify;
      }
    }
    if (data::Add(*File) == err::kNone) {
      FileInfo& info = SelectThreadInfo();
      info.AutoIncDone = true;
      data::KeyControlBlock* primary = PrimaryKeyBlock();
      // The error state is saved around reading the position, so a failure there does not replace
      // what the successful add left.
      data::PushErrors();
      info.placeholder =
          primary != nullptr ? data::PositionKey(*primary) : data::PositionFile(*File);
      data::PopErrors();
      return LevelBenign;
    }
    // Another station may have taken the same number in the meantime, so the next pass reads the
    // highest number again.
    if (++failures < 3) continue;
    SetLastError(32);
    if (report && ReportLastError() == LevelBenign) {
      failures = 0;
      continue;
    }
    return LevelNotify;
  }
}

int32_t FileManager::PrimeAutoIncrement() { return PrimeAutoIncrementForm(true); }

int32_t FileManager::PrimeAutoIncrementQuietly() { return PrimeAutoIncrementForm(false); }

// Rewrites the stored placeholder with the record buffer. The file is set
// back on the placeholder first, so that a read of another record meanwhile
// cannot make the rewrite land on that record.
static int32_t RewritePlaceholder(FileManager& manager, const std::string& placeholder) {
  data::FileControlBlock& file = *manager.File;
  // With no placeholder noted, Put writes at the file's current position.
  if (!placeholder.empty()) {
    int32_t snapshot = manager.SnapshotRecord();
    // Reload reads the placeholder into the buffer, and restoring the snapshot puts the user's
    // data back, so Put writes that data onto the placeholder. A failed reload gives the driver's
    // error code, or 33 when the driver set none.
    const int32_t found = manager.Reload(placeholder);
    manager.RestoreRecordSnapshot(&snapshot);
    if (found != LevelBenign) return data::ErrorCode() != 0 ? data::ErrorCode() : 33;
  }
  return data::Put(file);
}

// With automatic numbering, an insert either rewrites the placeholder primed earlier or primes
// now. When it primes now, the prime's own Add stores the record, so error stays kNone and the
// record stands as final.
int32_t FileManager::InsertForm(bool report) {
  if (Use() != LevelBenign) return LevelFatal;
  // A failing field returns LevelNotify here; the message, if any, comes from the validation hook.
  if (CheckWholeRecord(nullptr) != LevelBenign) return LevelNotify;
  int32_t error = err::kNone;
  if (!HasAutoInc) {
    error = data::Add(*File);
  } else if (SelectThreadInfo().AutoIncDone) {
    error = RewritePlaceholder(*this, SelectThreadInfo().placeholder);
  } else if (PrimeAutoIncrementForm(report) != LevelBenign) {
    return LevelNotify;
  }
  if (error == err::kNone) {
    FileInfo& info = SelectThreadInfo();
    info.AutoIncDone = false;
    info.placeholder.clear();
    return LevelBenign;
  }
  if (error != err::kCreatesDuplicateKey) {
    SetLastError(4);
    return report ? ReportLastError() : LevelNotify;
  }
  if (!report) {
    SetLastError(13);
    return LevelNotify;
  }
  SetLastError(13);
  // The error state is saved around each DuplicateKey test so that the test does not change it.
  // The first key that reports a clash names the message.
  for (const KeyEntry& key : Keys) {
    data::PushErrors();
    const bool duplicate = data::DuplicateKey(*key.Key);
    data::PopErrors();
    if (duplicate) {
      RaiseErrorWithMessage(13, key.Description);
      return LevelNotify;
    }
  }
  // The driver leaves the record it read last out of its answer, so the key
  // may stay unnamed; the refusal is shown all the same.
  RaiseErrorWithMessage(13, "");
  return LevelNotify;
}

int32_t FileManager::Insert() { return InsertForm(true); }

int32_t FileManager::InsertQuietly() { return InsertForm(false); }

// A validation failure here returns LevelConfirm, whereas InsertForm returns LevelNotify for the
// same case.
int32_t FileManager::UpdateForm(bool report) {
  if (Use() != LevelBenign) return LevelFatal;
  if (CheckWholeRecord(nullptr) != LevelBenign) return LevelConfirm;
  // The position is taken before Put so that, when another station changed the record, the record
  // can be read again where it was. At most 1024 characters of it are kept.
  std::string position = CurrentPosition();
  if (position.size() > 1024) position.resize(1024);
  const int32_t error = data::Put(*File);
  if (error == err::kNone) return LevelBenign;
  if (error == err::kRecordChangedByAnotherStation) {
    SetLastError(6);
    if (report) ReportLastError();
    data::Watch(*File);
    Reload(position);
    return LevelNotify;
  }
  // Every Put failure other than a change by another station is raised as id 25.
  SetLastError(25);
  return report ? ReportLastError() : LevelNotify;
}

int32_t FileManager::Update() { return UpdateForm(true); }

int32_t FileManager::UpdateQuietly() { return UpdateForm(false); }

// A guard deletes the placeholder through its relation rules. The flags are cleared only when the
// result is LevelBenign, so a refused delete leaves the placeholder noted for another try.
int32_t FileManager::CancelAutoIncrement(RelationGuard* guard) {
  if (Use() != LevelBenign) return LevelFatal;
  FileInfo& info = SelectThreadInfo();
  if (!HasAutoInc || !info.AutoIncDone) return LevelBenign;
  // Stand on the placeholder itself, whatever was read since.
  if (!info.placeholder.empty()) Reload(info.placeholder);
  int32_t result = LevelBenign;
  if (guard != nullptr) {
    result = guard->Delete(false);
  } else {
    data::Delete(*File);
  }
  if (result == LevelBenign) {
    FileInfo& after = SelectThreadInfo();
    after.AutoIncDone = false;
    after.placeholder.clear();
  }
  return result;
}

int32_t FileManager::Fetch(data::KeyControlBlock& key) {
  if (Use() != LevelBenign) return LevelFatal;
  // Any driver error gives LevelNotify, while a file that cannot be used gives LevelFatal.
  return data::GetFileKey(*File, key) == err::kNone ? LevelBenign : LevelNotify;
}

int32_t FileManager::FetchOrClear(data::KeyControlBlock& key) {
  const int32_t result = Fetch(key);
  // On failure the record is cleared, so the buffer does not show a record other than the one
  // asked for.
  if (result != LevelBenign) data::ClearRecord(*File->declaration, File->record, 0);
  return result;
}

// AtEOF is reset before each read and is set only when no record lies in that direction. Held
// records are passed over when SkipHeldRecords is set. Other errors return LevelFatal in quiet
// form, unlike a held record, which returns LevelNotify.
int32_t FileManager::StepForm(bool forward, bool report) {
  if (Use() != LevelBenign) return LevelFatal;
  for (;;) {
    FileInfo& info = SelectThreadInfo();
    info.AtEOF = false;
    const int32_t error = forward ? data::Next(*File) : data::Previous(*File);
    switch (error) {
      case err::kNone:
        return LevelBenign;
      case err::kRecordNotAvailable:
        SelectThreadInfo().AtEOF = true;
        return LevelNotify;
      case err::kRecordIsAlreadyHeld:
        if (SkipHeldRecords) continue;
        SetLastError(28);
        return report ? ReportLastError() : LevelNotify;
      default:
        SetLastError(1);
        return report ? ReportLastError() : LevelFatal;
    }
  }
}

int32_t FileManager::Next() { return StepForm(true, true); }
int32_t FileManager::NextQuietly() { return StepForm(true, false); }
int32_t FileManager::Previous() { return StepForm(false, true); }
int32_t FileManager::PreviousQuietly() { return StepForm(false, false); }

// --- Validation ------------------------------------------------------------

int32_t FileManager::ValidateFieldReporting(int32_t field) { return CheckField(field, true); }

int32_t FileManager::ValidateFieldQuietly(int32_t field) { return CheckField(field, false); }

// An alias copies its buffer into the real table, asks the real table, and then restores the real
// table's own record.
int32_t FileManager::CheckField(int32_t field, bool /*report*/) {
  if (AliasedFile == nullptr) return LevelBenign;
  FileManager& real = *AliasedFile;
  int32_t snapshot = real.SnapshotRecord();
  CopyBuffers(*File, *real.File);
  const int32_t result = real.ValidateFieldReporting(field);
  real.RestoreRecordSnapshot(&snapshot);
  return result;
}

// Stops at the first field that fails and gives its number. Example: with fields 1..5 and field 3
// failing, *failed_field becomes 3 and fields 4 and 5 are not checked.
int32_t FileManager::ValidateFieldRange(int32_t first, int32_t last, int32_t* failed_field) {
  if (AliasedFile != nullptr) {
    FileManager& real = *AliasedFile;
    int32_t snapshot = real.SnapshotRecord();
    CopyBuffers(*File, *real.File);
    const int32_t result = real.ValidateFieldRange(first, last, failed_field);
    real.RestoreRecordSnapshot(&snapshot);
    return result;
  }
  for (int32_t field = first; field <= last; ++field) {
    const int32_t result = ValidateFieldReporting(field);
    if (result != LevelBenign) {
      if (failed_field != nullptr) *failed_field = field;
      return result;
    }
  }
  return LevelBenign;
}

// Without a declaration the range is 1..0, so no field is checked and the result is LevelBenign.
int32_t FileManager::CheckWholeRecord(int32_t* failed_field) {
  const int32_t fields =
      File->declaration != nullptr ? static_cast<int32_t>(File->declaration->fields.size()) : 0;
  return ValidateFieldRange(1, fields, failed_field);
}

// ask is not used, and the result is LevelBenign whatever Delete does; the caller reads the error
// state instead.
int32_t FileManager::RemoveRecord(bool /*ask*/) {
  data::Delete(*File);
  return LevelBenign;
}

}  // namespace vaultara::framework
