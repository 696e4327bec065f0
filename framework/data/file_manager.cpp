/*
 * Keeps one declared data file for the framework: a lazy physical open, per-procedure use scopes,
 * key descriptions, and snapshots of the record buffer and driver state. Initialise binds the file
 * control block and the reporter, enters the file registry and attaches this object as the file's
 * callback; Kill undoes that. Open and Close count logical opens per thread slot, while Use opens
 * physically on first need and records which procedure uses the file, so that Close can restore
 * the state held when another procedure started on it. Failures become message ids stored per slot
 * and dispatched through the reporter.
 */
#include "framework/data/file_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_scope.h"
#include "data/files/statements.h"
#include "framework/data/file_registry.h"
#include "framework/data/relation_guard.h"
#include "platform/secret.h"

namespace vaultara::framework {

namespace {

namespace err = data::err;

// Text-like field types; a no-case key component of one of these is named UPPER(field).
bool IsText(data::FieldType type) {
  return type == data::FieldType::kString || type == data::FieldType::kCString ||
         type == data::FieldType::kPString || type == data::FieldType::kGroup;
}

// Bookkeeping statements (snapshots, positions) leave the error state of the
// statement the caller cares about as it was.
class KeepErrors {
 public:
  // Pushed on construction and popped on destruction, so the saved state comes back on every exit
  // path, exceptions included.
  KeepErrors() { data::PushErrors(); }
  ~KeepErrors() { data::PopErrors(); }
  KeepErrors(const KeepErrors&) = delete;
  KeepErrors& operator=(const KeepErrors&) = delete;
};

}  // namespace

FileManager::FileManager() = default;

FileManager::~FileManager() {
  if (File != nullptr) Kill();
}

bool FileManager::OperationStarting(data::Op op, const data::OperationCall& details,
                                    std::string* /*file_error*/, std::string* /*file_error_code*/) {
  // A destroy with number 0 cleans up before the file goes away. InCallback is set while the
  // cleanup runs, which stops a nested destroy from starting another and makes a Kill reached
  // meanwhile skip detaching.
  if (op == data::Op::kDestroy && details.number == 0 && !InCallback && !CleanedUp) {
    InCallback = true;
    CleanUp();
    InCallback = false;
  }
  return true;
}

bool FileManager::OperationFinished(data::Op, const data::OperationCall&, std::string*,
                                    std::string*) {
  return true;
}

void FileManager::Destroy() { Kill(); }

void FileManager::BindRecordFields() {
  if (File != nullptr && File->declaration != nullptr) {
    data::TheScopeStack().BindRecord(*File->declaration, File->record, File);
  }
}

void FileManager::Initialise(data::FileControlBlock& file, ErrorReporter& errors) {
  File = &file;
  Errors = &errors;
  info_.clear();
  Keys.clear();
  // Snapshot buffers hold record contents and are wiped before the map is cleared, here and
  // wherever a snapshot is dropped.
  for (auto& [id, bytes] : buffers_) platform::WipeString(bytes);
  buffers_.clear();
  saved_.clear();
  SkipHeldRecords = false;
  // Defaults: open mode 0x42, a missing file is created, 10 for the Recover setting sent after a
  // denied open, no primary key, and the physical open put off until the first Use.
  OpenMode = 0x42;
  Create = true;
  LockRecover = 10;
  PrimaryKey = 0;
  LazyOpen = true;
  HasAutoInc = false;
  // Captured with trailing blanks removed, for messages when no FileName field is bound.
  FileNameValue = std::string(data::TrimRight(file.name.Read()));
  TheFileRegistry().Enter(&file, this);
  CleanedUp = false;
  data::AttachCallback(file, *this);
}

void FileManager::CleanUp() {
  // Runs at most once per Initialise; CleanedUp also stops the destroy callback from repeating it.
  if (CleanedUp || File == nullptr) return;
  TheFileRegistry().Leave(File, this);
  info_.clear();
  Keys.clear();
  for (auto& [id, bytes] : buffers_) platform::WipeString(bytes);
  buffers_.clear();
  {
    KeepErrors keep;
    for (const FileSnapshot& s : saved_) {
      // Driver states held by snapshots are freed only while the file still has a driver state.
      if (s.State != 0 && File->state() != nullptr) data::FreeState(*File, s.State);
    }
  }
  saved_.clear();
  FileName = {};
  CleanedUp = true;
}

void FileManager::Kill() {
  if (File == nullptr) return;
  CleanUp();
  if (!InCallback) data::DetachCallback(*File, *this);
  File = nullptr;
}

FileInfo& FileManager::SelectThreadInfo() {
  // Files with the THREAD attribute keep one FileInfo per thread; all others share the slot of a
  // default thread id. Each call also names the file to the reporter, from the bound FileName
  // field when there is one, so the next message shows the right %File.
  const std::thread::id slot =
      File->HasAttribute(data::attribute::kThread) ? std::this_thread::get_id() : std::thread::id();
  FileInfo& info = info_[slot];
  if (Errors != nullptr) {
    Errors->NoteFileName(FileName.data != nullptr ? FileName.Read() : FileNameValue);
  }
  return info;
}

// --- Opening and closing ---------------------------------------------------

void FileManager::RecordScopeUse(int32_t mode) {
  // The first use makes a level-1 scope. A use from a procedure other than the latest scope's
  // opens a scope one level deeper; a use from the same procedure only raises UStat to the highest
  // mode seen.
  FileRegistry& registry = TheFileRegistry();
  const std::string proc = Errors != nullptr ? Errors->ProcedureName() : std::string();
  ScopeUse* last = registry.LastScope(File);
  if (last == nullptr) {
    registry.AddScope(
        {std::this_thread::get_id(), proc, File, static_cast<uint8_t>(mode), 0, 1, 0});
  } else if (last->Proc != proc) {
    const uint16_t level = static_cast<uint16_t>(last->ScopeLevel + 1);
    registry.AddScope(
        {std::this_thread::get_id(), proc, File, static_cast<uint8_t>(mode), 0, level, 0});
    // A first use at mode 2 or below saves the file state as the scope's Hold. E.g. A uses at
    // level 1 and B at mode 2 gets level 2 with a Hold; a later mode 3 use in B makes B's Close
    // drop the Hold without copying back.
    if (mode <= 2) {
      const uint16_t hold = SaveFileState();
      if (ScopeUse* added = registry.LastScope(File); added != nullptr) added->Hold = hold;
    }
  } else if (mode > last->UStat) {
    last->UStat = static_cast<uint8_t>(mode);
  }
}

int32_t FileManager::Use(int32_t mode) {
  // Cleared however Use ends, a fatal message's unwinding included.
  struct InUse {
    explicit InUse(FileManager& m) : manager(m) { manager.InUseFile = true; }
    ~InUse() { manager.InUseFile = false; }
    FileManager& manager;
  } in_use(*this);
  FileInfo& info = SelectThreadInfo();
  RecordScopeUse(mode);
  // Nothing to do when opening is eager or this slot is already open physically; a file not opened
  // logically gives message 39.
  if (!LazyOpen || info.Used) return LevelBenign;
  if (info.Opened == 0) return RaiseError(39);
  // The physical open must not lose what the record buffer holds.
  struct KeepRecord {
    explicit KeepRecord(FileManager& m) : manager(m), id(m.SnapshotRecord()) {}
    ~KeepRecord() { manager.RestoreRecordSnapshot(&id); }
    FileManager& manager;
    int32_t id;
  } keep(*this);
  return PhysicalOpen(true);
}

int32_t FileManager::Fail(uint16_t id, bool report) {
  SetLastError(id);
  // Without report the id is only stored; the caller gets LevelNotify and may report it later with
  // ReportLastError.
  return report ? ReportLastError() : LevelNotify;
}

int32_t FileManager::PhysicalOpen(bool report) {
  // At most two passes: creating the file, lowering the access mode or rebuilding the keys falls
  // through to open again, and a second pass that falls through ends in message 23.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int32_t error = data::Open(*File, OpenMode);
    // A denied open is tried once more right away after the Recover setting is sent; KeepErrors
    // keeps the Send from touching the error state.
    if (error == err::kAccessDenied) {
      {
        KeepErrors keep;
        data::Send(*File, "Recover=" + std::to_string(LockRecover));
      }
      error = data::Open(*File, OpenMode);
    }
    switch (error) {
      case err::kNone:
      case err::kFileAlreadyOpen: {
        FileInfo& info = SelectThreadInfo();
        // Success and an already-open file both mark this slot open physically and reset its
        // end-of-file, auto-increment and placeholder state.
        info.Used = true;
        info.AtEOF = false;
        info.AutoIncDone = false;
        info.placeholder.clear();
        return LevelBenign;
      }
      case err::kFileNotFound:
        if (!Create) return Fail(23, report);
        if (data::Create(*File) != err::kNone) return Fail(10, report);
        break;
      case err::kAccessDenied:
        // A mode with no low bits fails with 23; otherwise the low bits are dropped (0x42 becomes
        // 0x40), message 2 is raised or stored, and the next pass opens in the lower mode.
        if ((OpenMode & 0x03) == 0) return Fail(23, report);
        OpenMode &= 0xF0;
        Fail(2, report);
        break;
      case err::kKeyFileMustBeRebuilt:
        // Message 27 is stored; the key file is rebuilt only when reporting, and 26 is reported if
        // that fails.
        SetLastError(27);
        if (!report) return LevelNotify;
        ReportLastError();
        if (data::BuildFile(*File) != err::kNone) return Fail(26, true);
        break;
      default:
        return Fail(23, report);
    }
  }
  return Fail(23, report);
}

int32_t FileManager::OpenForm(bool report) {
  FileInfo& info = SelectThreadInfo();
  ScopeUse* scope = TheFileRegistry().LastScope(File);
  // A repeated Open in the procedure that owns the latest scope counts as nested, so its Close
  // only lowers the count and keeps the scope.
  if (scope != nullptr && Errors != nullptr && scope->Proc == Errors->ProcedureName()) {
    ++scope->NestedOpen;
  }
  BindRecordFields();
  // Only an eager file on this slot's first open opens physically here; on failure Opened is not
  // raised.
  if (!LazyOpen && info.Opened == 0 && !info.Used) {
    const int32_t result = PhysicalOpen(report);
    if (result != LevelBenign) return result;
  }
  ++SelectThreadInfo().Opened;
  return LevelBenign;
}

bool FileManager::CloseForNow() {
  // Closes physically but keeps the Opened count, so a lazy file is opened again by the next Use
  // or by OpenAgain; false when nothing was open physically.
  if (File == nullptr) return false;
  FileInfo& info = SelectThreadInfo();
  if (!info.Used) return false;
  // A form may hold changes in the record buffer, which stays as it is.
  int32_t record = SnapshotRecord();
  data::Close(*File);
  RestoreRecordSnapshot(&record);
  info.Used = false;
  return true;
}

int32_t FileManager::OpenAgain() {
  if (File == nullptr) return err::kFileNotOpen;
  // The record buffer survives the open whether or not it works; the driver's error is returned
  // unless it is success or already-open.
  int32_t record = SnapshotRecord();
  const int32_t error = data::Open(*File, OpenMode);
  RestoreRecordSnapshot(&record);
  if (error != err::kNone && error != err::kFileAlreadyOpen) return error;
  SelectThreadInfo().Used = true;
  return 0;
}

int32_t FileManager::Open() { return OpenForm(true); }

int32_t FileManager::OpenQuietly() { return OpenForm(false); }

int32_t FileManager::Close() {
  InClose = true;
  SelectThreadInfo();
  FileRegistry& registry = TheFileRegistry();
  ScopeUse* scope = registry.LastScope(File);
  const std::string proc = Errors != nullptr ? Errors->ProcedureName() : std::string();
  // Only the procedure owning the latest scope unwinds it: a nested open just lowers NestedOpen,
  // otherwise the scope is removed and its Hold restored, copied back only when no use there went
  // above mode 2.
  if (scope != nullptr && scope->Proc == proc) {
    if (scope->NestedOpen > 0) {
      --scope->NestedOpen;
    } else {
      uint16_t hold = scope->Hold;
      const bool copy_back = scope->UStat < 3;
      registry.RemoveScope(scope);
      if (hold != 0) RestoreFileState(&hold, this, copy_back);
    }
  }
  FileInfo& info = SelectThreadInfo();
  // The physical close comes with the last logical open of this slot; a Close with no opens left
  // changes nothing.
  if (info.Opened > 0 && --info.Opened == 0) {
    if (info.Used) data::Close(*File);
    info.Used = false;
  }
  InClose = false;
  return LevelBenign;
}

// --- Keys ------------------------------------------------------------------

void FileManager::RegisterKey(const std::string& description, data::KeyControlBlock& key,
                              uint8_t auto_inc_component) {
  KeyEntry entry;
  entry.Key = &key;
  entry.Description = description.substr(0, std::min<size_t>(description.size(), 80));
  entry.AutoInc = auto_inc_component;
  if (auto_inc_component != 0) HasAutoInc = true;
  entry.Dups = (key.flags & data::key_flag::kDup) != 0;
  entry.NoCase = (key.flags & data::key_flag::kNoCase) != 0;
  // Each component is a 1-based field number whose sign gives the direction: {2, -3} is field 2
  // ascending, then field 3 descending. Numbers outside the declaration, and every component when
  // there is no declaration, are skipped.
  for (int32_t c : key.components) {
    const int32_t number = std::abs(c);
    if (File->declaration == nullptr || number < 1 ||
        number > static_cast<int32_t>(File->declaration->fields.size())) {
      continue;
    }
    const data::FieldDescriptor& field = File->declaration->fields[number - 1];
    KeyComponent component;
    component.Field = AnyValue::Refer(field, File->record);
    component.FieldName =
        entry.NoCase && IsText(field.type) ? "UPPER(" + field.label + ")" : field.label;
    component.Ascend = c > 0;
    component.field_number = number;
    entry.Fields.push_back(std::move(component));
  }
  Keys.push_back(std::move(entry));
  // PrimaryKey is a 1-based index into Keys, 0 for none; if several keys are flagged primary, the
  // last registered wins.
  if (key.flags & data::key_flag::kPrimary) PrimaryKey = static_cast<uint8_t>(Keys.size());
}

const KeyEntry* FileManager::KeyOf(const data::KeyControlBlock& key) const {
  for (const KeyEntry& k : Keys) {
    if (k.Key == &key) return &k;
  }
  return nullptr;
}

std::string FileManager::KeyOrderText(const data::KeyControlBlock& key, int32_t first) const {
  const KeyEntry* entry = KeyOf(key);
  std::string text;
  if (entry == nullptr) return text;
  // Components from first on, with first below 1 counting as 1: for A, -B, C and first 2 the text
  // is "-B,C".
  for (size_t i = static_cast<size_t>(std::max(first, 1)) - 1; i < entry->Fields.size(); ++i) {
    if (!text.empty()) text += ",";
    const KeyComponent& c = entry->Fields[i];
    text += c.Ascend ? c.FieldName : "-" + c.FieldName;
  }
  return text;
}

std::string FileManager::KeyReadingOrder(const data::KeyControlBlock& key) const {
  const KeyEntry* entry = KeyOf(key);
  std::string text;
  if (entry == nullptr) return text;
  for (const KeyComponent& c : entry->Fields) {
    if (!text.empty()) text += ",";
    if (!c.Ascend) text += "-";
    // No-case components are written with LOWER in place of UPPER: "UPPER(NAME)" becomes
    // "LOWER(NAME)".
    text += c.FieldName.rfind("UPPER(", 0) == 0 ? "LOWER(" + c.FieldName.substr(6) : c.FieldName;
  }
  return text;
}

std::string FileManager::ComponentName(const data::KeyControlBlock& key, int32_t n) const {
  const KeyEntry* entry = KeyOf(key);
  if (entry == nullptr || n < 1 || n > static_cast<int32_t>(entry->Fields.size())) return {};
  return entry->Fields[n - 1].FieldName;
}

AnyValue FileManager::ComponentField(const data::KeyControlBlock& key, int32_t n) const {
  const KeyEntry* entry = KeyOf(key);
  if (entry == nullptr || n < 1 || n > static_cast<int32_t>(entry->Fields.size())) return {};
  return entry->Fields[n - 1].Field;
}

int32_t FileManager::ComponentCount(const data::KeyControlBlock& key) const {
  const KeyEntry* entry = KeyOf(key);
  return entry == nullptr ? 0 : static_cast<int32_t>(entry->Fields.size());
}

void FileManager::FillKeyComponents(const data::KeyControlBlock& key, int32_t first, int32_t last,
                                    bool high) {
  const KeyEntry* entry = KeyOf(key);
  if (entry == nullptr) return;
  const int32_t count = static_cast<int32_t>(entry->Fields.size());
  // The range is clipped to 1..count and each component is cleared alone through a one-field
  // declaration. With high false, ascending parts get the lowest value and descending parts the
  // highest, the start of the key order; high true gives its end.
  for (int32_t i = std::max(first, 1); i <= std::min(last, count); ++i) {
    const KeyComponent& c = entry->Fields[i - 1];
    data::RecordDeclaration one;
    one.fields = {File->declaration->fields[c.field_number - 1]};
    one.fields[0].over = -1;
    one.record_length = File->record_length;
    const bool highest = (!high && !c.Ascend) || (high && c.Ascend);
    data::ClearRecord(one, File->record, highest ? 1 : -1);
  }
}

data::KeyControlBlock* FileManager::PrimaryKeyBlock() const {
  return PrimaryKey == 0 ? nullptr : Keys[PrimaryKey - 1].Key;
}

bool FileManager::AtEndOfFile() { return SelectThreadInfo().AtEOF; }

// --- Snapshots -------------------------------------------------------------

int32_t FileManager::SnapshotRecord() {
  // A snapshot takes a run of slots beginning one past the highest id in use: n for the record,
  // n+1..n+m for the m memos, n+m+1 for the null flags. With two memos and no buffers: record 1,
  // memos 2 and 3, nulls 4, and the next snapshot starts at 5.
  const int32_t n = buffers_.empty() ? 1 : buffers_.rbegin()->first + 1;
  std::string record(File->record, File->record_length);
  const size_t end = record.find_last_not_of(' ');
  // Trailing blanks are dropped, keeping at least one byte; the restore pads with blanks again.
  record.resize(end == std::string::npos ? 1 : end + 1);
  buffers_[n] = std::move(record);
  int32_t id = n;
  for (const auto& memo : File->memos) {
    buffers_[++id] = std::string(memo->buffer.begin(), memo->buffer.end());
  }
  std::string nulls;
  if (File->state() != nullptr) {
    KeepErrors keep;
    nulls = data::GetNulls(*File);
  }
  buffers_[++id] = std::move(nulls);
  return n;
}

void FileManager::RestoreRecordSnapshot(int32_t* id, FileManager* source, bool copy) {
  // Slots are read from source (another manager's buffers when given) and written to this file
  // only when copy is set; either way each is wiped and erased and *id set to 0, so a second
  // restore does nothing.
  if (*id == 0) return;
  FileManager& from = source != nullptr ? *source : *this;
  const int32_t memos = static_cast<int32_t>(from.File->memos.size());
  for (int32_t k = 0; k <= memos + 1; ++k) {
    auto it = from.buffers_.find(*id + k);
    if (it == from.buffers_.end()) continue;
    const std::string& bytes = it->second;
    if (copy) {
      if (k == 0) {
        std::memset(File->record, ' ', File->record_length);
        std::memcpy(File->record, bytes.data(),
                    std::min<size_t>(bytes.size(), File->record_length));
      } else if (k <= memos) {
        if (static_cast<size_t>(k) <= File->memos.size()) {
          std::vector<char>& memo = File->memos[k - 1]->buffer;
          std::fill(memo.begin(), memo.end(), ' ');
          std::memcpy(memo.data(), bytes.data(), std::min(bytes.size(), memo.size()));
        }
      } else if (!bytes.empty() && File->state() != nullptr) {
        KeepErrors keep;
        data::SetNulls(*File, bytes);
      }
    }
    platform::WipeString(it->second);
    from.buffers_.erase(it);
  }
  *id = 0;
}

bool FileManager::BufferUnchanged(int32_t id) {
  Use();
  auto it = buffers_.find(id);
  if (it == buffers_.end()) return false;
  // The stored record is padded with blanks before the compare, memos must match exactly, null
  // flags are not compared, and an unknown id counts as changed.
  std::string record = it->second;
  record.resize(File->record_length, ' ');
  if (std::memcmp(record.data(), File->record, File->record_length) != 0) return false;
  for (size_t i = 0; i < File->memos.size(); ++i) {
    auto memo = buffers_.find(id + 1 + static_cast<int32_t>(i));
    const std::vector<char>& now = File->memos[i]->buffer;
    if (memo == buffers_.end() || memo->second != std::string(now.begin(), now.end())) {
      return false;
    }
  }
  return true;
}

std::string FileManager::CurrentPosition() {
  // Empty when the file cannot be opened. The position comes from the primary key when there is
  // one, else from the file, the same choice Reload makes, so a position is only good for a
  // manager with the same primary key.
  if (Use() != LevelBenign) return {};
  KeepErrors keep;
  data::KeyControlBlock* primary = PrimaryKeyBlock();
  return primary != nullptr ? data::PositionKey(*primary) : data::PositionFile(*File);
}

int32_t FileManager::Reload(const std::string& position) {
  if (Use() != LevelBenign) return LevelNotify;
  data::KeyControlBlock* primary = PrimaryKeyBlock();
  const int32_t error =
      primary != nullptr ? data::RegetKey(*primary, position) : data::RegetFile(*File, position);
  return error == err::kNone ? LevelBenign : LevelNotify;
}

uint16_t FileManager::SaveFileState() {
  FileSnapshot snapshot;
  // Ids run from 1, one past the newest kept snapshot; the record slot id is kept in 16 bits.
  snapshot.Id = static_cast<uint16_t>(saved_.empty() ? 1 : saved_.back().Id + 1);
  snapshot.Buffer = static_cast<uint16_t>(SnapshotRecord());
  // Driver state and position are saved only when the file has a driver state; otherwise State
  // stays 0 and only the buffers come back.
  if (File->state() != nullptr) {
    KeepErrors keep;
    snapshot.State = data::GetState(*File);
    data::KeyControlBlock* primary = PrimaryKeyBlock();
    snapshot.Pos = primary != nullptr ? data::PositionKey(*primary) : data::PositionFile(*File);
  }
  snapshot.AutoIncDone = SelectThreadInfo().AutoIncDone;
  saved_.push_back(snapshot);
  return snapshot.Id;
}

void FileManager::RestoreFileState(uint16_t* id, FileManager* source, bool copy_back) {
  FileManager& from = source != nullptr ? *source : *this;
  auto it = std::find_if(from.saved_.begin(), from.saved_.end(),
                         [id](const FileSnapshot& s) { return s.Id == *id; });
  if (it == from.saved_.end()) {
    *id = 0;
    return;
  }
  const FileSnapshot snapshot = *it;
  // The snapshot is copied and removed before Use, since Use may add snapshots to saved_ and
  // invalidate the iterator.
  from.saved_.erase(it);
  Use();
  {
    KeepErrors keep;
    if (copy_back && File->state() != nullptr) {
      // With copy_back, a file with AliasedFile set is positioned back by the saved position and
      // read with Next; any other file gets its saved driver state back. Without copy_back the
      // file stays where it is.
      if (AliasedFile != nullptr) {
        data::KeyControlBlock* primary = PrimaryKeyBlock();
        if (primary != nullptr) {
          data::ResetKey(*primary, snapshot.Pos);
        } else {
          data::ResetFile(*File, snapshot.Pos);
        }
        data::Next(*File);
      } else if (snapshot.State != 0) {
        data::RestoreState(*File, snapshot.State);
      }
    }
    int32_t buffer = snapshot.Buffer;
    // The record snapshot is copied in only with copy_back but is dropped either way, as is the
    // saved driver state.
    RestoreRecordSnapshot(&buffer, &from, copy_back);
    if (copy_back) SelectThreadInfo().AutoIncDone = snapshot.AutoIncDone;
    if (snapshot.State != 0 && from.File->state() != nullptr) {
      data::FreeState(*from.File, snapshot.State);
    }
  }
  *id = 0;
}

// --- Messages --------------------------------------------------------------

void FileManager::SetLastError(uint16_t id) {
  // The reporter's error state is captured at the failure, so a later ReportLastError still shows
  // this failure after other statements have run.
  if (Errors != nullptr) Errors->SaveErrorState();
  SelectThreadInfo().LastError = id;
}

int32_t FileManager::ReportLastError() {
  const uint16_t id = SelectThreadInfo().LastError;
  // Dispatch uses the state SetLastError captured; without a reporter the result is LevelNotify.
  return Errors != nullptr ? Errors->Dispatch(id) : LevelNotify;
}

int32_t FileManager::RaiseError(uint16_t id) {
  SetLastError(id);
  return ReportLastError();
}

int32_t FileManager::RaiseErrorWithMessage(uint16_t id, const std::string& message) {
  // Called for its side effect of naming this file to the reporter before the message is raised.
  SelectThreadInfo();
  return Errors != nullptr ? Errors->RaiseWithMessage(id, message) : LevelNotify;
}

}  // namespace vaultara::framework
