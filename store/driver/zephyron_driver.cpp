// The driver's dispatch frame and the operations on tables, records, locks,
// transactions and blobs.
#include "store/driver/zephyron_driver.h"

#include <cstring>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/common_frame.h"
#include "data/files/open_file_registry.h"
#include "data/files/state_bits.h"
#include "store/driver/fault_latch.h"
#include "store/locks/lock_requests.h"
#include "store/locks/multi_file_transaction.h"
#include "store/pages/store_fault.h"
#include "store/tables/position_string.h"
#include "store/tables/table_name.h"

namespace vaultara::store {

namespace {

namespace err = data::err;
namespace bit = data::state;
using data::Op;

// Operations that take the name, owner and options afresh from the file
// control block when the table is not open.
bool TakesFreshNames(Op op) {
  // These operations can run on a closed table, so Dispatch has the table take its name, owner and
  // options again from the file control block before running them.
  switch (op) {
    case Op::kBuildFile:
    case Op::kCopy:
    case Op::kCreate:
    case Op::kEmpty:
    case Op::kName:
    case Op::kOpen:
    case Op::kPack:
    case Op::kRemove:
    case Op::kRename:
    case Op::kShare:
    case Op::kBytes:
    case Op::kSend:
    case Op::kGetProperty:
      return true;
    default:
      return false;
  }
}

// Operations after which no blob counts as touched.
bool EndsBlobTouch(Op op) {
  // After any of these record reads or writes, EndOperation clears the blobs' touched marks.
  switch (op) {
    case Op::kAdd:
    case Op::kAppend:
    case Op::kDelete:
    case Op::kGetFileKey:
    case Op::kGetFilePtr:
    case Op::kGetKeyPtr:
    case Op::kNext:
    case Op::kPut:
    case Op::kPrevious:
    case Op::kPutFilePtr:
    case Op::kRegetFile:
    case Op::kRegetKey:
      return true;
    default:
      return false;
  }
}

// The 1-based key number of the call as a 0-based key index.
size_t KeyIndex(const data::OperationCall& call) {
  return static_cast<size_t>(call.file->KeyNumber(call.key) - 1);
}

}  // namespace

// Describes the driver to the data layer: its name, the operation numbers it answers, the field
// types it stores, its limits and its default extension.
data::DriverRegistration ZephyronRegistration() {
  using data::FieldType;
  data::DriverRegistration r;
  r.name = "ZEPHYRON";
  r.operations = {1,  4,  2,  5,  3,  6,  52, 14, 7,  8,  9,  10, 11, 12, 57, 13, 29, 15, 16,
                  17, 72, 86, 18, 19, 20, 21, 22, 23, 24, 65, 25, 26, 27, 28, 61, 62, 31, 30,
                  54, 32, 33, 66, 67, 36, 37, 38, 63, 64, 40, 60, 41, 42, 43, 44, 47, 45, 46,
                  71, 85, 48, 49, 56, 50, 58, 34, 75, 76, 77, 78, 79, 98, 99, 102};
  r.field_types = {FieldType::kByte,    FieldType::kShort,  FieldType::kUShort,
                   FieldType::kDate,    FieldType::kTime,   FieldType::kLong,
                   FieldType::kULong,   FieldType::kSReal,  FieldType::kReal,
                   FieldType::kDecimal, FieldType::kString, FieldType::kCString,
                   FieldType::kPString, FieldType::kMemo,   FieldType::kBlob,
                   FieldType::kGroup,   FieldType::kArray};
  r.description = "Zephyron record store";
  r.max_record_length = 15000;
  r.max_keys = entry_kind::kMaxKeys;
  r.max_memo_size = data::MemoControlBlock::kMaxSize;
  r.default_extension = std::string(kDefaultExtension);
  return r;
}

// Uses the given file registry, or creates and owns one when none is given; files_ then points at
// own_files_, which must therefore be set up first.
ZephyronDriver::ZephyronDriver(platform::Platform& platform, FileRegistry* files)
    : platform_(platform),
      own_files_(files == nullptr ? std::make_unique<FileRegistry>(platform) : nullptr),
      files_(files == nullptr ? own_files_.get() : files),
      keys_(platform),
      registration_(ZephyronRegistration()) {
  // Registered as a read-lock keeper with the data layer; the destructor removes the registration.
  data::AddReadLockKeeper(*this);
}

ZephyronDriver::~ZephyronDriver() { data::RemoveReadLockKeeper(*this); }

ZephyronDriver& TheZephyronDriver() {
  // The process-wide driver is built only on the first call, on the real platform and the process
  // file registry, and registered with the data layer.
  static ZephyronDriver* driver = [] {
    auto* d = new ZephyronDriver(platform::RealPlatform(), &ProcessFiles());
    data::RegisterDriver(*d);
    return d;
  }();
  return *driver;
}

// ---- The frame --------------------------------------------------------------

int32_t ZephyronDriver::Dispatch(data::OperationCall& call) {
  // Runs one statement. It builds the per-file state on first use, refuses operations while a
  // fault is latched, checks preconditions, and performs the operation with any store fault caught
  // and latched. The data layer then finishes the statement. It returns call.result; errors travel
  // in call.error.
  call.error = 0;
  // QUERY_VIEW answers 0 without needing a file.
  if (call.op == Op::kQueryView) {
    call.result = 0;
    return 0;
  }
  if (call.file == nullptr) {
    call.error = err::kInvalidFilename;
    data::PostError(call.error);
    return 0;
  }
  data::FileControlBlock& file = *call.file;
  // First statement on this control block: the table handle is made and the file is entered as an
  // open file that takes part in logout, commit and rollback. If making the handle fails, the
  // error is posted and no state is kept, so the next statement tries again.
  if (file.state() == nullptr) {
    auto state = std::make_unique<ZephyronState>();
    const int32_t error =
        TableHandle::Make(file, platform_, TableServices{files_, &keys_, nullptr}, &state->table);
    if (error != err::kNone) {
      call.error = error;
      data::PostError(error, &file);
      return 0;
    }
    file.set_state(std::move(state));
    data::TransactionAnswers answers;
    answers.takes_part_in_logout = true;
    answers.supports_commit = true;
    answers.supports_rollback = true;
    data::OpenFiles().Add(file, answers);
  }
  auto& state = static_cast<ZephyronState&>(*file.state());
  // Read before the operation so that only a fault newly latched during it is reported below; an
  // earlier latch is reported by AdmittedAfterFault.
  const int latched_before = state.latched();
  if (AdmittedAfterFault(latched_before, call.op, &call.error)) {
    call.error = data::CheckPreconditions(call, state.bits);
    if (call.error == 0) {
      if (TakesFreshNames(call.op) && !state.table->is_open()) state.table->TakeNames();
      // The keeping asked for lasts this statement, however it ends.
      struct KeepingEnds {
        StoreFile* file;
        // Runs when the statement ends, even if Perform throws; a null file means KeepOrGiveBack
        // already gave the slot back.
        ~KeepingEnds() {
          if (file != nullptr) file->set_keep_reader_slot(false);
        }
      } keeping{KeepOrGiveBack(call, state)};
      try {
        Perform(call, state);
      } catch (const StoreFault& fault) {
        state.fault = fault.number();
        call.error = err::kFileSystemError;
      }
      // The fault's file error code and text are posted only when the table had no fault before
      // this statement and has one now, so each new fault is reported once.
      if (call.error == err::kFileSystemError && latched_before == 0 && state.latched() != 0) {
        ReportFault(state.latched());
      }
    }
  }
  // A close whose last flush failed reports the failure, but the table is
  // closed all the same (its file given back): the frame must not go on
  // taking it for open, or the next statement would act on a file that is
  // gone.
  const bool closed_anyway = call.op == Op::kClose && call.error != 0 && !state.table->is_open();
  data::FinishOperation(call, state);
  if (closed_anyway) {
    // Clearing the bits and the registry access mode makes the frame treat the table as closed.
    state.bits = 0;
    data::OpenFiles().SetAccessMode(file, 0);
  }
  const int32_t result = call.result;
  // DESTROY, or a SEND REGISTER on a closed table, drops the open-file entry and the per-file
  // state; the next statement on this control block builds them again.
  if (call.op == Op::kDestroy || state.free_after_operation) {
    data::OpenFiles().Remove(file);
    file.reset_state();
  }
  return result;
}

// Runs after each performed statement. It clears the blobs' touched marks for record statements,
// then, for an open registered table, ends the store file's operation. With a latched fault it
// only ends the operation and releases changed records, with no deferred flush. Otherwise the
// finishing error is reported only when the statement itself succeeded.
void ZephyronDriver::EndOperation(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  if (EndsBlobTouch(call.op)) table.ClearTouched();
  if (!table.is_open() || table.registered_file() == nullptr) return;
  if (state.latched() != 0) {
    table.file().EndOperation();
    table.ReleaseChangedRecords();
    return;
  }
  const int32_t error = table.ErrorOf(FinishOperation(table.file(), &state.deferral));
  table.ReleaseChangedRecords();
  if (call.error == 0) call.error = error;
}

namespace {

// The statements that move through a table in sequence (set, reset,
// position, next, previous, skip, reget).
bool InSequence(Op op) {
  // The same set of statements that PerformSequence handles.
  switch (op) {
    case Op::kBof:
    case Op::kEof:
    case Op::kNext:
    case Op::kPrevious:
    case Op::kSkip:
    case Op::kSetFile:
    case Op::kSetFileKey:
    case Op::kSetFilePtr:
    case Op::kSetKey:
    case Op::kSetKeyKey:
    case Op::kSetKeyPtr:
    case Op::kSetKeyKeyPtr:
    case Op::kResetFile:
    case Op::kResetKey:
    case Op::kPositionFile:
    case Op::kPositionKey:
    case Op::kRegetFile:
    case Op::kRegetKey:
      return true;
    default:
      return false;
  }
}

// Statements that read a table, or touch only its record buffer, and never
// wait for another process (a read with a hold does: it is not one).
bool OnlyReads(Op op) {
  // Every sequencing statement counts as a read; a hold request is excluded later by
  // KeepOrGiveBack, not here.
  if (InSequence(op)) return true;
  switch (op) {
    case Op::kGetFileKey:
    case Op::kGetFilePtr:
    case Op::kGetKeyPtr:
    case Op::kGetFilePtrLen:
    case Op::kPointerFile:
    case Op::kPointerKey:
    case Op::kRecordsFile:
    case Op::kRecordsKey:
    case Op::kCountRecords:
    case Op::kBytes:
    case Op::kName:
    case Op::kClear:
    case Op::kNull:
    case Op::kGetNulls:
    case Op::kWatch:
    case Op::kGetProperty:
    case Op::kGetPropertyKey:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Decides whether the store file keeps its reader slot after this statement. That needs a read
// run, a statement that only reads, a registered file, no hold requested, and a keeping period not
// longer than kKeepingLimitMs. Once the limit is passed, keeping_spent_ stays set until
// GiveBackReadLocks. It returns the file whose keep flag was set, or nullptr after giving back any
// kept slot.
StoreFile* ZephyronDriver::KeepOrGiveBack(const data::OperationCall& call, ZephyronState& state) {
  RegisteredFile* registered = state.table->registered_file();
  const bool may_keep = data::InReadRun() && !keeping_spent_ && registered != nullptr &&
                        OnlyReads(call.op) && (state.bits & bit::kHoldRequested) == 0;
  if (may_keep && keeping_ && platform_.TickCount() - keeping_since_ > kKeepingLimitMs) {
    keeping_spent_ = true;
  }
  if (!may_keep || keeping_spent_) {
    StoreFile::GiveBackKeptReaderSlot();
    return nullptr;
  }
  if (!keeping_) {
    keeping_ = true;
    keeping_since_ = platform_.TickCount();
  }
  registered->file->set_keep_reader_slot(true);
  return registered->file.get();
}

// Gives back any kept reader slot and resets both flags, so the next read run may keep a slot
// again.
void ZephyronDriver::GiveBackReadLocks() {
  StoreFile::GiveBackKeptReaderSlot();
  keeping_ = false;
  keeping_spent_ = false;
}

// Routes a statement to its handler. Sequencing statements and most others then go through
// EndOperation, while the property statements and FREESTATE return without it.
void ZephyronDriver::Perform(data::OperationCall& call, ZephyronState& state) {
  if (InSequence(call.op)) {
    PerformSequence(call, state);
    EndOperation(call, state);
    return;
  }
  switch (call.op) {
    case Op::kBuildFile:
    case Op::kBuildKey:
    case Op::kBuildDyn:
    case Op::kBuildDynFilter:
    case Op::kPack:
    case Op::kBuildEvent:
      call.error = Build(call, state);
      break;
    case Op::kDuplicate:
    case Op::kDuplicateKey:
    case Op::kRecordsKey:
    case Op::kGetFileKey:
      PerformKeys(call, state);
      break;
    case Op::kHoldFile:
    case Op::kHoldFileSec:
    case Op::kRelease:
    case Op::kWatch:
    case Op::kLockFile:
    case Op::kLockFileSec:
    case Op::kUnlock:
    case Op::kLogout:
    case Op::kCommit:
    case Op::kRollback:
      PerformLocks(call, state);
      break;
    case Op::kBlobYield:
    case Op::kBlobTake:
    case Op::kBlobSize:
    case Op::kBlobSetProp:
    case Op::kBlobGetProp:
      PerformBlobs(call, state);
      break;
    case Op::kSend:
      Send(call, state);
      break;
    case Op::kSetProperty:
      SetProperty(call, state);
      return;
    case Op::kGetProperty:
      GetProperty(call, state);
      return;
    case Op::kSetPropertyKey:
      return;
    case Op::kGetPropertyKey:
      GetKeyProperty(call, state);
      return;
    case Op::kGetState:
      GetState(call, state);
      break;
    case Op::kRestoreState:
      RestoreState(call, state);
      break;
    case Op::kFreeState:
      // FREESTATE of an unknown handle does nothing.
      snapshots_.erase(call.state_handle);
      return;
    default:
      PerformTable(call, state);
      break;
  }
  EndOperation(call, state);
}

// ---- Tables and records -----------------------------------------------------

int32_t ZephyronDriver::OpenTable(data::OperationCall& call, ZephyronState& state) {
  // Only after a successful open are the access mode recorded and the sequence and commit deferral
  // reset, so nothing from before the open carries over.
  const int32_t error = state.table->Open(call.access_mode);
  if (error != err::kNone) return error;
  state.access_mode = call.access_mode;
  state.sequence = Sequence{};
  state.deferral = CommitDeferral{};
  namespace mode = platform::access_mode;
  // The access the file was opened with: bits 3 name none and open it for
  // reading only.
  if (platform::OpenMode::FromAccessMode(call.access_mode).access != platform::Access::kRead) {
    state.bits |= bit::kWriteAccess;
  }
  // Any deny bit in the access mode marks the table as opened for exclusive access.
  if ((call.access_mode & mode::kDenyBits) != 0) state.bits |= bit::kExclusiveAccess;
  return err::kNone;
}

// Closing a table that is not open succeeds without doing anything. Otherwise a table lock is
// given back and every per-open field, including the latched fault, is reset before the table
// closes, so a reopened table starts clear.
int32_t ZephyronDriver::CloseTable(ZephyronState& state) {
  TableHandle& table = *state.table;
  if (!table.is_open()) return err::kNone;
  if ((state.bits & bit::kLocked) && table.registered_file() != nullptr) {
    table.registered_file()->locks->ReleaseHold(table.table_number(), &table);
  }
  state.sequence = Sequence{};
  state.verify_record.reset();
  state.verify_stored.reset();
  state.hold_seconds.reset();
  state.pending_build.reset();
  state.deferral = CommitDeferral{};
  state.fault = 0;
  return table.Close();
}

void ZephyronDriver::PerformTable(data::OperationCall& call, ZephyronState& state) {
  // Each group returns false for operations it does not handle; an operation no group takes ends
  // with kUnsupportedFunction.
  if (PerformRecords(call, state) || PerformTableLife(call, state) ||
      PerformDeferral(call, state)) {
    return;
  }
  call.error = err::kUnsupportedFunction;
}

bool ZephyronDriver::PerformRecords(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  switch (call.op) {
    case Op::kAdd:
      call.error = table.Add();
      return true;
    case Op::kAppend:
      call.error = table.Append();
      return true;
    case Op::kPut:
      call.error = table.Put();
      return true;
    case Op::kPutFilePtr:
      // A record pointer of 0 or less fails with kRecordNotFound before the table is touched.
      call.error = call.record_pointer <= 0
                       ? err::kRecordNotFound
                       : table.PutAt(static_cast<Identifier>(call.record_pointer));
      return true;
    case Op::kDelete:
      call.error = table.Delete();
      return true;
    case Op::kClear:
      table.ClearBuffers(call.number);
      return true;
    case Op::kGetFilePtr:
    case Op::kGetKeyPtr:
      call.error = ReadRecord(state, [&] {
        if (call.record_pointer <= 0) return err::kRecordNotFound;
        return table.Fetch(static_cast<Identifier>(call.record_pointer));
      });
      return true;
    case Op::kPointerFile:
    case Op::kPointerKey:
      call.result = static_cast<int32_t>(table.current());
      return true;
    case Op::kQueryKey:
      // last_key is set by SET statements with a key and by GET by key.
      call.result = state.last_key;
      return true;
    default:
      return false;
  }
}

bool ZephyronDriver::PerformTableLife(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  switch (call.op) {
    case Op::kCreate:
      call.error = table.Create();
      return true;
    case Op::kOpen:
    case Op::kShare:
      call.error = OpenTable(call, state);
      return true;
    case Op::kClose:
    case Op::kDestroy:
      call.error = CloseTable(state);
      return true;
    case Op::kRemove:
      call.error = table.Remove();
      return true;
    case Op::kCopy:
      call.error = table.Copy(call.text(0));
      return true;
    case Op::kRename:
      call.error = table.Rename(call.text(0));
      return true;
    case Op::kEmpty:
      call.error = table.Empty();
      return true;
    case Op::kName:
      call.text_result = table.DisplayName();
      return true;
    case Op::kBytes:
      // With a record in the buffer, BYTES answers the record length; otherwise it answers the
      // file's size.
      call.result = static_cast<int32_t>((state.bits & bit::kHasRecord) ? table.record_length()
                                                                        : table.FileBytes());
      return true;
    case Op::kRecordsFile: {
      uint32_t count = 0;
      call.error = table.Records(&count);
      call.result = static_cast<int32_t>(count);
      return true;
    }
    case Op::kCountRecords: {
      uint32_t count = 0;
      if (table.Records(&count) != err::kNone) count = 0;
      // Answers 1 when the table holds more records than call.count, or when count is negative,
      // and 0 otherwise; a failed count counts as 0 records. Example: with 5 records, count 3
      // gives 1, count 5 gives 0, and count -1 gives 1.
      call.result = count > static_cast<uint32_t>(std::max(call.count, 0)) || call.count < 0;
      return true;
    }
    case Op::kInternal91:
      call.result = kRegistrationReference;
      return true;
    default:
      return false;
  }
}

bool ZephyronDriver::PerformDeferral(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  switch (call.op) {
    case Op::kFlush:
      // FLUSH ends streaming before writing out deferred changes; without a registered file only
      // the flag changes.
      state.deferral.streaming = false;
      if (table.registered_file() != nullptr) {
        call.error = table.ErrorOf(FlushDeferred(table.file(), &state.deferral));
      }
      return true;
    case Op::kStream:
      state.deferral.streaming = true;
      return true;
    case Op::kInView:
      state.deferral.in_view = true;
      return true;
    case Op::kEndView:
      // Leaving the view writes out what was deferred while in it, when the table has a registered
      // file.
      state.deferral.in_view = false;
      if (table.registered_file() != nullptr) {
        call.error = table.ErrorOf(FlushDeferred(table.file(), &state.deferral));
      }
      return true;
    case Op::kNoMemo:
      table.RequestNoMemo();
      return true;
    default:
      return false;
  }
}

// Runs the read directly, or through ReadHolding with the pending hold timeout when a hold was
// requested.
int32_t ZephyronDriver::ReadRecord(ZephyronState& state, const std::function<int32_t()>& read) {
  int32_t error;
  if (state.bits & bit::kHoldRequested) {
    error = ReadHolding(platform_, state.hold_seconds, read);
  } else {
    error = read();
  }
  // The timeout is dropped after every outcome except kRecordIsAlreadyHeld, so a record held
  // elsewhere can be read again with the same hold.
  if (error != kRecordIsAlreadyHeld) state.hold_seconds.reset();
  return error;
}

void ZephyronDriver::PerformKeys(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  switch (call.op) {
    case Op::kDuplicate:
    case Op::kDuplicateKey: {
      bool duplicate = false;
      std::optional<size_t> key;
      if (call.op == Op::kDuplicateKey) key = KeyIndex(call);
      call.error = keys_.Duplicate(table, key, &duplicate);
      call.result = duplicate ? 1 : 0;
      return;
    }
    case Op::kRecordsKey: {
      uint32_t count = 0;
      call.error = keys_.RecordsKey(table, KeyIndex(call), &count);
      call.result = static_cast<int32_t>(count);
      return;
    }
    case Op::kGetFileKey:
      state.last_key = call.file->KeyNumber(call.key);
      // GET by key also records its 1-based key number for QUERY_KEY.
      call.error = ReadRecord(state, [&] { return keys_.GetByKey(table, KeyIndex(call)); });
      return;
    default:
      call.error = err::kUnsupportedFunction;
      return;
  }
}

// ---- Holds, locks and transactions ------------------------------------------

void ZephyronDriver::PerformLocks(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  switch (call.op) {
    case Op::kHoldFile:
    case Op::kHoldFileSec:
      // A new hold request replaces any earlier timeout; HOLD without seconds waits, and negative
      // seconds count as 0.
      table.RequestHold();
      state.hold_seconds.reset();
      if (call.op == Op::kHoldFileSec) {
        state.hold_seconds = static_cast<uint32_t>(std::max(call.seconds, 0));
      }
      return;
    case Op::kRelease:
      table.Release();
      return;
    case Op::kWatch:
      table.RequestWatch();
      return;
    case Op::kLockFile:
    case Op::kLockFileSec: {
      std::optional<uint32_t> seconds;
      // Without seconds, LockTable gets no timeout; negative seconds count as 0.
      if (call.op == Op::kLockFileSec) seconds = static_cast<uint32_t>(std::max(call.seconds, 0));
      call.error = LockTable(platform_, *table.registered_file()->locks, table.table_number(),
                             &table, seconds);
      return;
    }
    case Op::kUnlock:
      table.registered_file()->locks->ReleaseHold(table.table_number(), &table);
      return;
    case Op::kLogout:
      call.error = table.ErrorOf(ProcessTransaction().Logout(table.file()));
      return;
    case Op::kCommit:
      // The first file told ends the whole transaction; the others find it
      // ended.
      if (ProcessTransaction().active()) {
        // After the transaction ends, files_->CloseUnused closes the files that are no longer
        // used.
        call.error = table.ErrorOf(ProcessTransaction().Commit(platform_));
        files_->CloseUnused();
      }
      // A failed commit has ended the transaction too (its changes are
      // discarded), so the table is out of it either way and may be logged
      // out again; the frame clears the bit only on success.
      if (call.error != 0) state.bits &= ~bit::kInTransaction;
      return;
    case Op::kRollback:
      if (ProcessTransaction().active()) {
        ProcessTransaction().Rollback();
        files_->CloseUnused();
      }
      return;
    default:
      call.error = err::kUnsupportedFunction;
      return;
  }
}

// ---- Blobs --------------------------------------------------------------------

void ZephyronDriver::PerformBlobs(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  // Blobs are numbered from 1 among the memos.
  const size_t memo = call.number > 0 ? static_cast<size_t>(call.number - 1) : table.memos().size();
  // Blob number n is memo n-1; a number of 0 or less maps past the end and fails this check, as
  // does a memo not declared as a blob. Example: number 2 is memo index 1.
  if (memo >= table.memos().size() || !table.memos()[memo].declared.blob()) {
    call.error = err::kUnsupportedFunction;
    return;
  }
  switch (call.op) {
    case Op::kBlobYield: {
      // A negative start, or an end before the start, returns with no error and no bytes.
      if (call.blob_start < 0 || call.blob_end < call.blob_start) return;
      const auto start = static_cast<size_t>(call.blob_start);
      // The range is inclusive: start 10 and end 19 read 10 bytes.
      const auto length = static_cast<size_t>(call.blob_end - call.blob_start) + 1;
      call.error = table.BlobRead(memo, start, length, &call.bytes);
      return;
    }
    case Op::kBlobTake:
      if (call.blob_start < 0) {
        call.error = err::kUnsupportedFunction;
        return;
      }
      call.error = table.BlobWrite(memo, static_cast<size_t>(call.blob_start), call.bytes);
      return;
    case Op::kBlobSize: {
      std::string size;
      call.error = table.GetBlobProperty(memo, TableHandle::BlobProperty::kSize, &size);
      // The size property is text, parsed with atoi; a failed lookup answers 0.
      call.result = call.error == 0 ? std::atoi(size.c_str()) : 0;
      return;
    }
    case Op::kBlobSetProp:
      call.error = table.SetBlobProperty(
          memo, static_cast<TableHandle::BlobProperty>(call.property), call.text(0));
      return;
    case Op::kBlobGetProp:
      call.error = table.GetBlobProperty(
          memo, static_cast<TableHandle::BlobProperty>(call.property), &call.text_result);
      return;
    default:
      call.error = err::kUnsupportedFunction;
      return;
  }
}

// ---- Queues for PNMQ= ---------------------------------------------------------

std::string ZephyronDriver::ReferToQueue(data::RecordQueue& queue) {
  // Each queue gets a single id: a queue already present returns its id, otherwise a new one is
  // taken from next_queue_.
  for (const auto& [id, q] : queues_) {
    if (q == &queue) return std::to_string(id);
  }
  const int32_t id = next_queue_++;
  queues_[id] = &queue;
  return std::to_string(id);
}

// Removes the entry of this queue; a queue never referred to is ignored.
void ZephyronDriver::ForgetQueue(const data::RecordQueue& queue) {
  for (auto it = queues_.begin(); it != queues_.end(); ++it) {
    if (it->second == &queue) {
      queues_.erase(it);
      return;
    }
  }
}

}  // namespace vaultara::store
