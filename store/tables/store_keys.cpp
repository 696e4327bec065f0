/*
 * Keeps one TableKeys for each open table handle, made in Opened from the table's key declarations
 * and collation and dropped in Closing. Record maintenance and each key statement are routed to
 * that TableKeys. Operations find it through KeysOf, so a handle that is not registered here acts
 * as not open or as having no keys. A store call is followed by EndOperation on the table's file,
 * and a failed Status becomes the table's latched error code through ErrorOf. Builds run inside
 * WithWritableTable, which opens a closed table just for the build and closes it afterwards.
 */
#include "store/tables/store_keys.h"

#include <cstring>

#include "data/errors/error_texts.h"
#include "store/tables/position_string.h"
#include "store/tables/table_handle.h"

namespace vaultara::store {

namespace err = data::err;

namespace {

// Read and write, deny write: how a build opens a table that is not open.
constexpr uint32_t kBuildAccess = platform::access_mode::kReadWriteDenyWrite;

}  // namespace

StoreKeys::~StoreKeys() = default;

void StoreKeys::Opened(TableHandle& table) {
  auto keys = std::make_unique<TableKeys>(platform_, table.file(), table.table_number());
  std::vector<KeyDescriptor> descriptors;
  const TableDeclaration& declaration = table.declaration();
  // A declaration beyond the limits gets an empty key list.
  if (!declaration.beyond_limits) {
    for (size_t i = 0; i < declaration.keys.size(); ++i) {
      KeyDescriptor key;
      if (!KeyDescriptor::Resolve(declaration, static_cast<uint8_t>(i), &key)) {
        // A key the store cannot hold leaves the table without keys, as a
        // declaration beyond the limits does.
        descriptors.clear();
        break;
      }
      descriptors.push_back(std::move(key));
    }
  }
  keys->SetKeys(std::move(descriptors));
  keys->SetCollation(&table.character_tables(), table.oem(), table.utf8());
  // The map is keyed by the handle's address, so each handle has its own keys.
  tables_[&table] = std::move(keys);
}

void StoreKeys::Closing(TableHandle& table) { tables_.erase(&table); }

TableKeys* StoreKeys::KeysOf(const TableHandle& table) {
  const auto it = tables_.find(&table);
  return it == tables_.end() ? nullptr : it->second.get();
}

int32_t StoreKeys::Maintain(TableHandle& table, const char* old_image, const char* new_image,
                            uint32_t record, bool append) {
  TableKeys* keys = KeysOf(table);
  // A table without keys here needs no maintenance, so the change succeeds.
  if (keys == nullptr) return err::kNone;
  int32_t error = err::kNone;
  const Status status = keys->Maintain(old_image, new_image, record,
                                       append ? KeyChange::kAppend : KeyChange::kMaintain, &error);
  // A store fault takes precedence; the key error is returned only when the store call succeeded.
  if (!status.ok()) return table.ErrorOf(status);
  return error;
}

template <typename Body>
int32_t StoreKeys::WithWritableTable(TableHandle& table, Body&& body) {
  // An open table is used as it was opened, so it must already allow writing.
  if (table.is_open()) {
    if (table.registered_file()->mode.access != platform::Access::kReadWrite) {
      return err::kAccessDenied;
    }
    return body();
  }
  int32_t error = table.Open(kBuildAccess);
  if (error != err::kNone) return error;
  error = body();
  const int32_t closed = table.Close();
  // The body's error takes precedence over the close's; the close's error is returned only when
  // the body succeeded.
  return error != err::kNone ? error : closed;
}

int32_t StoreKeys::Build(TableHandle& table, size_t key, bool full, const RecordFilter& filter,
                         const BuildSettings& settings) {
  TableKeys* keys = KeysOf(table);
  // A table without keys and an out-of-range key number both report kInvalidKeyFile.
  if (keys == nullptr || key >= keys->keys().size()) return err::kInvalidKeyFile;
  BuildOptions options;
  options.full_build = full;
  options.filter = filter;
  options.progress = settings.progress;
  options.sorter_memory = settings.sorter_memory;
  options.commit_pages = settings.commit_pages;
  // Fills the record buffer from a stored record. With a record length of 100, a 60-byte stored
  // record is copied and its last 40 bytes are zeroed, while a longer one is cut to 100. An OEM
  // table's record is then converted.
  const RecordLoader load = [&table](std::string_view stored, char* buffer) {
    const uint32_t length = table.record_length();
    const size_t n = std::min<size_t>(stored.size(), length);
    std::memcpy(buffer, stored.data(), n);
    std::memset(buffer + n, 0, length - n);
    if (table.oem()) table.ConvertRecord(buffer, false);
  };
  int32_t error = err::kNone;
  const Status status =
      keys->Build(key, table.record(), table.record_length(), load, options, &error);
  // The operation is ended whatever the outcome; on a store failure, the uncommitted changes are
  // then discarded and the fault is latched in the table.
  table.file().EndOperation();
  if (!status.ok()) {
    table.file().Discard();
    return table.ErrorOf(status);
  }
  return error;
}

int32_t StoreKeys::BuildKey(TableHandle& table, size_t key, const BuildSettings& settings) {
  return WithWritableTable(table,
                           [&] { return Build(table, key, table.full_build(), {}, settings); });
}

int32_t StoreKeys::BuildAll(TableHandle& table, const BuildSettings& settings) {
  if (table.full_build()) {
    // A full build first stores fresh character tables in a write of its own, committed before any
    // key is built.
    Status status = table.file().BeginWrite();
    if (!status.ok()) return table.ErrorOf(status);
    const int32_t error = table.RenewCollation();
    if (error != err::kNone) return error;
    status = table.file().Commit();
    table.file().EndOperation();
    if (!status.ok()) return table.ErrorOf(status);
    // The keys take up the renewed tables, so that the builds that follow use them.
    if (TableKeys* keys = KeysOf(table))
      keys->SetCollation(&table.character_tables(), table.oem(), table.utf8());
  }
  TableKeys* keys = KeysOf(table);
  for (size_t i = 0; keys != nullptr && i < keys->keys().size(); ++i) {
    // Keys whose index() is set are skipped; the others are built in key order, stopping at the
    // first error.
    if (keys->key(i).index()) continue;
    const int32_t error = Build(table, i, table.full_build(), {}, settings);
    if (error != err::kNone) return error;
  }
  return err::kNone;
}

int32_t StoreKeys::BuildFile(TableHandle& table, const BuildSettings& settings) {
  return WithWritableTable(table, [&] { return BuildAll(table, settings); });
}

int32_t StoreKeys::Pack(TableHandle& table, const BuildSettings& settings) {
  return WithWritableTable(table, [&] {
    const int32_t error = BuildAll(table, settings);
    if (error != err::kNone) return error;
    // Truncate runs only after every build has succeeded.
    const Status status = table.file().Truncate();
    table.file().EndOperation();
    return status.ok() ? err::kNone : table.ErrorOf(status);
  });
}

int32_t StoreKeys::DynamicBuild(TableHandle& table, size_t key, std::string_view components,
                                const RecordFilter& filter, const BuildSettings& settings) {
  TableKeys* keys = KeysOf(table);
  // Only a key marked dynamic can take components given at run time.
  if (keys == nullptr || key >= keys->keys().size() || !keys->key(key).dynamic()) {
    return err::kInvalidKeyFile;
  }
  const int32_t error = keys->DefineIndex(key, components, table.declaration());
  if (error != err::kNone) return error;
  // The build is always full, from the first record, whatever the table's full-build switch says.
  return Build(table, key, true, filter, settings);
}

int32_t StoreKeys::BuildDynamic(TableHandle& table, size_t key, std::string_view components,
                                const BuildSettings& settings) {
  return WithWritableTable(table,
                           [&] { return DynamicBuild(table, key, components, {}, settings); });
}

int32_t StoreKeys::BuildDynamicFiltered(TableHandle& table, size_t key, std::string_view components,
                                        RecordFilter filter, const BuildSettings& settings) {
  return WithWritableTable(table,
                           [&] { return DynamicBuild(table, key, components, filter, settings); });
}

// *count is zeroed first, so every error return leaves it at 0.
int32_t StoreKeys::RecordsKey(TableHandle& table, size_t key, uint32_t* count) {
  *count = 0;
  TableKeys* keys = KeysOf(table);
  if (keys == nullptr) return err::kFileNotOpen;
  if (key >= keys->keys().size()) return err::kInvalidKeyFile;
  const Status status = keys->Records(key, count);
  table.file().EndOperation();
  return status.ok() ? err::kNone : table.ErrorOf(status);
}

int32_t StoreKeys::Duplicate(TableHandle& table, std::optional<size_t> key, bool* duplicate) {
  *duplicate = false;
  TableKeys* keys = KeysOf(table);
  if (keys == nullptr) return err::kFileNotOpen;
  if (key && *key >= keys->keys().size()) return err::kInvalidKeyFile;
  // The record buffer and the current record number go to FindDuplicate, and a nullopt key is
  // passed on unchanged.
  const Status status = keys->FindDuplicate(table.record(), table.current(), key, duplicate);
  table.file().EndOperation();
  return status.ok() ? err::kNone : table.ErrorOf(status);
}

int32_t StoreKeys::GetByKey(TableHandle& table, size_t key) {
  TableKeys* keys = KeysOf(table);
  if (keys == nullptr) return err::kFileNotOpen;
  if (key >= keys->keys().size()) return err::kInvalidKeyFile;
  std::optional<StoreEntry> entry;
  const Status status = keys->EntryForValue(key, table.record(), &entry);
  // A miss ends the operation here, because Fetch, which would otherwise end it, is not reached.
  if (!status.ok() || !entry) {
    table.file().EndOperation();
    return status.ok() ? err::kRecordNotFound : table.ErrorOf(status);
  }
  // The look-up and the fetch are one operation (Fetch ends it): the file is
  // validated once, and no other process's commit can come between the key
  // entry and the record it names.
  return table.Fetch(RecordOfKeyEntry(*entry, keys->key(key)));
}

std::string StoreKeys::PositionKey(TableHandle& table, size_t key) {
  TableKeys* keys = KeysOf(table);
  // Without keys, or with a key number out of range, the position holds only the record number.
  if (keys == nullptr || key >= keys->keys().size()) return MakePosition(table.current());
  return MakePosition(table.current(), keys->ValueOf(key, table.record()));
}

int32_t StoreKeys::RegetKey(TableHandle& table, size_t key, std::string_view position) {
  TableKeys* keys = KeysOf(table);
  if (keys == nullptr) return err::kFileNotOpen;
  if (key >= keys->keys().size()) return err::kInvalidKeyFile;
  Identifier record = 0;
  std::string value;
  // Even a short or malformed position yields a record number and a value of full length, so the
  // look-up always gets a complete key.
  ReadPosition(position, keys->key(key).value_length, &record, &value);
  std::optional<StoreEntry> entry;
  // The entry must match both the value and the record number, and the record fetched is the one
  // named in the position.
  const Status status = keys->ExactEntry(key, value, record, &entry);
  if (!status.ok() || !entry) {
    table.file().EndOperation();
    return status.ok() ? err::kRecordNotFound : table.ErrorOf(status);
  }
  return table.Fetch(record);  // in the same operation, as GetByKey
}

}  // namespace vaultara::store
