/*
 * Builds and maintains a table's key entries in a store file, where each key's entries sit under a
 * prefix made of the table and key number, next to the table's data records and a counter per key.
 * Maintain keeps the keys of a record in step when a record is added, changed or deleted. It logs
 * every entry and counter it touches so that a duplicate can be rolled back. The lookups
 * (EntryForValue, FirstEntry, LastEntry, Seek, ExactEntry, Step) find entries in a key's store and
 * drop any result that falls outside that key's prefix. Build rebuilds one key in three steps:
 * PrepareBuild marks the key incomplete from a start record, SortRecords feeds value-plus-record
 * items to a KeySorter, and InsertSorted writes them in sorted order. Keys marked dynamic live in
 * a private store made by Build and are skipped by Maintain.
 */
#include "store/tables/table_keys.h"

#include <algorithm>
#include <cstring>

#include "data/errors/error_texts.h"
#include "store/pages/byte_order.h"
#include "store/tables/index_components.h"

namespace vaultara::store {

// One change made to a key's store while maintaining a record, so that it
// can be taken back: an entry inserted or deleted, or a counter as it was.
struct TableKeys::Undo {
  enum class Kind { kInserted, kDeleted, kCounter } kind;
  // The store the change was made in; TakeBack applies the reverse change to this same store.
  StoreFile* file;
  StoreEntry entry;  // the entry; for a counter, its key
  uint8_t key_number = 0;
  // Only for kCounter: the counter as it was before the change, which TakeBack writes back.
  Counter counter;
};

namespace {

// The entry at key, or else the first one after it.
Status AtOrAfter(StoreFile& file, std::string_view key, std::optional<StoreEntry>* entry) {
  Status status = file.Find(key, entry);
  if (!status.ok() || entry->has_value()) return status;
  return file.Successor(key, entry);
}

// The entry at key, or else the last one before it.
Status AtOrBefore(StoreFile& file, std::string_view key, std::optional<StoreEntry>* entry) {
  Status status = file.Find(key, entry);
  if (!status.ok() || entry->has_value()) return status;
  return file.Predecessor(key, entry);
}

// Gives the record buffer back as it was when the build started, however the
// build ends: a later update must not write a record the build read.
class BufferKeeper {
 public:
  BufferKeeper(char* buffer, uint32_t length) : buffer_(buffer), saved_(buffer, length) {}
  // Runs on every way out of SortRecords (end, cancellation or store error), so the caller's
  // buffer always gets back its bytes.
  ~BufferKeeper() { std::memcpy(buffer_, saved_.data(), saved_.size()); }

 private:
  char* buffer_;
  std::string saved_;
};

}  // namespace

TableKeys::TableKeys(platform::Platform& platform, StoreFile& file, Identifier table)
    : platform_(platform), file_(file), table_(table) {}

TableKeys::~TableKeys() = default;

// Numbers the keys by position, so key numbers follow vector order. Old private stores are
// dropped, and each key gets an empty slot that only Build fills.
void TableKeys::SetKeys(std::vector<KeyDescriptor> keys) {
  keys_ = std::move(keys);
  for (size_t i = 0; i < keys_.size(); ++i) keys_[i].number = static_cast<uint8_t>(i);
  private_.clear();
  private_.resize(keys_.size());
}

// Keeps the pointer, not a copy, so the tables must stay alive while key values are computed.
void TableKeys::SetCollation(const data::CharacterTables* tables, bool oem, bool utf8) {
  collation_.tables = tables;
  collation_.oem = oem;
  collation_.utf8 = utf8;
}

// A private store is null until Build creates it; every lookup treats null as an empty key and
// returns no entry.
StoreFile* TableKeys::StoreOf(size_t i) {
  if (!keys_[i].dynamic()) return &file_;
  return private_[i] != nullptr ? &private_[i]->file() : nullptr;
}

std::string TableKeys::ValueOf(size_t i, const char* buffer) const {
  return keys_[i].Value(buffer, collation_);
}

std::string TableKeys::EntryKeyOf(size_t i, const char* buffer, Identifier record) const {
  return KeyEntryKey(table_, keys_[i], ValueOf(i, buffer), record);
}

// A null image (no old record on an add, no new one on a delete) or a record the key excludes
// yields no entry, so only one side changes.
std::optional<StoreEntry> TableKeys::EntryOf(size_t i, const char* image, Identifier record) const {
  if (image == nullptr || keys_[i].Excludes(image)) return std::nullopt;
  return KeyEntry(table_, keys_[i], ValueOf(i, image), record);
}

// Guards the lookups: a Successor or Predecessor step can run past the key's prefix into another
// key or another kind of entry.
bool TableKeys::InKey(size_t i, const std::optional<StoreEntry>& entry) const {
  return entry.has_value() && entry->key().starts_with(KeyPrefix(table_, keys_[i].number));
}

// Dynamic keys are skipped. A failing store status is returned as it is, without a take-back. A
// duplicate sets *error and returns TakeBack's status, so a successful rollback gives Ok with
// kCreatesDuplicateKey.
Status TableKeys::Maintain(const char* old_image, const char* new_image, Identifier record,
                           KeyChange change, int32_t* error) {
  *error = 0;
  std::vector<Undo> undo;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].dynamic()) continue;
    bool duplicate = false;
    Status status = MaintainKey(i, old_image, new_image, record, change, &undo, &duplicate);
    if (!status.ok()) return status;
    if (duplicate) {
      *error = data::err::kCreatesDuplicateKey;
      return TakeBack(&undo);
    }
  }
  return Status::Ok();
}

Status TableKeys::MaintainKey(size_t i, const char* old_image, const char* new_image,
                              Identifier record, KeyChange change, std::vector<Undo>* undo,
                              bool* duplicate) {
  const KeyDescriptor& key = keys_[i];
  Counter counter;
  Status status = LoadCounter(file_, table_, key.number, &counter);
  if (!status.ok()) return status;
  // Index keys and appends are maintained lazily: they get no entries here and only move the
  // counter's out-of-date mark, and a later Build fills them in.
  const bool lazy = key.index() || change == KeyChange::kAppend;
  // Records from the mark on are already left to the next build. With the mark at 100, record 150
  // is skipped, while record 40 goes on to LowerMark.
  if (lazy && counter.out_of_date_from != 0 && record >= counter.out_of_date_from) {
    return Status::Ok();
  }

  const std::optional<StoreEntry> old_entry = EntryOf(i, old_image, record);
  const std::optional<StoreEntry> new_entry = EntryOf(i, new_image, record);
  if (!old_entry && !new_entry) return Status::Ok();
  // The same bytes and key length mean the key's value did not change, so the entry stays and the
  // counter is untouched.
  if (old_entry && new_entry && old_entry->bytes == new_entry->bytes &&
      old_entry->key_length == new_entry->key_length) {
    return Status::Ok();
  }
  const Counter before = counter;
  if (lazy) {
    LowerMark(&counter, record);
  } else {
    // The new entry is put in before the old one is removed, so a duplicate is found while this
    // key is still unchanged and only earlier keys need the take-back.
    if (new_entry) {
      std::optional<StoreEntry> existing;
      status = file_.InsertIfAbsent(*new_entry, &existing);
      if (!status.ok()) return status;
      if (existing) {
        // Only a key without duplicates can hold another record's entry under
        // this key; an entry of this record is already in place.
        if (RecordOfKeyEntry(*existing, key) != record) {
          *duplicate = true;
          return Status::Ok();
        }
      } else {
        undo->push_back({Undo::Kind::kInserted, &file_, *new_entry, key.number, {}});
        ++counter.count;
      }
    }
    if (old_entry) {
      std::optional<StoreEntry> existing;
      status = file_.Find(old_entry->key(), &existing);
      if (!status.ok()) return status;
      // The entry is deleted only when it is this record's own. Under a key without duplicates,
      // the old value's entry may belong to another record.
      if (existing && RecordOfKeyEntry(*existing, key) == record) {
        status = file_.Delete(existing->key());
        if (!status.ok()) return status;
        undo->push_back({Undo::Kind::kDeleted, &file_, *existing, key.number, {}});
        if (counter.count > 0) --counter.count;
      }
    }
  }
  // An unchanged counter is neither written nor logged.
  if (counter.count == before.count && counter.out_of_date_from == before.out_of_date_from) {
    return Status::Ok();
  }
  undo->push_back({Undo::Kind::kCounter, &file_, {}, key.number, before});
  return SaveCounter(file_, table_, key.number, counter);
}

Status TableKeys::TakeBack(std::vector<Undo>* undo) {
  // Changes are undone newest first. An insert, then a delete, then a counter change are undone as
  // counter, re-insert, delete. The first failure stops the loop and leaves the log as it is.
  for (auto it = undo->rbegin(); it != undo->rend(); ++it) {
    Status status;
    switch (it->kind) {
      case Undo::Kind::kInserted:
        status = it->file->Delete(it->entry.key());
        break;
      case Undo::Kind::kDeleted:
        status = it->file->Insert(it->entry);
        break;
      case Undo::Kind::kCounter:
        status = SaveCounter(*it->file, table_, it->key_number, it->counter);
        break;
    }
    if (!status.ok()) return status;
  }
  undo->clear();
  return Status::Ok();
}

// only limits the check to one key. Keys that allow duplicates, and records the key excludes,
// cannot clash.
Status TableKeys::FindDuplicate(const char* buffer, Identifier current, std::optional<size_t> only,
                                bool* duplicate) {
  *duplicate = false;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (only.has_value() && *only != i) continue;
    const KeyDescriptor& key = keys_[i];
    if (key.duplicates() || key.Excludes(buffer)) continue;
    std::optional<StoreEntry> existing;
    // Searching with record 0 relies on a key without duplicates finding any record's entry for
    // the value. One held by a record other than current is a clash.
    Status status = file_.Find(EntryKeyOf(i, buffer, 0), &existing);
    if (!status.ok()) return status;
    if (existing && RecordOfKeyEntry(*existing, key) != current) {
      *duplicate = true;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status TableKeys::EntryForValue(size_t i, const char* buffer, std::optional<StoreEntry>* entry) {
  entry->reset();
  StoreFile* file = StoreOf(i);
  if (file == nullptr) return Status::Ok();
  const std::string value = ValueOf(i, buffer);
  // A key without duplicates has at most one entry per value, so an exact find is enough.
  if (!keys_[i].duplicates()) return file->Find(EntryKeyOf(i, buffer, 0), entry);
  // With record 0, the search key sorts before the value's entries, and Successor gives the first
  // of them. The check below rejects a result from another value or key.
  Status status = file->Successor(KeyEntryKey(table_, keys_[i], value, 0), entry);
  if (!status.ok()) return status;
  if (!InKey(i, *entry) || ValueOfKeyEntry(**entry, keys_[i]) != value) entry->reset();
  return Status::Ok();
}

Status TableKeys::FirstEntry(size_t i, std::optional<StoreEntry>* entry) {
  entry->reset();
  StoreFile* file = StoreOf(i);
  if (file == nullptr) return Status::Ok();
  Status status = file->Successor(KeyPrefix(table_, keys_[i].number), entry);
  if (status.ok() && !InKey(i, *entry)) entry->reset();
  return status;
}

Status TableKeys::LastEntry(size_t i, std::optional<StoreEntry>* entry) {
  entry->reset();
  StoreFile* file = StoreOf(i);
  if (file == nullptr) return Status::Ok();
  // Key numbers stay below 240, so the next number is still a key prefix.
  Status status =
      file->Predecessor(KeyPrefix(table_, static_cast<uint8_t>(keys_[i].number + 1)), entry);
  if (status.ok() && !InKey(i, *entry)) entry->reset();
  return status;
}

Status TableKeys::Seek(size_t i, std::string_view value, Identifier record, bool forward,
                       std::optional<StoreEntry>* entry) {
  entry->reset();
  StoreFile* file = StoreOf(i);
  if (file == nullptr) return Status::Ok();
  const std::string key = KeyEntryKey(table_, keys_[i], value, record);
  Status status = forward ? AtOrAfter(*file, key, entry) : AtOrBefore(*file, key, entry);
  if (status.ok() && !InKey(i, *entry)) entry->reset();
  return status;
}

Status TableKeys::ExactEntry(size_t i, std::string_view value, Identifier record,
                             std::optional<StoreEntry>* entry) {
  entry->reset();
  StoreFile* file = StoreOf(i);
  if (file == nullptr) return Status::Ok();
  Status status = file->Find(KeyEntryKey(table_, keys_[i], value, record), entry);
  // For a key without duplicates, the find can return another record's entry under the value, and
  // such a match counts as not found.
  if (status.ok() && entry->has_value() && RecordOfKeyEntry(**entry, keys_[i]) != record) {
    entry->reset();
  }
  return status;
}

Status TableKeys::Step(size_t i, std::string_view entry_key, bool forward,
                       std::optional<StoreEntry>* entry) {
  entry->reset();
  StoreFile* file = StoreOf(i);
  if (file == nullptr) return Status::Ok();
  Status status = forward ? file->Successor(entry_key, entry) : file->Predecessor(entry_key, entry);
  if (status.ok() && !InKey(i, *entry)) entry->reset();
  return status;
}

Status TableKeys::CounterOf(size_t i, Counter* counter) {
  *counter = Counter{};
  StoreFile* file = StoreOf(i);
  if (file == nullptr) return Status::Ok();
  return LoadCounter(*file, table_, keys_[i].number, counter);
}

// *count is set whatever the status: zero when the key has no store.
Status TableKeys::Records(size_t i, uint32_t* count) {
  Counter counter;
  Status status = CounterOf(i, &counter);
  *count = counter.count;
  return status;
}

// Returns error codes, not a Status. A parse error is passed on, and components the key refuses
// give kInvalidIndexString.
int32_t TableKeys::DefineIndex(size_t i, std::string_view text, const TableDeclaration& table) {
  std::vector<StoredComponent> components;
  const int32_t error = ParseIndexComponents(text, table, &components);
  if (error != 0) return error;
  if (!keys_[i].SetComponents(components, table)) return data::err::kInvalidIndexString;
  return 0;
}

// Walks every entry of the key, deleting those of records from start on and counting the others in
// *rest. With start 50, entries of records 1 to 49 stay and are counted.
Status TableKeys::DeleteFrom(size_t i, StoreFile& file, uint32_t start, uint32_t* rest) {
  *rest = 0;
  const std::string prefix = KeyPrefix(table_, keys_[i].number);
  std::optional<StoreEntry> entry;
  Status status = file.Successor(prefix, &entry);
  while (status.ok() && entry && entry->key().starts_with(prefix)) {
    const std::string at(entry->key());
    if (RecordOfKeyEntry(*entry, keys_[i]) >= start) {
      status = file.Delete(at);
      if (!status.ok()) break;
    } else {
      ++*rest;
    }
    // The search continues from the key just handled, which need not still exist after a delete.
    status = file.Successor(at, &entry);
  }
  return status;
}

// On a duplicate or a cancel the status is Ok and *error carries kCreatesDuplicateKey or
// kBuildCancelled. Store failures come back as the status.
Status TableKeys::Build(size_t i, char* buffer, Identifier record_length, const RecordLoader& load,
                        const BuildOptions& options, int32_t* error) {
  *error = 0;
  Counter counter;
  uint32_t start = 1;
  bool up_to_date = false;
  Status status = PrepareBuild(i, options, &counter, &start, &up_to_date);
  if (!status.ok() || up_to_date) return status;
  // Each sort item is the key value followed by a 4-byte record number.
  KeySorter sorter(platform_, keys_[i].value_length + 4, options.sorter_memory);
  bool cancelled = false;
  status = SortRecords(i, buffer, record_length, load, options, start, &sorter, &cancelled);
  if (!status.ok()) return status;
  if (cancelled) {
    // What was done so far stays, with the key marked from its start.
    *error = data::err::kBuildCancelled;
    return StoreOf(i)->Commit();
  }
  return InsertSorted(i, sorter, options, counter, error);
}

Status TableKeys::PrepareBuild(size_t i, const BuildOptions& options, Counter* counter,
                               uint32_t* start, bool* up_to_date) {
  const KeyDescriptor& key = keys_[i];
  Status status;
  if (key.dynamic()) {
    // A fresh private store with a fresh counter; nothing of the old one
    // survives.
    private_[i].reset();
    status = PrivateStore::Create(&private_[i]);
    if (!status.ok()) return status;
  } else {
    status = LoadCounter(file_, table_, key.number, counter);
    if (!status.ok()) return status;
    // A full build keeps start at 1 and ignores the mark. Otherwise a key with no mark needs no
    // work.
    if (!options.full_build) {
      if (counter->out_of_date_from == 0) {
        *up_to_date = true;
        return Status::Ok();
      }
      *start = counter->out_of_date_from;
    }
  }
  StoreFile& store = *StoreOf(i);
  status = store.BeginWrite();
  if (!status.ok()) return status;
  // Keys other than these keep their entries from start on, and their loaded count stays.
  // InsertSorted skips entries that are already present. For the keys here, the count restarts at
  // the number of entries kept below start.
  if (key.dynamic() || key.index() || options.full_build) {
    status = DeleteFrom(i, store, *start, &counter->count);
    if (!status.ok()) return status;
  }
  // Until the build ends the key counts as incomplete from its start.
  counter->out_of_date_from = *start;
  return SaveCounter(store, table_, key.number, *counter);
}

Status TableKeys::SortRecords(size_t i, char* buffer, Identifier record_length,
                              const RecordLoader& load, const BuildOptions& options, uint32_t start,
                              KeySorter* sorter, bool* cancelled) {
  const KeyDescriptor& key = keys_[i];
  BufferKeeper keeper(buffer, record_length);
  const std::string data_prefix = KeyPrefix(table_, entry_kind::kDataRecord);
  std::optional<StoreEntry> record;
  // Only records from start on are read, since entries of earlier ones are kept.
  Status status = AtOrAfter(file_, DataKey(table_, start), &record);
  uint64_t read = 0;
  // An interval of 0 is taken as 1, so the modulo never divides by zero.
  const uint32_t interval = std::max<uint32_t>(1, options.progress.interval);
  while (status.ok() && record && record->key().starts_with(data_prefix)) {
    ++read;
    // A report that returns true cancels the build. The check comes before the record at that
    // count is sorted.
    if (options.progress.report && read % interval == 0 && options.progress.report(read)) {
      *cancelled = true;
      return Status::Ok();
    }
    const Identifier number = EntryKey::Decode(record->key()).record;
    const std::string_view data = record->data();
    // Without a loader, the stored bytes are copied raw: truncated to record_length, or padded
    // with zeros when shorter.
    if (load) {
      load(data, buffer);
    } else {
      std::memset(buffer, 0, record_length);
      std::memcpy(buffer, data.data(), std::min<size_t>(data.size(), record_length));
    }
    if ((!options.filter || options.filter(buffer)) && !key.Excludes(buffer)) {
      std::string item = ValueOf(i, buffer);
      item.resize(item.size() + 4);
      // Big-endian order makes byte order follow the number. Record 7 appends the bytes 00 00 00
      // 07.
      StoreBigU32(reinterpret_cast<uint8_t*>(item.data() + item.size() - 4), number);
      status = sorter->Add(item);
      if (!status.ok()) return status;
    }
    const std::string at(record->key());
    status = file_.Successor(at, &record);
  }
  return status;
}

Status TableKeys::InsertSorted(size_t i, KeySorter& sorter, const BuildOptions& options,
                               Counter counter, int32_t* error) {
  const KeyDescriptor& key = keys_[i];
  StoreFile& store = *StoreOf(i);
  uint32_t lowest_duplicate = 0;
  std::string item;
  Status status;
  for (;;) {
    status = sorter.Next(&item);
    if (!status.ok()) return status;
    // Every real item holds at least the 4 number bytes, so an empty item marks the end of the
    // sorted run.
    if (item.empty()) break;
    const std::string_view value(item.data(), item.size() - 4);
    const uint32_t number =
        LoadBigU32(reinterpret_cast<const uint8_t*>(item.data() + item.size() - 4));
    const StoreEntry entry = KeyEntry(table_, key, value, number);
    std::optional<StoreEntry> existing;
    status = store.Find(entry.key(), &existing);
    if (!status.ok()) return status;
    if (existing) {
      const uint32_t holder = RecordOfKeyEntry(*existing, key);
      // The lowest record whose value clashes with another record's entry is kept. Clashes by
      // records 12 and 5 leave 5.
      if (holder != number && (lowest_duplicate == 0 || number < lowest_duplicate)) {
        lowest_duplicate = number;
      }
      continue;
    }
    status = store.Insert(entry);
    if (!status.ok()) return status;
    ++counter.count;
    // The counter is saved before each intermediate commit, so every committed state has a count
    // that matches its entries, with the mark still at start.
    if (store.changed_pages() >= options.commit_pages) {
      status = SaveCounter(store, table_, key.number, counter);
      if (status.ok()) status = store.Commit();
      if (status.ok()) status = store.BeginWrite();
      if (!status.ok()) return status;
    }
  }
  // With no clash the mark becomes 0 and the key counts as complete. Otherwise it stays out of
  // date from the lowest clashing record.
  counter.out_of_date_from = lowest_duplicate;
  status = SaveCounter(store, table_, key.number, counter);
  if (status.ok()) status = store.Commit();
  if (!status.ok()) return status;
  if (lowest_duplicate != 0) *error = data::err::kCreatesDuplicateKey;
  return Status::Ok();
}

}  // namespace vaultara::store
