/*
 * Builds and takes apart the entries of a key, and reads and writes counter entries. A key entry's
 * key is KeyPrefix plus the value, with the record number appended when the key has duplicates;
 * otherwise the record number is the entry's data. RecordOfKeyEntry and ValueOfKeyEntry undo
 * KeyEntry when they are given the same descriptor.
 */
#include "store/tables/key_entry.h"

#include <optional>

#include "store/pages/store_file.h"

namespace vaultara::store {

std::string KeyPrefix(Identifier table, uint8_t key_number) {
  std::string prefix = TablePrefix(table);
  prefix.push_back(static_cast<char>(key_number));
  return prefix;
}

std::string KeyEntryKey(Identifier table, const KeyDescriptor& key, std::string_view value,
                        Identifier record) {
  std::string entry_key = KeyPrefix(table, key.number);
  entry_key.append(value);
  // Appending the record number keeps entries with equal values distinct and orders them by record
  // number.
  if (key.duplicates()) entry_key += BigEndian(record);
  return entry_key;
}

StoreEntry KeyEntry(Identifier table, const KeyDescriptor& key, std::string_view value,
                    Identifier record) {
  const std::string entry_key = KeyEntryKey(table, key, value, record);
  if (key.duplicates()) return StoreEntry::KeyOnly(entry_key);
  return StoreEntry(entry_key, BigEndian(record));
}

Identifier RecordOfKeyEntry(const StoreEntry& entry, const KeyDescriptor& key) {
  return RecordNumberPlace::Of(entry.key(), entry.data(), key.duplicates())
      .Read(entry.key(), entry.data());
}

std::string_view ValueOfKeyEntry(const StoreEntry& entry, const KeyDescriptor& key) {
  std::string_view k = entry.key();
  // 5 is the table number plus the key number byte. Example: table 1, key 0, value "AB" and record
  // 7 with duplicates give 00 00 00 01 00 41 42 00 00 00 07, which yields "AB".
  if (k.size() < 5) return {};
  k.remove_prefix(5);
  if (key.duplicates() && k.size() >= 4) k.remove_suffix(4);
  return k;
}

Status LoadCounter(StoreFile& file, Identifier table, uint8_t which, Counter* counter) {
  std::optional<StoreEntry> entry;
  const Status status = file.Find(CounterKey(table, which), &entry);
  *counter = entry ? Counter::Decode(entry->data()) : Counter{};
  return status;
}

Status SaveCounter(StoreFile& file, Identifier table, uint8_t which, const Counter& counter) {
  return file.Replace(StoreEntry(CounterKey(table, which), counter.Encode()));
}

}  // namespace vaultara::store
