/*
 * Tests EntryKey::Decode, which classifies a raw store key by its layout and pulls out its fields,
 * and RecordNumberPlace, which finds where an entry keeps its record number. The test builds keys
 * with the key-builder functions, such as DataKey, MemoKey and TablePrefix, and checks them
 * against what Decode or RecordNumberPlace reports.
 */
#include "store/tables/entry_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace vaultara::store {
namespace {

using Kind = EntryKey::Kind;

// Each field is built from distinct byte values (0x01020304, 0x0A0B0C0D), so swapped or misordered
// bytes would show. A key entry is a table prefix, a key-number byte and a value.
TEST(EntryKeyTest, DecodesWhatEachKindEncodes) {
  EXPECT_EQ(EntryKey::Decode(TableNameKey("PRODUCTS")).kind, Kind::kTableName);
  EXPECT_EQ(EntryKey::Decode(std::string(1, '\xFF')).kind, Kind::kTransactionMark);

  const EntryKey data = EntryKey::Decode(DataKey(0x01020304, 0x0A0B0C0D));
  EXPECT_EQ(data.kind, Kind::kDataRecord);
  EXPECT_EQ(data.table, 0x01020304u);
  EXPECT_EQ(data.record, 0x0A0B0C0Du);

  const EntryKey counter = EntryKey::Decode(CounterKey(7, 3));
  EXPECT_EQ(counter.kind, Kind::kCounter);
  EXPECT_EQ(counter.counted, 3);

  const EntryKey declaration = EntryKey::Decode(DeclarationKey(7, 0x0102));
  EXPECT_EQ(declaration.kind, Kind::kDeclaration);
  EXPECT_EQ(declaration.block, 0x0102);

  EXPECT_EQ(EntryKey::Decode(CollationBlockKey(7)).kind, Kind::kCollation);

  const EntryKey memo = EntryKey::Decode(MemoKey(7, 9, 2, 0x0304));
  EXPECT_EQ(memo.kind, Kind::kMemoSegment);
  EXPECT_EQ(memo.record, 9u);
  EXPECT_EQ(memo.memo, 2);
  EXPECT_EQ(memo.segment, 0x0304);

  const EntryKey key_entry = EntryKey::Decode(TablePrefix(7) + '\x05' + "value");
  EXPECT_EQ(key_entry.kind, Kind::kKeyEntry);
  EXPECT_EQ(key_entry.key_number, 5);
}

// Any key too short or too long for the layout of its kind decodes as kUnknown. This includes the
// empty key and a table prefix followed only by 0xF0. A failing case prints its length.
TEST(EntryKeyTest, KeysOfTheWrongLengthForTheirKindAreUnknown) {
  for (const std::string& key :
       {std::string(), std::string("\x00\x00\x00", 3), TablePrefix(7), DataKey(7, 9).substr(0, 8),
        DataKey(7, 9) + "x", CounterKey(7, 1) + "x", MemoKey(7, 9, 1, 1).substr(0, 11),
        TablePrefix(7) + '\xF0'}) {
    EXPECT_EQ(EntryKey::Decode(key).kind, Kind::kUnknown) << key.size();
  }
}

// The record number is taken from the key for data and memo keys and for key entries that allow
// duplicates. For a unique key entry it comes from the data. Entries too short for a four-byte
// number give 0, and so do counter and table-name keys, even with data long enough for a number.
TEST(RecordNumberPlaceTest, FindsTheRecordNumberOfEachKind) {
  const std::string number = BigEndian(0x11223344);
  struct Case {
    std::string key, data;
    bool duplicates;
    Identifier expected;
  } cases[] = {
      {DataKey(7, 0x11223344), "record", false, 0x11223344},
      {MemoKey(7, 0x11223344, 0, 0), "memo", false, 0x11223344},
      {TablePrefix(7) + '\x01' + "value" + number, "", true, 0x11223344},
      {TablePrefix(7) + '\x01' + "value", number, false, 0x11223344},
      {TablePrefix(7) + '\x01' + "value", "abc", false, 0},  // unique key, data too short
      {TablePrefix(7) + '\x01' + "abc", "", true, 0},        // too short for a number
      {CounterKey(7, 1), number + number, false, 0},
      {TableNameKey("X"), number, false, 0},
  };
  for (const Case& c : cases) {
    // Of chooses the place from the key, its data and the duplicates flag; Read then takes the
    // number from that same key and data.
    EXPECT_EQ(RecordNumberPlace::Of(c.key, c.data, c.duplicates).Read(c.key, c.data), c.expected)
        << c.key.size();
  }
}

}  // namespace
}  // namespace vaultara::store
