// Saved state: GETSTATE takes a snapshot of a table's state, RESTORESTATE
// brings the table back to it, FREESTATE discards it.
#include <cstring>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/state_bits.h"
#include "data/files/statements.h"
#include "store/driver/zephyron_driver.h"

namespace vaultara::store {

namespace {

namespace err = data::err;
namespace bit = data::state;
using data::Op;

// True only for NEXT, PREVIOUS and SKIP, the reads after which RESTORESTATE may arrange a re-read
// of the saved record; a SET or RESET saved as the last operation gives false.
bool IsSequentialRead(uint8_t op) {
  return op == static_cast<uint8_t>(Op::kNext) || op == static_cast<uint8_t>(Op::kPrevious) ||
         op == static_cast<uint8_t>(Op::kSkip);
}

// The bits that say where the sequence stands; RESTORESTATE takes exactly these from the snapshot
// and leaves the table's other current bits alone.
constexpr uint32_t kSequenceBits = bit::kPositioned | bit::kSequenceLive;

}  // namespace

// Copies the table's open state, access mode, state bits, pending hold, last sequence operation,
// sequence, current record number and record buffer into a new SavedState, and answers its handle
// in call.result. When the table is open on a current record, that record is also read as stored,
// so a later restore can tell whether it changed. If that read fails, the error is set and no
// snapshot is kept.
void ZephyronDriver::GetState(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  auto saved = std::make_unique<SavedState>();
  saved->file = call.file;
  saved->errors = data::CurrentErrorState();
  saved->open = table.is_open();
  saved->access_mode = state.access_mode;
  saved->bits = state.bits;
  saved->hold_seconds = state.hold_seconds;
  saved->last_sequence_op = state.last_sequence_op;
  saved->last_sequence_result = state.last_sequence_result;
  saved->sequence = state.sequence;
  saved->current = table.current();
  // Record number 0 means there is no current record, so there is nothing to look up.
  if (table.is_open() && table.current() != 0) {
    std::optional<StoreEntry> entry;
    const Status status = table.file().Find(DataKey(table.table_number(), table.current()), &entry);
    if (!status.ok()) {
      call.error = table.ErrorOf(status);
      return;
    }
    // A missing entry leaves stored empty, and a later verification of this record then fails with
    // kRecordNotFound.
    if (entry) saved->stored = std::string(entry->data());
  }
  if (table.record() != nullptr) {
    saved->record.assign(table.record(), table.record() + table.record_length());
  }
  // Handles count up from next_snapshot_ and are not handed out again; FREESTATE erases the entry.
  const int32_t handle = next_snapshot_++;
  snapshots_[handle] = std::move(saved);
  call.result = handle;
}

// A handle that is unknown, or that was taken for another file control block, ends with
// kInvalidRecordDeclaration before anything changes.
void ZephyronDriver::RestoreState(data::OperationCall& call, ZephyronState& state) {
  auto it = snapshots_.find(call.state_handle);
  if (it == snapshots_.end() || it->second->file != call.file) {
    call.error = err::kInvalidRecordDeclaration;
    return;
  }
  const SavedState& saved = *it->second;
  data::FileControlBlock& file = *call.file;
  TableHandle& table = *state.table;
  // Open or close the table to match, and put back what was requested of
  // it; each of these is a statement of its own.
  if (saved.open && !table.is_open()) {
    // Reopening uses the saved access mode; if it fails, the sequence, the record buffer and the
    // error state are left as they are.
    if (int32_t error = data::Open(file, saved.access_mode); error != 0) {
      call.error = error;
      return;
    }
  } else if (!saved.open && table.is_open()) {
    data::Close(file);
  }
  if (saved.open) {
    // Streaming and locking are requested again only when the snapshot had them and the table
    // lacks them now, so an existing stream or lock is not issued twice.
    if ((saved.bits & bit::kStreaming) && !(state.bits & bit::kStreaming)) data::Stream(file);
    if ((saved.bits & bit::kLocked) && !(state.bits & bit::kLocked)) data::LockFile(file);
    if (saved.bits & bit::kWatchRequested) data::Watch(file);
    if (saved.bits & bit::kHoldRequested) {
      // A hold saved with a timeout comes back as a timed hold, and one without a timeout as a
      // waiting hold.
      if (saved.hold_seconds) {
        data::HoldFileSec(file, static_cast<int32_t>(*saved.hold_seconds));
      } else {
        data::HoldFile(file);
      }
    }
    state.sequence = saved.sequence;
    state.verify_record.reset();
    state.verify_stored.reset();
    // Example: a snapshot taken after a successful NEXT that left the sequence in record order on
    // record 12 sets inclusive, verify_record 12 and its stored bytes; the next NEXT checks record
    // 12 and then reads it again instead of record 13.
    if (IsSequentialRead(saved.last_sequence_op) && saved.last_sequence_result == 0 &&
        (saved.sequence.mode == Sequence::Mode::kRecordOrder ||
         saved.sequence.mode == Sequence::Mode::kKeyOrder)) {
      // The next sequential read re-reads the saved record, if it is still
      // as it was.
      state.sequence.inclusive = true;
      if (saved.current != 0) {
        state.verify_record = saved.current;
        state.verify_stored = saved.stored;
      }
    }
    state.last_sequence_op = saved.last_sequence_op;
    state.last_sequence_result = saved.last_sequence_result;
    // Only the sequence bits and kHasRecord come from the snapshot; every other bit keeps its
    // current value.
    state.bits = (state.bits & ~kSequenceBits) | (saved.bits & kSequenceBits);
    state.bits = (state.bits & ~bit::kHasRecord) | (saved.bits & bit::kHasRecord);
    table.set_current(saved.current);
  }
  // At most the shorter of the saved buffer and the current record length is copied back.
  if (table.record() != nullptr && !saved.record.empty()) {
    std::memcpy(table.record(), saved.record.data(),
                std::min<size_t>(saved.record.size(), table.record_length()));
  }
  // Restored last, so errors posted by the Open, Stream, Lock, Watch or Hold statements above do
  // not stay visible after RESTORESTATE.
  data::RestoreErrorState(saved.errors);
}

}  // namespace vaultara::store
