// Sequencing: SET and RESET, NEXT, PREVIOUS, SKIP, BOF, EOF, positions and
// the reads by position.
#include <cstring>

#include "data/errors/error_texts.h"
#include "data/files/state_bits.h"
#include "store/driver/zephyron_driver.h"
#include "store/tables/key_entry.h"
#include "store/tables/position_string.h"

namespace vaultara::store {

namespace {

namespace err = data::err;
using data::Op;
using Mode = Sequence::Mode;

// Turns the call's 1-based key number into the 0-based index used by Sequence::key and the key
// store.
size_t KeyIndex(const data::OperationCall& call) {
  return static_cast<size_t>(call.file->KeyNumber(call.key) - 1);
}

// The start of every data-record key of the table: the table number in big-endian order followed
// by the data-record kind byte.
std::string DataPrefix(Identifier table) {
  return BigEndian(table) + static_cast<char>(entry_kind::kDataRecord);
}

// Keeps entry only when it is a data record of table.
void KeepData(Identifier table, std::optional<StoreEntry>* entry) {
  if (!*entry) return;
  const std::string_view key = (*entry)->key();
  // An entry is dropped when its key length is not a data key's or its first five bytes are not
  // this table's prefix. This happens when a Successor or Predecessor step runs past the table's
  // data records into other entries.
  if (key.size() != entry_kind::kDataKeyLength || key.substr(0, 5) != DataPrefix(table)) {
    entry->reset();
  }
}

// The record as stored under number record, in the program's character set,
// or nothing.
Status StoredImage(TableHandle& table, Identifier record, std::optional<std::vector<char>>* image) {
  image->reset();
  std::optional<StoreEntry> entry;
  const Status status = table.file().Find(DataKey(table.table_number(), record), &entry);
  // A lookup error is passed on as it is; a missing record returns Ok with image left empty.
  if (!status.ok() || !entry) return status;
  // The image is always record_length bytes: shorter stored data is padded with zeros and longer
  // data is cut off.
  std::vector<char> buffer(table.record_length(), '\0');
  const std::string_view data = entry->data();
  std::memcpy(buffer.data(), data.data(), std::min<size_t>(data.size(), buffer.size()));
  if (table.oem()) table.ConvertRecord(buffer.data(), false);
  *image = std::move(buffer);
  return Status::Ok();
}

}  // namespace

// Runs one sequencing statement. NEXT, PREVIOUS and SKIP first run any re-verification that
// RESTORESTATE left pending. BOF, EOF and the position and reget statements return early, so they
// are never recorded as the last sequence operation. The reads, SET and RESET record their op and
// outcome for GETSTATE.
void ZephyronDriver::PerformSequence(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  switch (call.op) {
    case Op::kNext:
    case Op::kPrevious:
      call.error = ReestablishSaved(state);
      if (call.error == 0) call.error = ReadInSequence(state, call.op == Op::kNext);
      break;
    case Op::kSkip:
      call.error = ReestablishSaved(state);
      if (call.error == 0) call.error = SkipInSequence(state, call.count);
      break;
    case Op::kBof:
    case Op::kEof: {
      Candidate candidate;
      call.error = FindCandidate(state, call.op == Op::kEof, &candidate);
      // BOF and EOF look for a candidate in that direction without moving the sequence; they
      // answer 1 when there is none and 0 otherwise.
      call.result = candidate.entry ? 0 : 1;
      return;
    }
    case Op::kPositionFile:
      call.text_result = MakePosition(table.current());
      return;
    case Op::kPositionKey:
      call.text_result = keys_.PositionKey(table, KeyIndex(call));
      return;
    case Op::kRegetFile: {
      uint32_t record = 0;
      std::string unused;
      // ReadPosition's outcome is not checked; a position string that leaves record at 0 reads as
      // kRecordNotFound.
      ReadPosition(call.text(0), 0, &record, &unused);
      call.error = ReadRecord(
          state, [&] { return record == 0 ? err::kRecordNotFound : table.Fetch(record); });
      return;
    }
    case Op::kRegetKey:
      call.error =
          ReadRecord(state, [&] { return keys_.RegetKey(table, KeyIndex(call), call.text(0)); });
      return;
    default:
      call.error = SetSequence(call, state);
      break;
  }
  state.last_sequence_op = static_cast<uint8_t>(call.op);
  state.last_sequence_result = call.error;
}

// Builds a fresh Sequence from the call and installs it only on success, which also drops any
// pending re-verification. A key given for a table without keys fails with kInvalidKeyFile. Any op
// outside the SET and RESET family fails with kUnsupportedFunction.
int32_t ZephyronDriver::SetSequence(data::OperationCall& call, ZephyronState& state) {
  TableHandle& table = *state.table;
  TableKeys* keys = keys_.KeysOf(table);
  Sequence s;
  if (call.key != nullptr) {
    if (keys == nullptr) return err::kInvalidKeyFile;
    s.key = KeyIndex(call);
    state.last_key = call.file->KeyNumber(call.key);
  }
  // A negative record pointer is treated as 0, which the pointer modes take as the table start.
  const auto pointer = static_cast<uint32_t>(std::max(call.record_pointer, 0));
  switch (call.op) {
    case Op::kSetFile:
      s.mode = Mode::kTableStart;
      break;
    case Op::kSetFilePtr:
      s.mode = pointer == 0 ? Mode::kTableStart : Mode::kRecordPointer;
      s.record = pointer;
      break;
    case Op::kResetFile: {
      std::string unused;
      ReadPosition(call.text(0), 0, &s.record, &unused);
      s.mode = Mode::kRecordPointer;
      break;
    }
    case Op::kSetFileKey:
      s.mode = Mode::kFileByKey;
      // whole_value makes the read start at the first entry of that value going forward, or the
      // last going backward, rather than at one record's entry.
      s.value = keys->ValueOf(s.key, table.record());
      s.whole_value = true;
      break;
    case Op::kSetKey:
      s.mode = Mode::kKeyStart;
      break;
    case Op::kSetKeyKey:
      s.mode = Mode::kKeyPosition;
      s.value = keys->ValueOf(s.key, table.record());
      s.whole_value = true;
      break;
    case Op::kSetKeyKeyPtr:
      s.mode = Mode::kKeyPosition;
      s.value = keys->ValueOf(s.key, table.record());
      // whole_value stays false here, so the seek lands on the entry of this value for that record
      // number.
      s.record = pointer;
      break;
    case Op::kResetKey:
      s.mode = Mode::kKeyPosition;
      // value_length tells ReadPosition how much of the position string is the key value; the rest
      // gives the record number.
      ReadPosition(call.text(0), keys->key(s.key).value_length, &s.record, &s.value);
      break;
    case Op::kSetKeyPtr: {
      if (pointer == 0) {
        s.mode = Mode::kKeyStart;
        break;
      }
      // The sequence starts at the entry built from that record.
      std::optional<std::vector<char>> image;
      const Status status = StoredImage(table, pointer, &image);
      if (!status.ok()) return table.ErrorOf(status);
      // A pointer to a record that is not stored puts the sequence on the key's last entry.
      if (!image) {
        s.mode = Mode::kKeyLast;
        break;
      }
      s.mode = Mode::kKeyPosition;
      s.value = keys->ValueOf(s.key, image->data());
      s.record = pointer;
      break;
    }
    default:
      return err::kUnsupportedFunction;
  }
  state.sequence = std::move(s);
  state.verify_record.reset();
  state.verify_stored.reset();
  return err::kNone;
}

// Finds the entry the next read in the given direction would reach, without moving the sequence.
// Modes outside key order, other than kFileByKey, search the data entries and give in_key false.
// The key modes and kFileByKey search key s.key, give in_key true, and take the record number from
// the key entry. Finding nothing is not an error: entry is simply left empty.
int32_t ZephyronDriver::FindCandidate(ZephyronState& state, bool forward, Candidate* candidate) {
  TableHandle& table = *state.table;
  const Sequence& s = state.sequence;
  StoreFile& file = table.file();
  const Identifier t = table.table_number();
  std::optional<StoreEntry>& entry = candidate->entry;
  entry.reset();
  Status status = Status::Ok();
  // The Predecessor of the table number followed by a fixed byte; whatever it finds is passed
  // through KeepData below, so an entry outside this table is discarded.
  auto last_data = [&] { return file.Predecessor(BigEndian(t) + '\xF4', &entry); };
  // A table with no SET since it was opened has no candidate.
  if (s.mode == Mode::kNone) return err::kNone;
  if (!s.key_order_follows() && s.mode != Mode::kFileByKey) {
    switch (s.mode) {
      case Mode::kRecordOrder:
        // inclusive goes to the record the sequence stands on; otherwise the search goes to the
        // next or previous data key after it.
        status = s.inclusive ? file.Find(DataKey(t, s.record), &entry)
                 : forward   ? file.Successor(DataKey(t, s.record), &entry)
                             : file.Predecessor(DataKey(t, s.record), &entry);
        break;
      case Mode::kTableStart:
        status = forward ? file.Successor(DataKey(t, 0), &entry) : last_data();
        break;
      default:  // kRecordPointer
        // The record itself, else its neighbour in the read direction, else the table's last data
        // record. Example: pointer 7 going forward with records 3 and 9 gives 9; with only 3 and
        // 5, the successor is not this table's data, so the last record, 5, is used.
        status = file.Find(DataKey(t, s.record), &entry);
        if (status.ok() && !entry) {
          status = forward ? file.Successor(DataKey(t, s.record), &entry)
                           : file.Predecessor(DataKey(t, s.record), &entry);
          if (status.ok()) KeepData(t, &entry);
          if (status.ok() && !entry) status = last_data();
        }
        break;
    }
    if (!status.ok()) return table.ErrorOf(status);
    KeepData(t, &entry);
    candidate->in_key = false;
    if (entry) candidate->record = EntryKey::Decode(entry->key()).record;
    return err::kNone;
  }
  TableKeys* keys = keys_.KeysOf(table);
  if (keys == nullptr) return err::kInvalidKeyFile;
  switch (s.mode) {
    case Mode::kKeyOrder:
      if (s.inclusive) {
        StoreFile* store = keys->StoreOf(s.key);
        // A key with no store of its own leaves entry empty, so the read finds nothing.
        if (store != nullptr) status = store->Find(s.entry_key, &entry);
      } else {
        status = keys->Step(s.key, s.entry_key, forward, &entry);
      }
      break;
    case Mode::kKeyStart:
      status = forward ? keys->FirstEntry(s.key, &entry) : keys->LastEntry(s.key, &entry);
      break;
    case Mode::kKeyLast:
      status = keys->LastEntry(s.key, &entry);
      break;
    default: {  // kFileByKey, kKeyPosition
      // With whole_value the record bound is 0 going forward and kLastRecordNumber going backward,
      // which places the seek at the value's first or last entry; otherwise the seek uses the
      // entry of s.record.
      const Identifier record = !s.whole_value ? s.record : forward ? 0 : kLastRecordNumber;
      status = keys->Seek(s.key, s.value, record, forward, &entry);
      break;
    }
  }
  if (!status.ok()) return table.ErrorOf(status);
  candidate->in_key = true;
  if (entry) candidate->record = RecordOfKeyEntry(*entry, keys->key(s.key));
  return err::kNone;
}

namespace {

// Makes candidate the position: key order on a key entry (except for a
// sequence that reads by key value in record order), else record order.
void MoveTo(Sequence* s, const Candidate& candidate) {
  if (candidate.in_key && s->mode != Mode::kFileByKey) {
    s->mode = Mode::kKeyOrder;
    // The key entry's key is copied so that the next FindCandidate steps on from it in kKeyOrder.
    s->entry_key = std::string(candidate.entry->key());
  } else {
    s->mode = Mode::kRecordOrder;
    s->record = candidate.record;
  }
  // Clearing inclusive makes the next read move past this position instead of reading it again.
  s->value.clear();
  s->whole_value = false;
  s->inclusive = false;
}

}  // namespace

// Reads the next record in one direction. It loops only past key entries whose records are gone.
// At the end of the sequence it clears the table's requests and the pending hold and returns
// kRecordNotAvailable, leaving the sequence where it was. The sequence moves only after a
// successful read.
int32_t ZephyronDriver::ReadInSequence(ZephyronState& state, bool forward) {
  TableHandle& table = *state.table;
  for (;;) {
    Candidate candidate;
    int32_t error = FindCandidate(state, forward, &candidate);
    if (error != err::kNone) return error;
    if (!candidate.entry) {
      table.ClearRequests();
      state.hold_seconds.reset();
      return err::kRecordNotAvailable;
    }
    error = ReadRecord(state, [&] { return table.Fetch(candidate.record); });
    if (error == err::kRecordNotFound && candidate.in_key) {
      // An index entry whose record is gone: pass over it.
      MoveTo(&state.sequence, candidate);
      continue;
    }
    // For a record held elsewhere, the requests are left in place, and ReadRecord keeps
    // hold_seconds for this error, so the same read can be tried again.
    if (error == err::kRecordIsAlreadyHeld) return error;
    if (error != err::kNone) {
      table.ClearRequests();
      return error;
    }
    MoveTo(&state.sequence, candidate);
    return err::kNone;
  }
}

// Moves |count| positions without reading records; the sign of count gives the direction. It stops
// early, without error, when no candidate remains, and a count of 0 does nothing.
int32_t ZephyronDriver::SkipInSequence(ZephyronState& state, int32_t count) {
  const bool forward = count > 0;
  // The count is widened to 64 bits so that negating the most negative 32-bit count does not
  // overflow.
  for (int64_t n = count < 0 ? -static_cast<int64_t>(count) : count; n > 0; --n) {
    Candidate candidate;
    const int32_t error = FindCandidate(state, forward, &candidate);
    if (error != err::kNone) return error;
    if (!candidate.entry) break;
    MoveTo(&state.sequence, candidate);
  }
  return err::kNone;
}

// A one-time check set up by RESTORESTATE; the pending values are cleared before the lookup, so it
// runs at most once. It fails with kRecordNotFound when the record is gone, had no stored copy at
// snapshot time, or its stored bytes differ, and the caller then skips the read.
int32_t ZephyronDriver::ReestablishSaved(ZephyronState& state) {
  if (!state.verify_record) return err::kNone;
  const Identifier record = *state.verify_record;
  const std::optional<std::string> stored = std::move(state.verify_stored);
  state.verify_record.reset();
  state.verify_stored.reset();
  TableHandle& table = *state.table;
  std::optional<StoreEntry> entry;
  const Status status = table.file().Find(DataKey(table.table_number(), record), &entry);
  if (!status.ok()) return table.ErrorOf(status);
  if (!entry || !stored || entry->data() != *stored) return err::kRecordNotFound;
  return err::kNone;
}

}  // namespace vaultara::store
