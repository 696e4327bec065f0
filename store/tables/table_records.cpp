// The record operations of an open table: add, append, put, delete and
// fetch, with the OEM conversion of records.
#include <algorithm>
#include <cstring>

#include "data/errors/error_texts.h"
#include "platform/code_page.h"
#include "store/pages/entry_cursor.h"
#include "store/pages/store_file.h"
#include "store/tables/table_handle.h"
#include "store/tables/table_operation.h"

namespace vaultara::store {

namespace {

namespace err = data::err;
using data::FieldType;

// Visits each element of a field (offset in the record, element length),
// repeated across the dimensioned groups that enclose it.
template <typename Visit>
void ForEachElement(const TableDeclaration& d, size_t index, Visit&& visit) {
  // Collects each earlier dimensioned group whose first element contains the field, then visits
  // the field's elements once for every repetition of those groups.
  const StoredField& f = d.fields[index];
  struct Repeat {
    uint32_t stride, count;
  };
  std::vector<Repeat> repeats;
  for (size_t g = 0; g < index; ++g) {
    const StoredField& group = d.fields[g];
    if (group.type != static_cast<uint8_t>(FieldType::kGroup) || group.count <= 1) continue;
    // For example, a group at offset 0 of size 40 with count 4 has 10-byte elements. A field
    // inside it at offset 2, with size 6 and count 3, has 2-byte elements and is visited at 2, 4,
    // 6, 12, 14, 16, and so on: 12 visits in all.
    const uint32_t element = group.size / group.count;
    if (group.offset <= f.offset && f.offset + f.size <= group.offset + element) {
      repeats.push_back({element, group.count});
    }
  }
  // A field with count 0 gets length 0, and its element loop never runs.
  const uint32_t length = f.count == 0 ? 0 : f.size / f.count;
  // The lambda takes itself as a parameter so that it can recurse once per nesting level.
  auto run = [&](auto& self, size_t level, uint32_t base) -> void {
    if (level == repeats.size()) {
      for (uint32_t e = 0; e < f.count; ++e) visit(base + f.offset + e * length, length);
      return;
    }
    for (uint32_t r = 0; r < repeats[level].count; ++r) {
      self(self, level + 1, base + r * repeats[level].stride);
    }
  };
  run(run, 0, 0);
}

void Convert(char* text, size_t length, bool to_oem) {
  if (to_oem) {
    platform::Windows1252ToOem(text, length);
  } else {
    platform::OemToWindows1252(text, length);
  }
}

}  // namespace

// Converts, in place, every text element of a non-overlay field between the program's character
// set and OEM.
void TableHandle::ConvertRecord(char* image, bool to_oem) const {
  const uint32_t record_length = declaration_.record_length;
  for (size_t i = 0; i < declaration_.fields.size(); ++i) {
    const StoredField& f = declaration_.fields[i];
    if (!f.IsText() || f.overlay) continue;
    ForEachElement(declaration_, i, [&](uint32_t at, uint32_t length) {
      // Elements that are empty or reach past the record length are skipped.
      if (length == 0 || at + length > record_length) return;
      char* text = image + at;
      switch (static_cast<FieldType>(f.type)) {
        case FieldType::kCString: {
          const void* zero = std::memchr(text, 0, length);
          // A C string is converted only up to its first zero byte, or over the whole element when
          // it has none.
          Convert(text, zero ? static_cast<const char*>(zero) - text : length, to_oem);
          break;
        }
        case FieldType::kPString: {
          const size_t count = static_cast<uint8_t>(text[0]);
          // The first byte is the length and is never converted; the length is clamped to the
          // element, so a count of 200 in a 10-byte element converts 9 bytes.
          Convert(text + 1, std::min<size_t>(count, length - 1), to_oem);
          break;
        }
        default:
          Convert(text, length, to_oem);
          break;
      }
    });
  }
}

// Where the record number sits in an entry depends on whether its key allows duplicates; a result
// of 0 makes FetchEntry report the record as not found.
Identifier TableHandle::RecordNumberOf(const StoreEntry& entry) const {
  return RecordNumberPlace::Of(entry.key(), entry.data(), KeyAllowsDuplicates(entry.key()))
      .Read(entry.key(), entry.data());
}

bool TableHandle::KeyAllowsDuplicates(std::string_view entry_key) const {
  const EntryKey parts = EntryKey::Decode(entry_key);
  // Only key entries whose key number is declared can allow duplicates.
  return parts.kind == EntryKey::Kind::kKeyEntry && parts.key_number < declaration_.keys.size() &&
         declaration_.keys[parts.key_number].duplicates();
}

// Hold, watch and no-memo are one-shot requests that the next Fetch consumes.
void TableHandle::ClearRequests() {
  hold_requested_ = false;
  watch_requested_ = false;
  no_memo_requested_ = false;
}

void TableHandle::Release() {
  if (held_ && file_ != nullptr) locks().Release(file(), current_);
  held_ = false;
}

void TableHandle::ReleaseChangedRecords() {
  if (file_ != nullptr) {
    // Frees the locks that EndChange kept on changed records.
    for (Identifier record : changed_records_) locks().Release(file(), record);
  }
  changed_records_.clear();
}

// ---- Adding --------------------------------------------------------------

int32_t TableHandle::Add() { return AddRecord(false); }
int32_t TableHandle::Append() { return AddRecord(true); }

// Keys are maintained before the data record is inserted, so an error from Maintain returns before
// anything of the record is stored and before current_ changes.
int32_t TableHandle::AddRecord(bool append) {
  if (!open_) return err::kFileNotOpen;
  OperationEnd end(file_);
  STORE_TRY(file().BeginWrite());
  std::array<uint8_t, 4> number{};
  STORE_TRY(file().IssueIdentifier(&number));
  const Identifier record = LoadBigU32(number.data());
  // Keys get the record in the program's character set, while the store gets the OEM-converted
  // image.
  const std::string program_image(record_, declaration_.record_length);
  int32_t error = keys().Maintain(*this, nullptr, program_image.data(), record, append);
  if (error != err::kNone) return error;

  std::string image = program_image;
  if (oem_) ConvertRecord(image.data(), true);
  STORE_TRY(file().Insert(StoreEntry(DataKey(table_, record), image)));
  Release();
  ClearTouched();
  current_ = record;
  // last_read_ holds the stored form, which is what Put compares against.
  last_read_ = image;
  watched_ = false;
  memos_not_loaded_ = false;

  std::optional<StoreEntry> counter_entry;
  STORE_TRY(file().Find(CounterKey(table_, entry_kind::kDataCounter), &counter_entry));
  Counter counter;
  if (counter_entry) {
    counter = Counter::Decode(counter_entry->data());
    ++counter.count;
  } else {
    // A damaged table without its counter: count what is stored (the new
    // record included) rather than start again from one.
    const std::string prefix = TablePrefix(table_) + static_cast<char>(entry_kind::kDataRecord);
    EntryCursor cursor(file());
    STORE_TRY(cursor.Seek(prefix));
    while (cursor.valid() && cursor.entry().key().substr(0, prefix.size()) == prefix) {
      ++counter.count;
      STORE_TRY(cursor.Next());
    }
  }
  error = WriteCounter(entry_kind::kDataCounter, counter);
  if (error != err::kNone) return error;
  // The memos are written under the new current_, so their segments belong to the new record.
  return WriteMemos();
}

// ---- Fetching ------------------------------------------------------------

int32_t TableHandle::FetchEntry(const StoreEntry& entry) {
  const Identifier record = RecordNumberOf(entry);
  if (record == 0) return err::kRecordNotFound;
  return Fetch(record);
}

int32_t TableHandle::Fetch(Identifier record) {
  if (!open_) return err::kFileNotOpen;
  OperationEnd end(file_);
  // Any hold on the previous record is released before this record is looked up.
  Release();
  ClearTouched();
  // The stored record is taken in place into stored_, whose buffer is kept
  // from read to read.
  const std::string key = DataKey(table_, record);
  bool found = false;
  STORE_TRY(file().Peek(
      key,
      [&](EntryView entry) {
        stored_.assign(entry.data());
        return false;
      },
      &found));
  if (!found) return err::kRecordNotFound;
  if (hold_requested_) {
    // A hold is tried only once the record exists; when it fails, record_ and current_ keep the
    // previous record.
    if (!locks().TryHold(file(), record)) return err::kRecordIsAlreadyHeld;
    held_ = true;
  }
  // A shorter stored record is zero-padded and a longer one cut: with a record length of 100, an
  // 80-byte stored record gets 20 zero bytes.
  const size_t length = std::min<size_t>(stored_.size(), declaration_.record_length);
  std::memcpy(record_, stored_.data(), length);
  std::memset(record_ + length, 0, declaration_.record_length - length);
  if (oem_) ConvertRecord(record_, false);
  // After the swap, last_read_ has the stored bytes, and stored_ keeps the old buffer for reuse by
  // the next fetch.
  last_read_.swap(stored_);
  current_ = record;
  watched_ = false;
  if (watch_requested_) {
    for (size_t i = 0; i < memos_.size(); ++i) {
      // The snapshots let Put detect memo changes made since this fetch.
      const int32_t error = ReadMemo(i, &memos_[i].snapshot);
      if (error != err::kNone) return error;
    }
    watched_ = true;
  }
  // With no-memo requested, the memo buffers are not loaded, and Put then skips WriteMemos so that
  // stale buffers are not written.
  memos_not_loaded_ = no_memo_requested_;
  ClearRequests();
  if (memos_not_loaded_) return err::kNone;
  return ReadMemos();
}

int32_t TableHandle::StoredRecord(std::string* image) {
  std::optional<StoreEntry> entry;
  STORE_TRY(file().Find(DataKey(table_, current_), &entry));
  if (!entry) return err::kRecordNotAvailable;
  *image = std::string(entry->data());
  return err::kNone;
}

// ---- Updating and deleting ----------------------------------------------

int32_t TableHandle::PutAt(Identifier record) {
  set_current(record);
  return Put();
}

// A positive fill writes 0xFF bytes and a negative fill writes zeros. A fill of 0 writes spaces
// into text memos and zeros into binary ones. Blobs are only emptied, and only for fill 0.
void TableHandle::ClearBuffers(int32_t fill) {
  if (fcb_.declaration != nullptr && fcb_.record != nullptr) {
    data::ClearRecord(*fcb_.declaration, fcb_.record, fill);
  }
  for (MemoState& memo : memos_) {
    if (memo.buffer == nullptr) continue;
    if (memo.declared.blob()) {
      if (fill == 0) memo.buffer->clear();
      continue;
    }
    const char byte = fill > 0 ? '\xFF' : fill < 0 || memo.declared.binary() ? '\0' : ' ';
    std::fill(memo.buffer->begin(), memo.buffer->end(), byte);
  }
}

// Returns 0 when the store file cannot be opened.
uint64_t TableHandle::FileBytes() {
  const TableName name = TableName::Split(name_, platform_);
  std::unique_ptr<platform::File> f;
  uint64_t size = 0;
  const platform::OpenMode mode = platform::open_mode::kReadDenyNone;
  if (platform_.Open(name.path, mode, platform::Disposition::kOpenExisting, &f) ==
      platform::syserr::kOk) {
    f->Size(&size);
  }
  return size;
}

int32_t TableHandle::Put() {
  if (!open_) return err::kFileNotOpen;
  if (current_ == 0) return err::kRecordNotAvailable;
  OperationEnd end(file_);
  const Identifier record = current_;
  // A record that is not already held is locked just for this change, and EndChange frees that
  // lock on failure.
  const bool locked_here = !held_;
  if (locked_here && !locks().TryHold(file(), record)) return err::kAccessDenied;
  auto body = [&]() -> int32_t {
    std::string stored;
    int32_t error = StoredRecord(&stored);
    if (error != err::kNone) return error;
    // A watched record is refused when its stored form or any memo differs from what the fetch
    // saw.
    if (watched_) {
      bool changed = stored != last_read_;
      if (!changed) {
        error = MemosChanged(&changed);
        if (error != err::kNone) return error;
      }
      if (changed) return err::kRecordChangedByAnotherStation;
    }
    STORE_TRY(file().BeginWrite());
    const std::string program_image(record_, declaration_.record_length);
    std::string image = program_image;
    if (oem_) ConvertRecord(image.data(), true);
    // The images are compared in stored form, so an unchanged record skips key maintenance and
    // keeps its entry.
    if (image != stored) {
      std::string old_image = stored;
      old_image.resize(declaration_.record_length, '\0');
      // The old image is padded to the record length and turned back into program characters, so
      // the keys compute values from the same form as for the new image.
      if (oem_) ConvertRecord(old_image.data(), false);
      error = keys().Maintain(*this, old_image.data(), program_image.data(), record, false);
      if (error != err::kNone) return error;
      const std::string key = DataKey(table_, record);
      STORE_TRY(file().Delete(key));
      STORE_TRY(file().Insert(StoreEntry(key, image)));
    }
    last_read_ = image;
    if (!memos_not_loaded_) return WriteMemos();
    return err::kNone;
  };
  return EndChange(body(), record, locked_here);
}

int32_t TableHandle::Delete() {
  if (!open_) return err::kFileNotOpen;
  if (current_ == 0) return err::kRecordNotAvailable;
  OperationEnd end(file_);
  const Identifier record = current_;
  const bool locked_here = !held_;
  if (locked_here && !locks().TryHold(file(), record)) return err::kRecordNotAvailable;
  auto body = [&]() -> int32_t {
    std::string stored;
    int32_t error = StoredRecord(&stored);
    if (error != err::kNone) return error;
    STORE_TRY(file().BeginWrite());
    stored.resize(declaration_.record_length, '\0');
    if (oem_) ConvertRecord(stored.data(), false);
    error = keys().Maintain(*this, stored.data(), nullptr, record, false);
    if (error != err::kNone) return error;
    STORE_TRY(file().Delete(DataKey(table_, record)));
    Counter counter;
    error = ReadCounter(entry_kind::kDataCounter, &counter);
    if (error != err::kNone) return error;
    // The counter never goes below zero.
    if (counter.count > 0) --counter.count;
    error = WriteCounter(entry_kind::kDataCounter, counter);
    if (error != err::kNone) return error;
    return DeleteMemos();
  };
  const int32_t error = EndChange(body(), record, locked_here);
  // Only a successful delete leaves the handle without a current record.
  if (error == err::kNone) current_ = 0;
  return error;
}

// On failure, only a lock taken by this change is released. On success, the record joins
// changed_records_ and stays locked until ReleaseChangedRecords.
int32_t TableHandle::EndChange(int32_t error, Identifier record, bool locked_here) {
  if (error != err::kNone) {
    if (locked_here) locks().Release(file(), record);
    return error;
  }
  // The record stays locked (by its own lock or the hold it ends) until the
  // change is committed.
  changed_records_.push_back(record);
  // Any hold now lives on in changed_records_, so the handle no longer holds the record itself.
  held_ = false;
  ClearTouched();
  watched_ = false;
  return error;
}

}  // namespace vaultara::store
